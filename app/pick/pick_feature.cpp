// The polygon and line pick: the object-file polygons with ids and the shape records with a
// pick action under a click, pre-tested by their extents, offered when several are found and
// handed to their actions.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/pick/pick_menu.h"
#include "app/print/printjob.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/asx.h"
#include "layers/bob.h"
#include "layers/bob_draw.h"
#include "layers/fdl.h"
#include "layers/shp.h"
#include "library/bytes.h"
#include "library/colour.h"
#include "library/dbf.h"
#include "library/drawstyle.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/pick_ids.h"

namespace {

// Degrees in a radian, 180 / pi. Points of geographic object files are multiplied by it before
// they are compared with the click.
constexpr double kDegrees = 57.29577951308232;

// What one search shares.
struct FeatureSearch {
  // The click is held in two systems because layers differ: a geographic layer is tested with g
  // and tg, any other with p and t. The points buffer keeps its capacity from one polygon to the
  // next, so a scan does not allocate for each of them.
  HWND window = nullptr;
  BOOL polygons = TRUE;
  FloatPoint p;   // map metres
  FloatPoint g;   // long/lat degrees, east positive
  double t = 0;   // metres
  double tg = 0;  // degrees
  std::vector<FeaturePickCandidate> found;
  std::vector<FloatPoint> points;
};

// Long/lat (east positive) of a map point.
FloatPoint ToLongLat(FloatPoint m) {
  // The inverse projection gives west-positive longitudes, hence the sign change below. Without a
  // projection only the sign of x changes: (500, 20) becomes (-500, 20). The point is passed by
  // value, so the caller's map co-ordinates stay as they were.
  if (Program().projection) ProjTransformXY(Program().projection, kProjInverse, 1, &m.x, &m.y);
  return {-m.x, m.y};
}

// The exact test. A click on a polygon's boundary counts as inside; a line is hit within a
// tolerance, given squared as t2. The point, the tolerance and the vertices must be in the same
// system.
bool Hit(const FeatureSearch& s, const FloatPoint& at, double t2, std::int32_t n,
         const FloatPoint* pts) {
  if (s.polygons) return GeoInsideOrOn(GeoPointInPolygon(at, n, pts));
  return PickPolylineNear(at, n, pts, t2);
}

// The cheap test on a record's box, which saves reading its points. For lines it takes the
// tolerance as well: the box of a horizontal line has no height, so a click just beside the line
// would never lie inside it.
bool PreTest(const FeatureSearch& s, const FloatPoint& at, double t2, const WorldRect& box) {
  return s.polygons ? PickPointInRect(at, box) : PickPointNearRect(at, box, t2);
}

void ReportDamage(HWND window, const std::string& path, const std::string& reason) {
  const std::string text = "Damaged record\n\n" + path + ": " + reason;
  MessageBox(window, text.c_str(), "Pick", MB_OK | MB_ICONERROR);
}

// Decides from the header and style table in memory whether a layer is worth opening. It needs
// polygons with ids and at least one style that is shown, named and of the wanted sort, filled for
// polygons and unfilled for lines. SearchObjects uses the header and styles without checking them
// for null, so this test must come first.
bool ObjectLayerPickable(const FdlEntry* e, BOOL polygons) {
  const BobHeader* h = BobHeaderOf(e);
  const PolyStyle* styles = BobPolyStyles(e);
  if (!h || !styles || h->polygonsWithId <= 0) return false;
  for (int i = 0; i < h->polyStyles; ++i)
    if (styles[i].shown && styles[i].name[0] && (styles[i].filled != 0) == (polygons != 0))
      return true;
  return false;
}

// FALSE when the pick ends (ESC, a file not read).
BOOL SearchObjects(FeatureSearch& s, int index) {
  FdlEntry* e = FdlGetEntry(index);
  const BobHeader* h = BobHeaderOf(e);
  const BOOL geographic = BobIsGeographic(e);
  // The click is brought into the layer's system once, rather than every polygon into the map's.
  const FloatPoint at = geographic ? s.g : s.p;
  const double t = geographic ? s.tg : s.t, t2 = t * t;
  WorldRect layerBox = h->extent;
  if (geographic) PickRectToLongLat(&layerBox, FALSE);
  // A click outside the layer is no failure: TRUE lets PickFeature go on to the next layer.
  if (!PickPointInRect(at, layerBox)) return TRUE;
  FileByteSource file(e->path.c_str());
  if (!file.IsOpen()) return FALSE;
  BobBlockSource blocks(file);
  BobStream stream;
  stream.source = &blocks;
  // Clamped before the cast, since a negative offset would turn into a huge unsigned one.
  stream.position = std::uint64_t(std::max(0, e->dataOffset));
  // The scan stops at the recorded end or at the end of the file, whichever comes first. A
  // recorded end of 0 or less means there is none, and the file size is used.
  const std::uint64_t end =
      h->endOfRecords > 0 ? std::min<std::uint64_t>(std::uint64_t(h->endOfRecords), file.Size())
                          : file.Size();
  const PolyStyle* styles = BobPolyStyles(e);
  for (long polygon = 0;; ++polygon) {
    // The check peeks at the queue: every 20 polygons keeps ESC prompt and the scan fast.
    if (polygon % 20 == 0 && CheckDrawInterrupt(s.window)) return FALSE;
    BobPolygonHeader ph;
    BobPolygonId id;
    // Three outcomes: 0 is the regular end of the records, a negative value is damage, and
    // otherwise the header and id are filled and the stream stands before the polygon's points.
    const int r = BobReadNextPolygon(stream, e->version[0], end, &ph, &id);
    if (r == 0) return TRUE;
    if (r < 0) {
      ReportDamage(s.window, e->path, stream.error);
      return FALSE;
    }
    // The range check on the style number has to stay first, because the tests after it index the
    // style table with a value read from the file. A polygon without id text has no action to run
    // and is passed over.
    const bool usable = ph.style >= 0 && ph.style < h->polyStyles && styles[ph.style].shown &&
                        styles[ph.style].name[0] && id.text[0] &&
                        (styles[ph.style].filled != 0) == (s.polygons != 0);
    WorldRect box = ph.extent;
    // The box must end up in east-positive degrees, like the click. It is also what the candidate
    // keeps as its extent.
    if (geographic) PickRectToLongLat(&box, TRUE);
    if (!usable || ph.n <= 0 || !PreTest(s, at, t2, box)) {
      // Records follow one another without an index, so the points of a rejected polygon must
      // still be passed over; otherwise the next header would be read from the middle of them.
      if (!BobSkipPolygonPoints(stream, ph.n)) {
        ReportDamage(s.window, e->path, stream.error);
        return FALSE;
      }
      continue;
    }
    s.points.resize(size_t(ph.n));
    if (!BobReadPoints(stream, s.points.data(), ph.n)) {
      ReportDamage(s.window, e->path, stream.error);
      return FALSE;
    }
    // Stored points are radians with west positive; the click is degrees with east positive. An x
    // of 0.1 becomes about -5.73. Break points are markers between parts, not positions, and must
    // keep their values for the hit test to recognise them.
    if (geographic)
      for (FloatPoint& q : s.points)
        if (!GeoIsBreak(q)) q = {float(-q.x * kDegrees), float(q.y * kDegrees)};
    if (!Hit(s, at, t2, ph.n, s.points.data())) continue;
    const PolyStyle& style = styles[ph.style];
    FeaturePickCandidate c;
    c.layer = SHORT(index);
    c.styleName = style.name;
    c.text = id.text;
    c.colour1 = style.lineColour;
    c.colour2 = style.fillColour;
    // Records which system the extent is in; MapExtent and LongLatExtent choose their conversion
    // by it.
    c.geographic = geographic ? 1 : 0;
    c.extent = box;
    c.filled = style.filled ? 1 : 0;
    s.found.push_back(c);
    // Ends the scan of this layer only. TRUE lets the later layers be searched, so several
    // candidates can still turn up.
    if (s.polygons && PickOpts().stopOnFirstPolygon) return TRUE;
  }
}

// A pickField of -1 means the layer has no pick action. Any other value passes, including -2, for
// which PickShapeActionText builds a record action instead of reading a field.
bool ShapeLayerPickable(const FdlEntry* e, BOOL polygons) {
  const ShapeLayer* l = AsxLayerOf(e);
  return l && l->shapeType == (polygons ? kShapePolygon : kShapeArc) && l->pickField != -1;
}

}  // namespace

