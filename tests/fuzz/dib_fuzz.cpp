// Packed DIBs in global memory, as the clipboard holds them: the header completed, the
// palette, and the device bitmap made from the block.
#include <cstring>

#include "library/bitmaps.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  if (size == 0) return 0;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, DWORD(size));
  auto* block = static_cast<BYTE*>(GlobalLock(mem));
  std::memcpy(block, data, size);
  if (HBITMAP b = CreateBitmapFromPackedDib(block, DWORD(size))) DeleteObject(b);
  GlobalUnlock(mem);
  if (HBITMAP b = PackedDibToBitmap(mem, nullptr)) DeleteObject(b);
  GlobalFree(mem);
  return 0;
}
