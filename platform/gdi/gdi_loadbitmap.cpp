// Bitmaps from resources (packed DIBs checked against their size) and the system bitmaps.
#include <cstring>

#include "platform/bytes.h"
#include "platform/gdi/gdi_dib.h"
#include "platform/resource.h"

using namespace kp;

namespace {

// Makes bitmaps either from packed DIB bytes held as resources or, for the system check boxes, by
// drawing them on request. LoadBitmap picks the source, and CreateBitmapFromPackedDib checks the
// claimed sizes against the data before it reads the colour table or rows. The check-box sheet is
// a grid of square cells with this side in pixels.
constexpr int kCell = 13;

// Odd columns are checked and columns 2 and 3 have the pushed grey face. Row 1 is round, row 2 has
// a grey mark. Column 3, row 2 is thus a grey box with a grey mark at (39, 26).
void DrawCell(HDC dc, int col, int row) {
  int x = col * kCell, y = row * kCell;
  bool pushed = col >= 2, checked = col % 2 == 1;
  HBRUSH face = CreateSolidBrush(pushed ? RGB(192, 192, 192) : RGB(255, 255, 255));
  HGDIOBJ oldBrush = SelectObject(dc, face);
  if (row == 1) {
    Ellipse(dc, x, y, x + kCell, y + kCell);
    if (checked) {
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Ellipse(dc, x + 4, y + 4, x + 9, y + 9);
    }
  } else {
    Rectangle(dc, x, y, x + kCell, y + kCell);
    if (checked) {
      HPEN mark = CreatePen(PS_SOLID, 2, row == 2 ? RGB(128, 128, 128) : RGB(0, 0, 0));
      HGDIOBJ oldPen = SelectObject(dc, mark);
      MoveToEx(dc, x + 3, y + 6, nullptr);
      LineTo(dc, x + 5, y + 9);
      LineTo(dc, x + 10, y + 3);
      SelectObject(dc, oldPen);
      DeleteObject(mark);
    }
  }
  // The old brush goes back first, since deleting a selected object merely postpones it.
  SelectObject(dc, oldBrush);
  DeleteObject(face);
}

HBITMAP CheckBoxes() {
  HBITMAP bm = CreateBitmap(4 * kCell, 3 * kCell, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, 4 * kCell, 3 * kCell, WHITENESS);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) DrawCell(dc, col, row);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bm;
}

}  // namespace

HBITMAP CreateBitmapFromPackedDib(const BYTE* data, DWORD size) {
  ByteReader in(data, size);
  BITMAPINFOHEADER h = DibReadInfoHeader(in);
  // Only the 40-byte form: the colour table follows at 40.
  if (!in.Ok() || h.biSize != 40) return nullptr;
  int colours = DibColourCount(h);
  if (colours < 0) return nullptr;
  // Summed in 64 bits to keep large header values from wrapping. With 16 colours and 16 rows of 8
  // bytes it is 40 + 64 + 128 = 232.
  unsigned long long need =
      40ull + 4ull * unsigned(colours) +
      (unsigned long long)DibRowBytes(h.biWidth, h.biBitCount) * unsigned(std::abs(h.biHeight));
  if (need > size) return nullptr;
  // The header is copied field by field; the table and rows are read in place.
  std::vector<BYTE> info(40 + 4 * size_t(colours));
  std::memcpy(info.data() + 40, data + 40, 4 * size_t(colours));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader = h;
  return CreateDIBitmap(nullptr, &h, CBM_INIT, data + 40 + 4 * colours, bi, DIB_RGB_COLORS);
}

HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name) {
  if (!inst && IS_INTRESOURCE(name) && reinterpret_cast<std::uintptr_t>(name) == OBM_CHECKBOXES)
    return CheckBoxes();
  const ResourceImage* img = ResourceLoadBitmapImage(name);
  return img ? CreateBitmapFromPackedDib(img->data, img->size) : nullptr;
}
