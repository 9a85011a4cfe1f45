// The build's sample shape themes: the files shapelib's shpdump reads as described, and
// themes.fdl opened in the map window as a user would: the geology under the flight lines,
// the streams, the information box, the alternate colours and language, a quiet close. The
// units behind the legend (tables, memos, dictionary, picture and sound) read back by
// python3-dbfread, dbfdump, soxi and PIL, and every unit's pick actions find their files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/map/mapwnd.h"
#include "app/pick/pick_actions.h"
#include "app/pick/record_viewer.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "library/dbf.h"
#include "library/dbfcat.h"
#include "library/msg.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "resources/viewer_ids.h"
#include "tests/support/map_window.h"
#include "tests/support/run_tool.h"

namespace {

// Checks the sample files from two sides: outside tools run on them and their printed output is
// searched, then the program's own table, pick, viewer and map code opens the same files. The
// plain tests share only the sample path and the helpers that turn tool output or dialog lists
// into strings. AsxSampleMap adds a live map window with the theme list loaded. The window, the
// theme list and the display options are program-wide state, so the fixture resets them both
// before and after each test.
const std::string kSamples = KESTROV_SAMPLES_DIR;

TEST(AsxSample, ShapelibReadsTheGeologyAndTheStreamsAsDescribed) {
  ToolRun geology = RunOutsideTool({"shpdump", "-validate", kSamples + "/geology.shp"});
  ASSERT_TRUE(geology.ok);
  EXPECT_NE(geology.out.find("Shapefile Type: Polygon   # of Shapes: 10"), std::string::npos);
  EXPECT_NE(geology.out.find("Shape:0 (Polygon)  nVertices=12, nParts=2"), std::string::npos);
  EXPECT_NE(geology.out.find("Shape:4 (Polygon)  nVertices=10, nParts=2"), std::string::npos);
  // The null shape still takes a number and counts among the ten shapes above. The information box
  // test further down reports 9 items for the same file.
  EXPECT_NE(geology.out.find("Shape:7 (NullShape)"), std::string::npos);
  ToolRun streams = RunOutsideTool({"shpdump", kSamples + "/streams.shp"});
  ASSERT_TRUE(streams.ok);
  EXPECT_NE(streams.out.find("Shapefile Type: Arc   # of Shapes: 4"), std::string::npos);
  ToolRun rows = RunOutsideTool({"dbfdump", kSamples + "/geology.dbf"});
  ASSERT_TRUE(rows.ok);
  EXPECT_NE(rows.out.find("Not mapped"), std::string::npos);
}

// The path goes in as a separate argument, sys.argv[1] in the script, so it needs no quoting
// inside the Python text. A failed run is reported with EXPECT because ASSERT macros cannot be
// used in a function that returns a value; the caller's comparison then judges whatever was
// printed.
std::string Python(const char* script, const std::string& path) {
  ToolRun run = RunOutsideTool({"/usr/bin/python3", "-c", script, path});
  EXPECT_TRUE(run.ok) << script;
  return run.out;
}

// Printing the memos through repr makes their line breaks visible as \r\n, so a lost or changed
// break fails the comparison. An empty memo comes back as None, and repr switches to double quotes
// for the one text that holds an apostrophe.
TEST(AsxSample, TheUnitsTablesMemosAndDictionaryReadBackElsewhereAndHere) {
  // Memos as dBase III keeps them, read by python3-dbfread.
  EXPECT_EQ(Python("import sys, dbfread\n"
                   "for r in dbfread.DBF(sys.argv[1]): print(r['UNIT'], repr(r['NOTES']))\n",
                   kSamples + "/units.dbf"),
            "Qt 'Stony silty till, grey, compact.\\r\\nBoulders common on the surface.'\n"
            "Wl None\n"
            "Qgf 'Sand and gravel, well sorted, bedded.\\r\\nDry, open jack pine stands.'\n"
            "Qgl 'Varved clay and silt of the glacial lake.'\n"
            "Qe 'Ridges of gravel laid down in tunnels under the ice.'\n"
            "Qal \"Silt and sand of the creek's flood plain.\"\n"
            "Bx None\n"
            "Op 'Sphagnum peat over clay.'\n");
  ToolRun links = RunOutsideTool({"dbfdump", kSamples + "/zlinks.dbf"});
  ASSERT_TRUE(links.ok);
  // The runs of blanks are part of the match: dbfdump pads each column to its width, so a changed
  // field width fails here as well as a changed value.
  EXPECT_NE(links.out.find("units.dbf        UNIT       sites            UNIT       Y"),
            std::string::npos)
      << links.out;
  ToolRun sites = RunOutsideTool({"dbfdump", kSamples + "/sites.dbf"});
  ASSERT_TRUE(sites.ok);
  EXPECT_NE(sites.out.find("S05    Qe     547700  5484500"), std::string::npos)
      << "metres from the survey's corner: " << sites.out;
  // Index 4 is the fifth record, S05. dbfread turns the date field into a Python date, which
  // prints in year-month-day form.
  EXPECT_EQ(Python("import sys, dbfread\n"
                   "r = list(dbfread.DBF(sys.argv[1]))[4]; print(r['SITE'], r['SAMPLED'])\n",
                   kSamples + "/sites.dbf"),
            "S05 1994-06-18\n");

  const std::string units = kSamples + "/units.dbf";
  DbfCatalog catalog;
  DbfCatalogNew(&catalog, units.c_str());
  EXPECT_STREQ(DbfCatalogGetDescription(&catalog, units.c_str()), "Map units");
  char fieldFile[300] = {};
  // The catalogue supplies the name of the file that describes the fields, and that name is what
  // the field descriptions are then loaded from.
  DbfCatalogGetFieldFile(&catalog, units.c_str(), fieldFile);
  DbfFieldDescTable descs;
  ASSERT_TRUE(DbfFieldDescNew(&descs, units.c_str(), fieldFile));
  // The lookup is asked in lower case although the column is named NOTES, so it must not depend on
  // case.
  EXPECT_STREQ(DbfFieldDescLookup(&descs, "notes"), "Field notes");
  DbfCatalogDelete(&catalog, 0);
  DbfFieldDescDelete(&descs, 0);
  DbfLinkTable table;
  DbfLinksNew(&table, units.c_str());
  // An ASSERT, because links 0 and 1 are fetched by index just below.
  ASSERT_EQ(DbfLinksGetCount(&table), 3);
  // The link is matched against the path without its extension, so the match must not need the
  // .dbf ending.
  EXPECT_TRUE(DbfLinkMatchesFromFile(DbfLinksGetLink(&table, 0), (kSamples + "/geology").c_str()));
  EXPECT_TRUE(DbfLinksGetLink(&table, 1)->multiple);
  DbfLinksDelete(&table, 0);
}

TEST(AsxSample, EveryUnitsActionsFindTheirSectionRecordPictureAndSound) {
  enum { kPicture = 3, kRecord = 4, kSound = 5 };
  const std::string themes = kSamples + "/geology_themes.dbf";
  DbfFile table;
  ASSERT_TRUE(DbfOpen(&table, themes.c_str(), nullptr, TRUE));
  const int column = DbfFindField(&table, "PickAction");
  ASSERT_GE(column, 0);
  std::vector<std::string> pictures, sounds;
  int items = 0;
  for (LONG r = 0; r < DbfGetRecordCount(&table); ++r) {
    char text[kDbfTextSize];
    ASSERT_TRUE(DbfGetRecordFieldText(&table, r, column, text));
    // Rows with a blank action are skipped before counting, so the final count of 8 covers just
    // the rows that carry actions.
    if (!*text) continue;
    ++items;
    PickActionList list;
    // Each action text must give at least two actions. The theme table's own path is passed along,
    // and the files named by the parsed actions are opened below exactly as they come back.
    ASSERT_GE(PickActionsParse(&list, themes.c_str(), text), 2) << text;
    for (const PickAction& a : list.actions) {
      EXPECT_EQ(a.missing, 0) << a.file;
      if (a.kind == kPickInfo) {
        // The section text comes back as an allocated block that the caller releases with MemFree.
        LPSTR section = AoiReadSection(nullptr, a.file.c_str(), a.key.c_str(), "", nullptr);
        EXPECT_NE(section, nullptr) << a.key;
        MemFree(section);
      } else if (a.kind == kRecord) {
        DbfFile units;
        ASSERT_TRUE(DbfOpen(&units, a.file.c_str(), nullptr, TRUE));
        // The key of a record action is a selection condition, run here on the units table.
        // Exactly one record must match; a null list counts as none, so it fails the comparison
        // without being dereferenced.
        RecordNumberList* found = DbfSelectRecords(&units, a.key.c_str());
        EXPECT_EQ(found ? RecListGetCount(found) : 0, 1) << a.key;
        if (found) RecListDelete(found, 1);
        DbfClose(&units);
      } else if (a.kind == kPicture) {
        pictures.push_back(a.file);
      } else if (a.kind == kSound) {
        sounds.push_back(a.file);
      }
    }
    PickActionsClear(&list);
  }
  DbfClose(&table);
  EXPECT_EQ(items, 8);
  // Comparing whole vectors proves that one picture and one sound are named across all units, and
  // makes the [0] accesses below valid.
  ASSERT_EQ(pictures, std::vector<std::string>{kSamples + "/esker.bmp"});
  ASSERT_EQ(sounds, std::vector<std::string>{kSamples + "/creek.wav"});

  // Sky above, the esker's gravel in the middle, ground below.
  EXPECT_EQ(Python("import sys; from PIL import Image\n"
                   "i = Image.open(sys.argv[1]); print(i.format, i.size, i.mode)\n"
                   "print(i.getpixel((0, 0)), i.getpixel((24, 16)), i.getpixel((0, 31)))\n",
                   pictures[0]),
            "BMP (48, 32) RGB\n(135, 206, 235) (255, 150, 60) (90, 140, 60)\n");
  // The expected length agrees with the rate: 4410 samples at 11025 per second last 0.40 seconds.
  ToolRun soxi = RunOutsideTool({"soxi", sounds[0]});
  ASSERT_TRUE(soxi.ok);
  for (const char* line :
       {"Channels       : 1", "Sample Rate    : 11025", "Precision      : 16-bit",
        "Duration       : 00:00:00.40 = 4410 samples"})
    EXPECT_NE(soxi.out.find(line), std::string::npos) << line << "\n" << soxi.out;
  std::vector<std::string> played;
  // Played sounds are recorded into this local vector. Recording is switched off with null before
  // the comparison, so no pointer to the vector outlives the test.
  PlatformRecordSounds(&played);
  EXPECT_TRUE(sndPlaySound(sounds[0].c_str(), SND_ASYNC));
  PlatformRecordSounds(nullptr);
  EXPECT_EQ(played, sounds);
}

// Reads a list box or a combo box with one loop, as the caller passes the matching count and text
// messages: both kinds take the index in WPARAM and the buffer in LPARAM. These messages carry no
// buffer size, so an entry must fit in 600 bytes with its terminator.
std::vector<std::string> Lines(HWND dlg, int id, UINT count, UINT get) {
  std::vector<std::string> lines;
  HWND list = GetDlgItem(dlg, id);
  for (int i = 0; i < int(SendMessage(list, count, 0, 0)); ++i) {
    char text[600] = {};
    SendMessage(list, get, WPARAM(i), reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

// What a pick on an esker shows: the polygon's record, its unit through the dictionary, and
// from the unit its sample sites.
TEST(AsxSample, APolygonsRecordLeadsToItsUnitAndOnToTheSites) {
  TestClearDialogScripts();
  auto text = [](HWND dlg, int id) {
    char buffer[200] = {};
    GetDlgItemText(dlg, id, buffer, sizeof buffer);
    return std::string(buffer);
  };
  // Both scripts are registered for the same dialog id, so their order of registration matters:
  // the polygon's viewer opens first, and the unit's viewer opens from it.
  TestDialogScript polygon, unit;
  polygon.Call([&](HWND dlg) {
    EXPECT_EQ(text(dlg, IDC_RV_DESCRIPTION), "Surficial geology polygons");
    EXPECT_EQ(Lines(dlg, IDC_RV_LINKS, CB_GETCOUNT, CB_GETLBTEXT),
              std::vector<std::string>{"Map units (units.dbf, UNIT)"});
  });
  // Display follows the link to the unit's viewer, which the second script checks and closes; OK
  // then closes the polygon's own viewer.
  polygon.Press(IDC_RV_DISPLAY).Press(IDOK);
  unit.Call([&](HWND dlg) {
    EXPECT_EQ(text(dlg, IDC_RV_DESCRIPTION), "Map units");
    const std::vector<std::string> fields = Lines(dlg, IDC_RV_FIELDS, LB_GETCOUNT, LB_GETTEXT);
    // Inside the lambda a failed ASSERT leaves just the lambda, which is enough to guard the
    // indexes 0 and 5 below.
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[0], "UNIT:\tQe");
    // The length is that of the Qe memo read above: "Ridges of gravel laid down in tunnels under
    // the ice." has 52 characters.
    EXPECT_EQ(fields[5], "NOTES:\t<MEMO field (length=52): select to view>");
    EXPECT_EQ(Lines(dlg, IDC_RV_LINKS, CB_GETCOUNT, CB_GETLBTEXT),
              std::vector<std::string>{"Sample sites (sites.dbf, UNIT)"});
  });
  unit.Press(IDOK);
  TestScriptDialog(IDD_RECORD_VIEWER, polygon);
  TestScriptDialog(IDD_RECORD_VIEWER, unit);
  EXPECT_EQ(ShowDbfRecords(nullptr, "", (kSamples + "/geology.dbf").c_str(), "", "", "UNIT==Qe",
                           kRecordViewerPickFieldByName, "", FALSE, nullptr, nullptr, nullptr),
            kRecordViewerRan);
  // No script may be left over; otherwise one of the two viewers never opened and its checks never
  // ran.
  EXPECT_EQ(TestPendingDialogScripts(), 0);
  EXPECT_TRUE(TestLastMessageBoxes().empty());
}

class AsxSampleMap : public testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    TestClearAnswers();
    FdlRemoveAll();
    // Cleared before the themes load, so each test starts from the first colours and the main
    // language whatever ran earlier.
    Options().altColours = Options().altLanguage = FALSE;
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    ShowWindow(map_, SW_SHOW);
    TestPumpMessages();
    ASSERT_EQ(FdlReadListFile(map_, (kSamples + "/themes.fdl").c_str()), 1);
    ASSERT_EQ(FdlCountType(kFileAsx), 2);
    UpdateMapView(map_, TRUE);
  }
  void TearDown() override {
    FdlRemoveAll();
    // The front() call is evaluated only when the expectation fails, that is, when the list has at
    // least one box.
    EXPECT_TRUE(TestLastMessageBoxes().empty()) << TestLastMessageBoxes().front().text;
    // Needed because the language test ends with the alternate language still on.
    Options().altColours = Options().altLanguage = FALSE;
    TestResetWindows();
    TestClearAnswers();
  }
  // Marks the whole window for repainting, forces the paint at once and drains the queue before
  // capturing, so the image shows the current options and not an earlier paint.
  TestImage Paint() {
    InvalidateRect(map_, nullptr, FALSE);
    UpdateWindow(map_);
    TestPumpMessages();
    return TestCaptureWindow(map_);
  }
  // Counts exact colour matches only, so a pixel blended between two colours is not counted.
  static int Count(const TestImage& image, COLORREF c) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) n += image.ColourAt(x, y) == c;
    return n;
  }
  // Finds the n-th shape theme, counting from 0. Because && stops early, k advances only on
  // entries of that type: in a list of shape, other, shape, Entry(1) is the third entry. Returns
  // null when there are too few.
  FdlEntry* Entry(int n) {
    for (int i = 0, k = 0; i < FdlGetCount(); ++i)
      if (FdlGetEntry(i)->type == kFileAsx && k++ == n) return FdlGetEntry(i);
    return nullptr;
  }
  HWND map_ = nullptr;
};