void PickShapeRecordAction(long record, std::string* text) {
  *text = "[d]#" + std::to_string(record);
}

// The action text and the two colours of one record. The table must already stand on that record,
// since the field is read without a record number. FALSE means the record offers no action: the
// field is empty or unreadable, or there is no table to read it from.
BOOL PickShapeActionText(ShapeLayer* layer, DbfFile* table, long record, COLORREF colours[2],
                         std::string* text) {
  text->clear();
  if (layer->pickField == -2) {
    // Records are counted from 0 here and from 1 in the action text: record 0 gives "[d]#1".
    PickShapeRecordAction(record + 1, text);
  } else if (table) {
    char value[kDbfTextSize];
    if (!DbfGetFieldText(table, layer->pickField, value) || !value[0]) return FALSE;
    *text = value;
  } else {
    return FALSE;
  }
  DrawStyle style;
  AsxGetRecordStyle(table, layer, &style);
  colours[0] = style.penColour;
  // A record without a fill colour is represented by its pattern colour.
  colours[1] = style.fillColour != kClrNone ? style.fillColour : style.patternColour;
  return TRUE;
}

namespace {

// The counterpart of SearchObjects for shape layers, with the same result: FALSE ends the whole
// pick, TRUE goes on to the next layer even when nothing was found.
BOOL SearchShapes(FeatureSearch& s, int index) {
  FdlEntry* e = FdlGetEntry(index);
  ShapeLayer* l = AsxLayerOf(e);
  const BOOL geographic = l->geographic;
  const FloatPoint at = geographic ? s.g : s.p;
  const double t = geographic ? s.tg : s.t, t2 = t * t;
  WorldRect layerBox = l->box;
  if (geographic) PickRectToLongLat(&layerBox, FALSE);
  if (!PickPointInRect(at, layerBox)) return TRUE;
  ShapeReader reader;
  ShpNew(&reader);
  if (!ShpOpen(&reader, l->shapeFile)) return FALSE;
  DbfFile table;
  // Stays null when the layer has no attributes; the code below tests this pointer before it reads
  // or closes the table.
  DbfFile* t_ = nullptr;
  if (l->hasAttributes) {
    if (!DbfOpen(&table, l->attributeFile, nullptr, TRUE)) {
      ShpClose(&reader);
      return FALSE;
    }
    t_ = &table;
  }
  BOOL ok = TRUE;
  for (long record = 0;; ++record) {
    if (record % 20 == 0 && CheckDrawInterrupt(s.window)) {
      ok = FALSE;
      break;
    }
    // A failed header read is either the end of the file or an error; only the error text tells
    // them apart.
    if (!ShpReadRecordHeader(&reader)) {
      if (ShpGetError(&reader)[0]) {
        ReportDamage(s.window, l->shapeFile, ShpGetError(&reader));
        ok = FALSE;
      }
      break;
    }
    // A shape record stores its box as xmin, ymin, xmax, ymax, while WorldRect takes both x values
    // first, hence the index order 0, 2, 1, 3. Unlike object-file boxes it needs no conversion:
    // for a geographic layer it is compared with the long/lat click as it stands.
    const WorldRect box{float(reader.recordBox[0]), float(reader.recordBox[2]),
                        float(reader.recordBox[1]), float(reader.recordBox[3])};
    if (ShpIsRecordDamaged(&reader)) {  // a read failure ends the pick, as in object files
      ReportDamage(s.window, l->shapeFile, ShpGetError(&reader));
      ok = FALSE;
      break;
    }
    if (reader.recordPoints <= 0 || !PreTest(s, at, t2, box)) {
      // The data of a rejected record must be passed over so that the next header is read from the
      // right place.
      ShpReadRecordData(&reader, FALSE);
      continue;
    }
    // Attribute rows match shapes by position, so the same record number serves both files. The
    // row must be loaded before the action text and style are taken from it.
    if (t_) DbfReadRecord(t_, record, TRUE);
    COLORREF colours[2] = {};
    std::string text;
    // Asked before the points are read: a record without an action cannot become a candidate,
    // however close it is.
    if (!PickShapeActionText(l, t_, record, colours, &text)) {
      ShpReadRecordData(&reader, FALSE);
      continue;
    }
    if (!ShpReadRecordData(&reader, TRUE)) {
      ReportDamage(s.window, l->shapeFile, ShpGetError(&reader));
      ok = FALSE;
      break;
    }
    FloatPoint* pts = ShpJoinParts(&reader);
    if (!Hit(s, at, t2, ShpGetPointCount(&reader), pts)) continue;
    FeaturePickCandidate c;
    c.layer = SHORT(index);
    c.text = text;
    c.colour1 = colours[0];
    c.colour2 = colours[1];
    c.geographic = geographic ? 1 : 0;
    c.extent = box;
    c.filled = l->shapeType == kShapePolygon ? 1 : 0;
    s.found.push_back(c);
    // Leaves the loop instead of returning, so that the table and the reader are still closed
    // below.
    if (s.polygons && PickOpts().stopOnFirstPolygon) break;
  }
  if (t_) DbfClose(t_);
  ShpClose(&reader);
  ShpDelete(&reader, 0);
  return ok;
}

// A candidate's extent in map metres.
WorldRect MapExtent(const FeaturePickCandidate& c) {
  WorldRect r = c.extent;
  if (c.geographic) {
    r.xmin = -r.xmin, r.xmax = -r.xmax;  // back to west positive
    // Changing the signs swaps the limits: 5 to 10 becomes -5 to -10, which has to be put back in
    // order as -10 to -5.
    WorldRectOrder(&r);
    if (Program().projection) ProjForwardBox(Program().projection, &r, FALSE);
  }
  return r;
}

// The reverse of MapExtent: a geographic candidate already has its extent in long/lat, any other
// is taken back through the projection.
WorldRect LongLatExtent(const FeaturePickCandidate& c) {
  if (c.geographic) return c.extent;
  WorldRect r = c.extent;
  if (Program().projection) ProjInverseBox(Program().projection, &r);
  PickRectToLongLat(&r, FALSE);
  return r;
}

}  // namespace

