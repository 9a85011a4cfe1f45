// Device contexts: creation, the saved-state stack, attributes, device capabilities and
// the surfaces drawing calls land on.
#include <strings.h>

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"

using namespace kp;

namespace {

// The table owns the DCs through unique_ptr, so a Dc stays at one address while the map grows or
// rehashes. The raw pointers that DcFind hands out and caches depend on that.
std::unordered_map<std::uintptr_t, std::unique_ptr<Dc>>& DcTable() {
  static std::unordered_map<std::uintptr_t, std::unique_ptr<Dc>> t;
  return t;
}
// Objects take multiples of four; DCs the numbers between, so the two never meet.
std::uintptr_t g_nextDc = 0x10000002;

// Both hooks are empty until set. Without the factory CreateDC can make only DISPLAY contexts;
// without the delete hook DeleteDC just removes the DC.
std::function<HDC(LPCSTR, LPCSTR, LPCSTR, const void*)> g_printerFactory;
std::function<void(HDC)> g_printerDelete;

// The 1x1 monochrome bitmap every new memory DC starts with.
HGDIOBJ DefaultBitmap() {
  // Built once and shared by the memory DCs. The stock flag exempts it from SelectBitmap's rule of
  // one DC per bitmap, and bitsPixel 1 makes DcIsMono answer true although the pixels are kept as
  // RGB32.
  static HGDIOBJ h = [] {
    auto b = std::make_unique<GdiBitmap>();
    b->type = OBJ_BITMAP;
    b->stock = true;
    b->bitsPixel = 1;
    b->image = QImage(1, 1, QImage::Format_RGB32);
    b->image.fill(0xFF000000u);
    return GdiAddObject(std::move(b));
  }();
  return h;
}

template <class T>
T Swap(T& field, T value) {
  T old = field;
  field = value;
  return old;
}

}  // namespace

namespace {

// The DC found last: drawing loops ask for the same one millions of times.
std::uintptr_t g_lastId = 0;
// Points into DcTable without owning. DcRemove has to clear the pair when this DC goes, or the
// next DcFind with the same handle would return freed memory.
Dc* g_lastDc = nullptr;

}  // namespace

Dc* kp::DcFind(HDC h) {
  const auto id = reinterpret_cast<std::uintptr_t>(h);
  // Misses are not cached: an unknown handle goes through the map each time and leaves the cached
  // pair as it was.
  if (id && id == g_lastId) return g_lastDc;
  auto it = DcTable().find(id);
  if (it == DcTable().end()) return nullptr;
  g_lastId = id;
  g_lastDc = it->second.get();
  return g_lastDc;
}

// Takes ownership and gives the DC its handle. The caller must have set kind beforehand, because
// DcInitState reads it to decide whether a bitmap is selected; whatever was in st is overwritten.
HDC kp::DcAdd(std::unique_ptr<Dc> dc) {
  std::uintptr_t id = g_nextDc;
  g_nextDc += 4;
  DcInitState(dc.get());
  DcTable()[id] = std::move(dc);
  return reinterpret_cast<HDC>(id);
}

// Gives back the references of every saved level and of the current state before the entry is
// erased. An unknown handle is ignored.
void kp::DcRemove(HDC h) {
  Dc* d = DcFind(h);
  if (!d) return;
  for (auto& s : d->saved) DcReleaseState(s);
  d->saved.clear();
  // Frees the bitmap to be selected into another DC. This comes before DcReleaseState, while the
  // state still holds both the handle and its reference.
  if (auto* bm = GdiSelectedAs<GdiBitmap>(d->st.bitmap, OBJ_BITMAP)) bm->selectedIn = nullptr;
  DcReleaseState(d->st);
  if (reinterpret_cast<std::uintptr_t>(h) == g_lastId) g_lastId = 0, g_lastDc = nullptr;
  DcTable().erase(reinterpret_cast<std::uintptr_t>(h));
}

// Stores the stock handles without counting them, then takes one reference for each at the end
// through DcCopyRefs. A later DcReleaseState therefore balances exactly.
void kp::DcInitState(Dc* d) {
  d->st = DcState{};
  d->st.pen = GetStockObject(BLACK_PEN);
  d->st.brush = GetStockObject(WHITE_BRUSH);
  d->st.font = GetStockObject(SYSTEM_FONT);
  d->st.palette = GetStockObject(DEFAULT_PALETTE);
  if (d->kind == DcKind::Memory) {
    d->st.bitmap = DefaultBitmap();
    // A memory DC draws straight into the selected bitmap's own image, so this pointer must be
    // moved whenever st.bitmap changes, as SelectBitmap and RestoreDC do.
    d->image = &GdiSelectedAs<GdiBitmap>(d->st.bitmap, OBJ_BITMAP)->image;
  }
  DcCopyRefs(d->st);
}

