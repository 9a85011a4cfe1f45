// The view arithmetic under the zoom commands and keys, the history, and the copy messages'
// payloads: pure functions over tables of cases.
#include "app/view/view_zoom.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/options.h"
#include "app/view/copies.h"
#include "app/view/view_history.h"
#include "library/projection.h"
#include "platform/messages.h"
#include "tests/support/run_tool.h"

namespace {

// The order is both x bounds and then both y bounds, not two corners: R(0, 100, 0, 50) is 100 wide
// and 50 high.
WorldRect R(float xmin, float xmax, float ymin, float ymax) { return {xmin, xmax, ymin, ymax}; }

// The checks are EXPECTs, so one wrong edge does not hide the other three. A tolerance of 0 asks
// for exact equality.
void ExpectRect(const WorldRect& got, const WorldRect& want, const std::string& what,
                double tolerance = 1e-3) {
  EXPECT_NEAR(got.xmin, want.xmin, tolerance) << what;
  EXPECT_NEAR(got.xmax, want.xmax, tolerance) << what;
  EXPECT_NEAR(got.ymin, want.ymin, tolerance) << what;
  EXPECT_NEAR(got.ymax, want.ymax, tolerance) << what;
}

TEST(ViewHistory, KeepsTheLatestTwentyAndPopsNewestFirst) {
  ViewHistory* h = ViewHistoryCreate(nullptr, 20);
  WorldRect out;
  // An empty history answers 0 to both calls, and out, still unset here, is not read.
  EXPECT_EQ(ViewHistoryPop(h, &out), 0);
  EXPECT_EQ(ViewHistoryGet(h, 0, &out), 0);
  // Options() is shared state, so the flag is set first; only then does finding it false prove
  // that a push cleared it.
  Options().forcedViewSet = TRUE;
  // xmin carries the number of the push, so the checks below can tell which view they got from
  // that one field.
  for (int i = 1; i <= 21; ++i) EXPECT_EQ(ViewHistoryPush(h, R(float(i), float(i + 1), 0, 1)), 1);
  EXPECT_FALSE(Options().forcedViewSet);  // a pushed view outdates "-view="
  EXPECT_EQ(ViewHistoryCount(h), 20);
  ASSERT_EQ(ViewHistoryGet(h, 0, &out), 1);
  EXPECT_EQ(out.xmin, 2);  // the first push was dropped
  // Get counts from the oldest view at 0 to the newest at 19, while Pop starts from the newest
  // end.
  ASSERT_EQ(ViewHistoryGet(h, 19, &out), 1);
  EXPECT_EQ(out.xmin, 21);
  EXPECT_EQ(ViewHistoryGet(h, 20, &out), 0);
  EXPECT_EQ(ViewHistoryGet(h, -1, &out), 0);
  // From 21 down to 2 is twenty pops, which empties the history, so the pop after the loop must
  // fail.
  for (int want = 21; want >= 2; --want) {
    ASSERT_EQ(ViewHistoryPop(h, &out), 1);
    EXPECT_EQ(out.xmin, want);
  }
  EXPECT_EQ(ViewHistoryPop(h, &out), 0);
  // The loop left nothing behind, so a view is pushed to give the clear something to remove.
  ViewHistoryPush(h, R(0, 1, 0, 1));
  ViewHistoryClear(h);
  EXPECT_EQ(ViewHistoryCount(h), 0);
  ViewHistoryDestroy(h, 1);
}

// The view keeps its centre and only grows. For the first row, 100 x 50 in a square client needs a
// height of 100; the centre is y = 25, so y runs from -25 to 75. A client or view without width or
// height has no aspect to divide by, so those rows expect the view back unchanged.
TEST(ViewFitToAspect, ChangesTheShortSideAboutTheCentre) {
  struct Row {
    const char* what;
    WorldRect view;
    RECT client;
    WorldRect want;
  } rows[] = {
      {"tall client grows the height", R(0, 100, 0, 50), {0, 0, 100, 100}, R(0, 100, -25, 75)},
      {"wide client grows the width", R(0, 100, 0, 100), {0, 0, 200, 100}, R(-50, 150, 0, 100)},
      {"same aspect stays", R(10, 30, 5, 15), {0, 0, 400, 200}, R(10, 30, 5, 15)},
      {"minimised: no client, no change", R(0, 100, 0, 50), {0, 0, 0, 0}, R(0, 100, 0, 50)},
      {"zero-width client", R(0, 100, 0, 50), {0, 0, 0, 300}, R(0, 100, 0, 50)},
      {"collapsed view stays", R(5, 5, 0, 50), {0, 0, 100, 100}, R(5, 5, 0, 50)},
  };
  for (const Row& r : rows) {
    // The fit works in place, so it gets a copy and the table row stays intact.
    WorldRect v = r.view;
    ViewFitToAspect(&v, r.client);
    ExpectRect(v, r.want, r.what);
  }
}

TEST(MapKeyStep, KeysAndShift) {
  struct Row {
    int vk;
    MapKeyAction action;
    int x, y;  // without shift; doubled with it (the zoom factor 2 becomes 4)
  } rows[] = {
      {VK_UP, kKeyPan, 0, 1},
      {VK_NUMPAD8, kKeyPan, 0, 1},
      {VK_DOWN, kKeyPan, 0, -1},
      {VK_NUMPAD2, kKeyPan, 0, -1},
      {VK_LEFT, kKeyPan, -1, 0},
      {VK_NUMPAD4, kKeyPan, -1, 0},
      {VK_RIGHT, kKeyPan, 1, 0},
      {VK_NUMPAD6, kKeyPan, 1, 0},
      {VK_PRIOR, kKeyPan, 1, 1},
      {VK_NUMPAD9, kKeyPan, 1, 1},
      {VK_NEXT, kKeyPan, 1, -1},
      {VK_NUMPAD3, kKeyPan, 1, -1},
      {VK_END, kKeyPan, -1, -1},
      {VK_NUMPAD1, kKeyPan, -1, -1},
      {VK_HOME, kKeyPan, -1, 1},
      {VK_NUMPAD7, kKeyPan, -1, 1},
      {VK_CLEAR, kKeyFullExtent, 0, 0},
      {VK_NUMPAD5, kKeyFullExtent, 0, 0},
      {VK_INSERT, kKeyZoomIn, 2, 0},
      {VK_DELETE, kKeyZoomOut, 2, 0},
      {'A', kKeyNone, 0, 0},
      {VK_NUMPAD0, kKeyNone, 0, 0},
      {VK_TAB, kKeyNone, 0, 0},
      {VK_F1, kKeyNone, 0, 0},
  };
  for (const Row& r : rows) {
    for (BOOL shift : {FALSE, TRUE}) {
      // Starting from 99 shows that both outputs are written even for a key without an action,
      // where zeros are expected.
      int x = 99, y = 99;
      EXPECT_EQ(MapKeyStep(r.vk, shift, &x, &y), r.action) << r.vk;
      // The rows of zeros hold under either multiplier.
      const int times = shift && r.action != kKeyFullExtent ? 2 : 1;
      EXPECT_EQ(x, r.x * times) << r.vk << " shift " << shift;
      EXPECT_EQ(y, r.y * times) << r.vk << " shift " << shift;
    }
  }
}

TEST(ViewSteps, ShiftRightMovesAWholeWidthAndTwoInsertsAQuarter) {
  WorldRect v = R(1000, 2000, 500, 1000);
  int x, y;
  // One pan step is half the view's size. Shift+right gives x = 2, so the view of width 1000 moves
  // by 1000.
  MapKeyStep(VK_RIGHT, TRUE, &x, &y);
  ViewPanStep(x, y, &v);
  ExpectRect(v, R(2000, 3000, 500, 1000), "shift+right");
  // Page up gives one step on both axes: 500 to the east and, with a height of 500, 250 to the
  // north.
  MapKeyStep(VK_PRIOR, FALSE, &x, &y);
  ViewPanStep(x, y, &v);
  ExpectRect(v, R(2500, 3500, 750, 1250), "page up");
  WorldRect z = R(0, 1000, 0, 400);
  // Each call halves both sides about the centre (500, 200): the width goes 1000, 500, 250, which
  // leaves 375 to 625.
  ViewZoomAboutCentre(&z, 1, 2);
  ViewZoomAboutCentre(&z, 1, 2);
  ExpectRect(z, R(375, 625, 150, 250), "insert twice");
  // A direction of -1 zooms out, and the factor 4 undoes the two halvings in one call.
  ViewZoomAboutCentre(&z, -1, 4);
  ExpectRect(z, R(0, 1000, 0, 400), "shift+delete");
}

// The cell says which part of the view lies at (x, y). The rows fit a 3 x 3 grid numbered from 0
// along each row, starting at the top: 2 is the top right, 3 the middle left, 4 the centre and 6
// the bottom left. With cell 2 the view therefore reaches left and down from the point, giving 90
// to 100 and 195 to 200.
TEST(ZoomByNumbers, ReferencePointAndExtent) {
  struct Row {
    const char* what;
    double x, y, w, h;
    int cell;
    WorldRect want;
  } rows[] = {
      {"bottom left", 100, 200, 10, 5, 6, R(100, 110, 200, 205)},
      {"top right", 100, 200, 10, 5, 2, R(90, 100, 195, 200)},
      {"centre keeps it", 5000, 7000, 1000, 500, 4, R(4500, 5500, 6750, 7250)},
      {"middle of the left side", 0, 0, 10, 4, 3, R(0, 10, -2, 2)},
      {"a cell outside the grid is the centre", 0, 0, 10, 4, 12, R(-5, 5, -2, 2)},
  };
  for (const Row& r : rows)
    ExpectRect(ZoomByNumbersView(r.x, r.y, r.w, r.h, r.cell), r.want, r.what);
}

TEST(ViewHistoryThumbnail, ScalesTheUnionIntoTheControl) {
  const WorldRect views[] = {R(0, 1000, 0, 500), R(250, 500, 250, 500)};
  RECT r;
  // 200 x 120 pixels: a = 12, scale = max(1000 / 176, 500 / 96).
  ASSERT_TRUE(ViewHistoryThumbnail(views, 2, 0, 200, 120, &r));
  EXPECT_EQ(r.left, 12);
  // The quotient is not shortened to 176 because int() truncates: a result rounded to just under
  // 176 would give 175.
  EXPECT_EQ(r.right, 12 + int(1000 / (1000.0 / 176)));
  // Pixel rows grow downwards, so the union's lowest y lands one margin above the control's bottom
  // edge.
  EXPECT_EQ(r.bottom, 120 - 12);
  ASSERT_TRUE(ViewHistoryThumbnail(views, 2, 1, 200, 120, &r));
  // The scale comes from the union of both views, about 5.68 units a pixel, so 250 units put this
  // view some 44 pixels inside the margin.
  EXPECT_EQ(r.left, 12 + int(250 / (1000.0 / 176)));
  // Views of no size, a control with no room, an index outside: nothing, and no division.
  const WorldRect points[] = {R(5, 5, 7, 7), R(5, 5, 7, 7)};
  EXPECT_FALSE(ViewHistoryThumbnail(points, 2, 0, 200, 120, &r));
  EXPECT_FALSE(ViewHistoryThumbnail(views, 2, 0, 0, 0, &r));
  EXPECT_FALSE(ViewHistoryThumbnail(views, 2, 2, 200, 120, &r));
}

// The key codes of the numeric pad's 1 to 9 equal the character codes of 'a' to 'i', so a test for
// letters made on the bare code would accept them by mistake.
TEST(MapKeyIdentifier, LettersDigitsAndFunctionKeysOnly) {
  struct Row {
    int vk;
    const char* text;
  } rows[] = {
      {'A', "A"},      {'Z', "Z"},      {'0', "0"},        {'9', "9"},
      {VK_F1, "F1"},   {VK_F12, "F12"}, {VK_NUMPAD1, ""},  {VK_NUMPAD9, ""},  // 'a'..'i'
      {VK_ADD, ""},    {VK_TAB, ""},    {VK_OEM_PLUS, ""}, {VK_SPACE, ""},
      {VK_RETURN, ""}, {0xC0, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(MapKeyIdentifier(r.vk), r.text) << r.vk;
}

TEST(CopyPayloads, ViewAndSizeAreLittleEndianFieldByField) {
  const auto view = CopiesEncodeView(R(1.0f, -2.0f, 546000.0f, 5478000.0f));
  // The order is xmin, xmax, ymin, ymax, each with its low byte first: 1.0f is 0x3F800000 and so
  // begins with its two zero bytes.
  const unsigned char wantView[16] = {
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,
      0x00, 0x4D, 0x05, 0x49, 0xE0, 0x2C, 0xA7, 0x4A};  // struct.pack("<4f")
  EXPECT_EQ(std::memcmp(view.data(), wantView, 16), 0);
  WorldRect back;
  ASSERT_TRUE(CopiesDecodeView(view.data(), 16, &back));
  ExpectRect(back, R(1.0f, -2.0f, 546000.0f, 5478000.0f), "round trip", 0);

  // Each field takes 16 bits, low byte first: 640 is 0x0280 and becomes 80 02, and -1 becomes FF
  // FF.
  const auto size = CopiesEncodeSize(WindowSizeRequest{640, -1, 0, 1});
  const unsigned char wantSize[8] = {0x80, 0x02, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(size.data(), wantSize, 8), 0);
  WindowSizeRequest r;
  ASSERT_TRUE(CopiesDecodeSize(size.data(), 8, &r));
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, -1);
  EXPECT_EQ(r.resizeAll, 1);
}

TEST(CopyPayloads, WrongCountsAndUnendedTextsAreRefused) {
  const auto view = CopiesEncodeView(R(0, 1, 0, 1));
  WorldRect v;
  WindowSizeRequest s;
  // The count must be exactly 16, not just large enough. The buffer holds only 16 bytes, so 17 and
  // 32 have to be refused before anything is read.
  for (DWORD n : {0u, 8u, 15u, 17u, 32u}) EXPECT_FALSE(CopiesDecodeView(view.data(), n, &v)) << n;
  EXPECT_FALSE(CopiesDecodeView(nullptr, 16, &v));
  // The view's bytes serve only as a buffer here; 16 is right for a view but wrong for a size,
  // which takes 8.
  for (DWORD n : {0u, 7u, 9u, 16u}) EXPECT_FALSE(CopiesDecodeSize(view.data(), n, &s)) << n;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The count is right this time, so the refusal must come from the value: the encoder lets a NaN
  // through and the decoder stops it.
  const auto bad = CopiesEncodeView(R(0, nan, 0, 1));
  EXPECT_FALSE(CopiesDecodeView(bad.data(), 16, &v));

  // The limit is 11 bytes with the closing NUL, so ten letters pass and eleven do not.
  struct Row {
    std::vector<char> bytes;
    bool ok;
    const char* text;
  } rows[] = {
      {{'X', 0}, true, "X"},
      {{'F', '1', '2', 0}, true, "F12"},
      {{0}, true, ""},     // read, and matches nothing
      {{'X'}, false, ""},  // no NUL
      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 0}, true, "ABCDEFGHIJ"},
      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 0}, false, ""},  // 12 bytes
      {{}, false, ""},
  };
  for (const Row& r : rows) {
    std::string text = "unchanged";
    EXPECT_EQ(bool(CopiesDecodeIdentifier(r.bytes.data(), DWORD(r.bytes.size()), &text)), r.ok)
        << r.bytes.size();
    // After a refusal the text is not compared, so this test does not settle whether it may
    // change.
    if (r.ok) {
      EXPECT_EQ(text, r.text);
    }
  }
}

