// Inside the drawing module: GDI objects, the handle table, device contexts and their state.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi_record.h"

class QPainter;

namespace kp {

struct GdiObject {
  int type = 0;
  bool stock = false;
  bool deletePending = false;  // DeleteObject while selected: freed when last released
  int refs = 0;                // selections in DCs and in their saved states
  virtual ~GdiObject() = default;
};

struct GdiPen : GdiObject {
  LOGPEN lp;
};

struct GdiBrush : GdiObject {
  LOGBRUSH lb;
  QImage pattern;  // 8x8 RGB32 for pattern brushes
  bool monoPattern = false;
  bool dcBrush = false;  // DC_BRUSH: the colour is the DC's own (DcState::dcBrushColour)
};

struct GdiFont : GdiObject {
  LOGFONT lf;
};

struct GdiBitmap : GdiObject {
  QImage image;  // always RGB32; a 1-bpp bitmap holds only black and white
  int bitsPixel = 32;
  HDC selectedIn = nullptr;
};

struct GdiRegion : GdiObject {
  QRegion rgn;
};

struct GdiPalette : GdiObject {
  std::vector<PALETTEENTRY> entries;
};

struct GdiMetaFile : GdiObject {
  struct Record {
    GdiCall call;
    std::function<void(HDC)> play;
  };
  std::vector<Record> records;
};

// Handles: ids from a counter, never reused.
HGDIOBJ GdiAddObject(std::unique_ptr<GdiObject> obj);
GdiObject* GdiFind(HGDIOBJ h);  // null for unknown or deleted handles
// Also finds an object whose deletion waits for its release (what a DC has selected).
GdiObject* GdiFindSelected(HGDIOBJ h);
template <class T>
T* GdiSelectedAs(HGDIOBJ h, int type) {
  GdiObject* o = GdiFindSelected(h);
  return (o && o->type == type) ? static_cast<T*>(o) : nullptr;
}
template <class T>
T* GdiFindAs(HGDIOBJ h, int type) {
  GdiObject* o = GdiFind(h);
  return (o && o->type == type) ? static_cast<T*>(o) : nullptr;
}
void GdiRef(HGDIOBJ h);
void GdiUnref(HGDIOBJ h);  // frees an object whose deletion is pending

// The state SaveDC keeps.
struct DcState {
  int mapMode = MM_TEXT;
  POINT winOrg, vpOrg;
  SIZE winExt{1, 1}, vpExt{1, 1};
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, palette = nullptr, bitmap = nullptr;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  COLORREF dcBrushColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int fillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int charExtra = 0;
  POINT cur;  // logical
  POINT brushOrg;
  bool hasClip = false;
  QRegion clip;  // device units
};

enum class DcKind { Image, Memory, Screen, Meta };

// One surface a drawing call lands on: an image, where device (0,0) is, and what may be drawn.
struct DcTarget {
  QImage* image = nullptr;
  QPoint origin;  // image position of device (0,0)
  QRegion clip;   // device units, already within the image
  bool mono = false;
  std::function<void()> drawn;
  QPainter* page = nullptr;  // a printer's page: drawing goes there too, as operations
};

struct Dc {
  DcKind kind = DcKind::Image;
  QImage* image = nullptr;
  HWND owner = nullptr;
  DcState st;
  std::vector<DcState> saved;
  DcDeviceCaps caps;
  bool hasBaseClip = false;
  QRegion baseClip;  // device units
  QPoint origin;
  bool printer = false;
  std::function<void(const GdiCall&)> sink;
  std::function<void()> drawn;
  GdiMetaFile* meta = nullptr;
  HGDIOBJ metaHandle = nullptr;
  int playDepth = 0;         // inside PlayMetaFile of a metafile DC
  QPainter* page = nullptr;  // see DcSetPage
};

Dc* DcFind(HDC h);
HDC DcAdd(std::unique_ptr<Dc> dc);
void DcRemove(HDC h);
void DcInitState(Dc* d);            // default objects selected
void DcReleaseState(DcState& s);    // drops the references of a state
void DcCopyRefs(const DcState& s);  // adds references for a copy of a state
// The surfaces a drawing call on the DC lands on (none for a metafile DC).
std::vector<DcTarget> DcTargets(Dc* d);
void DcNotifyDrawn(Dc* d);
// Runs a drawing step on every surface of the DC, then tells whoever shows them.
void DcForTargets(Dc* d, const std::function<void(const DcTarget&)>& fn);
bool DcIsMono(Dc* d);
int DcWidth(Dc* d);  // device size of the surface
int DcHeight(Dc* d);

// Whether a call on the DC is recorded or reported at all, so its description can be skipped.
inline bool GdiListening(const Dc* d) { return d->kind == DcKind::Meta || d->sink; }
// Recording: true when the call must only be recorded (a metafile DC). Calls `play` later.
bool GdiRecord(Dc* d, GdiCall call, std::function<void(HDC)> play);
// Sink notification after drawing (not for metafile DCs, whose sink GdiRecord feeds).
void GdiNotify(Dc* d, const GdiCall& call);
// An object made while a metafile plays, deleted when the playing ends.
void GdiPlayAdopt(HGDIOBJ obj);
// A description of a pen, brush or font for a record, and a way to remake it.
GdiCall GdiDescribeObject(HGDIOBJ obj);
std::function<HGDIOBJ()> GdiCopyMaker(HGDIOBJ obj);     // a new copy each call
std::function<void(HDC)> GdiReselectCopy(HGDIOBJ obj);  // makes a copy, adopts, selects it

// Mapping: logical to device and back, with the rounding LPtoDP uses.
POINT MapLpToDp(const Dc* d, POINT p);
POINT MapDpToLp(const Dc* d, POINT p);
int MapLenX(const Dc* d, int len);  // a logical length along x in device units, unsigned
int MapLenY(const Dc* d, int len);
double MapScaleX(const Dc* d);  // device units per logical unit, signed
double MapScaleY(const Dc* d);
QRect MapRectToDevice(const Dc* d, int l, int t, int r,
                      int b);  // normalised, right/bottom excluded
void MapSetDefaultExtents(Dc* d);

// Colours.
extern unsigned g_paletteGeneration;        // moves on whenever a palette's entries change
COLORREF ColourResolve(Dc* d, COLORREF c);  // palette index/rgb resolved; mono: black or white
QRgb ColourToRgb(COLORREF c);
COLORREF ColourFromRgb(QRgb v);

// Text decoding: UTF-8 when valid, else Windows-1252.
QString GdiDecodeText(const char* text, int count);

}  // namespace kp
