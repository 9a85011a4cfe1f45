// Object text compiled and drawn: a polygon with a ring inside it after "#Break" is drawn with
// a hole, the compiler's break marker read back by the drawer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/program.h"
#include "layers/aob.h"
#include "layers/bob.h"
#include "layers/bob_draw.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/testing/recorder.h"
#include "tests/support/temp_tree.h"

namespace {

// Gives each test a projection of its own in the program-wide state and puts the former one back
// afterwards. The layer entry is a member rather than a local, so TearDown can still release it
// when a failed ASSERT leaves the test body early.
class BobHoleTest : public TempTreeTest {
 protected:
  BobHoleTest() : TempTreeTest("bobhole") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
  }
  void TearDown() override {
    // Skipped when nothing was loaded, as when an ASSERT stops the test before the header is
    // opened. The layer goes first, while the projection it was opened under still exists.
    if (entry_.state) BobFreeEntry(&entry_);
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  Projection* saved_ = nullptr;
  FdlEntry entry_;
};

TEST_F(BobHoleTest, ARingAfterABreakIsAHole) {
  // Both rings repeat their first point to close, and both run the same way round: (0,0),
  // (4000,0), (4000,4000), (0,4000) outside, and the same turn from (1000,1000) inside.
  const std::string input = Write("holed.aob",
                                  "#BeginStyleTable\n"
                                  "  #PolyStyle unit 1 solid black rgb(0,200,0)\n"
                                  "#EndStyleTable\n"
                                  "#Projection proj=utm,ellps=clrk66,zone=15\n"
                                  "#BeginPolygon unit\n"
                                  "0 0\n4000 0\n4000 4000\n0 4000\n0 0\n"
                                  "#Break\n"
                                  "1000 1000\n3000 1000\n3000 3000\n1000 3000\n1000 1000\n"
                                  "#EndPolygon\n");
  const std::string output = (root_ / "holed.bob").string();
  AobSink sink;
  // ADD_FAILURE records the compiler's message and lets the compile go on; the ASSERT on the
  // result below is what ends the test.
  sink.error = [](const AobError& e) {
    ADD_FAILURE() << e.text << " at line " << e.line;
    return int(IDNO);
  };
  sink.box = [](LPCSTR caption, const std::string& text) { ADD_FAILURE() << caption << text; };
  sink.warn = [](LPCSTR, const std::string&) {};
  sink.ask = [](LPCSTR, const std::string&) { return FALSE; };
  sink.poll = [](long long) { return TRUE; };
  sink.show = [](int, const std::string&) {};
  ASSERT_TRUE(AobCompileCore(input.c_str(), output.c_str(), sink, AobOptions{}, nullptr));
  entry_.type = kFileBob;
  entry_.path = output;
  ASSERT_TRUE(BobOpenHeader(nullptr, &entry_, FALSE));

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(400, 400, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  SetMapMode(dc, MM_LOMETRIC);
  MapScale s;
  s.scale = 10000;
  s.worldX = 0, s.worldY = 0;
  // The clip box equals the outer ring, so the whole polygon is in view.
  s.clipXmin = 0, s.clipXmax = 4000, s.clipYmin = 0, s.clipYmax = 4000;
  MapSetScale(&s);
  std::vector<GdiCall> calls;
  {
    // The calls are copied out inside the block, so the checks below do not depend on the
    // recorder's lifetime.
    GdiRecorder rec(dc);
    EXPECT_EQ(BobDrawLayer(dc, nullptr, &entry_), 0);
    calls = rec.Calls();
  }
  // One filled shape of two rings (the fill's even-odd rule leaves the inner one open), not
  // a polygon of both rings joined.
  int rings = 0, polygons = 0;
  for (const GdiCall& c : calls) {
    // The first recorded argument is taken as the ring count; a call without arguments leaves 0
    // and fails the check below.
    if (c.name == "PolyPolygon") rings = int(c.args.size() > 0 ? c.args[0] : 0);
    if (c.name == "Polygon") ++polygons;
  }
  EXPECT_EQ(rings, 2);
  EXPECT_EQ(polygons, 0);
  // The rings turn the same way, so a winding fill would paint the inner square too. Only the
  // alternate mode leaves it open.
  EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
  // GDI does not delete a bitmap that is still selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

}  // namespace
