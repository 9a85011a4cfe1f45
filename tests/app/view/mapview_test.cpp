// The map view: the full extent from the layers, the projection they choose, the caption, the
// picture drawn and replayed from its cache, ESC between layers, and the reference grid.
#include "app/view/mapview.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/map/mapwnd.h"
#include "app/print/printjob.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "library/rottext.h"
#include "platform/gdi.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/testing/recorder.h"
#include "platform/user.h"
#include "tests/support/map_window.h"

namespace {

WorldRect Rect(float xmin, float xmax, float ymin, float ymax) {
  return WorldRect{xmin, xmax, ymin, ymax};
}
WorldRect Empty() {
  WorldRect r;
  WorldRectSetEmpty(&r);
  return r;
}
void ExpectRect(const WorldRect& r, const WorldRect& want, const char* what) {
  EXPECT_NEAR(r.xmin, want.xmin, 1e-3) << what;
  EXPECT_NEAR(r.xmax, want.xmax, 1e-3) << what;
  EXPECT_NEAR(r.ymin, want.ymin, 1e-3) << what;
  EXPECT_NEAR(r.ymax, want.ymax, 1e-3) << what;
}

TEST(MapFitExtent, FitsTheClientAndWidens) {
  struct Row {
    const char* what;
    WorldRect extent;
    int w, h;
    BOOL forced;
    WorldRect want;
  } rows[] = {
      {"800x400 over 100x100", Rect(0, 100, 0, 100), 800, 400, FALSE, Rect(-52, 152, -2, 102)},
      {"400x800 over 200x100", Rect(0, 200, 0, 100), 400, 800, FALSE, Rect(-4, 204, -154, 254)},
      {"forced: no margin", Rect(0, 100, 0, 100), 800, 400, TRUE, Rect(-50, 150, 0, 100)},
      {"forced, corners reversed", Rect(100, 0, 100, 0), 800, 400, TRUE, Rect(-50, 150, 0, 100)},
      {"zero-width client: no aspect", Rect(0, 100, 0, 50), 0, 400, FALSE, Rect(-1, 101, -1, 51)},
      // A single point is widened to 1 m, so that the view has a scale.
      {"a point", Rect(5, 5, 7, 7), 100, 100, FALSE, Rect(4.49f, 5.51f, 6.49f, 7.51f)},
  };
  for (const Row& r : rows) ExpectRect(MapFitExtent(r.extent, r.w, r.h, r.forced), r.want, r.what);
  WorldRect none = MapFitExtent(Empty(), 800, 400, FALSE);
  EXPECT_GT(none.xmin, none.xmax);  // stays empty
}

TEST(MapGrid, LabelsAndSpacing) {
  EXPECT_EQ(MapGridLabel(5234500, 1), "5234500");
  EXPECT_EQ(MapGridLabel(5234501, 1), "5234501");  // neighbours differ
  EXPECT_EQ(MapGridLabel(493000, 1000), "493km");
  EXPECT_EQ(MapGridLabel(1500, 1000), "1.5km");
  EXPECT_EQ(MapGridLabel(12.25, 1), "12.25");
  EXPECT_EQ(MapGridLabel(-300, 1), "-300");
  EXPECT_EQ(MapAutoGridSpacing(4100), 1000);  // 4.1 steps of 1 km, 41 of 100 m
  EXPECT_EQ(MapAutoGridSpacing(15), 1);
  EXPECT_EQ(MapAutoGridSpacing(20), 1);
  EXPECT_EQ(MapAutoGridSpacing(21), 10);
  EXPECT_EQ(MapAutoGridSpacing(0), 1);
  EXPECT_EQ(MapAutoGridSpacing(std::numeric_limits<double>::infinity()), 1);
}

// Fake layers: each entry's path names a record of what its hooks answer; the drawers log
// their calls, and one may hear ESC.
struct Fake {
  WorldRect extent = Empty();
  int geographic = 0;
  WorldRect box = Empty();  // radians, longitude positive west
  std::string title;
  bool pressEscape = false;
};
std::map<std::string, Fake>& Fakes() {
  static std::map<std::string, Fake> fakes;
  return fakes;
}
std::vector<std::string>& Drawn() {
  static std::vector<std::string> drawn;
  return drawn;
}
int& ProjectionChanges() {
  static int n = 0;
  return n;
}
const Fake& FakeOf(const FdlEntry* e) { return Fakes()[e->path]; }

FdlLayerType FakeRow(FileType type) {
  FdlLayerType row;
  row.type = type;
  row.load = [](HWND, FdlEntry* e, LPCSTR, BOOL) -> BOOL {
    if (!Fakes().count(e->path)) return FALSE;
    e->state = &Fakes()[e->path];
    return TRUE;
  };
  row.title = [](const FdlEntry* e) -> LPCSTR { return FakeOf(e).title.c_str(); };
  row.extent = [](const FdlEntry* e, WorldRect* r) -> BOOL {
    *r = FakeOf(e).extent;
    return r->xmin <= r->xmax;
  };
  row.draw = [](HDC, HWND window, FdlEntry* e) -> int {
    Drawn().push_back(e->path);
    if (FakeOf(e).pressEscape) PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    return CheckDrawInterrupt(window);
  };
  row.geographic = [](const FdlEntry* e, WorldRect* box) -> int {
    if (box) *box = FakeOf(e).box;
    return FakeOf(e).geographic;
  };
  row.projectionChanged = [](FdlEntry*) { ++ProjectionChanges(); };
  return row;
}

class MapViewTest : public testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    TestClearAnswers();
    FdlRemoveAll();
    MapState() = MapWindowState{};
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    if (!FdlRegisterLayerType(FakeRow(kFileAsx)) || !FdlRegisterLayerType(FakeRow(kFileSld)))
      GTEST_SKIP() << "the display list does not take layer types yet";
    Fakes().clear();
    Drawn().clear();
    ProjectionChanges() = 0;
    Options().forcedViewSet = FALSE;
    Options().altLanguage = FALSE;
    MapViewReset();
    SetUtm();
    Config().referenceGrid = 1;
    ShowWindow(map_, SW_SHOW);
    TestPumpMessages();
  }
  void TearDown() override {
    FdlRemoveAll();
    FdlUnregisterLayerType(kFileAsx);
    FdlUnregisterLayerType(kFileSld);
    MapViewReset();
    Options().forcedViewSet = FALSE;
    TestResetWindows();
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
  static void SetUtm() {
    char text[] = "proj=utm,ellps=clrk66,zone=14";
    ProjSetCurrent(Program().projection, text);
    ProjClearPending(Program().projection);
    ProjClearChanged(Program().projection);
  }
  // A client of exactly w x h pixels.
  void SetClient(int w, int h) {
    RECT outer, client;
    GetWindowRect(map_, &outer);
    GetClientRect(map_, &client);
    int fw = (outer.right - outer.left) - client.right,
        fh = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(map_, nullptr, 0, 0, w + fw, h + fh, SWP_NOMOVE | SWP_NOZORDER);
    TestPumpMessages();
    GetClientRect(map_, &client);
    ASSERT_EQ(client.right, w);
    ASSERT_EQ(client.bottom, h);
  }
  void Add(const std::string& path, Fake fake, int prefixes = 0, FileType type = kFileAsx) {
    Fakes()[path] = fake;
    ASSERT_TRUE(FdlAppendEntry(map_, path.c_str(), type, "", prefixes)) << path;
  }
  void Paint() {
    InvalidateRect(map_, nullptr, FALSE);
    UpdateWindow(map_);
    TestPumpMessages();
  }
  HWND map_ = nullptr;
};

