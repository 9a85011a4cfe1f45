// Global memory blocks kept in a table by handle.
#include "platform/globalmem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

struct Block {
  std::vector<BYTE> bytes;
  int locks = 0;
};

std::map<std::uintptr_t, std::unique_ptr<Block>>& Blocks() {
  static std::map<std::uintptr_t, std::unique_ptr<Block>> blocks;
  return blocks;
}

Block* Find(HGLOBAL mem) {
  auto it = Blocks().find(reinterpret_cast<std::uintptr_t>(mem));
  return it == Blocks().end() ? nullptr : it->second.get();
}

// Handles are odd numbers so that no block address is ever mistaken for one.
std::uintptr_t g_next = 0x10001;

}  // namespace

HGLOBAL GlobalAlloc(UINT, DWORD bytes) {
  auto block = std::make_unique<Block>();
  try {
    block->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::uintptr_t id = g_next;
  g_next += 2;
  Blocks()[id] = std::move(block);
  return reinterpret_cast<HGLOBAL>(id);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT) {
  Block* block = Find(mem);
  if (!block || block->locks > 0) return nullptr;
  try {
    block->bytes.resize(bytes, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return mem;
}

LPVOID GlobalLock(HGLOBAL mem) {
  Block* block = Find(mem);
  if (!block) return nullptr;
  ++block->locks;
  // A block of 0 bytes still locks to a valid address.
  return block->bytes.empty() ? static_cast<void*>(block) : block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  Block* block = Find(mem);
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  auto it = Blocks().find(reinterpret_cast<std::uintptr_t>(mem));
  if (it == Blocks().end()) return mem;
  Blocks().erase(it);
  return nullptr;
}

DWORD GlobalSize(HGLOBAL mem) {
  Block* block = Find(mem);
  return block ? DWORD(block->bytes.size()) : 0;
}