// Outlines each candidate with an ellipse by inverting the screen. Calling it a second time with
// the same array and an unchanged view restores the pixels, so calls must come in pairs.
void PickXorFeatureExtents(HWND window, int count, FeaturePickCandidate* array) {
  HDC dc = GetDC(window);
  MapSetMapMode(window, dc);
  const int rop = SetROP2(dc, R2_NOT);
  // A hollow brush leaves the interior alone, so only the outline is inverted.
  HGDIOBJ brush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  for (int i = 0; i < count; ++i) {
    const WorldRect r = MapExtent(array[i]);
    float x[2] = {r.xmin, r.xmax}, y[2] = {r.ymin, r.ymax};
    MapWorldToLogical(2, x, y);
    SHORT* e = array[i].ellipse;
    auto clamp = [](float v) { return SHORT(std::clamp(v, -32767.0f, 32767.0f)); };
    // Limits a box far outside the window to the range of the 16-bit fields: 40000 is stored as
    // 32767 instead of wrapping to a negative number. The larger y goes first, as the top.
    e[0] = clamp(x[0]), e[1] = clamp(y[1]), e[2] = clamp(x[1]), e[3] = clamp(y[0]);
    Ellipse(dc, e[0], e[1], e[2], e[3]);
  }
  SelectObject(dc, brush);
  SetROP2(dc, rop);
  ReleaseDC(window, dc);
}

