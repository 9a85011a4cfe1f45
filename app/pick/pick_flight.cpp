// The flight-line pick: the displayed line nearest to a click, its information box, and the
// stacked profiles it opens.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/map/mapdraw.h"
#include "app/pick/pick.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/files.h"
#include "library/geometry.h"
#include "library/msg.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/stp_ids.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/sld.h"
#include "survey_lines/stp.h"

namespace {

// The differences are taken in double so that large map co-ordinates lose no more precision. The
// result stays squared, which is enough for finding the smallest.
float DistSq(const FloatPoint& a, const FloatPoint& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  return float(dx * dx + dy * dy);
}

LPCSTR DirectionWord(int direction) {
  return direction == 1 ? "forward" : direction == -1 ? "reverse" : "unknown";
}

LPCSTR TypeWord(int type) {
  switch (type) {
    case 1: return "normal";
    case 2: return "tie";
    case 0: return "background";
    default: return "unknown";
  }
}

// The ends of every line, in map co-ordinates, as the layer caches them.
const float* LineEnds(SldStream& stream, FdlEntry* entry, BOOL geographic) {
  // The call leaves its table in the entry: four floats a line, x and y of one end, then of the
  // other. The pointer belongs to the entry and must not be freed by the caller; null means the
  // ends could not be read.
  if (!SldReadLineEnds(stream, entry, geographic)) return nullptr;
  return static_cast<const float*>(entry->secondTable);
}

// The margin is absolute. Floats above 2 lie further apart than FLT_EPSILON, so for a dummy of
// larger size this amounts to exact equality.
bool IsDummy(float v, float dummy) { return std::fabs(v - dummy) <= FLT_EPSILON; }

// A file with one range of it held in memory.
class CachedSource final : public ByteSource {
 public:
  // Loads the range once. If it runs past the end of the file or cannot be read, the buffer stays
  // empty and reads go to the file, which then gives its own error. The length is compared with
  // what remains after start, so the sum of the two cannot overflow.
  CachedSource(ByteSource& file, std::uint64_t start, std::uint64_t length)
      : file_(file), start_(start) {
    std::string why;
    if (start <= file.Size() && length <= file.Size() - start &&
        !file.Read(start, size_t(length), &bytes_, "line records", &why))
      bytes_.clear();
  }
  std::uint64_t Size() const override { return file_.Size(); }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
              std::string* reason) override {
    // Testing n against the buffer size first keeps the subtraction from wrapping. With 1000 bytes
    // held from offset 200, 200 bytes at 1100 fail, since 900 is more than 800; such a partly
    // covered read goes to the file as a whole.
    if (offset >= start_ && n <= bytes_.size() && offset - start_ <= bytes_.size() - n) {
      if (n) std::memcpy(out, bytes_.data() + (offset - start_), n);
      return true;
    }
    return file_.ReadAt(offset, out, n, what, reason);
  }

