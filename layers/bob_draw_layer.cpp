// An object or contour layer drawn into the map picture: its records in file order, or only
// the points of the shown point styles when nothing else is shown.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/print/printjob.h"
#include "app/startup/program.h"
#include "layers/bob_draw.h"
#include "library/files.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"

namespace {

// Draws one layer by streaming its records from the file. BobDrawLayer checks that something can
// be seen, opens the symbol files and the record source, and then chooses a path: DrawRecords
// takes the records in file order, while DrawPointStyles jumps to the points of the shown styles.
// Both share a LayerDrawing with the stream, the symbol cache and the work buffers. Co-ordinates
// go from stored values through the projection, if the layer is geographic, to world and then to
// paper. A return of 1 means interrupted; damage is reported and ends the layer with 0.
constexpr long kPollEvery = 16;

// What one drawing of a layer shares.
struct LayerDrawing {
  HDC dc = nullptr;
  HWND window = nullptr;
  FdlEntry* entry = nullptr;
  const BobHeader* header = nullptr;
  BobStream stream;
  std::uint64_t end = 0;
  BOOL geographic = FALSE;
  SymbolFileCache cache;
  PointBuffer* buffer = nullptr;
  std::vector<FloatPoint> points;
  std::string text;
  long pointOrdinal = 0;
  long polygonOrdinal = 0;
};

// Layers whose damage has been reported: once per layer, not once per repaint.
std::set<LONG>& Reported() {
  static std::set<LONG> ids;
  return ids;
}

void ReportDamage(const LayerDrawing& d, const std::string& reason, bool unknownTag) {
  // insert tells whether the id is new, so a layer already reported leaves before the box is
  // shown.
  if (!Reported().insert(d.entry->id).second) return;
  std::string text = unknownTag ? "Unknown record type" : "Damaged record";
  text += "\n\n" + d.entry->path + ": " + reason;
  MessageBox(d.window, text.c_str(), "BOB File Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// The range is tested before the table is read, and the draw functions index the table only after
// this test. An unnamed slot counts as hidden.
bool PolyShown(const LayerDrawing& d, int i) {
  const PolyStyle* s = BobPolyStyles(d.entry);
  return s && i >= 0 && i < d.header->polyStyles && s[i].shown && s[i].name[0];
}
bool TextShown(const LayerDrawing& d, int i) {
  const TextStyle* s = BobTextStyles(d.entry);
  return s && i >= 0 && i < d.header->textStyles && s[i].shown && s[i].name[0];
}
bool PointShown(const LayerDrawing& d, int i) {
  const PointStyle* s = BobPointStyles(d.entry);
  return s && i >= 0 && i < d.header->pointStyles && s[i].shown && s[i].name[0];
}

void Project(const LayerDrawing& d, float* x, float* y) {
  if (d.geographic && Program().projection)
    ProjTransformXY(Program().projection, kProjForwardRadians, 1, x, y);
}

bool DrawText(LayerDrawing& d) {
  BobTextRecord t;
  BobTextBlock block;
  // The record is read even if its style is hidden, as reading is what moves the stream to the
  // next tag. FALSE stands for a failed read alone; a hidden record returns true.
  if (!BobReadText(d.stream, &t, &block, &d.text)) return false;
  if (!TextShown(d, t.style)) return true;
  const TextStyle& style = BobTextStyles(d.entry)[t.style];
  float at[2] = {t.x, t.y};
  Project(d, &at[0], &at[1]);
  MapWorldToPaper(1, &at[0], &at[1]);
  const bool own = block.height != 0;
  const float height = BobGroundSizeToPaper(own ? block.height : style.height);
  BobDrawText(d.dc, at, height, d.text.c_str(), t.anchor, own ? block.angle : style.angle, style);
  return true;
}

template <typename Record>
void ToPaper(const LayerDrawing& d, Record* r) {
  Project(d, &r->x, &r->y);
  MapWorldToPaper(1, &r->x, &r->y);
  r->width = BobGroundSizeToPaper(r->width);
  r->height = BobGroundSizeToPaper(r->height);
}

bool DrawEllipse(LayerDrawing& d) {
  BobEllipseRecord e;
  if (!BobReadEllipse(d.stream, &e, nullptr)) return false;
  if (!PolyShown(d, e.style)) return true;
  ToPaper(d, &e);
  BobDrawEllipse(d.dc, e, BobPolyStyles(d.entry)[e.style], d.entry->patterns);
  return true;
}

bool DrawRectangle(LayerDrawing& d) {
  BobRectangleRecord r;
  if (!BobReadRectangle(d.stream, &r, nullptr)) return false;
  if (!PolyShown(d, r.style)) return true;
  ToPaper(d, &r);
  BobDrawRectangle(d.dc, r, BobPolyStyles(d.entry)[r.style], d.entry->patterns);
  return true;
}

void DrawPointRecord(LayerDrawing& d, const BobPointRecord& p) {
  const PointStyle& style = BobPointStyles(d.entry)[p.style];
  float x = p.x, y = p.y;
  Project(d, &x, &y);
  const float size = BobPointSymbolSize(p, style, d.entry->symbolBelowMin, d.entry->symbolAboveMax);
  if (!MapPointInClip(x, y)) {
    // A symbol centred just outside still shows its part inside (pages of a print meet there).
    const float r = MapPaperToWorldLength(size);
    WorldRect box{x - r, x + r, y - r, y + r};
    // Written as a negation so that a size that is not a number is dropped along with 0 and below.
    if (!(r > 0) || !MapRectInClip(box)) return;
  }
  MapWorldToPaper(1, &x, &y);
  const float at[2] = {x, y};
  BobDrawPointSymbol(d.dc, at, size, BobPointAngle(p, style), style, d.entry->patterns, &d.cache,
                     &p);
  if (d.entry->debug) {
    char label[32];
    std::snprintf(label, sizeof label, "#%ld", d.pointOrdinal);
    BobDrawPointLabel(d.dc, at, size, label, style.name, style.lineColour);
  }
}

bool DrawPoint(LayerDrawing& d) {
  BobPointRecord p;
  if (!BobReadPoint(d.stream, &p, nullptr)) return false;
  // Counted before the style is tested, so the debug number is the point's place among all points
  // read here. The fast path counts just the points it draws.
  ++d.pointOrdinal;
  if (PointShown(d, p.style)) DrawPointRecord(d, p);
  return true;
}

// The points a densified polygon would have, counted before any is made: a damaged step
// (1e-30) must not fill the memory with points no polygon can draw.
double DensifiedCount(std::int32_t n, const FloatPoint* p, float step) {
  double total = n;
  for (std::int32_t i = 1; i < n && total <= kMapPolygonPointLimit; ++i) {
    if (GeoIsBreak(p[i]) || GeoIsBreak(p[i - 1])) continue;
    const double span =
        std::max(std::fabs(double(p[i].x) - p[i - 1].x), std::fabs(double(p[i].y) - p[i - 1].y));
    // A segment adds its longer axis distance over the step, plus one: two points 10 apart with a
    // step of 2 count as 2 + 5 + 1 = 8. A quotient that is not finite pushes the total past the
    // limit and so ends the loop.
    const double k = span / step;
    total += std::isfinite(k) ? k + 1 : double(kMapPolygonPointLimit) + 1;
  }
  return total;
}

bool DrawPolygon(LayerDrawing& d) {
  BobPolygonHeader h;
  BobPolygonId id;
  if (!BobReadPolygonHeader(d.stream, d.entry->version[0], &h, &id)) return false;
  ++d.polygonOrdinal;
  // The points of a polygon that is not drawn must still be passed over, or the next tag would be
  // read from the middle of them.
  if (!PolyShown(d, h.style)) return BobSkipPolygonPoints(d.stream, h.n);
  WorldRect extent = h.extent;
  if (d.geographic && Program().projection) ProjForwardBox(Program().projection, &extent, TRUE);
  // A geographic line of two points may bow into the window though its ends lie outside.
  if (!(d.geographic && h.n == 2) && !MapRectInClip(extent))
    return BobSkipPolygonPoints(d.stream, h.n);
  d.points.resize(std::size_t(h.n));
  if (!BobReadPoints(d.stream, d.points.data(), h.n)) return false;
  FloatPoint* points = d.points.data();
  std::int32_t n = h.n;
  // A step of 0, a negative one or one that would give too many points leaves the polygon as
  // stored, and so does a densify that returns no points. Otherwise points moves to the shared
  // buffer, which the next densified polygon uses again.
  if (h.step > 0 && DensifiedCount(n, points, h.step) <= kMapPolygonPointLimit) {
    const std::int32_t dense = PointBufferDensify(d.buffer, n, points, h.step);
    if (dense >= 1) points = PointBufferPoints(d.buffer), n = dense;
  }
  // Comes after densifying: the added points lie on straight lines in longitude and latitude, and
  // projecting them one by one lets the edge bend on the map.
  if (d.geographic && Program().projection)
    ProjTransformPairs(Program().projection, kProjForwardRadians, n, &points[0].x);
  const PolyStyle& style = BobPolyStyles(d.entry)[h.style];
  BobDrawPolygon(d.dc, n, points, style, d.entry->patterns);
  if (d.entry->debug)
    BobDrawPolygonLabel(d.dc, d.polygonOrdinal, id.text, extent, style.lineColour);
  return true;
}

// The records in file order; 1 when interrupted.
int DrawRecords(LayerDrawing& d) {
  // ESC is looked for every few records: a look costs as much as drawing a symbol.
  for (long records = 0; d.stream.position < d.end; ++records) {
    if (records % kPollEvery == 0 && CheckDrawInterrupt(d.window)) return 1;
    const std::uint64_t at = d.stream.position;
    std::uint8_t tag = 0;
    if (!BobReadTag(d.stream, &tag)) return 0;
    bool ok = true;
    switch (tag) {
      case kBobTagText: ok = DrawText(d); break;
      case kBobTagEllipse: ok = DrawEllipse(d); break;
      case kBobTagRectangle: ok = DrawRectangle(d); break;
      case kBobTagPoint: ok = DrawPoint(d); break;
      case kBobTagPolygon: ok = DrawPolygon(d); break;
      case kBobTagSymbol: break;
      default:
        ReportDamage(d, "tag " + std::to_string(tag) + " at offset " + std::to_string(at), true);
        return 0;
    }
    if (!ok) {
      ReportDamage(d, d.stream.error, false);
      return 0;
    }
  }
  return 0;
}

// The fast path: only the points of each shown point style, from its first point on.
int DrawPointStyles(LayerDrawing& d) {
  const PointStyle* styles = BobPointStyles(d.entry);
  for (int i = 0; styles && i < d.header->pointStyles; ++i) {
    if (CheckDrawInterrupt(d.window)) return 1;
    // Without a positive offset there is no place to start from, and offset 0 could not hold a
    // point.
    if (!PointShown(d, i) || styles[i].firstPoint <= 0) continue;
    d.stream.position = std::uint64_t(styles[i].firstPoint);
    for (std::int32_t k = 0; k < styles[i].stats.count; ++k) {
      if (k % 20 == 19 && CheckDrawInterrupt(d.window)) return 1;
      BobPointRecord p;
      const int found = BobReadNextPoint(d.stream, d.entry->version[0], d.end, i, &p, nullptr);
      if (found < 0) ReportDamage(d, d.stream.error, false);
      // A negative result has been reported above; any other result but 1 means no further point
      // was delivered. Both end the whole layer, later styles included.
      if (found != 1) return 0;
      ++d.pointOrdinal;
      DrawPointRecord(d, p);
    }
  }
  return 0;
}

}  // namespace

BOOL BobCheckVisibleStyles(const FdlEntry* entry, BOOL* fastPoints) {
  const BobHeader* h = BobHeaderOf(entry);
  if (fastPoints) *fastPoints = FALSE;
  if (!h) return FALSE;
  bool other = false;
  const PolyStyle* polys = BobPolyStyles(entry);
  for (int i = 0; polys && i < h->polyStyles; ++i) other |= polys[i].shown && polys[i].name[0];
  const TextStyle* texts = BobTextStyles(entry);
  for (int i = 0; texts && i < h->textStyles; ++i) other |= texts[i].shown && texts[i].name[0];
  int named = 0, shown = 0;
  const PointStyle* points = BobPointStyles(entry);
  for (int i = 0; points && i < h->pointStyles; ++i) {
    if (!points[i].name[0]) continue;
    ++named;
    shown += points[i].shown != 0;
  }
  // The fast path pays off when it can skip hidden points. With three named point styles and
  // nothing else shown, two shown ones select it, but three shown ones do not, as the plain pass
  // then draws them all in file order.
  if (fastPoints) *fastPoints = !other && shown < named;
  return other || shown > 0;
}

int BobDrawLayer(HDC dc, HWND window, FdlEntry* entry) {
  const BobHeader* h = BobHeaderOf(entry);
  if (!h) return 0;
  LayerDrawing d;
  d.dc = dc;
  d.window = window;
  d.entry = entry;
  d.header = h;
  d.geographic = BobIsGeographic(entry);
  WorldRect extent = h->extent;
  if (d.geographic && Program().projection) ProjForwardBox(Program().projection, &extent, FALSE);
  BOOL fast = FALSE;
  // Tested before any file is opened, so a layer outside the window or with nothing shown costs no
  // disk access.
  if (!MapRectInClip(extent) || !BobCheckVisibleStyles(entry, &fast)) return 0;
  SymCacheOpenFiles(&d.cache, entry);
  SymCacheAllocBuffers(&d.cache, h->longestPolygon, h->longestString);
  FileByteSource file(entry->path.c_str());
  if (!file.IsOpen()) {
    FileReportOpenError(entry->path.c_str(), "BOB");
    return 0;
  }
  BobBlockSource blocks(file);
  d.stream.source = &blocks;
  d.stream.position = std::uint64_t(std::max(0, entry->dataOffset));
  // An end of 0 or less stands for the end of the file, and a larger end than the file has is cut
  // back to its size.
  d.end = h->endOfRecords > 0 ? std::min<std::uint64_t>(std::uint64_t(h->endOfRecords), file.Size())
                              : file.Size();
  // From here to the deletion below there is no early return, so the buffer is released and the
  // background mode put back after an interrupted drawing too.
  d.buffer = PointBufferCreate(nullptr);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const int interrupted = fast ? DrawPointStyles(d) : DrawRecords(d);
  SetBkMode(dc, oldMode);
  PointBufferDelete(d.buffer, 1);
  SymCacheClear(&d.cache);
  return interrupted;
}
