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

// Little-endian fields of a point record where it lies in a block.
std::int16_t I16(const std::uint8_t* b) { return std::int16_t(b[0] | (b[1] << 8)); }
float F32(const std::uint8_t* b) {
  const std::uint32_t u = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                          (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

constexpr std::size_t kPointBytes = 1 + kBobPointRecordSize;  // tag and record

// The record stream read a block at a time through the byte reader, never past the end of the
// records. Blocks are small enough to stay in the core's cache while their records are
// decoded where they lie, and large enough to hold the longest point record whole and to keep
// the reads few. (Measured slower: a mapped view of the file, whose mapping and unmapping cost
// more than the copy, and a second thread reading ahead, whose wake-ups cost more than the
// overlap gained.)
class PointBlocks {
 public:
  PointBlocks(ByteSource& file, std::uint64_t end) : file_(file), end_(end), bytes_(kBlock) {}
  // The bytes from offset on; the block is refilled from there unless it holds n of them.
  // *held is how many it holds; below n when the file or the records end sooner.
  const std::uint8_t* From(std::uint64_t offset, std::size_t n, std::size_t* held) {
    if (offset < start_ || offset - start_ + n > size_) {
      start_ = offset & ~std::uint64_t(kAlign - 1);  // whole pages copy faster than parts
      size_ = 0;
      std::string why;  // a failed read leaves the record to the general reader, which reports it
      const std::size_t fill =
          offset < end_ ? std::size_t(std::min<std::uint64_t>(kBlock, end_ - start_)) : 0;
      if (fill && file_.ReadAt(start_, bytes_.data(), fill, "point records", &why)) size_ = fill;
    }
    const std::size_t skipped = std::size_t(offset - start_);
    *held = size_ > skipped ? size_ - skipped : 0;
    return bytes_.data() + (offset - start_);
  }

 private:
  static constexpr std::size_t kBlock = 1 << 18, kAlign = 1 << 12;
  static_assert(kBlock > kAlign + kPointBytes + 32767, "the longest point record fits in a block");
  ByteSource& file_;
  const std::uint64_t end_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t start_ = 0;
  std::size_t size_ = 0;
};

// One layer's search: the click, the candidates so far and where the records come from.
struct LayerSearch {
  HWND window;
  int index;
  const FdlEntry* entry;
  BOOL geographic;
  bool project;  // radians to map metres point by point
  FloatPoint p;
  double t2;
  std::vector<PointPickCandidate>& slots;
  int* count;
  PointBlocks& blocks;
  BobStream& stream;  // the general reader, for whatever the blocks do not decode
  std::uint64_t end;
};

// The squared distance from the click, the same arithmetic on every path.
double Distance2(const FloatPoint& p, float x, float y) {
  const double dx = double(p.x) - x, dy = double(p.y) - y;
  return dx * dx + dy * dy;
}

// A point within the tolerance (x, y in map metres) becomes a candidate unless its symbol has
// no size.
void Offer(LayerSearch& L, const PointStyle& style, const BobPointRecord& r, float x, float y,
           double d, const char* id, std::size_t idLength) {
  const float size = BobPointSymbolSize(r, style, L.entry->symbolBelowMin, L.entry->symbolAboveMax);
  if (size == 0 || !std::isfinite(size)) return;
  const std::string text(id, idLength);
  const FloatPoint at =
      L.geographic ? FloatPoint{float(r.x * kDegrees), float(r.y * kDegrees)} : FloatPoint{x, y};
  *L.count = PickAddPointCandidate(*L.count, kPickPointSlots, L.slots.data(), L.index, r.value,
                                   size, at, L.geographic, style.name, style.lineColour,
                                   style.fillColour, text.c_str(), d);
}

// A point of the style read by the general reader.
void Consider(LayerSearch& L, const PointStyle& style, const BobPointRecord& r,
              const std::string& id) {
  float x = r.x, y = r.y;
  if (L.project) ProjTransformXY(Program().projection, kProjForwardRadians, 1, &x, &y);
  const double d = Distance2(L.p, x, y);
  if (d <= L.t2) Offer(L, style, r, x, y, d, id.data(), id.size());  // a NaN place is never near
}

// A walk over the point records whole in a block, decoded where they lie.
struct BlockScan {
  const std::uint8_t* at;  // the next record
  std::size_t held;        // the bytes from there to the end of the block
  std::int32_t left;       // records of the style still to come
  std::size_t need = 0;    // why it stopped: the size of a record not held whole, else 0
  double d = 0;            // a point within the tolerance: its squared distance, place in map
  float x = 0, y = 0;      // metres (the record still at `at`)
};

// Walks from scan.at: points of style s farther than the tolerance are passed over, and so are
// points of other styles. Stops with scan.at at a point within the tolerance (returns true),
// or at anything else (false): the style's last point passed, another kind of record, a record
// the block does not hold whole (scan.need), a negative length, an id without its terminator.
// Free of calls unless it projects, and kept out of its caller, so that its state stays in
// registers.
template <bool kProject>
__attribute__((noinline)) bool ScanBlock(BlockScan& scan, int s, double px, double py, double t2) {
  const std::uint8_t* b = scan.at;
  const std::uint8_t* const stop = b + scan.held;
  std::int32_t left = scan.left;
  bool near = false;
  scan.need = 0;
  while (left > 0 && !near) {
    const std::size_t room = std::size_t(stop - b);
    if (room < kPointBytes) {
      scan.need = kPointBytes;
      break;
    }
    const std::int16_t length = I16(b + 15);
    if (b[0] != kBobTagPoint || length < 0) break;
    const std::size_t total = kPointBytes + std::size_t(length);
    if (total > room) {
      scan.need = total;
      break;
    }
    if (b[total - 1] != 0 && length > 0 && !std::memchr(b + kPointBytes, 0, std::size_t(length)))
      break;
    // The records of a list mostly share one length. While they do, where the next one starts
    // is known before its length is read, so the records are looked at side by side rather
    // than one after the other; each is still checked whole, and the first that differs goes
    // back through the checks above.
    for (std::size_t run = room / total;;) {
      if (I16(b + 1) == s) {
        float x = F32(b + 3), y = F32(b + 7);
        if constexpr (kProject)
          ProjTransformXY(Program().projection, kProjForwardRadians, 1, &x, &y);
        // As Distance2; the sum is never below either square, so one square past t2 decides.
        const double dx = px - x, dx2 = dx * dx;
        if (!(dx2 > t2)) {
          const double dy = py - y, d = dx2 + dy * dy;
          if (d <= t2) {
            scan.d = d, scan.x = x, scan.y = y;
            near = true;
            break;
          }
        }
        if (--left == 0) {
          b += total;
          break;
        }
      }
      b += total;
      if (--run == 0 || b[0] != kBobTagPoint || I16(b + 15) != length ||
          (length > 0 && b[total - 1] != 0))
        break;
    }
  }
  scan.held = std::size_t(stop - b);
  scan.at = b;
  scan.left = left;
  return near;
}

// The point at scan.at that ScanBlock stopped at, offered, and passed.
void OfferScanned(LayerSearch& L, const PointStyle& style, int s, BlockScan& scan) {
  const std::uint8_t* b = scan.at;
  BobPointRecord r;
  r.style = std::int16_t(s);
  r.x = F32(b + 3);
  r.y = F32(b + 7);
  r.value = F32(b + 11);
  r.length = I16(b + 15);
  const char* id = reinterpret_cast<const char*>(b + kPointBytes);
  Offer(L, style, r, scan.x, scan.y, scan.d, id, r.length > 0 ? std::strlen(id) : 0);
  const std::size_t total = kPointBytes + std::size_t(r.length);
  scan.at += total;
  scan.held -= total;
  --scan.left;
}

// Searches the point list of style s; FALSE when the pick is to end (a damaged record).
BOOL SearchStyle(LayerSearch& L, int s) {
  const PointStyle& style = BobPointStyles(L.entry)[s];
  std::uint64_t at = std::uint64_t(style.firstPoint);
  std::int32_t left = style.stats.count;
  std::size_t need = kPointBytes;
  const double px = L.p.x, py = L.p.y;
  while (left > 0) {
    std::size_t held = 0;
    const std::uint8_t* b = L.blocks.From(at, need, &held);
    if (held >= need) {
      BlockScan scan{b, held, left};
      while (L.project ? ScanBlock<true>(scan, s, px, py, L.t2)
                       : ScanBlock<false>(scan, s, px, py, L.t2))
        OfferScanned(L, style, s, scan);
      at += std::uint64_t(scan.at - b);
      left = scan.left;
      need = scan.need;
      if (need || left == 0) continue;  // the block moves on to the record it does not hold whole
    }
    // Anything the blocks do not decode goes through the general reader, which passes over
    // other records and names what is damaged.
    L.stream.position = at;
    BobPointRecord r;
    std::string id;
    const int found = BobReadNextPoint(L.stream, L.entry->version[0], L.end, s, &r, &id);
    if (found < 0) {
      ReportDamage(L.window, L.entry, L.stream.error);
      return FALSE;
    }
    if (found == 0) break;
    --left;
    Consider(L, style, r, id);
    at = L.stream.position;
    need = kPointBytes;
  }
  return TRUE;
}

// Searches one layer; FALSE when the pick is to end (ESC, a file that cannot be read).
BOOL SearchLayer(HWND window, int index, const FloatPoint& p, double t2,
                 std::vector<PointPickCandidate>& slots, int* count) {
  FdlEntry* e = FdlGetEntry(index);
  const BOOL geographic = BobIsGeographic(e);
  if (!PickPointInRect(p, SearchExtent(e, geographic))) return TRUE;
  FileByteSource file(e->path.c_str());
  if (!file.IsOpen()) return FALSE;
  const BobHeader* h = BobHeaderOf(e);
  const std::uint64_t end =
      h->endOfRecords > 0 ? std::min<std::uint64_t>(std::uint64_t(h->endOfRecords), file.Size())
                          : file.Size();
  BobBlockSource general(file);
  BobStream stream;
  stream.source = &general;
  PointBlocks blocks(file, end);
  LayerSearch search{.window = window,
                     .index = index,
                     .entry = e,
                     .geographic = geographic,
                     .project = geographic && Program().projection != nullptr,
                     .p = p,
                     .t2 = t2,
                     .slots = slots,
                     .count = count,
                     .blocks = blocks,
                     .stream = stream,
                     .end = end};
  const PointStyle* styles = BobPointStyles(e);
  for (int s = 0; s < h->pointStyles; ++s) {
    if (CheckDrawInterrupt(window)) return FALSE;
    if (!PointStyleShown(styles[s]) || styles[s].firstPoint <= 0) continue;
    if (!SearchStyle(search, s)) return FALSE;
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