TEST_F(AsxSampleMap, GeologyUnderTheFlightLinesStreamsOverThemAndTheAlternateColours) {
  // The two till colours differ by only 5, 5 and 10, so the test relies on exact matching to tell
  // them apart.
  const COLORREF till = RGB(235, 225, 180), till2 = RGB(230, 220, 170);
  const COLORREF creek = RGB(40, 110, 220), creek2 = RGB(0, 160, 160);
  TestImage image = Paint();
  // The limits differ because till fills areas while the creeks are thin lines.
  EXPECT_GT(Count(image, till), 1000);
  EXPECT_GT(Count(image, creek), 30);
  EXPECT_EQ(Count(image, till2), 0);
  // 503: every theme takes its second colours, and back.
  ASSERT_TRUE(FdlAnyThemeHasColour2());
  SendMessage(map_, WM_COMMAND, IDM_ALT_COLOURS, 0);
  ASSERT_TRUE(Options().altColours);
  image = Paint();
  EXPECT_EQ(Count(image, till), 0);
  EXPECT_GT(Count(image, till2), 1000);
  EXPECT_GT(Count(image, creek2), 30);
  SendMessage(map_, WM_COMMAND, IDM_ALT_COLOURS, 0);
  EXPECT_GT(Count(Paint(), till), 1000);
}

