// The grid layer's band reader and its drawing into the map picture. Files are read a line at
// a time, never whole.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "app/map/mapscale.h"
#include "app/print/printjob.h"
#include "app/view/shared_palette.h"
#include "layers/grx.h"
#include "layers/grx_private.h"
#include "library/files.h"
#include "library/wndutil.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "resources/printjob_ids.h"

namespace {

GrxDrawCounts g_counts;
BOOL g_shortcuts = TRUE;

BOOL HasTransform(const GridLayer& g) { return g.transformScale != 1 || g.transformOffset != 0; }

BOOL SeekTo(FILE* f, const GridLayer& g, int file, long line, long element) {
  ++g_counts.seeks;
  return grx::Seek(f, GrxValueOffset(g, file, line, element));
}

// Logical units of one paper co-ordinate: x 10, held to 16 bits, to the nearest unit.
int Logical(double mm) {
  double v = std::clamp(mm * 10.0, -double(kMapLogicalLimit), double(kMapLogicalLimit));
  return int(std::floor(v + 0.5));
}

// A cell size in logical units: at least 1, grown while rounding left it short.
void CellLogicalSize(double widthMm, double heightMm, int* w, int* h) {
  *w = std::max(1, Logical(widthMm));
  *h = std::max(1, Logical(heightMm));
  while (*w / 10.0 < widthMm && *h / 10.0 < heightMm && *w < 32767 && *h < 32767) ++*w, ++*h;
}

}  // namespace

long GrxLineLength(const GridLayer& g) { return g.columnStored ? g.rows : g.columns; }
long GrxLineCount(const GridLayer& g) { return g.columnStored ? g.columns : g.rows; }

std::int64_t GrxValueOffset(const GridLayer& g, int file, long line, long element) {
  const std::int64_t n = g.bandCount[file], b = g.band[file], length = GrxLineLength(g);
  return ((std::int64_t(line) * n + b - 1) * length + element) * g.valueBytes + g.headerBytes;
}

FILE* GrxOpenBandFile(LPCSTR path, const GridLayer& g) {
  FILE* f = FileOpen(path, "rb");
  if (!f || !grx::Seek(f, g.headerBytes)) {
    if (f) std::fclose(f);
    FileReportOpenError(path, "grid");
    return nullptr;
  }
  return f;
}

namespace {

// Stored value i (of `size` bytes) becomes float i, from the end back: float i lands on bytes
// 4i..4i+3, at or after the stored value i, so nothing is overwritten before it is read.
template <int size, typename Read>
void ConvertBackwards(unsigned char* bytes, long n, Read read) {
  for (long i = n - 1; i >= 0; --i) {
    const float v = read(bytes + std::size_t(i) * size);
    std::memcpy(bytes + std::size_t(i) * 4, &v, 4);
  }
}

// Bytes to floats, sixteen at a time from the end: a block's bytes are loaded before its
// floats are stored, and those land at or after the bytes still to be read.
template <typename Byte>
void BytesToFloats(unsigned char* bytes, long n) {
  long i = n;
  for (; i >= 16; i -= 16) {
    Byte block[16];
    std::memcpy(block, bytes + i - 16, sizeof block);
    float out[16];
    for (int k = 0; k < 16; ++k) out[k] = float(block[k]);
    std::memcpy(bytes + std::size_t(i - 16) * 4, out, sizeof out);
  }
  ConvertBackwards<1>(bytes, i, [](const unsigned char* b) {
    Byte v;
    std::memcpy(&v, b, 1);
    return float(v);
  });
}

std::uint16_t Bytes16(const unsigned char* b, bool msb) {
  return msb ? std::uint16_t((b[0] << 8) | b[1]) : std::uint16_t(b[0] | (b[1] << 8));
}

std::uint32_t Bytes32(const unsigned char* b, bool msb) {
  return msb ? (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                   (std::uint32_t(b[2]) << 8) | b[3]
             : std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                   (std::uint32_t(b[3]) << 24);
}

}  // namespace

void GrxConvertValues(int type, BOOL motorola, long n, void* buffer) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  const bool msb = motorola != 0;
  switch (type) {
    case kGrxU8: BytesToFloats<std::uint8_t>(bytes, n); break;
    case kGrxS8: BytesToFloats<std::int8_t>(bytes, n); break;
    case kGrxU16:
      ConvertBackwards<2>(bytes, n,
                          [msb](const unsigned char* b) { return float(Bytes16(b, msb)); });
      break;
    case kGrxS16:
      ConvertBackwards<2>(
          bytes, n, [msb](const unsigned char* b) { return float(std::int16_t(Bytes16(b, msb))); });
      break;
    case kGrxU32:
      ConvertBackwards<4>(bytes, n,
                          [msb](const unsigned char* b) { return float(Bytes32(b, msb)); });
      break;
    case kGrxS32:
      ConvertBackwards<4>(
          bytes, n, [msb](const unsigned char* b) { return float(std::int32_t(Bytes32(b, msb))); });
      break;
    default: break;  // floats are read as they are
  }
}