Fake At(WorldRect r) {
  Fake f;
  f.extent = r;
  return f;
}

TEST_F(MapViewTest, FullExtentFromShownHiddenAndLeftOutLayers) {
  SetClient(800, 400);
  Add("a.asx", At(Rect(0, 100, 0, 100)));
  Add("hidden.asx", At(Rect(0, 40, 0, 40)), kFdlPrefixHidden);                // counts
  Add("far.asx", At(Rect(5000, 6000, 5000, 6000)), kFdlPrefixOutsideExtent);  // does not
  UpdateMapView(map_, TRUE);
  ExpectRect(MapView().fullExtent, Rect(-52, 152, -2, 102), "800x400");
  ExpectRect(MapView().currentView, MapView().fullExtent, "reset");
  // Without reset the view stays; the extent follows the list.
  Add("b.asx", At(Rect(0, 200, 0, 100)));
  SetClient(400, 800);
  UpdateMapView(map_, FALSE);
  ExpectRect(MapView().fullExtent, Rect(-4, 204, -154, 254), "400x800");
  ExpectRect(MapView().currentView, Rect(-52, 152, -2, 102), "kept");
  // "-view=" replaces the union, without the margin.
  SetClient(800, 400);
  Options().forcedViewSet = TRUE;
  Options().forcedView = Rect(0, 100, 0, 100);
  UpdateMapView(map_, TRUE);
  ExpectRect(MapView().currentView, Rect(-50, 150, 0, 100), "-view=");
  // The pick tolerances follow: 1 % of the smaller side, at least 10 m.
  EXPECT_FLOAT_EQ(MapView().pointPickTolerance, 10);
}

