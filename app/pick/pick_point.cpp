// The point pick: the points of the shown point styles of object layers within the point
// tolerance of a click, the twenty nearest offered nearest first, the chosen one marked and
// handed to its actions.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/pick/pick_menu.h"
#include "app/print/printjob.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/bob.h"
#include "layers/bob_draw.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/pick_ids.h"

namespace {

constexpr double kDegrees = 57.29577951308232;

bool HasPointStyles(const FdlEntry* e) {
  const BobHeader* h = e->type == kFileBob ? BobHeaderOf(e) : nullptr;
  return h && h->pointStyles > 0 && BobPointStyles(e);
}

bool PointStyleShown(const PointStyle& s) { return s.shown && s.name[0]; }

// The header extent in map co-ordinates, widened by a tenth of its larger side.
WorldRect SearchExtent(const FdlEntry* e, BOOL geographic) {
  WorldRect r = BobHeaderOf(e)->extent;
  if (geographic && Program().projection) ProjForwardBox(Program().projection, &r, FALSE);
  const float w = 0.1f * std::max(std::fabs(r.xmax - r.xmin), std::fabs(r.ymax - r.ymin));
  WorldRectExpand(&r, w, w);
  return r;
}

void ReportDamage(HWND window, const FdlEntry* e, const std::string& reason) {
  const std::string text = "Damaged record\n\n" + e->path + ": " + reason;
  MessageBox(window, text.c_str(), "BOB File Error", MB_OK | MB_ICONERROR);
}

// Little-endian fields of a point record in a window of the file.
std::int16_t I16(const std::uint8_t* b) { return std::int16_t(b[0] | (b[1] << 8)); }
float F32(const std::uint8_t* b) {
  const std::uint32_t u = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                          (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// A window of the file over the point lists: most records are decoded where they lie, one
// read a megabyte; a record the window does not hold whole goes through the general reader.
class PointWindow {
 public:
  explicit PointWindow(ByteSource& file) : file_(file) {}
  // The bytes at offset, at least n of them (*held: how many the window holds from there), or
  // null.
  const std::uint8_t* At(std::uint64_t offset, std::size_t n, std::size_t* held = nullptr) {
    if (offset < start_ || offset - start_ + n > size_) {
      if (offset >= file_.Size()) return nullptr;
      size_ = std::size_t(std::min<std::uint64_t>(kWindow, file_.Size() - offset));
      bytes_.resize(kWindow);
      std::string why;
      if (!file_.ReadAt(offset, bytes_.data(), size_, "point records", &why)) size_ = 0;
      start_ = offset;
      if (n > size_) return nullptr;
    }
    if (held) *held = size_ - std::size_t(offset - start_);
    return bytes_.data() + (offset - start_);
  }

 private:
  static constexpr std::size_t kWindow = 1 << 20;
  ByteSource& file_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t start_ = 0;
  std::size_t size_ = 0;
};

constexpr std::size_t kPointBytes = 1 + kBobPointRecordSize;  // tag and record

// The next point record of the style from the stream's position: 1 found, 0 at the end, -1
// damaged (the reason in stream.error). Decoded in the window, *idAt is where its id lies;
// read by the general reader, *idAt is 0 and *id holds it.
int NextPoint(PointWindow& window, BobStream& stream, std::uint16_t major, std::uint64_t end,
              int style, BobPointRecord* r, std::string* id, std::uint64_t* idAt) {
  std::size_t held = 0;
  const std::uint8_t* b =
      stream.position < end ? window.At(stream.position, kPointBytes, &held) : nullptr;
  if (b && b[0] == kBobTagPoint && I16(b + 1) == style) {
    const std::int16_t length = I16(b + 15);
    const std::size_t total = kPointBytes + std::size_t(std::max<int>(0, length));
    if (total > held) b = window.At(stream.position, total, &held);  // the window moves on
    if (b && length >= 0 && stream.position + total <= end) {
      r->style = std::int16_t(style);
      r->x = F32(b + 3);
      r->y = F32(b + 7);
      r->value = F32(b + 11);
      r->length = length;
      *idAt = stream.position + kPointBytes;  // read only for a point near enough
      stream.position += total;
      return 1;
    }
  }
  *idAt = 0;
  return BobReadNextPoint(stream, major, end, style, r, id);
}

// The id of a record NextPoint found through the window.
void WindowId(PointWindow& window, std::uint64_t at, const BobPointRecord& r, std::string* id) {
  id->clear();
  const std::uint8_t* text = r.length > 0 ? window.At(at, size_t(r.length)) : nullptr;
  if (text)
    id->assign(reinterpret_cast<const char*>(text),
               strnlen(reinterpret_cast<const char*>(text), size_t(r.length)));
}

// Searches one layer; FALSE when the pick is to end (ESC, a file that cannot be read).
BOOL SearchLayer(HWND window, int index, const FloatPoint& p, double t2,
                 std::vector<PointPickCandidate>& slots, int* count) {
  FdlEntry* e = FdlGetEntry(index);
  const BOOL geographic = BobIsGeographic(e);
  if (!PickPointInRect(p, SearchExtent(e, geographic))) return TRUE;
  FileByteSource file(e->path.c_str());
  if (!file.IsOpen()) return FALSE;
  BobBlockSource blocks(file);
  PointWindow points(file);
  BobStream stream;
  stream.source = &blocks;
  const BobHeader* h = BobHeaderOf(e);
  const std::uint64_t end =
      h->endOfRecords > 0 ? std::min<std::uint64_t>(std::uint64_t(h->endOfRecords), file.Size())
                          : file.Size();
  const PointStyle* styles = BobPointStyles(e);
  const bool project = geographic && Program().projection;
  std::string id;
  for (int s = 0; s < h->pointStyles; ++s) {
    if (CheckDrawInterrupt(window)) return FALSE;
    const PointStyle& style = styles[s];
    if (!PointStyleShown(style) || style.firstPoint <= 0) continue;
    stream.position = std::uint64_t(style.firstPoint);
    for (std::int32_t k = 0; k < style.stats.count; ++k) {
      BobPointRecord r;
      std::uint64_t idAt = 0;
      const int found = NextPoint(points, stream, e->version[0], end, s, &r, &id, &idAt);
      if (found < 0) {
        ReportDamage(window, e, stream.error);
        return FALSE;
      }
      if (found == 0) break;
      float x = r.x, y = r.y;
      if (project) ProjTransformXY(Program().projection, kProjForwardRadians, 1, &x, &y);
      const double dx = double(p.x) - x, dy = double(p.y) - y;
      const double d = dx * dx + dy * dy;
      if (!(d <= t2)) continue;  // an undefined place is never near
      const float size = BobPointSymbolSize(r, style, e->symbolBelowMin, e->symbolAboveMax);
      if (size == 0 || !std::isfinite(size)) continue;
      if (idAt) WindowId(points, idAt, r, &id);
      const FloatPoint at =
          geographic ? FloatPoint{float(r.x * kDegrees), float(r.y * kDegrees)} : FloatPoint{x, y};
      *count = PickAddPointCandidate(*count, kPickPointSlots, slots.data(), index, r.value, size,
                                     at, geographic, style.name, style.lineColour, style.fillColour,
                                     id.c_str(), d);
    }
  }
  return TRUE;
}

// A candidate's place in map metres.
FloatPoint MapLocation(const PointPickCandidate& c) {
  FloatPoint m = c.location;
  if (c.geographic && Program().projection)
    ProjTransformXY(Program().projection, kProjForward, 1, &m.x, &m.y);
  return m;
}

void Ellipse4(HWND window, const RECT& r) {
  HDC dc = GetDC(window);
  MapSetMapMode(window, dc);
  const int rop = SetROP2(dc, R2_NOT);
  HGDIOBJ brush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  Ellipse(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, brush);
  SetROP2(dc, rop);
  ReleaseDC(window, dc);
}

}  // namespace

int PickLongestIdLength() {
  int longest = -1;
  for (int i = 0; i < FdlGetCount(); ++i) {
    const FdlEntry* e = FdlGetEntry(i);
    if (HasPointStyles(e)) longest = std::max<int>(longest, BobHeaderOf(e)->longestString);
  }
  return longest;
}

void PickXorCandidatesEllipse(HWND window, int count, const PointPickCandidate* array) {
  if (count <= 0) return;
  WorldRect box;
  WorldRectSetEmpty(&box);
  for (int i = 0; i < count; ++i) {
    const FloatPoint m = MapLocation(array[i]);  // geographic candidates hold degrees
    WorldRectIncludePoint(&box, m.x, m.y);
  }
  float x[2] = {box.xmin, box.xmax}, y[2] = {box.ymin, box.ymax};
  MapWorldToLogical(2, x, y);
  Ellipse4(window, RECT{LONG(x[0]), LONG(y[1]), LONG(x[1]), LONG(y[0])});
}

void PickMarkPoint(HWND window, const PointPickCandidate& c) {
  float x = c.location.x, y = c.location.y;  // map metres once chosen
  MapWorldToLogical(1, &x, &y);
  const float mm = BobGroundSizeToPaper(c.size);
  const float r = std::clamp(std::fabs(mm) * 10.0f, 10.0f, 3000.0f);
  HDC dc = GetDC(window);
  MapSetMapMode(window, dc);
  const int rop = SetROP2(dc, R2_NOT);
  HGDIOBJ brush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  for (float k : {0.5f, 0.7f})
    Ellipse(dc, int(x - k * r), int(y + k * r), int(x + k * r), int(y - k * r));
  MoveToEx(dc, int(x - 0.9f * r), int(y), nullptr);
  LineTo(dc, int(x + 0.9f * r), int(y));
  MoveToEx(dc, int(x), int(y - 0.9f * r), nullptr);
  LineTo(dc, int(x), int(y + 0.9f * r));
  SelectObject(dc, brush);
  SetROP2(dc, rop);
  ReleaseDC(window, dc);
}

int PickChoosePoint(HWND window, int count, PointPickCandidate* array) {
  if (count <= 0) return -1;
  if (count == 1) return 0;
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING | MF_GRAYED | MF_DISABLED, 1000,
             "Choices (increasing distance from pick point) are:");
  AppendMenu(menu, MF_SEPARATOR, 1001, nullptr);
  for (int i = 0; i < count; ++i) {
    const PointPickCandidate& c = array[i];
    const std::string line =
        PickFormatChoiceLine(i + 1, c.id.c_str(), c.styleName.c_str(), c.colour1, c.colour2);
    AppendMenu(menu, MF_STRING, UINT_PTR(1002 + i), line.c_str());
  }
  PickXorCandidatesEllipse(window, count, array);
  const int chosen = PickTrackMenu(window, 0, 0, menu, 2, nullptr);
  PickXorCandidatesEllipse(window, count, array);
  DestroyMenu(menu);
  return chosen >= 0 && chosen < count ? chosen : -1;
}

int PickRunPointActions(HWND window, LPCSTR id, const FdlEntry* entry, LPCSTR style, float value,
                        POINT click, const FloatPoint& longLat, const FloatPoint& map) {
  // The layer is named by id and its path copied: an action may change the list.
  const LONG layerId = entry ? entry->id : 0;
  const std::string path = entry ? entry->path : "";
  const PickedPlace place = PickPlaceOfPoint(map, longLat);
  const std::string text = id && id[0] ? std::string(id) : std::string(" ");
  return PickRunActionMenu(window, layerId, text.c_str(), path.c_str(), path.c_str(), path.c_str(),
                           style, StrLoadResource(IDS_PICK_POINT), click, &place, value);
}

int PickPoint(HWND window, POINT point) {
  std::vector<PointPickCandidate> slots(kPickPointSlots);
  const double t = MapView().pointPickTolerance;
  POINT client = point;
  FloatPoint p;
  MapDeviceToWorld(window, &point, &p);
  if (PickLongestIdLength() < 0) return 0;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  int count = 0;
  BOOL ok = TRUE;
  for (int i = 0; ok && i < FdlGetCount(); ++i) {
    const FdlEntry* e = FdlGetEntry(i);
    if (e->shown && HasPointStyles(e)) ok = SearchLayer(window, i, p, t * t, slots, &count);
  }
  SetCursor(old);
  if (!ok) return 0;
  if (count == 0) {
    MsgBeep();
    return 0;
  }
  std::sort(slots.begin(), slots.begin() + count, PickCompareDistance);
  const int chosen = PickChoosePoint(window, count, slots.data());
  if (chosen < 0) return 0;
  PointPickCandidate c = slots[size_t(chosen)];
  FloatPoint map = MapLocation(c), longLat = c.location;
  if (!c.geographic) {
    longLat = map;
    if (Program().projection)
      ProjTransformXY(Program().projection, kProjInverse, 1, &longLat.x, &longLat.y);
  }
  c.location = map;
  PickMarkPoint(window, c);
  PickRunPointActions(window, c.id.c_str(), FdlGetEntry(c.layer), c.styleName.c_str(), c.value,
                      client, longLat, map);
  PickMarkPoint(window, c);
  return 1;
}

void MapPickPoint(HWND window, POINT point) { PickPoint(window, point); }