// Call this once for each extra copy of a DcState that is kept; the handles are plain values, and
// copying the struct does not count them.
void kp::DcCopyRefs(const DcState& s) {
  for (HGDIOBJ h : {s.pen, s.brush, s.font, s.palette, s.bitmap})
    if (h) GdiRef(h);
}

void kp::DcReleaseState(DcState& s) {
  for (HGDIOBJ h : {s.pen, s.brush, s.font, s.palette, s.bitmap})
    if (h) GdiUnref(h);
  // With the handles cleared, releasing the same state a second time does nothing.
  s.pen = s.brush = s.font = s.palette = s.bitmap = nullptr;
}

// Judged by the bitmap's declared depth, not by its QImage format, since a monochrome bitmap such
// as the default one may hold 32-bit pixels.
bool kp::DcIsMono(Dc* d) {
  if (d->kind != DcKind::Memory) return false;
  auto* bm = GdiSelectedAs<GdiBitmap>(d->st.bitmap, OBJ_BITMAP);
  return bm && bm->bitsPixel == 1;
}

int kp::DcWidth(Dc* d) { return d->image ? d->image->width() : d->caps.widthPixels; }
int kp::DcHeight(Dc* d) { return d->image ? d->image->height() : d->caps.heightPixels; }

std::vector<DcTarget> kp::DcTargets(Dc* d);  // defined in gdi_screen.cpp

void kp::DcNotifyDrawn(Dc* d) {
  if (d->drawn) d->drawn();
}

// True means the DC is a metafile and the call has been taken care of, so drawing functions return
// at once. Attribute setters ignore the result and change the state as well, so that their getters
// answer on a metafile DC too.
bool kp::GdiRecord(Dc* d, GdiCall call, std::function<void(HDC)> play) {
  if (d->kind != DcKind::Meta) return false;
  // The sink comes first: the next line moves the call into the record and leaves nothing to show.
  if (d->sink) d->sink(call);
  if (d->meta) d->meta->records.push_back({std::move(call), std::move(play)});
  return true;
}

// The counterpart of GdiRecord for other kinds of DC, called once the work is done. Metafile DCs
// are skipped because GdiRecord has already told their sink.
void kp::GdiNotify(Dc* d, const GdiCall& call) {
  if (d->kind != DcKind::Meta && d->sink) d->sink(call);
}

void GdiSetCallSink(HDC dc, std::function<void(const GdiCall&)> sink) {
  if (Dc* d = DcFind(dc)) d->sink = std::move(sink);
}

// Internal entry points.

HDC kp::DcCreateForImage(QImage* target, HWND owner) {
  auto d = std::make_unique<Dc>();
  d->kind = DcKind::Image;
  d->image = target;
  d->owner = owner;
  d->caps = DcScreenCaps();
  return DcAdd(std::move(d));
}