TEST(CopiesMenuItemText, MarksIconicAndMaximisedAndHoldsTheLength) {
  EXPECT_EQ(CopiesMenuItemText("Kestrov 1.75: a", TRUE, FALSE), "[-]    Kestrov 1.75: a");
  EXPECT_EQ(CopiesMenuItemText("Kestrov 1.75: a", FALSE, TRUE), "[+]    Kestrov 1.75: a");
  // Percent signs must come out as they went in, so the caption can never serve as a format
  // string.
  EXPECT_EQ(CopiesMenuItemText("%s%n", FALSE, FALSE), "     %s%n");
  // The limit of 211 characters includes the prefix.
  EXPECT_EQ(CopiesMenuItemText(std::string(400, 'x').c_str(), FALSE, FALSE).size(), 211u);
}

// The dialog's switch to degrees and back against cs2cs, on the sample survey's projection.
TEST(ZoomLocation, GeographicSwitchAgreesWithCs2cs) {
  // An easting of 500000 lies on the zone's central meridian, 93 degrees west for zone 15.
  const double points[][2] = {{546000, 5478000}, {552500, 5483000}, {500000, 4000000}};
  const std::string input = testing::TempDir() + "zoom_location_points.txt";
  {
    // The inner block closes the stream, so the points are on disk before the tool opens the file.
    std::ofstream out(input);
    for (const auto& p : points) out << std::fixed << p[0] << " " << p[1] << "\n";
  }
  // The output format asks for decimal degrees, which the stream below can read as plain numbers.
  const ToolRun run = RunOutsideTool({"cs2cs", "-f", "%.7f", "+proj=utm", "+zone=15",
                                      "+ellps=clrk66", "+to", "+proj=longlat", "+ellps=clrk66"},
                                     input);
  if (!run.ok) GTEST_SKIP() << "cs2cs is not available";
  std::istringstream answers(run.out);
  Projection* proj = ProjNew(nullptr);
  char text[] = "proj=utm,ellps=clrk66,zone=15";
  ASSERT_TRUE(ProjSetCurrent(proj, text));
  ASSERT_TRUE(StartProjection(proj));
  for (const auto& p : points) {
    double lon = 0, lat = 0, h = 0;
    // cs2cs prints a height as a third column; it must be read too, or the next point would start
    // one number late.
    ASSERT_TRUE(answers >> lon >> lat >> h);
    double x = p[0], y = p[1];
    ASSERT_TRUE(ZoomLocationToGeographic(proj, &x, &y));
    // Near 93 neighbouring floats are about 7.6e-6 apart, so the tolerance leaves room for less
    // than three such steps.
    EXPECT_NEAR(x, lon, 2e-5) << p[0];  // east positive, as cs2cs gives it
    EXPECT_NEAR(y, lat, 2e-5) << p[1];
    // Both conversions work in place, so this one starts from the degrees just obtained and tests
    // the round trip.
    ASSERT_TRUE(ZoomLocationToProjected(proj, &x, &y));
    EXPECT_NEAR(x, p[0], 2.0);  // f32 metres at these northings
    EXPECT_NEAR(y, p[1], 2.0);
  }
  ProjDelete(proj, 1);
}

}  // namespace
