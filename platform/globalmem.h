// Global memory blocks: handles to movable byte blocks, locked to get at their bytes.
#pragma once

#include "platform/types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Blocks never move while locked; handles are never reused. Null when there is no room.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Resizes an unlocked block (new bytes zeroed with GMEM_ZEROINIT); null on failure, when the
// old block is kept as it was.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL mem);
// FALSE once the lock count has reached 0.
BOOL GlobalUnlock(HGLOBAL mem);
// Null on success, the handle when it names no block.
HGLOBAL GlobalFree(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