void kp::DcDestroyInternal(HDC dc) { DcRemove(dc); }
void kp::DcFlush(HDC) {}
HWND kp::DcGetOwner(HDC dc) {
  Dc* d = DcFind(dc);
  return d ? d->owner : nullptr;
}
QImage* kp::DcGetImage(HDC dc) {
  Dc* d = DcFind(dc);
  return d ? d->image : nullptr;
}
void kp::DcRetarget(HDC dc, QImage* target) {
  // Limited to image DCs; a memory DC's image has to stay that of its selected bitmap.
  if (Dc* d = DcFind(dc); d && d->kind == DcKind::Image) d->image = target;
}
void kp::DcSetBaseClip(HDC dc, const RECT* r) {
  Dc* d = DcFind(dc);
  if (!d) return;
  // The flag tells "no base clip" from an empty rectangle, which also gives an empty region.
  // RECT's right and bottom are exclusive, so left 10 and right 30 make a width of 20.
  d->hasBaseClip = r != nullptr;
  d->baseClip =
      r ? QRegion(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top)) : QRegion();
}
void kp::DcSetDeviceOrigin(HDC dc, int x, int y) {
  if (Dc* d = DcFind(dc)) d->origin = QPoint(x, y);
}
void kp::DcSetDeviceCaps(HDC dc, const DcDeviceCaps& caps) {
  if (Dc* d = DcFind(dc)) d->caps = caps;
}
// The screen's size in pixels as the window manager sees it, at a fixed 96 dots per inch.
DcDeviceCaps kp::DcScreenCaps() {
  DcDeviceCaps caps;
  // The cast fails when there is no application object or only a non-GUI one; the caps then keep
  // their default size and no screen is asked for.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      caps.widthPixels = s->geometry().width();
      caps.heightPixels = s->geometry().height();
    }
  return caps;
}
void kp::DcSetDrawnHook(HDC dc, std::function<void()> hook) {
  if (Dc* d = DcFind(dc)) d->drawn = std::move(hook);
}
void kp::DcSetPrinterFactory(std::function<HDC(LPCSTR, LPCSTR, LPCSTR, const void*)> f) {
  g_printerFactory = std::move(f);
}
void kp::DcSetPrinterDeleteHook(std::function<void(HDC)> f) { g_printerDelete = std::move(f); }
void kp::DcSetPage(HDC dc, QPainter* page) {
  if (Dc* d = DcFind(dc)) d->page = page;
}
void kp::DcMarkPrinter(HDC dc, bool printer) {
  if (Dc* d = DcFind(dc)) d->printer = printer;
}
COLORREF kp::DcResolveColour(HDC dc, COLORREF c) {
  Dc* d = DcFind(dc);
  // Without a DC there is no palette to look in, so only the low 24 bits are kept: 0x02112233
  // becomes 0x112233.
  return d ? ColourResolve(d, c) : (c & 0xFFFFFF);
}

// Public API.

HDC CreateCompatibleDC(HDC like) {
  auto d = std::make_unique<Dc>();
  d->kind = DcKind::Memory;
  // Compatible with a printer, it measures as the printer does.
  Dc* other = like ? DcFind(like) : nullptr;
  // A metafile DC's caps are not copied; that case, a null handle and an unknown one all measure
  // as the screen.
  d->caps = other && other->kind != DcKind::Meta ? other->caps : DcScreenCaps();
  return DcAdd(std::move(d));
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devMode) {
  // With a null driver the device name is tested instead, so DISPLAY is accepted in either place,
  // in upper or lower case. Other names, or none at all, go to the printer factory.
  const char* name = driver ? driver : device;
  if (name && strcasecmp(name, "DISPLAY") == 0) {
    auto d = std::make_unique<Dc>();
    d->kind = DcKind::Screen;
    d->caps = DcScreenCaps();
    return DcAdd(std::move(d));
  }
  if (!g_printerFactory) return nullptr;
  HDC h = g_printerFactory(driver, device, output, devMode);
  // The mark is what makes DeleteDC run the printer hook. If the factory returned null, DcFind
  // finds nothing and the call has no effect.
  DcMarkPrinter(h, true);
  return h;
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devMode) {
  return CreateDC(driver, device, output, devMode);
}

BOOL DeleteDC(HDC dc) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  // The hook runs while the handle can still be looked up, so it can reach the DC's page, image or
  // owner.
  if (d->printer && g_printerDelete) g_printerDelete(dc);
  DcRemove(dc);
  return TRUE;
}

