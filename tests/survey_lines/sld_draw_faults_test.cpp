// The survey layer's drawing when things go wrong: a line damaged after the layer was loaded
// is skipped (the others drawn and labelled, nothing said), and ESC ends the whole layer,
// whether it comes during the flight lines or the profile maps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "platform/testing/recorder.h"
#include "platform/user.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_layer_type.h"
#include "tests/support/temp_tree.h"

namespace {

const std::string kData = std::string(KESTROV_TEST_DATA) + "/sld/";
// good_v3.sld: two lines (L10 forward, T21 reverse) over 30 m by 103 m; a field and a
// variable sampled three times per record.
constexpr std::size_t kLineRecords = 1282 + 4 * 634;

class SldDrawFaultsTest : public TempTreeTest {
 protected:
  SldDrawFaultsTest() : TempTreeTest("slddrawfaults") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    SldRegisterLayerType();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
    FlightLineOptionsSetDefaults();
    dc_ = CreateCompatibleDC(nullptr);
    bm_ = CreateBitmap(400, 300, 1, 32, nullptr);
    old_ = SelectObject(dc_, bm_);
    SetMapMode(dc_, MM_LOMETRIC);
    rec_ = std::make_unique<GdiRecorder>(dc_);
    path_ = Write("survey.sld", Read(kData + "good_v3.sld"));
    ASSERT_TRUE(FdlAddFile(nullptr, path_.c_str(), "", FALSE, 0));
    entry_ = FdlGetEntry(FdlFindType(kFileSld));
    ASSERT_NE(entry_, nullptr);
    MapScale s;  // 1:1000 over the survey
    s.scale = 1000;
    s.worldX = 499990, s.worldY = 5999990;
    s.clipXmin = 499990, s.clipXmax = 500100, s.clipYmin = 5999990, s.clipYmax = 6000200;
    MapSetScale(&s);
  }
  void TearDown() override {
    GdiSetCallSink(dc_, {});
    rec_.reset();
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
    FlightLineOptionsSetDefaults();
    FdlRemoveAll();
    FdlUnregisterLayerType(kFileSld);
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  // Overwrites four bytes of the listed file.
  void Damage(std::size_t at, std::int32_t value) {
    std::string bytes = Read(path_);
    std::memcpy(&bytes[at], &value, 4);
    Write("survey.sld", bytes);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const GdiCall& c : rec_->Named("TextOut")) t.push_back(c.text);
    return t;
  }

  Projection* saved_ = nullptr;
  std::string path_;
  FdlEntry* entry_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::unique_ptr<GdiRecorder> rec_;
};

// The file changed behind the loaded layer: the first line's data block now lies beyond the
// file's end, or its record count beyond the longest line.
TEST_F(SldDrawFaultsTest, ALineDamagedAfterLoadingIsSkippedAndTheNextDrawn) {
  struct Case {
    const char* what;
    std::size_t at;
    std::int32_t value;
  } cases[] = {
      {"data block beyond the file", kLineRecords + 38, 1 << 30},
      {"records over the longest line", kLineRecords + 4, 9},  // an i16, the reserved after it 0
  };
  const std::string good = Read(path_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("survey.sld", good);
    Damage(c.at, c.value);
    SldClearLineEnds(entry_);
    rec_->Clear();
    EXPECT_EQ(SldDrawLayer(dc_, nullptr, entry_), 0);
    ASSERT_EQ(rec_->Count("Polyline"), 1);  // the second line only
    EXPECT_FALSE(SldHasLineEnds(entry_, 0));
    EXPECT_TRUE(SldHasLineEnds(entry_, 1));
    EXPECT_EQ(Texts(), std::vector<std::string>{"T21"});
  }
}

TEST_F(SldDrawFaultsTest, EscapeEndsTheWholeLayer) {
  auto* vars = static_cast<SldVariable*>(entry_->firstTable);
  vars[2].drawn = 1;  // the field's profile map, and the line labels (on by default)
  vars[2].profileLevel = -12345.0f;
  HWND window =
      CreateWindow("STATIC", "map", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SldDrawLayer(dc_, window, entry_), 0);
  ASSERT_EQ(rec_->Count("Polyline"), 4);  // two flight lines, two profiles
  ASSERT_EQ(Texts().size(), 2u);

  // ESC heard after the first flight line, or after the first profile. The sink takes the
  // recorder's place.
  for (int at : {1, 3}) {
    SCOPED_TRACE(at);
    int drawn = 0, texts = 0;
    GdiSetCallSink(dc_, [&](const GdiCall& c) {
      texts += c.name == "TextOut";
      if (c.name == "Polyline" && ++drawn == at) PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(SldDrawLayer(dc_, window, entry_), 1);
    EXPECT_EQ(drawn, at);
    EXPECT_EQ(texts, 0);  // no labels
  }
  GdiSetCallSink(dc_, {});
  DestroyWindow(window);
}

}  // namespace