TEST_F(MapViewTest, NoExtentOrNoClientNeverEndsTheProgram) {
  SetClient(800, 400);
  Add("far.asx", At(Rect(5000, 6000, 5000, 6000)), kFdlPrefixOutsideExtent);
  UpdateMapView(map_, TRUE);
  EXPECT_GT(MapView().currentView.xmin, MapView().currentView.xmax);  // nothing to show
  Paint();  // the background alone: no scale, no drawer, nothing cached
  EXPECT_TRUE(Drawn().empty());
  EXPECT_FALSE(MapHasCachedPicture());
  // With a good view once, an empty one keeps it.
  Add("a.asx", At(Rect(0, 100, 0, 100)));
  UpdateMapView(map_, TRUE);
  WorldRect good = MapView().currentView;
  MapView().currentView = Rect(10, 10, 20, 20);  // collapsed
  HDC dc = GetDC(map_);
  EXPECT_TRUE(MapSetViewScale(map_, dc));
  ReleaseDC(map_, dc);
  ExpectRect(MapView().currentView, good, "last good view");
  // A client of no size: nothing is fitted or scaled, nothing ends.
  MapScale before;
  MapGetScale(&before);
  SetWindowPos(map_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  TestPumpMessages();
  UpdateMapView(map_, TRUE);
  Paint();
  MapScale after;
  MapGetScale(&after);
  EXPECT_EQ(after.scale, before.scale);  // the transform keeps its scale for picks
}

TEST_F(MapViewTest, GeographicLayersChooseTheProjection) {
  ProjClearCurrent(Program().projection);
  Fake geo = At(Rect(0, 1, 0, 1));
  geo.geographic = 1;
  geo.box = Rect(1.7f, 1.72f, 0.87f, 0.89f);  // about 98.5 W, 50.4 N in radians
  Add("g.asx", geo);
  int changed = 0;
  FindSpecialFiles(&changed);
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(ProjIsCurrentBlank(Program().projection));
  EXPECT_EQ(ProjectionChanges(), 1);  // every layer drops what it keeps in map co-ordinates
  std::string automatic = ProjGetCurrent(Program().projection);
  // A projected layer later does not change it here; nothing changed, nothing dropped.
  Add("p.asx", At(Rect(0, 10, 0, 10)));
  FindSpecialFiles(&changed);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(ProjGetCurrent(Program().projection), automatic);
  EXPECT_EQ(ProjectionChanges(), 1);
  // A pending text (a list's "-projection=") over geographic layers only replaces it.
  RemoveFile(2);
  ASSERT_TRUE(ProjSetPending(Program().projection, "proj=utm,ellps=clrk66,zone=13"));
  FindSpecialFiles(&changed);
  EXPECT_EQ(changed, 1);
  EXPECT_NE(std::string(ProjGetCurrent(Program().projection)).find("zone=13"), std::string::npos);
  // The survey layer's index is found, the grid's is not there.
  Add("s.sld", At(Rect(0, 10, 0, 10)), 0, kFileSld);
  FindSpecialFiles(&changed);
  EXPECT_EQ(MapView().sldIndex, FdlGetCount() - 1);
  EXPECT_EQ(MapView().gridIndex, -1);
}

TEST_F(MapViewTest, Caption) {
  ASSERT_NE(Program().mapTitle, nullptr);
  Fake titled = At(Rect(0, 100, 0, 100));
  titled.title = ";hidden title";
  Add("a.asx", titled);
  titled.title = "Shapes";
  Add("b.asx", titled);
  UpdateMapView(map_, TRUE);
  EXPECT_EQ(MapSetCaption(map_), "Kestrov 1.75: Shapes");
  Fake survey = At(Rect(0, 100, 0, 100));
  survey.title = "Survey 12";
  Add("s.sld", survey, 0, kFileSld);
  UpdateMapView(map_, FALSE);
  EXPECT_EQ(MapSetCaption(map_), "Kestrov 1.75: Survey 12");
  std::strcpy(Program().mapTitle, "Main");
  std::strcpy(Program().mapTitleAlt, "   ");
  Options().altLanguage = TRUE;
  EXPECT_EQ(MapSetCaption(map_), "Kestrov 1.75: Main");  // a blank "-title2=" is no title
  char text[64];
  GetWindowText(map_, text, sizeof text);
  EXPECT_STREQ(text, "Kestrov 1.75: Main");
  Program().mapTitle[0] = Program().mapTitleAlt[0] = '\0';
}

TEST_F(MapViewTest, ThePictureIsCachedAndReplayed) {
  SetClient(300, 200);
  Config().referenceGrid = 0;  // the fake layers draw nothing: the background shows
  Add("a.asx", At(Rect(0, 100, 0, 100)));
  Add("b.asx", At(Rect(0, 100, 0, 100)));
  Add("c.asx", At(Rect(0, 100, 0, 100)));
  UpdateMapView(map_, TRUE);
  Paint();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"a.asx", "b.asx", "c.asx"}));
  ASSERT_TRUE(MapHasCachedPicture());
  TestImage drawn = TestCaptureWindow(map_);
  EXPECT_EQ(drawn.ColourAt(3, 3), Config().mapBackground);  // the window always gets it
  // Uncovering replays: no drawer is called, the pixels are the same.
  Drawn().clear();
  Paint();
  EXPECT_TRUE(Drawn().empty());
  TestImage replayed = TestCaptureWindow(map_);
  EXPECT_TRUE(drawn.pixels == replayed.pixels);
  // A new size and a redraw drop the cache.
  SendMessage(map_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  EXPECT_FALSE(MapHasCachedPicture());
  Paint();
  EXPECT_EQ(Drawn().size(), 3u);
  ASSERT_TRUE(MapHasCachedPicture());
  MapRedraw(map_);
  EXPECT_FALSE(MapHasCachedPicture());
  TestPumpMessages();
}