// Returns an index into the array, or -1 when there is nothing to choose or the menu is left
// without a choice. A single candidate is taken without asking.
int PickChooseFeature(HWND window, int count, FeaturePickCandidate* array) {
  if (count <= 0) return -1;
  if (count == 1) return 0;
  PickXorFeatureExtents(window, count, array);
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING | MF_GRAYED | MF_DISABLED, 1000, "Choices are:");
  AppendMenu(menu, MF_SEPARATOR, 1001, nullptr);
  for (int i = 0; i < count; ++i) {
    const FeaturePickCandidate& c = array[i];
    const std::string line =
        PickFormatChoiceLine(i + 1, c.text.c_str(), c.styleName.c_str(), c.colour1, c.colour2);
    // The title and separator hold ids 1000 and 1001, so choice i has 1002 + i. The 2 given to
    // PickTrackMenu accounts for these two lines, and its result is used directly as an array
    // index.
    AppendMenu(menu, MF_STRING, UINT_PTR(1002 + i), line.c_str());
  }
  const int chosen = PickTrackMenu(window, 0, 0, menu, 2, nullptr);
  DestroyMenu(menu);
  // The second drawing removes the ellipses that stood on the map while the menu was open.
  PickXorFeatureExtents(window, count, array);
  return chosen >= 0 && chosen < count ? chosen : -1;
}