void GrxApplyTransform(long n, float* buffer, float undefined, float scale, float offset) {
  for (long i = 0; i < n; ++i)
    if (!GrxIsUndefined(buffer[i], undefined)) buffer[i] = offset + scale * buffer[i];
}

BOOL GrxReadValues(FILE* stream, long n, float* buffer, float undefined, int valueBytes,
                   int valueType, BOOL motorola, BOOL transform, float scale, float offset) {
  if (n <= 0) return TRUE;
  if (std::fread(buffer, std::size_t(valueBytes), std::size_t(n), stream) != std::size_t(n))
    return FALSE;
  if (valueType != kGrxFloat) GrxConvertValues(valueType, motorola, n, buffer);
  if (transform) GrxApplyTransform(n, buffer, undefined, scale, offset);
  return TRUE;
}

BOOL GrxVisibleCells(const GridLayer& g, const WorldRect& view, int* firstColumn, int* lastColumn,
                     int* firstRow, int* lastRow) {
  WorldRect e;
  GrxGetGridExtent(g, &e);
  if (e.xmin > view.xmax || e.xmax < view.xmin || e.ymin > view.ymax || e.ymax < view.ymin)
    return FALSE;
  // In doubles and clamped before the casts: a far zoom never casts an infinity.
  auto span = [](double lo, double hi, double cell, int count, BOOL mirrored, int* first,
                 int* last) {
    double a = std::clamp(std::trunc(lo / cell - 1), -1.0, double(count));
    double b = std::clamp(std::trunc(hi / cell + 1), -1.0, double(count));
    int i = int(a), j = int(b);
    if (mirrored) {
      int t = count - i - 1;
      i = count - j - 1;
      j = t;
    }
    *first = std::clamp(i, 0, count - 1);
    *last = std::clamp(j, 0, count - 1);
  };
  span(double(view.xmin) - e.xmin, double(view.xmax) - e.xmin, g.cellSize[0], g.columns,
       g.mirroredX, firstColumn, lastColumn);
  span(double(view.ymin) - e.ymin, double(view.ymax) - e.ymin, g.cellSize[1], g.rows, g.mirroredY,
       firstRow, lastRow);
  return *firstColumn <= *lastColumn && *firstRow <= *lastRow;
}

const GrxDrawCounts& GrxLastDrawCounts() { return g_counts; }
void GrxSetDrawShortcuts(BOOL on) { g_shortcuts = on; }