TEST_F(MapViewTest, EscapeInTheSecondLayerStopsThePictureAndCachesNothing) {
  SetClient(300, 200);
  Add("a.asx", At(Rect(0, 100, 0, 100)));
  Fake b = At(Rect(0, 100, 0, 100));
  b.pressEscape = true;
  Add("b.asx", b);
  Add("c.asx", At(Rect(0, 100, 0, 100)));
  UpdateMapView(map_, TRUE);
  Paint();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"a.asx", "b.asx"}));
  EXPECT_FALSE(MapHasCachedPicture());
  // The next paint draws the whole picture again.
  Fakes()["b.asx"].pressEscape = false;
  Drawn().clear();
  Paint();
  EXPECT_EQ(Drawn().size(), 3u);
  EXPECT_TRUE(MapHasCachedPicture());
}

// The reference grid on a memory DC at 1:100000 (1 km is 100 logical units), the view set by
// hand; no window, so the work window is the view itself.
class RefGridTest : public testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    bm_ = CreateBitmap(400, 300, 1, 32, nullptr);
    old_ = SelectObject(dc_, bm_);
    SetMapMode(dc_, MM_LOMETRIC);
    rec_ = std::make_unique<GdiRecorder>(dc_);
    MapViewReset();
    Config().referenceGrid = 1;
    Config().gridLine.colour = RGB(255, 0, 0);
    Config().gridCentralMeridian.colour = RGB(0, 0, 255);
  }
  void TearDown() override {
    rec_.reset();
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
    MapViewReset();
  }
  void View(WorldRect v, float scale = 100000) {
    MapView().currentView = v;
    MapScale s;
    s.scale = scale;
    s.worldX = v.xmin, s.worldY = v.ymin;
    s.clipXmin = v.xmin, s.clipXmax = v.xmax, s.clipYmin = v.ymin, s.clipYmax = v.ymax;
    MapSetScale(&s);
    rec_->Clear();
  }
  // The texts drawn, and the lines with the colour of the pen they were drawn in.
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const GdiCall& c : rec_->Named("TextOut")) t.push_back(c.text);
    return t;
  }
  std::vector<std::pair<POINT, long>> Lines() const {
    std::vector<std::pair<POINT, long>> lines;
    long colour = -1;
    POINT at{};
    for (const GdiCall& c : rec_->Calls()) {
      if (c.name == "SelectObject.Pen") colour = c.args[2];
      if (c.name == "MoveToEx") at = {LONG(c.args[0]), LONG(c.args[1])};
      if (c.name == "LineTo") lines.push_back({at, colour});
    }
    return lines;
  }
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::unique_ptr<GdiRecorder> rec_;
};

