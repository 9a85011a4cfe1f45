// The information box of an object layer, the shared style helpers, and the display list's
// rows of object, contour and symbol files.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "app/startup/program.h"
#include "layers/bob.h"
#include "layers/bob_draw.h"
#include "layers/fdl.h"
#include "layers/shi.h"
#include "library/bytes.h"
#include "library/drawstyle.h"
#include "library/msg.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "resources/objects_ids.h"
#include "resources/strings_ids.h"

namespace {

// GCC takes the format attribute on a declaration but not on a definition, hence the separate
// line; it lets the compiler check the arguments against the format. The result is cut at 2047
// characters, since vsnprintf keeps one byte of the buffer for the terminator.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// "%ld" of a truncated co-ordinate; a damaged extent's value out of that range is held to it.
long Truncated(float v) {
  // A NaN would pass through the clamp, and casting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  // 9e18 lies just under 2^63 (about 9.22e18), so the cast fits a 64-bit long, for infinities too.
  // The cast drops the fraction towards zero: -3.7 gives -3.
  return long(std::clamp<double>(v, -9e18, 9e18));
}

// An empty string counts as blank; the pointer itself must not be null. The cast to unsigned char
// is needed because isspace is undefined for negative values.
bool IsBlank(const char* text) {
  for (; *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  return true;
}

// "none", or the survey file and the count of the intersection table stored after the records.
std::string IntersectionText(const FdlEntry* entry, const BobHeader& h) {
  std::string none = StrLoadResource(IDS_SLD_INTERSECTIONS_NONE);
  FileByteSource file(entry->path.c_str());
  // The sign is tested before the cast, or a negative offset would turn into a huge one. An offset
  // equal to the file size means nothing follows the records: with 1000 bytes, 1000 gives "none"
  // and 999 goes on to the read.
  if (!file.IsOpen() || h.endOfRecords <= 0 || std::uint64_t(h.endOfRecords) >= file.Size())
    return none;
  ShiHeader shi;
  std::string reason;
  // The reason is dropped here: a table that cannot be read and one without a name both show as
  // "none".
  if (!ShiReadHeaderFrom(file, std::uint64_t(h.endOfRecords), &shi, &reason) || shi.name.empty())
    return none;
  return Format("%s (%ld)", shi.name.c_str(), long(shi.count));
}

}  // namespace

// Returns an empty string when the entry has no header, which BobShowFileInfo takes as the sign to
// show no box.
std::string BobFormatFileInfo(const FdlEntry* entry) {
  const BobHeader* hp = BobHeaderOf(entry);
  if (!hp) return {};
  const BobHeader& h = *hp;
  // One leading semicolon is left out before the blank test, so a title of ";" alone also becomes
  // "<untitled>".
  const char* title = h.title[0] == ';' ? h.title + 1 : h.title;
  if (IsBlank(title)) title = "<untitled>";
  const BOOL geographic = ProjIsGeographic(h.projection);
  const Projection* projection = Program().projection;
  // Stays null for a projection that is not geographic, when the program has none, or when its
  // current one is blank. The null test must come before the two calls that take the pointer.
  LPCSTR current = geographic && projection && !ProjIsCurrentBlank(projection)
                       ? ProjGetCurrent(projection)
                       : nullptr;
  const bool uses = current && !IsBlank(current);
  const WorldRect& e = h.extent;
  std::string xLabel, yLabel, unit, xRange, yRange;
  if (geographic) {
    xLabel = StrLoadResource(IDS_LONGITUDE);
    yLabel = StrLoadResource(IDS_LATITUDE);
    unit = StrLoadResource(IDS_DEGREES);
    if (BobIsEmpty(h)) {
      xRange = yRange = "n/a";
    } else {
      // %g keeps six significant digits, so -123.4567 degrees shows as -123.457.
      xRange = Format("%g, %g", double(e.xmin), double(e.xmax));
      yRange = Format("%g, %g", double(e.ymin), double(e.ymax));
    }
  } else {
    xLabel = StrLoadResource(IDS_EASTING);
    yLabel = StrLoadResource(IDS_NORTHING);
    unit = StrLoadResource(IDS_METRES);
    xRange = Format("%ld, %ld", Truncated(e.xmin), Truncated(e.xmax));
    yRange = Format("%ld, %ld", Truncated(e.ymin), Truncated(e.ymax));
  }
  // A layer with shared patterns shows 0, whatever count its header holds.
  const int patterns = entry->sharedPatterns ? 0 : h.patterns;
  // The three strings after the projection name are filled together or left empty together. The
  // casts to long match %ld whatever the width of the header's fields. The intersections come
  // last, so they are the first to go if Format cuts the text.
  return Format(
      "Title: %s\nFile Version: %u.%u\nProjection: %s%s%s%s\n"
      "No. of polygons: %ld (longest=%ld, %ld styles)\nPolygons with id: %ld\n"
      "No. of text strings: %ld (longest=%ld, %ld styles)\nNo. of points: %ld (%ld styles)\n"
      "No. of patterns: %d\n%s Extent: [%s] %s\n%s Extent: [%s] %s\nSLD Intersections: %s",
      title, unsigned(entry->version[0]), unsigned(entry->version[1]), h.projection,
      uses ? " (uses " : "", uses ? current : "", uses ? ")" : "", long(h.polygons),
      long(h.longestPolygon), long(h.polyStyles), long(h.polygonsWithId), long(h.texts),
      long(h.longestString), long(h.textStyles), long(h.points), long(h.pointStyles), patterns,
      xLabel.c_str(), xRange.c_str(), unit.c_str(), yLabel.c_str(), yRange.c_str(), unit.c_str(),
      IntersectionText(entry, h).c_str());
}

void BobShowFileInfo(HWND window, FdlEntry* entry) {
  std::string text = BobFormatFileInfo(entry);
  if (text.empty()) return;
  MessageBox(window, text.c_str(), entry->path.c_str(), MB_OK | MB_ICONINFORMATION);
}

void BobStyleToDrawStyle(const PolyStyle& style, DrawStyle* out) {
  // Must run first: only some fields are set below, and the others keep what it gives them.
  SymDrawStyleInit(out);
  out->penColour = style.lineColour;
  // Only the low 16 bits carry over: 0x10002 becomes 2.
  out->penStyle = SHORT(style.lineStyle & 0xFFFF);
  out->penWidth = 1;
  out->fillColour = style.fillColour;
  out->patternColour = style.patternColour;
  // An unfilled style gets no fill and the plain hatch, even if its fillOn and pattern fields hold
  // something else.
  out->fillOn = style.filled ? style.fillOn : 0;
  out->hatch = style.filled ? style.pattern : kDrawHatchPlain;
}

// Splits at the last colon, so a drive letter stays with the file: "C:\maps\a.bsy:tree" gives
// "C:\maps\a.bsy" and "tree". Both outputs are emptied before the search, even when the result is
// FALSE, so the reference must not point into either of them.
BOOL SplitSymbolSpec(LPCSTR reference, std::string* file, std::string* name) {
  file->clear();
  name->clear();
  const char* colon = reference ? std::strrchr(reference, ':') : nullptr;
  if (!colon) return FALSE;
  file->assign(reference, colon);
  name->assign(colon + 1);
  return TRUE;
}

// Only a dot after the last slash starts an extension: "maps/area.bob" becomes "maps/area.aoi",
// but "maps.v2/area" becomes "maps.v2/area.aoi". A null path gives ".aoi".
std::string BobMakeAoiName(LPCSTR path) {
  std::string out = path ? path : "";
  std::size_t slash = out.find_last_of("/\\");
  std::size_t dot = out.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out.resize(dot);
  return out + ".aoi";
}

namespace {

BOOL LoadRow(HWND window, FdlEntry* entry, LPCSTR, BOOL) { return BobGetHeader(window, entry); }
void InfoRow(HWND window, FdlEntry* entry, BOOL) { BobShowFileInfo(window, entry); }
// The box is filled only when the answer is 1, and may be null. The header is used untested, so
// BobIsGeographic must hold only for entries that have one.
int GeographicRow(const FdlEntry* entry, WorldRect* box) {
  if (!BobIsGeographic(entry)) return 0;
  if (box) *box = BobHeaderOf(entry)->extent;
  return 1;
}

std::int64_t AskRow(FdlEntry* entry, FdlAsk what, long) {
  const BobHeader* h = BobHeaderOf(entry);
  if (!h) return 0;
  const PolyStyle* polys = BobPolyStyles(entry);
  const PointStyle* points = BobPointStyles(entry);
  std::int64_t n = 0;
  switch (what) {
    case FdlAsk::NamedPointStyle:
      // The |= makes this a 0 or 1 answer, where the next two cases count. A missing table ends
      // the loop at once and gives 0.
      for (int i = 0; points && i < h->pointStyles; ++i) n |= points[i].name[0] != 0;
      return n;
    case FdlAsk::FilledStyles:
      for (int i = 0; polys && i < h->polyStyles; ++i) n += polys[i].name[0] && polys[i].filled;
      return n;
    case FdlAsk::PointStyles:
      // Unlike the case above, a style without a name counts here too.
      for (int i = 0; points && i < h->pointStyles; ++i) n += points[i].filled != 0;
      return n;
    case FdlAsk::EndOfRecords: return h->endOfRecords;
    default: return 0;
  }
}

// Pick modes: points of object files, and their defined styles when polygons carry ids.
void PickCountsRow(const FdlEntry* entry, PickableCounts* counts) {
  const BobHeader* h = BobHeaderOf(entry);
  // The row is registered for three file types, but only this one adds to the counts.
  if (!h || entry->type != kFileBob) return;
  // Adds one per layer, not one per point; the totals build up over the layers and are not reset
  // here.
  if (h->points != 0) ++counts->objectPointLayers;
  if (h->polygonsWithId == 0) return;
  const PolyStyle* polys = BobPolyStyles(entry);
  for (int i = 0; polys && i < h->polyStyles; ++i) {
    // An empty name marks a table slot that defines no style.
    if (!polys[i].name[0]) continue;
    ++(polys[i].filled ? counts->objectPolygonStyles : counts->objectLineStyles);
  }
}

}  // namespace

// Recognises the state by its loader, so LoadRow must stay the function registered in
// BobRegisterLayerTypes.
BOOL BobStateIsOwn(const FdlEntry* entry) { return FdlStateIsFrom(entry, LoadRow); }

void BobRegisterLayerTypes() {
  for (FileType type : {kFileBob, kFileBlc, kFileBsy}) {
    FdlLayerType row;
    row.type = type;
    row.load = LoadRow;
    row.release = BobRemoveFile;
    row.free = BobFreeEntry;
    row.info = InfoRow;
    row.title = BobGetTitle;
    row.ask = AskRow;
    row.pickCounts = PickCountsRow;
    // Files of this type get no extent, geographic or draw function; those members keep the
    // defaults of FdlLayerType.
    if (type != kFileBsy) {
      row.extent = BobGetExtent;
      row.geographic = GeographicRow;
      row.draw = BobDrawLayer;
    }
    FdlRegisterLayerType(row);
  }
}