TEST_F(AsxSampleMap, InformationTitlesAndLanguage) {
  // The answer is queued before the box opens. Nine items are the ten shapes less the null one,
  // and the longest, 12 in 2 parts, is shape 0 as shpdump lists it.
  TestAnswerMessageBox(IDOK, "No. of Items: 9\nLongest Arc/Polygon: 12 (2 parts)\n");
  ShowFileInfo(map_, Entry(0), FALSE);
  // Done here because TearDown expects no message boxes on record.
  TestClearAnswers();
  EXPECT_STREQ(FdlGetTitle(Entry(0)), "Surficial geology");
  EXPECT_STREQ(FdlGetTitle(Entry(1)), "Streams");
  SendMessage(map_, WM_COMMAND, IDM_ALT_LANGUAGE, 0);  // 502
  ASSERT_TRUE(Options().altLanguage);
  // The two escaped bytes are the UTF-8 form of é. The second escape ends at the "o", which is not
  // a hex digit.
  EXPECT_STREQ(FdlGetTitle(Entry(0)), "G\xC3\xA9ologie de surface");
  EXPECT_STREQ(FdlGetTitle(Entry(1)), "Cours d'eau");
  EXPECT_EQ(AsxLayerOf(Entry(1))->geographic, 1);
  EXPECT_EQ(AsxLayerOf(Entry(1))->arrow.position, 2);
}

}  // namespace