TEST_F(RefGridTest, KilometreGridOverAView) {
  View(Rect(490000, 497300, 5000000, 5004100));  // 7.3 km by 4.1 km
  EXPECT_EQ(MapDrawRefGrid(nullptr, dc_), 0);
  EXPECT_EQ(MapView().gridSpacingX, 1000);
  EXPECT_EQ(MapView().gridSpacingY, 1000);
  EXPECT_EQ(Lines().size(), 7u + 4u);  // 491..497 km and 5001..5004 km, none on an edge
  std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[2], "493km");
  EXPECT_EQ(texts[7], "5001km");
  // Zooming in by 100 keeps the spacing the first drawing chose.
  View(Rect(493000, 493073, 5001000, 5001041), 1000);
  MapDrawRefGrid(nullptr, dc_);
  EXPECT_EQ(MapView().gridSpacingX, 1000);
}

TEST_F(RefGridTest, MetresLinesOnTheEdgesAndTheCentralMeridian) {
  View(Rect(5234490, 5234505, 5234490, 5234500), 100);  // 15 m by 10 m
  MapDrawRefGrid(nullptr, dc_);
  EXPECT_EQ(MapView().gridSpacingX, 1);
  std::vector<std::string> texts = Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "5234491");  // whole metres, not 5.23449e+06; the edge line is left out
  EXPECT_EQ(Lines().size(), 14u + 9u);
  // The 500 km line alone gets the second pen; no horizontal line does.
  MapViewReset();
  View(Rect(495000, 505000, 0, 3000));
  MapDrawRefGrid(nullptr, dc_);
  int second = 0;
  for (auto& [at, colour] : Lines())
    if (colour == long(RGB(0, 0, 255))) {
      ++second;
      EXPECT_EQ(at.x, 500);  // 5 km from the view's edge
    }
  EXPECT_EQ(second, 1);
  // Its label has the second colour.
  bool blueLabel = false;
  long textColour = -1;
  for (const GdiCall& c : rec_->Calls()) {
    if (c.name == "SetTextColor") textColour = c.args[0];
    if (c.name == "TextOut" && c.text == "500km") blueLabel = textColour == long(RGB(0, 0, 255));
  }
  EXPECT_TRUE(blueLabel);
}

TEST_F(RefGridTest, ATinySpacingEnds) {
  View(Rect(0, 10000, 5000000, 5010000));
  MapView().gridSpacingX = MapView().gridSpacingY = 0.001f;
  MapDrawRefGrid(nullptr, dc_);
  size_t lines = Lines().size();
  EXPECT_GT(lines, 0u);
  EXPECT_LE(lines, 2000u);                          // at most 1000 an axis
  EXPECT_FLOAT_EQ(MapView().gridSpacingX, 0.001f);  // the user's spacing stays
}

TEST_F(RefGridTest, EscapeStopsTheGridAndRestoresTheDc) {
  TestResetWindows();
  HWND owner = CreateWindow("STATIC", "Map", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
  View(Rect(490000, 497300, 5000000, 5004100));
  HGDIOBJ pen = GetCurrentObject(dc_, OBJ_PEN);
  int mode = GetBkMode(dc_);
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(MapDrawRefGrid(owner, dc_), 1);
  EXPECT_EQ(Lines().size(), 1u);  // the first line, then the check
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
  EXPECT_EQ(GetBkMode(dc_), mode);
  EXPECT_EQ(TextSelectedCapHeight(), 0);
  DestroyWindow(owner);
  TestResetWindows();
}

TEST_F(RefGridTest, SwitchedOffDrawsNothing) {
  Config().referenceGrid = 0;
  View(Rect(490000, 497300, 5000000, 5004100));
  EXPECT_EQ(MapDrawRefGrid(nullptr, dc_), 0);
  EXPECT_TRUE(rec_->Calls().empty());
  Config().referenceGrid = 1;
}

}  // namespace
