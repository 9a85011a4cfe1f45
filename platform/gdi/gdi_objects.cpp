// GDI objects: the handle table, pens, brushes, fonts, stock objects, selection and deletion.
#include <cstring>
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"

using namespace kp;

namespace {

// Keeps GDI objects behind numeric handles and handles their creation, lookup, selection counts
// and deletion. GdiAddObject hands an object to this table, and Lookup finds it again through a
// small cache of recent handles. Removal has to go through Erase, which clears the cache slot too.
// DeleteObject only marks an object that is still selected; GdiFind then hides it, GdiFindSelected
// still returns it, and GdiUnref frees it with the last release. Stock objects are made together
// on first request and outlast DeleteObject.
std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObject>>& Table() {
  static std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObject>> t;
  return t;
}
std::uintptr_t g_nextId = 0x40000;

// Objects found lately, by handle: drawing loops select the same few brushes millions of times.
// Handles are never reused, so a slot only goes stale when its object is erased.
struct Recent {
  std::uintptr_t id = 0;
  GdiObject* object = nullptr;
};
Recent g_recent[256];

// Ids grow by 4, so the two low bits carry nothing and are dropped. Any 256 ids in a row get slots
// of their own; 0x40000 and 0x40400 share slot 0 and push each other out.
Recent& RecentSlot(std::uintptr_t id) { return g_recent[(id >> 2) & 0xFF]; }

// The table's object of a handle, or null.
GdiObject* Lookup(HGDIOBJ h) {
  const auto id = reinterpret_cast<std::uintptr_t>(h);
  Recent& slot = RecentSlot(id);
  // An empty slot has id 0, so a null handle must be kept from matching it.
  if (id && slot.id == id) return slot.object;
  auto it = Table().find(id);
  if (it == Table().end()) return nullptr;
  slot = Recent{id, it->second.get()};
  return slot.object;
}

void Erase(std::uintptr_t id) {
  // The slot may meanwhile belong to another handle and is cleared only if it is this one's;
  // otherwise a later lookup would return a freed object.
  Recent& slot = RecentSlot(id);
  if (slot.id == id) slot = Recent{};
  Table().erase(id);
}

// Indexed by the stock object constants. Numbers without an object stay null.
HGDIOBJ g_stock[DC_BRUSH + 1] = {};

HGDIOBJ MakeStockBrush(COLORREF c, UINT style) {
  auto b = std::make_unique<GdiBrush>();
  b->type = OBJ_BRUSH;
  b->stock = true;
  b->lb.lbStyle = style;
  b->lb.lbColor = c;
  return GdiAddObject(std::move(b));
}

HGDIOBJ MakeStockPen(COLORREF c, int style) {
  auto p = std::make_unique<GdiPen>();
  p->type = OBJ_PEN;
  p->stock = true;
  p->lp.lopnStyle = UINT(style);
  p->lp.lopnColor = c;
  return GdiAddObject(std::move(p));
}

// Stock fonts are described by their LOGFONT at 96 dpi: the system font is a proportional
// sans serif with a cell 16 pixels high, the fixed fonts a monospaced face.
HGDIOBJ MakeStockFont(int height, const char* face, BYTE pitch, int weight) {
  auto f = std::make_unique<GdiFont>();
  f->type = OBJ_FONT;
  f->stock = true;
  // Positive, so it is a cell height; FontRealise takes it in device pixels because the font is
  // marked as stock.
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfPitchAndFamily = pitch;
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  return GdiAddObject(std::move(f));
}

HGDIOBJ MakeStockPalette() {
  static const BYTE kColours[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  auto p = std::make_unique<GdiPalette>();
  p->type = OBJ_PAL;
  p->stock = true;
  for (auto& c : kColours) p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
  return GdiAddObject(std::move(p));
}

void MakeStockObjects() {
  // The first slot filled doubles as the sign that the whole set exists.
  if (g_stock[WHITE_BRUSH]) return;
  g_stock[WHITE_BRUSH] = MakeStockBrush(RGB(255, 255, 255), BS_SOLID);
  g_stock[LTGRAY_BRUSH] = MakeStockBrush(RGB(192, 192, 192), BS_SOLID);
  g_stock[GRAY_BRUSH] = MakeStockBrush(RGB(128, 128, 128), BS_SOLID);
  g_stock[DKGRAY_BRUSH] = MakeStockBrush(RGB(64, 64, 64), BS_SOLID);
  g_stock[BLACK_BRUSH] = MakeStockBrush(RGB(0, 0, 0), BS_SOLID);
  g_stock[NULL_BRUSH] = MakeStockBrush(0, BS_NULL);
  g_stock[WHITE_PEN] = MakeStockPen(RGB(255, 255, 255), PS_SOLID);
  g_stock[BLACK_PEN] = MakeStockPen(RGB(0, 0, 0), PS_SOLID);
  g_stock[NULL_PEN] = MakeStockPen(0, PS_NULL);
  g_stock[OEM_FIXED_FONT] =
      MakeStockFont(12, "Liberation Mono", FIXED_PITCH | FF_MODERN, FW_NORMAL);
  g_stock[ANSI_FIXED_FONT] =
      MakeStockFont(12, "Liberation Mono", FIXED_PITCH | FF_MODERN, FW_NORMAL);
  g_stock[ANSI_VAR_FONT] =
      MakeStockFont(13, "Liberation Sans", VARIABLE_PITCH | FF_SWISS, FW_NORMAL);
  g_stock[SYSTEM_FONT] = MakeStockFont(16, "Liberation Sans", VARIABLE_PITCH | FF_SWISS, FW_BOLD);
  // Two indexes share one handle, so both names compare equal.
  g_stock[DEVICE_DEFAULT_FONT] = g_stock[SYSTEM_FONT];
  g_stock[DEFAULT_PALETTE] = MakeStockPalette();
  g_stock[SYSTEM_FIXED_FONT] =
      MakeStockFont(16, "Liberation Mono", FIXED_PITCH | FF_MODERN, FW_NORMAL);
  g_stock[DC_BRUSH] = MakeStockBrush(RGB(255, 255, 255), BS_SOLID);
  // The flag is set through the table, since MakeStockBrush returns only a handle. It makes the
  // brush take the DC's own colour.
  static_cast<GdiBrush*>(GdiFind(g_stock[DC_BRUSH]))->dcBrush = true;
}

}  // namespace

// The table takes ownership. The object itself does not move, so a pointer taken before the call
// stays valid.
HGDIOBJ kp::GdiAddObject(std::unique_ptr<GdiObject> obj) {
  std::uintptr_t id = g_nextId;
  g_nextId += 4;
  Table()[id] = std::move(obj);
  return reinterpret_cast<HGDIOBJ>(id);
}

GdiObject* kp::GdiFind(HGDIOBJ h) {
  GdiObject* o = Lookup(h);
  return o && !o->deletePending ? o : nullptr;
}

GdiObject* kp::GdiFindSelected(HGDIOBJ h) { return Lookup(h); }

void kp::GdiRef(HGDIOBJ h) {
  if (GdiObject* o = Lookup(h)) o->refs++;
}

void kp::GdiUnref(HGDIOBJ h) {
  GdiObject* o = Lookup(h);
  if (!o) return;
  // Reaching zero is not enough: an object nobody deleted stays for the next selection.
  if (--o->refs <= 0 && o->deletePending) Erase(reinterpret_cast<std::uintptr_t>(h));
}

// Marked as stock, so DeleteObject reports success and leaves it in place.
HBRUSH kp::DcCreateLastingBrush(COLORREF colour) {
  return static_cast<HBRUSH>(MakeStockBrush(colour, BS_SOLID));
}

HGDIOBJ GetStockObject(int index) {
  MakeStockObjects();
  if (index < 0 || index > DC_BRUSH) return nullptr;
  return g_stock[index];
}

int GetObjectType(HGDIOBJ obj) {
  // DC handles are tried first. Image and screen DCs both count as OBJ_DC.
  if (Dc* d = DcFind(static_cast<HDC>(obj))) {
    if (d->kind == DcKind::Meta) return OBJ_METADC;
    return d->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  }
  GdiObject* o = GdiFind(obj);
  return o ? o->type : 0;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  LOGPEN lp;
  lp.lopnStyle = UINT(style);
  lp.lopnWidth.x = width;
  lp.lopnColor = colour;
  return CreatePenIndirect(&lp);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  // The style is unsigned, so a negative one from CreatePen becomes a huge number and is refused
  // here as well.
  if (!lp || lp->lopnStyle > UINT(PS_INSIDEFRAME)) return nullptr;
  auto p = std::make_unique<GdiPen>();
  p->type = OBJ_PEN;
  p->lp = *lp;
  p->lp.lopnWidth.y = 0;
  if (p->lp.lopnWidth.x < 0) p->lp.lopnWidth.x = -p->lp.lopnWidth.x;
  return static_cast<HPEN>(GdiAddObject(std::move(p)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  LOGBRUSH lb;
  lb.lbStyle = BS_SOLID;
  lb.lbColor = colour;
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  LOGBRUSH lb;
  lb.lbStyle = BS_HATCHED;
  lb.lbColor = colour;
  lb.lbHatch = hatch;
  return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  LOGBRUSH lb;
  lb.lbStyle = BS_PATTERN;
  // The bitmap handle travels in lbHatch, where CreateBrushIndirect picks it up again.
  lb.lbHatch = reinterpret_cast<LONG_PTR>(bitmap);
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  auto b = std::make_unique<GdiBrush>();
  b->type = OBJ_BRUSH;
  b->lb = *lb;
  switch (lb->lbStyle) {
    case BS_SOLID:
    case BS_NULL: break;
    case BS_HATCHED:
      if (lb->lbHatch < HS_HORIZONTAL || lb->lbHatch > HS_DIAGCROSS) return nullptr;
      break;
    // The pixels are copied into the brush, so the bitmap may be deleted afterwards. A bitmap 3
    // wide gives columns 0 1 2 0 1 2 0 1; of one larger than the cell, only the top left 8x8 is
    // used.
    case BS_PATTERN: {
      auto* bm = GdiFindAs<GdiBitmap>(reinterpret_cast<HGDIOBJ>(lb->lbHatch), OBJ_BITMAP);
      if (!bm || bm->image.isNull()) return nullptr;
      // Smaller bitmaps repeat to fill the 8x8 cell.
      b->pattern = QImage(8, 8, QImage::Format_RGB32);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          b->pattern.setPixel(x, y, bm->image.pixel(x % bm->image.width(), y % bm->image.height()));
      b->monoPattern = bm->bitsPixel == 1;
      break;
    }
    default: return nullptr;
  }
  return static_cast<HBRUSH>(GdiAddObject(std::move(b)));
}

BOOL DeleteObject(HGDIOBJ obj) {
  auto it = Table().find(reinterpret_cast<std::uintptr_t>(obj));
  // A second deletion fails, even while the object is still selected somewhere.
  if (it == Table().end() || it->second->deletePending) return FALSE;
  if (it->second->stock) return TRUE;
  // Metafiles go through DeleteMetaFile, which clears the type first to get past this test.
  if (it->second->type == OBJ_METAFILE) return FALSE;
  if (it->second->refs > 0) {
    it->second->deletePending = true;
    return TRUE;
  }
  // Erase takes the id by value, which matters because the entry holding it is destroyed.
  Erase(it->first);
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ obj) { return GdiFind(obj) ? TRUE : FALSE; }

namespace {

template <class T>
int CopyOut(const T& v, int size, LPVOID out) {
  // A null buffer asks for the size needed. Otherwise at most `size` bytes are copied, possibly
  // cutting the structure short, and the number copied is returned; a size of zero or less copies
  // nothing.
  if (!out) return int(sizeof(T));
  int n = size < int(sizeof(T)) ? size : int(sizeof(T));
  if (n <= 0) return 0;
  std::memcpy(out, &v, size_t(n));
  return n;
}

}  // namespace

int GetObject(HGDIOBJ obj, int size, LPVOID out) {
  GdiObject* o = GdiFind(obj);
  if (!o) return 0;
  switch (o->type) {
    case OBJ_PEN: return CopyOut(static_cast<GdiPen*>(o)->lp, size, out);
    case OBJ_BRUSH: return CopyOut(static_cast<GdiBrush*>(o)->lb, size, out);
    case OBJ_FONT: return CopyOut(static_cast<GdiFont*>(o)->lf, size, out);
    case OBJ_PAL: {
      // For a palette the answer is the number of entries, not the entries: 20 for the default
      // one.
      WORD n = WORD(static_cast<GdiPalette*>(o)->entries.size());
      return CopyOut(n, size, out);
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<GdiBitmap*>(o);
      BITMAP bm;
      bm.bmWidth = b->image.width();
      bm.bmHeight = b->image.height();
      bm.bmBitsPixel = WORD(b->bitsPixel);
      // Rows are padded to 16 bits at the bitmap's declared depth, not that of the RGB32 image
      // behind it. A width of 17 at 1 bit gives (17 + 15) / 16 = 2 words, so 4 bytes.
      bm.bmWidthBytes = ((bm.bmWidth * b->bitsPixel + 15) / 16) * 2;
      return CopyOut(bm, size, out);
    }
    default: return 0;
  }
}