 private:
  // Only a reference is kept: the file must outlive this object.
  ByteSource& file_;
  std::uint64_t start_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

// Squared distance from p to the segment, not to the endless line through it. With a segment from
// (0, 0) to (10, 0), the point (5, 3) has its foot on the segment and gives 9; (13, 4) has not,
// and the nearer end gives 25. A segment of no length is treated as a point.
float PickSegmentDistSq(const FloatPoint& p, const FloatPoint& a, const FloatPoint& b) {
  if (a.x == b.x && a.y == b.y) return DistSq(p, a);
  FloatPoint foot;
  if (GeoPerpendicularFoot(p, a, b, &foot)) return DistSq(p, foot);
  return std::min(DistSq(p, a), DistSq(p, b));
}

// Draws the line in XOR mode, so a second call with the same arguments and view takes it off
// again. It returns without drawing when the line has no records or its co-ordinates cannot be
// read.
void PickHighlightLine(HWND window, FdlEntry* entry, BOOL geographic, const SldLine& line,
                       const PenRecord& pen) {
  const auto* header = static_cast<const SldHeader*>(entry->state);
  const auto* vars = static_cast<const SldVariable*>(entry->firstTable);
  if (!header || !vars || line.records <= 0) return;
  FileByteSource file(entry->path.c_str());
  if (!file.IsOpen()) return;
  SldStream stream;
  stream.source = &file;
  const size_t n = size_t(line.records);
  std::vector<float> x(n), y(n), gaps(n);
  std::vector<POINT> buffer(n);
  if (!SldReadLineXY(stream, FALSE, line, x.data(), y.data())) return;
  // Gaps must be marked before the projection below: it changes the co-ordinates, after which a
  // dummy could no longer be recognised. One dummy co-ordinate is enough to make the point a gap.
  for (size_t i = 0; i < n; ++i)
    gaps[i] = IsDummy(x[i], vars[0].dummy) || IsDummy(y[i], vars[1].dummy) ? 1.0f : 0.0f;
  if (geographic)
    ProjTransformXY(Program().projection, kProjForwardRadians, std::int32_t(n), x.data(), y.data());
  HDC dc = GetDC(window);
  MapSetMapMode(window, dc);
  // Only the low 16 bits of the style reach GDI. A width of 0 gives a pen one pixel wide at any
  // map scale.
  HPEN p = CreatePen(int(pen.style & 0xFFFF), 0, pen.colour);
  HGDIOBJ old = SelectObject(dc, p);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const int oldRop = SetROP2(dc, R2_XORPEN);
  MapDrawPolylineGaps(dc, std::int32_t(n), x.data(), y.data(), 1.0f, gaps.data(), buffer.data(),
                      std::int32_t(n));
  SetROP2(dc, oldRop);
  SetBkMode(dc, oldMode);
  // The pen has to be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(p);
  ReleaseDC(window, dc);
}

// Finds the shown line whose straight connection between its ends lies nearest to the click; bends
// in between are not looked at. There is no limit on the distance. Returns its index, or -1 if the
// file, the ends or a shown line is lacking, and then picked is not written.
int PickNearestFlightLine(FdlEntry* entry, const FloatPoint& click, BOOL geographic,
                          SldLine* picked) {
  const auto* header = static_cast<const SldHeader*>(entry->state);
  FileByteSource file(entry->path.c_str());
  if (!file.IsOpen()) return -1;
  // The line records in one read, not one a line.
  const std::uint64_t start = std::uint64_t(std::max(0, entry->dataOffset));
  // A negative line count is taken as 0, since it would become a huge length once unsigned.
  const std::uint64_t length = std::uint64_t(std::max<int>(0, header->lines)) *
                               std::uint64_t(SldLineSize(entry->version[0]));
  CachedSource cached(file, start, length);
  SldStream stream;
  stream.source = &cached;
  const float* ends = LineEnds(stream, entry, geographic);
  int index = -1;
  float best = FLT_MAX;
  for (int j = 0; ends && j < header->lines; ++j) {
    SldLine line;
    if (!SldReadLine(stream, entry, j, &line) || !FlightLineIsShown(line)) continue;
    const float* e = ends + 4 * j;
    const float d = PickSegmentDistSq(click, FloatPoint{e[0], e[1]}, FloatPoint{e[2], e[3]});
    // The strict comparison keeps the earlier of two equally near lines.
    if (d < best) {
      best = d;
      index = j;
      *picked = line;
    }
  }
  return index;
}

// Shows the picked line and its details, and returns its index only when the user asks for the
// profiles. In all other cases, including a line without variables, the result is -1.
int PickFlightLine(HWND window, POINT point) {
  if (FdlGetCount() == 0) return -1;
  FdlEntry* entry = FdlGetEntry(FdlFindType(kFileSld));
  if (!entry || !entry->shown || !entry->state || !entry->firstTable) return -1;
  const auto* header = static_cast<const SldHeader*>(entry->state);
  const auto* vars = static_cast<const SldVariable*>(entry->firstTable);
  HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  FloatPoint click;
  MapDeviceToWorld(window, &point, &click);
  const BOOL geographic = ProjIsGeographic(header->projection);
  SldLine pickedLine;
  const int picked = PickNearestFlightLine(entry, click, geographic, &pickedLine);
  SetCursor(oldCursor);
  if (picked < 0) {
    MsgBeep();
    return -1;
  }
  PickHighlightLine(window, entry, geographic, pickedLine, vars[0].profilePens[0]);
  // Works on a copy: the line itself is needed unchanged for the second highlight.
  WorldRect extent = pickedLine.extent;
  if (geographic) ProjForwardBox(Program().projection, &extent, TRUE);
  const bool hasVariables = header->variables > 0;
  char text[1024];
  // The casts cut off decimals towards zero, so 1234.9 is shown as 1234.
  std::snprintf(text, sizeof text,
                "Line: '%s'   (%ld)   (%ld points)\nDirection: '%s',  Type='%s'\nDate Flown: "
                "%s\nEasting= [%ld , %ld] m\nNorthing=[%ld , %ld] m%s",
                pickedLine.name, long(pickedLine.number), long(pickedLine.records),
                DirectionWord(pickedLine.direction), TypeWord(pickedLine.type),
                TimeFormatDateTime(pickedLine.start), long(extent.xmin), long(extent.xmax),
                long(extent.ymin), long(extent.ymax),
                hasVariables ? "\n\nDisplay stacked profile data for this line ?" : "");
  const int answer =
      MessageBox(window, text, "Picked flight line",
                 hasVariables ? MB_OKCANCEL | MB_ICONQUESTION : MB_OK | MB_ICONINFORMATION);
  // Takes the highlight off after the box closes; the arguments must equal those of the first
  // call.
  PickHighlightLine(window, entry, geographic, pickedLine, vars[0].profilePens[0]);
  return hasVariables && answer == IDOK ? picked : -1;
}

void MapPickFlightLine(HWND window, POINT point) {
  const int line = PickFlightLine(window, point);
  if (line >= 0) StpCreateWindow(window, line);
}

// With flag 0 the line is chosen through ChooseFlightLine and its result returned. Any other flag
// only shows a hint and returns -1, the value for no line.
int PickFlightLineCommand(HWND window, int flag) {
  if (flag == 0) return ChooseFlightLine(window);
  MessageBox(window, StrLoadResource(IDS_STP_PICK_INFO), StrLoadResource(IDS_STP_PICK_CAPTION),
             MB_OK | MB_ICONINFORMATION);
  return -1;
}
