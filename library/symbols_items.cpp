// Painters for owner-drawn list items and buttons: line styles, fills, symbols, button faces.
#include "library/symbols_items.h"

#include <cstdlib>

#include "library/colour.h"
#include "library/drawstyle.h"
#include "library/linestyle.h"
#include "library/patterns.h"
#include "library/symbols.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/rect.h"
#include "platform/user.h"

namespace {

// Paints the rows of owner-drawn lists and a push-button face from the record of a WM_DRAWITEM
// message. The list painters skip the sample when there is no item, which shows as an id that is
// negative once cast to int, but go on to OdDrawFocus in either case. Pens and brushes are swapped
// out of the device context before they are deleted, and changed text settings are put back, so
// the caller gets its context back as it was.
bool NoItem(const DRAWITEMSTRUCT* item) { return int(item->itemID) < 0; }

COLORREF ItemColour(const DRAWITEMSTRUCT* item) {
  return GetSysColor((item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A polyline through three points in the pen's colour.
void Corner(HDC dc, HPEN pen, POINT a, POINT b, POINT c) {
  HGDIOBJ old = SelectObject(dc, pen);
  POINT pts[3] = {a, b, c};
  Polyline(dc, pts, 3);
  SelectObject(dc, old);
}

// The lower-right edge of a raised face.
void ShadowCorner(HDC dc, HPEN shadow, const RECT& r) {
  // A GDI polyline leaves out its end pixel, so the last point lies one above the top edge for the
  // line to reach it.
  Corner(dc, shadow, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top - 1});
}

HBRUSH FillBrush(int code, const PatternTable* table, COLORREF colour) {
  int a = std::abs(code);
  // Codes whose absolute value is below kPatCodeBase are GDI hatch styles; the rest index the
  // pattern table from 0. Without a table the result is null, and the caller has to cope with
  // that.
  if (a < kPatCodeBase) return CreateHatchBrush(a, colour);
  return table ? SymPatternTableCreateBrush(table, a - kPatCodeBase) : nullptr;
}

}  // namespace

void OdEraseItem(const DRAWITEMSTRUCT* item) {
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(item->hDC, &item->rcItem, brush);
  DeleteObject(brush);
}

void OdDrawNoneText(HDC dc, const RECT& rect, COLORREF colour) {
  RECT r = rect;
  COLORREF oldColour = SetTextColor(dc, colour);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawText(dc, "<none>", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
}

void OdDrawFocus(const DRAWITEMSTRUCT* item, BOOL button) {
  if (!(item->itemState & ODS_FOCUS)) return;
  RECT r = item->rcItem;
  int inset = button ? 4 : 1;
  InflateRect(&r, -inset, -inset);
  if (button && (item->itemState & ODS_SELECTED)) OffsetRect(&r, 1, 1);
  // DrawFocusRect works by XOR: drawing the same rectangle a second time would remove it.
  DrawFocusRect(item->hDC, &r);
}

void OdDrawLineStyleItem(const DRAWITEMSTRUCT* item) {
  if (!NoItem(item)) {
    HDC dc = item->hDC;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    OdEraseItem(item);
    int style = int(item->itemData);
    COLORREF colour = ItemColour(item);
    const RECT& r = item->rcItem;
    if (style == kDrawPenNone) {
      OdDrawNoneText(dc, r, colour);
    } else {
      // Dashed and dotted pens from CreatePen work at width 1 only, so just the solid style gets
      // the thicker line.
      HPEN pen = CreatePen(style, style == PS_SOLID ? 2 : 1, colour);
      HGDIOBJ old = SelectObject(dc, pen);
      int y = (r.top + r.bottom) / 2;
      Line(dc, r.left + 3, y, r.right - 3, y);
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    SetBkMode(dc, oldMode);
  }
  OdDrawFocus(item, FALSE);
}

void OdDrawFillItem(const DRAWITEMSTRUCT* item, const PatternTable* table) {
  if (!NoItem(item)) {
    HDC dc = item->hDC;
    OdEraseItem(item);
    int code = int(LONG(item->itemData));
    COLORREF colour = ItemColour(item);
    if (code == kDrawHatchPlain) {
      OdDrawNoneText(dc, item->rcItem, colour);
    } else {
      HBRUSH brush = FillBrush(code, table, colour);
      HPEN pen = CreatePen(PS_SOLID, 1, colour);
      HGDIOBJ oldPen = SelectObject(dc, pen);
      // A null brush falls back to stock black, so the sample box is still filled.
      HGDIOBJ oldBrush = SelectObject(dc, brush ? brush : GetStockObject(BLACK_BRUSH));
      // GDI paints a monochrome pattern brush in the text and background colours and the gaps of a
      // hatch in the background colour, so both are set before the rectangle is drawn.
      COLORREF oldText = SetTextColor(dc, colour);
      COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      const RECT& r = item->rcItem;
      Rectangle(dc, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
      SetBkColor(dc, oldBk);
      SetTextColor(dc, oldText);
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(pen);
      // The stock brush of the fallback is not ours to delete.
      if (brush) DeleteObject(brush);
    }
  }
  OdDrawFocus(item, FALSE);
}

void OdDrawSymbolItem(const DRAWITEMSTRUCT* item) {
  if (!NoItem(item)) {
    int type = int(LONG(item->itemData));
    // Arrows in lists show their anchor circle.
    if (type == kSymArrowTip || type == kSymArrowTail || type == kSymArrowMiddle) type = -type;
    bool disabled = item->itemState & ODS_DISABLED;
    COLORREF pen = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 255);
    COLORREF fill = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 255, 255);
    const RECT& r = item->rcItem;
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The radius is half the row height less one, which keeps a margin inside the row: a row 20
    // high gives 9.
    SymDrawSymbol(item->hDC, centre, type, (r.bottom - r.top) / 2 - 1, 0.0f, pen, PS_SOLID, fill,
                  kClrNone, kDrawHatchPlain, nullptr);
  }
  OdDrawFocus(item, FALSE);
}

void OdDrawButtonFace(const DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  bool pushed = item->itemState & ODS_SELECTED;
  HPEN text = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ oldPen = SelectObject(dc, text);
  // A frame with open corners.
  Line(dc, r.left, r.bottom - 2, r.left, r.top);
  Line(dc, r.right - 1, r.bottom - 2, r.right - 1, r.top);
  // LineTo leaves out its end pixel. The verticals therefore stop at top + 1 and the horizontals
  // run from left + 1 to right - 2, which leaves the four corner pixels unpainted.
  Line(dc, r.left + 1, r.top, r.right - 1, r.top);
  Line(dc, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1);
  InflateRect(&r, -1, -1);
  if (pushed) {
    // A pushed button gets a second frame in the text colour, whose pen is still selected here;
    // the null brush keeps the inside unfilled.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
  } else {
    Corner(dc, light, {r.left, r.bottom - 2}, {r.left, r.top}, {r.right - 1, r.top});
    ShadowCorner(dc, shadow, r);
  }
  InflateRect(&r, -1, -1);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &r, face);
  DeleteObject(face);
  // The inner bevel lies on the edge of the face, so it has to follow the fill. Pushed, the shadow
  // moves to the upper left and the lower right edge is left out.
  Corner(dc, pushed ? shadow : light, {r.left, r.bottom - 1}, {r.left, r.top}, {r.right, r.top});
  if (!pushed) ShadowCorner(dc, shadow, r);
  SelectObject(dc, oldPen);
  DeleteObject(text);
  DeleteObject(shadow);
  DeleteObject(light);
  OdDrawFocus(item, TRUE);
}

int ClrShadeStockBrush(int n) {
  static const int kShades[4] = {LTGRAY_BRUSH, BLACK_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH};
  // The mask keeps the index within the table for any n: 5 gives 1, black, and -1 gives 3, dark
  // grey.
  return kShades[n & 3];
}