int SaveDC(HDC dc) {
  Dc* d = DcFind(dc);
  if (!d) return 0;
  GdiRecord(d, {"SaveDC", {}, {}, {}}, [](HDC t) { SaveDC(t); });
  // The saved copy needs references of its own, because the current state gives up its objects one
  // by one as others are selected.
  DcCopyRefs(d->st);
  d->saved.push_back(d->st);
  GdiNotify(d, {"SaveDC", {}, {}, {}});
  // The depth after the push serves as the level that RestoreDC takes to return to this state.
  return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  int n = int(d->saved.size());
  // A negative level counts back from the newest save: with three saved, -1 gives 3 and -2 gives
  // 2. Level 0 gives 0 and is refused, as is anything above n, before anything is recorded or
  // changed.
  int target = level < 0 ? n + 1 + level : level;
  if (target < 1 || target > n) return FALSE;
  GdiRecord(d, {"RestoreDC", {level}, {}, {}}, [level](HDC t) { RestoreDC(t, level); });
  auto* oldBm = GdiSelectedAs<GdiBitmap>(d->st.bitmap, OBJ_BITMAP);
  // Drops the levels saved after the target, releasing their references. The target is then on
  // top, and is popped too, so it can be restored only once.
  while (int(d->saved.size()) > target) {
    DcReleaseState(d->saved.back());
    d->saved.pop_back();
  }
  DcReleaseState(d->st);
  d->st = d->saved.back();  // the saved copy's references pass to the current state
  d->saved.pop_back();
  // Only a memory DC draws on its bitmap, so the surface has to follow the handle that has just
  // come back.
  if (d->kind == DcKind::Memory) {
    if (oldBm && oldBm->selectedIn == dc) oldBm->selectedIn = nullptr;
    auto* bm = GdiSelectedAs<GdiBitmap>(d->st.bitmap, OBJ_BITMAP);
    if (bm) {
      bm->selectedIn = dc;
      d->image = &bm->image;
    }
  }
  GdiNotify(d, {"RestoreDC", {level}, {}, {}});
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  Dc* d = DcFind(dc);
  if (!d) return 0;
  const DcDeviceCaps& c = d->caps;
  switch (index) {
    case DRIVERVERSION: return 0x30A;
    case TECHNOLOGY: return d->kind == DcKind::Meta ? DT_METAFILE : c.technology;
    // Millimetres follow from pixels and dots per inch: 1920 pixels at 96 make 1920 * 25.4 / 96 =
    // 508.
    case HORZSIZE: return int(std::lround(c.widthPixels * 25.4 / c.dpiX));
    case VERTSIZE: return int(std::lround(c.heightPixels * 25.4 / c.dpiY));
    case HORZRES: return c.widthPixels;
    case VERTRES: return c.heightPixels;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX: return 36;
    // Scaled by the ratio of the resolutions: 600 by 300 dots per inch gives 72 against ASPECTX's
    // fixed 36, and equal resolutions give 36.
    case ASPECTY: return 36 * c.dpiX / c.dpiY;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return c.dpiX;
    case LOGPIXELSY: return c.dpiY;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    default: return 0;
  }
}

// Defines a setter and getter pair for one field of the state. Values are stored unchecked. The
// result for an unknown DC is 0, which can also be a real old value, such as black. The recorded
// lambda calls the same setter on the DC being played to.
#define KESTROV_DC_SETTER(Name, Field, Type)          \
  Type Set##Name(HDC dc, Type v) {                    \
    Dc* d = DcFind(dc);                               \
    if (!d) return Type(0);                           \
    GdiCall c{"Set" #Name, {long(v)}, {}, {}};        \
    GdiRecord(d, c, [v](HDC t) { Set##Name(t, v); }); \
    Type old = Swap(d->st.Field, v);                  \
    GdiNotify(d, c);                                  \
    return old;                                       \
  }                                                   \
  Type Get##Name(HDC dc) {                            \
    Dc* d = DcFind(dc);                               \
    return d ? d->st.Field : Type(0);                 \
  }

KESTROV_DC_SETTER(TextColor, textColour, COLORREF)
KESTROV_DC_SETTER(BkColor, bkColour, COLORREF)
KESTROV_DC_SETTER(TextAlign, textAlign, UINT)
KESTROV_DC_SETTER(TextCharacterExtra, charExtra, int)
#undef KESTROV_DC_SETTER

COLORREF SetDCBrushColor(HDC dc, COLORREF colour) {
  Dc* d = DcFind(dc);
  // CLR_INVALID, unlike the 0 of the macro setters, cannot be mistaken for black.
  if (!d) return CLR_INVALID;
  // An image may set it once a cell: the call is described only for a recording or a sink.
  if (!GdiListening(d)) return Swap(d->st.dcBrushColour, colour);
  GdiCall c{"SetDCBrushColor", {long(colour)}, {}, {}};
  GdiRecord(d, c, [colour](HDC t) { SetDCBrushColor(t, colour); });
  COLORREF old = Swap(d->st.dcBrushColour, colour);
  GdiNotify(d, c);
  return old;
}

COLORREF GetDCBrushColor(HDC dc) {
  Dc* d = DcFind(dc);
  return d ? d->st.dcBrushColour : CLR_INVALID;
}

// Like the macro above, but with inclusive limits. A value outside them is neither recorded nor
// stored, and the old mode stays in force.
#define KESTROV_DC_MODE(Name, Field, Lo, Hi)          \
  int Set##Name(HDC dc, int v) {                      \
    Dc* d = DcFind(dc);                               \
    if (!d || v < (Lo) || v > (Hi)) return 0;         \
    GdiCall c{"Set" #Name, {long(v)}, {}, {}};        \
    GdiRecord(d, c, [v](HDC t) { Set##Name(t, v); }); \
    int old = Swap(d->st.Field, v);                   \
    GdiNotify(d, c);                                  \
    return old;                                       \
  }                                                   \
  int Get##Name(HDC dc) {                             \
    Dc* d = DcFind(dc);                               \
    return d ? d->st.Field : 0;                       \
  }

// The lowest value in each of these ranges is 1, so a result of 0 always means failure.
KESTROV_DC_MODE(BkMode, bkMode, TRANSPARENT, OPAQUE)
KESTROV_DC_MODE(ROP2, rop2, R2_BLACK, R2_WHITE)
KESTROV_DC_MODE(PolyFillMode, fillMode, ALTERNATE, WINDING)
KESTROV_DC_MODE(StretchBltMode, stretchMode, BLACKONWHITE, HALFTONE)
#undef KESTROV_DC_MODE

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  GdiCall c{"SetBrushOrgEx", {x, y}, {}, {}};
  // Playback passes null for the old origin, since the caller's POINT need not exist by then.
  GdiRecord(d, c, [x, y](HDC t) { SetBrushOrgEx(t, x, y, nullptr); });
  if (old) *old = d->st.brushOrg;
  d->st.brushOrg = POINT{x, y};
  GdiNotify(d, c);
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT pt) {
  Dc* d = DcFind(dc);
  if (!d || !pt) return FALSE;
  *pt = d->st.cur;
  return TRUE;
}

// Hands out the handle without taking a reference, so it is sure to stay valid only while it
// remains selected.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  Dc* d = DcFind(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN: return d->st.pen;
    case OBJ_BRUSH: return d->st.brush;
    case OBJ_FONT: return d->st.font;
    case OBJ_PAL: return d->st.palette;
    case OBJ_BITMAP: return d->st.bitmap;
    default: return nullptr;
  }
}