namespace {

// One drawing call's files, buffers and brushes, released whatever way the drawing ends.
struct DrawState {
  HDC dc = nullptr;
  FILE* files[3] = {};
  HBRUSH brushes[kGrxMaxColours] = {};
  int brushCount = 0;
  HPALETTE oldPalette = nullptr;
  HGDIOBJ oldBrush = nullptr;
  HCURSOR oldCursor = nullptr;
  COLORREF oldDcBrushColour = CLR_INVALID;
  ~DrawState() {
    for (FILE*& f : files)
      if (f) std::fclose(f);
    if (oldBrush) SelectObject(dc, oldBrush);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (oldDcBrushColour != CLR_INVALID) SetDCBrushColor(dc, oldDcBrushColour);
    for (int i = 0; i < brushCount; ++i) DeleteObject(brushes[i]);
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
    if (oldCursor) SetCursor(oldCursor);
    PrintSetStatusText(IDC_PRINT_STATUS2, "");
    PrintSetStatusText(IDC_PRINT_STATUS3, "");
  }
};

// One line of the drawing: its stored values per band file, converted to floats only when
// looked at, and what each cell is filled with, made only for a line that is drawn: a palette
// index, or a colour with bit 40 set; -1 for a cell left empty. full: no cell is left empty.
struct LineKeys {
  std::vector<float> values[3];
  bool converted[3] = {};
  std::vector<std::int64_t> keys;
  bool keysMade = false;
  bool full = false;
  int at = 0;              // the line's corner co-ordinate, logical
  int dev0 = 0, dev1 = 0;  // its device span across the line
};

// A line the next one paints over is never looked at: its values stay as stored.
BOOL ReadStored(FILE* f, const GridLayer& g, long n, LineKeys* line, int band) {
  g_counts.valuesRead += n;
  line->converted[band] = false;
  return std::fread(line->values[band].data(), std::size_t(g.valueBytes), std::size_t(n), f) ==
         std::size_t(n);
}

// GrxReadValues' conversion and transform, once.
const float* Values(const GridLayer& g, long n, LineKeys* line, int band) {
  float* v = line->values[band].data();
  if (!line->converted[band]) {
    line->converted[band] = true;
    if (g.valueType != kGrxFloat) GrxConvertValues(g.valueType, g.motorola, n, v);
    if (HasTransform(g)) GrxApplyTransform(n, v, g.undefined, g.transformScale, g.transformOffset);
  }
  return v;
}

using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

// The floats v with |v - undefined| <= the tolerance in exact arithmetic (as GrxIsUndefined
// tests in doubles) are those in [*low, *high]; none when the undefined value is not finite.
void UndefinedBounds(float undefined, float* low, float* high) {
  *low = FLT_MAX, *high = -FLT_MAX;
  if (!std::isfinite(undefined)) return;
  const double lo = double(undefined) - kGrxUndefinedTolerance;
  const double hi = double(undefined) + kGrxUndefinedTolerance;
  *low = float(lo), *high = float(hi);
  if (double(*low) < lo) *low = std::nextafter(*low, FLT_MAX);
  if (double(*high) > hi) *high = std::nextafter(*high, -FLT_MAX);
}

// A band value's low 8 bits taken as an integer. Beyond 2^31 a float is a multiple of 256, so
// that those, like infinities and NaN, read 0.
constexpr float kTwo31 = 2147483648.0f;
std::int32_t LowByte(float v) { return std::fabs(v) < kTwo31 ? std::int32_t(v) & 0xFF : 0; }

// One band of a composite line: its low bytes into their channel of `rgb`, and its undefined
// values counted in `missing`; four cells at a time, as this runs for every cell of an image.
void AddBand(const float* v, long n, int shift, float low, float high, std::int32_t* rgb,
             std::int32_t* missing) {
  const F4 vLow = {low, low, low, low}, vHigh = {high, high, high, high};
  const F4 two31 = {kTwo31, kTwo31, kTwo31, kTwo31};
  const I4 noSign = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  const I4 byte = {0xFF, 0xFF, 0xFF, 0xFF};
  long e = 0;
  for (; e + 4 <= n; e += 4) {
    F4 x;
    I4 m, c;
    std::memcpy(&x, v + e, sizeof x);
    std::memcpy(&m, missing + e, sizeof m);
    std::memcpy(&c, rgb + e, sizeof c);
    m -= (x >= vLow) & (x <= vHigh);
    const F4 held = F4(I4(x) & (F4(I4(x) & noSign) < two31));  // out of range: 0
    c |= (__builtin_convertvector(held, I4) & byte) << shift;
    std::memcpy(missing + e, &m, sizeof m);
    std::memcpy(rgb + e, &c, sizeof c);
  }
  for (; e < n; ++e) {
    missing[e] += v[e] >= low && v[e] <= high;
    rgb[e] |= LowByte(v[e]) << shift;
  }
}

// A composite line: each band's low byte in its channel (CMY: 255 less it). A cell is left
// empty only when all three bands are undefined; an absent band counts as undefined and
// reads 0.
void CompositeKeys(const GridLayer& g, const DrawState& s, long n, LineKeys* out) {
  float low, high;
  UndefinedBounds(g.undefined, &low, &high);
  static thread_local std::vector<std::int32_t> rgb, missing;
  rgb.assign(std::size_t(n), 0);
  missing.assign(std::size_t(n), 0);
  for (int i = 0; i < 3; ++i) {
    if (s.files[i])
      AddBand(Values(g, n, out, i), n, 8 * i, low, high, rgb.data(), missing.data());
    else
      for (std::int32_t& m : missing) ++m;
  }
  const std::uint32_t flip = g.colourModel == 1 ? 0xFFFFFFu : 0u;
  const std::int64_t colourKey = std::int64_t(1) << 40;
  std::int64_t* keys = out->keys.data();
  bool full = true;
  for (long e = 0; e < n; ++e) {
    const bool empty = missing[std::size_t(e)] == 3;
    keys[e] = empty ? -1 : (std::int64_t(std::uint32_t(rgb[std::size_t(e)]) ^ flip) | colourKey);
    full = full && !empty;
  }
  out->full = full;
}

void MakeKeys(const GridLayer& g, const DrawState& s, BOOL direct, long n, LineKeys* out) {
  out->keysMade = true;
  if (g.fileCount != 1) {
    CompositeKeys(g, s, n, out);
    return;
  }
  out->full = true;
  Values(g, n, out, 0);
  float* v = out->values[0].data();
  float marker = 0;
  if (!direct) marker = ClassifyValuesByLevels(n, v, g.undefined, g.colourCount - 1, g.levels);
  for (long e = 0; e < n; ++e) {
    const float value = v[e];
    // After classification only the marker says undefined: a class number may equal the
    // undefined value itself. A value past the palette is left out.
    const bool empty = (direct ? GrxIsUndefined(value, g.undefined) : value == marker) ||
                       !(value >= 0 && value < g.colourCount);
    out->keys[std::size_t(e)] = empty ? -1 : std::int64_t(value);
    out->full = out->full && !empty;
  }
}

// Whether no cell of a line just read is left empty, by the tests its keys would make, without
// making them: a line the next one paints over needs none. Keys made here are kept.
bool LineFull(const GridLayer& g, const DrawState& s, BOOL direct, long n, LineKeys* line) {
  if (g.fileCount == 1) {
    if (direct || g.colourCount < 1) {
      MakeKeys(g, s, direct, n, line);
      return line->full;
    }
    // Classification leaves only the values it takes for undefined out of the palette.
    const float* v = Values(g, n, line, 0);
    bool any = false;
    for (long e = 0; e < n; ++e) any |= std::fabs(v[e] - g.undefined) <= kGrxUndefinedTolerance;
    return !any;
  }
  // A composite cell is empty only when every band is: one band without undefined values
  // settles it.
  int band = 0;
  while (band < 3 && !s.files[band]) ++band;
  if (band < 3) {
    float low, high;
    UndefinedBounds(g.undefined, &low, &high);
    const float* v = Values(g, n, line, band);
    bool any = false;
    for (long e = 0; e < n; ++e) any |= v[e] >= low && v[e] <= high;
    if (!any) return true;
  }
  MakeKeys(g, s, direct, n, line);
  return line->full;
}

// The device pixels [*d0, *d1) a logical span [at, at + length) covers along x (or y).
void DeviceSpan(HDC dc, bool alongX, int at, int length, int* d0, int* d1) {
  POINT p[2] = {{alongX ? at : 0, alongX ? 0 : at},
                {alongX ? at + length : 0, alongX ? 0 : at + length}};
  LPtoDP(dc, p, 2);
  const int a = alongX ? p[0].x : p[0].y, b = alongX ? p[1].x : p[1].y;
  *d0 = std::min(a, b);
  *d1 = std::max(a, b);
}

// Cells of one colour side by side along a line, filled at once.
struct Run {
  bool open = false;
  std::int64_t key = 0;  // a palette index, or a colour with bit 40 set
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int lastX = 0, lastY = 0;
};

// A one-band grid fills with its palette-index brushes; a composite with the DC brush (which
// the drawing selected) in the run's colour.
void FlushRun(DrawState* s, Run* run, int* selected) {
  if (!run->open) return;
  run->open = false;
  ++g_counts.fills;
  if (!(run->key >> 40)) {
    if (int(run->key) != *selected) SelectObject(s->dc, s->brushes[*selected = int(run->key)]);
  } else {
    SetDCBrushColor(s->dc, COLORREF(run->key & 0xFFFFFF));
  }
  PatBlt(s->dc, run->x0, run->y0, run->x1 - run->x0, run->y1 - run->y0, PATCOPY);
}

void DrawOutline(HDC dc, const GridLayer& g) {
  WorldRect e;
  GrxGetGridExtent(g, &e);
  float x[2] = {e.xmin, e.xmax}, y[2] = {e.ymin, e.ymax};
  MapWorldToLogical(2, x, y);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, int(x[0]), int(y[0]), int(x[1]), int(y[1]));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

}  // namespace

