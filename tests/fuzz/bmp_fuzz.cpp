// BMP files as the program opens them: the checked load, the palette and device bitmap, and a
// draw into a memory DC.
#include "library/bitmaps.h"
#include "platform/gdi.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  std::string path = FuzzWrite("image.bmp", {reinterpret_cast<const char*>(data), size});
  DibImage image;
  if (DibLoadFile(&image, path.c_str(), size % 2 ? RGB(255, 255, 255) : CLR_INVALID)) {
    if (DibCreateBitmap(&image, nullptr, FALSE)) {
      HDC dc = CreateCompatibleDC(nullptr);
      HBITMAP target = CreateBitmap(16, 16, 1, 32, nullptr);
      HGDIOBJ old = SelectObject(dc, target);
      POINT at{-3, 2};
      DibDraw(&image, dc, &at);
      SelectObject(dc, old);
      DeleteObject(target);
      DeleteDC(dc);
    }
  }
  DibFree(&image);
  return 0;
}