int PickRunFeatureActions(HWND window, POINT click, const FeaturePickCandidate& c,
                          const std::string texts[3]) {
  const FdlEntry* e = FdlGetEntry(c.layer);
  // The place is handed over in both map metres and long/lat, whichever of the two the layer
  // itself uses.
  const PickedPlace place = PickPlaceOfExtent(MapExtent(c), LongLatExtent(c));
  return PickRunActionMenu(window, e ? e->id : 0, c.text.c_str(), texts[0].c_str(),
                           texts[1].c_str(), texts[2].c_str(), c.styleName.c_str(),
                           StrLoadResource(c.filled ? IDS_PICK_POLYGON : IDS_PICK_LINE), click,
                           &place, 0);
}

// Runs a whole pick: converts the click and tolerance, searches the shown layers in list order,
// lets the user choose among the finds and runs the chosen one's actions. Returns 1 once a
// candidate was handed on, 0 when the search was ended, found nothing or was not followed by a
// choice.
int PickFeature(HWND window, POINT point, BOOL polygons) {
  FeatureSearch s;
  s.window = window;
  s.polygons = polygons;
  // The conversion below receives a pointer to point, so the window position is kept aside for
  // placing the action menu.
  const POINT client = point;
  MapDeviceToWorld(window, &point, &s.p);
  s.g = ToLongLat(s.p);
  s.t = MapView().linePickTolerance;
  // Turns the tolerance into degrees by converting both ends of a segment of that length starting
  // at the map origin. Without a projection only the sign changes, so a tolerance of 500 stays
  // 500.
  const FloatPoint a = ToLongLat({0, 0}), b = ToLongLat({float(s.t), 0});
  s.tg = std::hypot(double(a.x) - b.x, double(a.y) - b.y);
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  BOOL ok = TRUE;
  for (int i = 0; ok && i < FdlGetCount(); ++i) {
    const FdlEntry* e = FdlGetEntry(i);
    if (!e->shown) continue;
    if (e->type == kFileBob && ObjectLayerPickable(e, polygons))
      ok = SearchObjects(s, i);
    else if (e->type == kFileAsx && ShapeLayerPickable(e, polygons))
      ok = SearchShapes(s, i);
  }
  SetCursor(old);
  // An ended search drops the candidates already found instead of offering an incomplete choice.
  if (!ok) return 0;
  if (s.found.empty()) {
    MsgBeep();
    return 0;
  }
  const int chosen = PickChooseFeature(window, int(s.found.size()), s.found.data());
  if (chosen < 0) return 0;
  const FeaturePickCandidate c = s.found[size_t(chosen)];
  const FdlEntry* e = FdlGetEntry(c.layer);
  std::string texts[3];
  // A shape layer supplies its attribute file and its two z texts; for an object file all three
  // are the path of the file itself.
  if (e && e->type == kFileAsx) {
    const ShapeLayer* l = AsxLayerOf(e);
    texts[0] = l->attributeFile, texts[1] = l->zFiles, texts[2] = l->zLinks;
  } else if (e) {
    texts[0] = texts[1] = texts[2] = e->path;
  }
  PickRunFeatureActions(window, client, c, texts);
  return 1;
}

void MapPickPolygon(HWND window, POINT point) { PickFeature(window, point, TRUE); }
void MapPickPolyline(HWND window, POINT point) { PickFeature(window, point, FALSE); }