namespace {

HGDIOBJ SelectBitmap(Dc* d, HDC dc, HGDIOBJ obj, GdiBitmap* bm) {
  if (d->kind != DcKind::Memory) return nullptr;
  // A bitmap belongs to one memory DC at a time, and a second is refused. Stock bitmaps are
  // exempt, being shared.
  if (bm->selectedIn && bm->selectedIn != dc && !bm->stock) return nullptr;
  HGDIOBJ old = d->st.bitmap;
  if (auto* ob = GdiSelectedAs<GdiBitmap>(old, OBJ_BITMAP); ob && ob->selectedIn == dc)
    ob->selectedIn = nullptr;
  // The new reference is taken before the old one is dropped. When obj is already the selected
  // bitmap, the count then never touches zero in between.
  GdiRef(obj);
  d->st.bitmap = obj;
  if (!bm->stock) bm->selectedIn = dc;
  d->image = &bm->image;
  GdiUnref(old);
  return old;
}

}  // namespace

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  Dc* d = DcFind(dc);
  GdiObject* o = GdiFind(obj);
  if (!d || !o) return nullptr;
  // A region is not kept in a field: it becomes the clip, and SelectClipRgn's integer result comes
  // back dressed as a handle. Callers must not treat it as an object.
  if (o->type == OBJ_REGION)
    return reinterpret_cast<HGDIOBJ>(std::intptr_t(SelectClipRgn(dc, static_cast<HRGN>(obj))));
  if (o->type == OBJ_BITMAP) return SelectBitmap(d, dc, obj, static_cast<GdiBitmap*>(o));
  HGDIOBJ* field = o->type == OBJ_PEN     ? &d->st.pen
                   : o->type == OBJ_BRUSH ? &d->st.brush
                   : o->type == OBJ_FONT  ? &d->st.font
                                          : nullptr;
  // Palettes and other types have no field here and are refused with null.
  if (!field) return nullptr;
  // Describing the object costs allocations: only for a recording or a sink.
  const bool listening = GdiListening(d);
  GdiCall c;
  if (listening) {
    c = GdiDescribeObject(obj);
    GdiRecord(d, c, GdiReselectCopy(obj));
  }
  // The old handle is returned after this DC's reference to it is gone; it lets the caller select
  // the former object again later. As in SelectBitmap, the new reference is counted first.
  HGDIOBJ old = *field;
  GdiRef(obj);
  *field = obj;
  GdiUnref(old);
  if (listening) GdiNotify(d, c);
  return old;
}