int GrxDrawLayer(HDC dc, HWND window, FdlEntry* entry) {
  g_counts = GrxDrawCounts();
  GridLayer* gp = GrxLayerOf(entry);
  if (!gp || !dc) return 0;
  const GridLayer& g = *gp;
  DrawState s;
  s.dc = dc;
  s.oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const BOOL single = g.fileCount == 1;
  const BOOL direct = single && g.valueType == kGrxU8 && (g.range[0] == 0 || g.range[0] == 1) &&
                      g.range[1] == g.colourCount - 1 && !g.levelsFile[0];

  // Paper placement of the grid and the size of one cell rectangle.
  float ox = g.origin[0], oy = g.origin[1];
  MapWorldToPaper(1, &ox, &oy);
  const double cw = MapWorldToPaperLength(g.cellSize[0]);
  const double ch = MapWorldToPaperLength(g.cellSize[1]);
  int w, h;
  CellLogicalSize(cw, ch, &w, &h);
  const double stepX = g.directionX * cw, stepY = g.directionY * ch;

  MapScale scale;
  MapGetScale(&scale);
  WorldRect view{scale.clipXmin, scale.clipXmax, scale.clipYmin, scale.clipYmax};
  int c0, c1, r0, r1;
  if (!GrxVisibleCells(g, view, &c0, &c1, &r0, &r1)) return 0;

  for (int i = 0; i < g.fileCount; ++i) {
    if (g.bandFiles[i][0] == 0 || grx::IsBlank(g.bandFiles[i]) || grx::IsNone(g.bandFiles[i]))
      continue;
    s.files[i] = GrxOpenBandFile(g.bandFiles[i], g);
    if (!s.files[i]) return 0;
  }
  const BOOL columns = g.columnStored;
  const long line0 = columns ? c0 : r0, line1 = columns ? c1 : r1;
  const long elem0 = columns ? r0 : c0, elem1 = columns ? r1 : c1;
  const long visible = elem1 - elem0 + 1;
  // Two lines in hand: the one drawn and the next, which may paint over it.
  LineKeys current, next;
  try {
    for (LineKeys* line : {&current, &next}) {
      line->keys.resize(std::size_t(visible));
      for (int i = 0; i < 3; ++i)
        if (s.files[i]) line->values[i].resize(std::size_t(visible));
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }

  bool paletteIndexes = false;
  if (single) {
    HPALETTE shared = MapGetSharedPalette();
    paletteIndexes = shared != nullptr;
    if (shared) {
      s.oldPalette = SelectPalette(dc, shared, FALSE);
      RealizePalette(dc);
    }
    // The grid's colours lead the shared palette, so entry i is colour i.
    for (int i = 0; i < g.colourCount; ++i)
      s.brushes[i] = CreateSolidBrush(shared ? PALETTEINDEX(WORD(i)) : COLORREF(g.colours[i]));
    s.brushCount = g.colourCount;
    s.oldBrush = SelectObject(dc, s.brushes[0] ? s.brushes[0] : GetStockObject(NULL_BRUSH));
  } else {
    s.oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    s.oldDcBrushColour = GetDCBrushColor(dc);
  }

  char text[80];
  std::snprintf(text, sizeof text, columns ? "Rows: [%ld,%ld]" : "Columns: [%ld,%ld]", elem0 + 1,
                elem1 + 1);
  PrintSetStatusText(IDC_PRINT_STATUS2, text);
  std::vector<int> elementAt(static_cast<std::size_t>(visible));
  for (long e = 0; e < visible; ++e)
    elementAt[std::size_t(e)] = columns ? Logical(oy + (elem0 + e + g.mirroredY) * stepY)
                                        : Logical(ox + (elem0 + e + g.mirroredX) * stepX);
  // Device spans of the cells along a line, and of each line: a cell or a line whose pixels
  // the next one paints over entirely is not filled at all (the picture is the same).
  const int cellAlong = columns ? h : w, cellAcross = columns ? w : h;
  std::vector<int> elementDev0(elementAt.size()), elementDev1(elementAt.size());
  for (std::size_t e = 0; e < elementAt.size(); ++e)
    DeviceSpan(dc, !columns, elementAt[e], cellAlong, &elementDev0[e], &elementDev1[e]);
  const BOOL partial = visible != GrxLineLength(g);
  grx::PixelStrip strip;
  if (g_shortcuts)
    strip.Start(dc, !columns, elementDev0, elementDev1, single ? g.colours : nullptr,
                single ? g.colourCount : 0, paletteIndexes);
  int selected = 0;  // the brush in the DC
  int interrupted = 0;
  auto readLine = [&](long k, LineKeys* out) {
    for (int i = 0; i < 3; ++i) {
      if (!s.files[i]) continue;
      if ((partial || g.bandCount[i] > 1 || k == line0) && !SeekTo(s.files[i], g, i, k, elem0))
        return FALSE;
      if (!ReadStored(s.files[i], g, visible, out, i)) return FALSE;
    }
    out->keysMade = false;
    out->at =
        columns ? Logical(ox + (k + g.mirroredX) * stepX) : Logical(oy + (k + g.mirroredY) * stepY);
    DeviceSpan(dc, columns, out->at, cellAcross, &out->dev0, &out->dev1);
    return TRUE;
  };
  BOOL haveCurrent = readLine(line0, &current);
  for (long k = line0; k <= line1 && haveCurrent; ++k) {
    if (CheckDrawInterrupt(window)) {
      interrupted = 1;
      break;
    }
    if (PrintIsActive()) {
      std::snprintf(text, sizeof text,
                    columns ? "Column: %ld of [%ld,%ld]" : "Row: %ld of [%ld,%ld]", k + 1,
                    line0 + 1, line1 + 1);
      PrintSetStatusText(IDC_PRINT_STATUS3, text);
    }
    const BOOL haveNext = k < line1 && readLine(k + 1, &next);
    const bool hidden = g_shortcuts && haveNext && next.dev0 <= current.dev0 &&
                        current.dev1 <= next.dev1 && LineFull(g, s, direct, visible, &next);
    if (!hidden && !current.keysMade) MakeKeys(g, s, direct, visible, &current);
    if (!hidden && strip.Suits(current.dev0, current.dev1)) {
      strip.Clear();
      g_counts.cellsFilled += strip.Paint(current.keys.data(), std::size_t(visible));
      g_counts.fills += strip.Emit(dc, current.dev0, current.dev1);
      ++g_counts.linesDrawn;
      std::swap(current, next);
      haveCurrent = haveNext;
      continue;
    }
    Run run;
    for (long e = 0; e < visible && !hidden; ++e) {
      const std::int64_t key = current.keys[std::size_t(e)];
      if (key < 0) {
        FlushRun(&s, &run, &selected);
        continue;
      }
      const std::size_t i = std::size_t(e);
      if (g_shortcuts && e + 1 < visible && current.keys[i + 1] >= 0 &&
          current.keys[i + 1] != key && elementDev0[i + 1] <= elementDev0[i] &&
          elementDev1[i] <= elementDev1[i + 1])
        continue;  // the next cell covers it
      const int x = columns ? current.at : elementAt[i];
      const int y = columns ? elementAt[i] : current.at;
      // Neighbours of one colour that touch along the line are one fill: the same pixels.
      const bool touches = g_shortcuts && run.open && key == run.key &&
                           (columns ? std::abs(y - run.lastY) <= h : std::abs(x - run.lastX) <= w);
      if (!touches) {
        FlushRun(&s, &run, &selected);
        run = Run{true, key, x, y, x + w, y + h, x, y};
      } else {
        run.x0 = std::min(run.x0, x), run.y0 = std::min(run.y0, y);
        run.x1 = std::max(run.x1, x + w), run.y1 = std::max(run.y1, y + h);
        run.lastX = x, run.lastY = y;
      }
      ++g_counts.cellsFilled;
    }
    FlushRun(&s, &run, &selected);
    ++g_counts.linesDrawn;
    std::swap(current, next);
    haveCurrent = haveNext;  // a short file is drawn as far as it goes
  }
  if (entry->debug) DrawOutline(dc, g);
  return interrupted;
}
