// Finding and loading compiled resources: strings, raw data, dialog templates and images.
#include "platform/resource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace {

// A loaded resource: the caller's private, writable copy.
struct LoadedResource {
  std::vector<BYTE> bytes;
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (Upper(*a) != Upper(*b)) return false;
  return *a == *b;
}

// "#123" names resource 123.
bool ParseNumberName(LPCSTR key, WORD& id) {
  // A lone "#" is no number, and ResourceNameMatches then compares it as text.
  if (key[0] != '#' || key[1] == 0) return false;
  unsigned v = 0;
  for (const char* p = key + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + unsigned(*p - '0');
    // Checking at every digit also keeps v from overflowing on long input; "#65536" is refused.
    if (v > 65535) return false;
  }
  id = WORD(v);
  return true;
}

// The list is built on first use, so tables can be registered even while other static objects are
// still being set up.
std::vector<const ResourceTable*>& Tables() {
  static std::vector<const ResourceTable*> tables;
  return tables;
}

// Tables are searched in the order of registration and the first match wins. The result points
// into the table itself.
const ResourceEntry* FindEntry(LPCSTR name, LPCSTR type) {
  if (!name || !type) return nullptr;
  for (const ResourceTable* t : Tables())
    for (int i = 0; i < t->count; ++i)
      if (ResourceNameMatches(t->entries[i].type, type) &&
          ResourceNameMatches(t->entries[i].name, name))
        return &t->entries[i];
  return nullptr;
}

// A .cur file: the hot spot of its first image is in the directory entry.
void ReadCursorHotspot(const ResourceEntry* e, ResourceImage* slot) {
  ByteReader in(e->data, e->size);
  WORD reserved = in.U16(), kind = in.U16(), count = in.U16();
  // The four skipped bytes open the first directory entry, and the hot spot follows them.
  if (!in.Ok() || reserved != 0 || kind != 2 || count < 1 || !in.Skip(4)) return;
  LONG x = in.U16(), y = in.U16();
  // 22 bytes are the 6-byte header and one whole 16-byte entry. Shorter data leaves the hot spot
  // as it was.
  if (in.Ok() && e->size >= 22) slot->hotspot = {x, y};
}

}  // namespace

bool ResourceNameMatches(const ResourceName& n, LPCSTR key) {
  if (!key) return false;
  // The key may be a number in pointer form, so this test has to come before anything reads it as
  // text.
  if (IS_INTRESOURCE(key)) return !n.name && n.id == WORD(reinterpret_cast<std::uintptr_t>(key));
  WORD id = 0;
  // A key such as "#123" matches only the id 123, never an entry whose name is that text.
  if (ParseNumberName(key, id)) return !n.name && n.id == id;
  return n.name && SameText(n.name, key);
}

// Only the address is kept, so the table must outlive every look-up. Registering the same table
// again changes nothing.
void ResourceRegisterTable(const ResourceTable& table) {
  auto& tables = Tables();
  if (std::find(tables.begin(), tables.end(), &table) == tables.end()) tables.push_back(&table);
}

LPCSTR ResourceStringText(UINT id) {
  for (const ResourceTable* t : Tables()) {
    const ResourceStringEntry* end = t->strings + t->stringCount;
    // The binary search needs each table's strings sorted by rising id.
    const ResourceStringEntry* it = std::lower_bound(
        t->strings, end, id, [](const ResourceStringEntry& e, UINT v) { return e.id < v; });
    if (it != end && it->id == id) return it->text;
  }
  return nullptr;
}

// The room includes the closing zero: "Hello" with room 4 stores "Hel" and returns 3. A missing
// string and an empty one both give 0.
int LoadString(HINSTANCE, UINT id, LPSTR buffer, int room) {
  if (!buffer || room <= 0) return 0;
  LPCSTR text = ResourceStringText(id);
  if (!text) {
    buffer[0] = 0;
    return 0;
  }
  int n = int(std::min<size_t>(std::strlen(text), size_t(room - 1)));
  std::memcpy(buffer, text, size_t(n));
  buffer[n] = 0;
  return n;
}

// The handle is the address of the table entry, which ResourceEntryOf casts back, so there is
// nothing to release.
HRSRC FindResource(HINSTANCE, LPCSTR name, LPCSTR type) {
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(FindEntry(name, type)));
}

const ResourceEntry* ResourceEntryOf(HRSRC res) {
  return reinterpret_cast<const ResourceEntry*>(res);
}

// Each call makes a new copy, to be released by FreeResource. The handle is the address of that
// copy and not an entry in the GlobalAlloc table, so GlobalLock and GlobalFree do not know it.
HGLOBAL LoadResource(HINSTANCE, HRSRC res) {
  const ResourceEntry* e = ResourceEntryOf(res);
  if (!e) return nullptr;
  auto* loaded = new LoadedResource;
  loaded->bytes.assign(e->data, e->data + e->size);
  if (loaded->bytes.empty()) loaded->bytes.push_back(0);  // a valid pointer even for no bytes
  return reinterpret_cast<HGLOBAL>(loaded);
}

// No locks are counted; the address holds until FreeResource.
LPVOID LockResource(HGLOBAL loaded) {
  if (!loaded) return nullptr;
  return reinterpret_cast<LoadedResource*>(loaded)->bytes.data();
}

// FALSE means success here, as in the Windows call of this name. Null is accepted, since deleting
// it does nothing.
BOOL FreeResource(HGLOBAL loaded) {
  delete reinterpret_cast<LoadedResource*>(loaded);
  return FALSE;
}

DWORD SizeofResource(HINSTANCE, HRSRC res) {
  const ResourceEntry* e = ResourceEntryOf(res);
  // This is the size in the table, so it stays 0 for an empty resource although its loaded copy
  // holds one byte.
  return e ? e->size : 0;
}

const DialogTemplate* FindDialogTemplate(HINSTANCE, LPCSTR nameOrId) {
  const ResourceEntry* e = FindEntry(nameOrId, RT_DIALOG);
  // Dialog templates come from the entry's object pointer, not from its data bytes.
  return e ? static_cast<const DialogTemplate*>(e->object) : nullptr;
}

namespace {

// Images are made once per resource and kept; the table never changes while the program runs.
const ResourceImage* CachedImage(LPCSTR nameOrId, LPCSTR type) {
  static std::mutex lock;
  static std::map<const ResourceEntry*, std::unique_ptr<ResourceImage>> cache;
  const ResourceEntry* e = FindEntry(nameOrId, type);
  if (!e || !e->data) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  // The entry's address is the key, so "#5" and the number 5 share one image. Nothing is ever
  // erased, so returned pointers stay good while the program runs.
  auto& slot = cache[e];
  if (!slot) {
    slot = std::make_unique<ResourceImage>();
    // The image refers to the table's bytes and does not copy them.
    slot->data = e->data;
    slot->size = e->size;
    if (type == RT_CURSOR) ReadCursorHotspot(e, slot.get());
  }
  return slot.get();
}

}  // namespace

const ResourceImage* ResourceLoadCursorImage(LPCSTR nameOrId) {
  return CachedImage(nameOrId, RT_CURSOR);
}
const ResourceImage* ResourceLoadIconImage(LPCSTR nameOrId) {
  return CachedImage(nameOrId, RT_ICON);
}
const ResourceImage* ResourceLoadBitmapImage(LPCSTR nameOrId) {
  return CachedImage(nameOrId, RT_BITMAP);
}
