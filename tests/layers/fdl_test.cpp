// The display list: kinds and prefixes, record 0 and the count, the adding rules, dispatch
// through the table, the command line and dropped files.
#include "layers/fdl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "library/msg.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "tests/support/fake_layers.h"
#include "tests/support/temp_tree.h"

namespace {

// Fixture for tests of one process-wide display list. The list, the registered layer rows, the
// options and the titles all outlive a test, so they are put back to a known state before each one
// and the list and rows are cleared again after it.
class FdlTest : public TempTreeTest {
 protected:
  FdlTest() : TempTreeTest("fdl") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    FakeLayers::Reset();
    FakeLayers::Register();
    OptionsSetDefaults(&Options());
    // Static, because Program() keeps these pointers after SetUp returns. A buffer is supplied
    // just where none is set, and both titles are then emptied, so no title carries over from the
    // test before.
    static char title[kTitleBufferSize], title2[kTitleBufferSize];
    if (!Program().mapTitle) Program().mapTitle = title;
    if (!Program().mapTitleAlt) Program().mapTitleAlt = title2;
    Program().mapTitle[0] = Program().mapTitleAlt[0] = '\0';
  }
  void TearDown() override {
    // The list must be emptied while the fake rows are still registered, since a layer's state is
    // released through its row. With the two calls swapped, the count of live states below could
    // not come down to zero.
    FdlRemoveAll();
    FakeLayers::UnregisterAll();
    EXPECT_EQ(FakeLayers::LiveStates(), 0);  // every loaded state was released
    TempTreeTest::TearDown();
  }
  // A file that exists, by name under the test's folder.
  std::string File(const std::string& name, const std::string& content = "layer\n") {
    return Write(name, content);
  }
  // The paths in list order, record 0 included, so an expected list that isn't empty names "<<ref
  // grid>>" as well.
  std::vector<std::string> Paths() {
    std::vector<std::string> out;
    for (int i = 0; i < FdlGetCount(); ++i) out.push_back(FdlGetEntry(i)->path);
    return out;
  }
};

TEST(FdlKinds, ExtensionsGiveTypesWithoutRegardToCase) {
  // The extension is looked for in the last path component alone: "dir.sld/inside" has a dot only
  // in its folder and gives kFileNone, as do a name with no dot and an empty path.
  struct Row {
    const char* path;
    FileType type;
  } rows[] = {{"a.sld", kFileSld},           {"B.GRX", kFileGrx},  {"dir/c.Asx", kFileAsx},
              {"d.bob", kFileBob},           {"e.BLC", kFileBlc},  {"f.fdl", kFileFdl},
              {"g.bsy", kFileBsy},           {"h.txt", kFileNone}, {"noextension", kFileNone},
              {"dir.sld/inside", kFileNone}, {"", kFileNone}};
  for (const Row& row : rows) EXPECT_EQ(FdlGetFileType(row.path, FALSE), row.type) << row.path;
  EXPECT_STREQ(FdlTypeExtension(kFileGrx), ".grx");
  // The reference grid is a kind with no file behind it, so it has no extension to return and
  // callers must expect null here.
  EXPECT_EQ(FdlTypeExtension(kFileRefGrid), nullptr);
  // A symbol file is not displayable; an entry text's path ends at its first blank.
  EXPECT_EQ(FdlGetEntryFileType(nullptr, "t.asx theme=2", FALSE), kFileAsx);
  EXPECT_EQ(FdlGetEntryFileType(nullptr, "s.bsy", FALSE), kFileNone);
}

TEST(FdlKinds, PrefixesInAnyOrderAndRepeated) {
  // The flag bits are ~ = 1, % = 2 and ^ = 4, and they are combined with OR: "^^~a.bob" gives 4 |
  // 4 | 1 = 5, where adding would give 9. Stripping stops at the first character that is no
  // prefix, so a leading blank hides the "~" after it and a "~" inside a name stays.
  struct Row {
    const char* text;
    int flags;
    const char* rest;
  } rows[] = {{"~%^a.bob", 7, "a.bob"}, {"^^~a.bob", 5, "a.bob"}, {"%a.bob", 2, "a.bob"},
              {"a~.bob", 0, "a~.bob"},  {"~~~", 1, ""},           {"", 0, ""},
              {" ~a.bob", 0, " ~a.bob"}};
  for (const Row& row : rows) {
    // A copy, because FdlStripPrefixes cuts the prefixes off the string it is given.
    std::string path = row.text;
    EXPECT_EQ(FdlStripPrefixes(&path), row.flags) << row.text;
    EXPECT_EQ(path, row.rest);
  }
}

// The count goes 0, 2, 0: the first layer brings the reference grid in with it as record 0, and
// taking out the last layer takes the grid out too. Code that walks the list can therefore rely on
// a non-empty list holding at least one real layer.
TEST_F(FdlTest, RecordZeroComesWithTheFirstLayerAndTheCountIsNeverOne) {
  EXPECT_EQ(FdlGetCount(), 0);
  std::string path = File("Mixed Case/Survey Area.BOB");
  ASSERT_TRUE(
      FdlAddFile(nullptr, path.c_str(), "", FALSE, kFdlPrefixHidden | kFdlPrefixOutsideExtent));
  ASSERT_EQ(FdlGetCount(), 2);
  const FdlEntry* grid = FdlGetEntry(0);
  EXPECT_EQ(grid->type, kFileRefGrid);
  EXPECT_EQ(grid->path, "<<ref grid>>");
  // The prefixes given with the file apply to its own entry; the grid entry created in the same
  // call stays shown.
  EXPECT_EQ(grid->shown, 1);
  const FdlEntry* layer = FdlGetEntry(1);
  EXPECT_EQ(layer->path, path);  // blanks and capitals kept
  EXPECT_EQ(layer->shown, 0);
  EXPECT_EQ(layer->outsideExtent, 1);
  EXPECT_NE(layer->id, grid->id);
  // An index equal to the count is past the end and gives null.
  EXPECT_EQ(FdlGetEntry(2), nullptr);

  ASSERT_TRUE(RemoveFile(1));
  EXPECT_EQ(FdlGetCount(), 0);

  // Removing all with the grid moved last still empties the list.
  FdlAddFile(nullptr, path.c_str(), "", FALSE, 0);
  FdlAddFile(nullptr, File("b.bob").c_str(), "", FALSE, 0);
  // The list is grid, first file, b.bob, so this swap puts b.bob at 0 and the grid at 2. Removal
  // may not take for granted that the grid sits at index 0.
  FdlSwapEntries(0, 2);
  EXPECT_EQ(FdlGetEntry(2)->type, kFileRefGrid);
  EXPECT_TRUE(FdlRemoveAll());
  EXPECT_EQ(FdlGetCount(), 0);
  // The result tells whether there was anything to remove, so a second call on the now empty list
  // gives FALSE.
  EXPECT_FALSE(FdlRemoveAll());
}

// The rules differ by kind and by source. One .sld and one .grx may be listed: the dialog refuses
// a second with a box, while a list file that names the same one again is turned down silently. A
// theme may be listed twice: the dialog asks first, a list file just adds it, and ^ makes the list
// file skip it without a word.
TEST_F(FdlTest, AddingRules) {
  std::string sld = File("lines.sld"), grx = File("grid.grx"), asx = File("theme.asx");
  ASSERT_TRUE(FdlAddFile(nullptr, sld.c_str(), "", FALSE, 0));
  ASSERT_TRUE(FdlAddFile(nullptr, grx.c_str(), "", FALSE, 0));
  ASSERT_TRUE(FdlAddFile(nullptr, asx.c_str(), "", FALSE, 0));
  std::string otherSld = File("other.sld"), otherGrx = File("other.grx"),
              otherAsx = File("other.asx");
  // The last 9 characters are "lines.sld", so only the file name changes case and the folder part
  // stays as it was.
  std::string sldUpper =
      sld.substr(0, sld.size() - 9) + "LINES.SLD";  // the same file, compared without case
  // One call to the rules and what it must do. IDOK as the answer marks a plain refusal, IDYES or
  // IDNO a question, and 0 goes with the rows that show no box.
  struct Row {
    const char* what;
    std::string path;
    FileType type;
    BOOL fromList;
    int prefixes;
    const char* box;  // expected text, or null for none
    int answer;
    BOOL admitted;
  } rows[] = {
      {"dialog, the listed survey", sld, kFileSld, FALSE, 0, "You may only select ONE .sld file.",
       IDOK, FALSE},
      {"dialog, the listed survey in capitals", sldUpper, kFileSld, FALSE, 0, "ONE .sld", IDOK,
       FALSE},
      {"dialog, another survey", otherSld, kFileSld, FALSE, 0, "You may only select ONE .sld file.",
       IDOK, FALSE},
      {"dialog, another grid", otherGrx, kFileGrx, FALSE, 0, "You may only select ONE .grx file.",
       IDOK, FALSE},
      {"list, another grid", otherGrx, kFileGrx, TRUE, 0, "You may only select ONE .grx file.",
       IDOK, FALSE},
      {"list, the listed survey", sld, kFileSld, TRUE, 0, nullptr, 0, FALSE},
      {"list, the listed grid", grx, kFileGrx, TRUE, 0, nullptr, 0, FALSE},
      {"dialog, the listed theme, Yes", asx, kFileAsx, FALSE, 0,
       "You have already selected this file!", IDYES, TRUE},
      {"dialog, the listed theme, No", asx, kFileAsx, FALSE, 0,
       "Are you sure you want to draw it again ?", IDNO, FALSE},
      {"list, the listed theme", asx, kFileAsx, TRUE, 0, nullptr, 0, TRUE},
      {"list, the listed theme with ^", asx, kFileAsx, TRUE, kFdlPrefixSkipIfListed, nullptr, 0,
       FALSE},
      {"dialog, the listed theme with ^", asx, kFileAsx, FALSE, kFdlPrefixSkipIfListed,
       "already selected", IDNO, FALSE},
      {"list, a theme not listed, ^", otherAsx, kFileAsx, TRUE, kFdlPrefixSkipIfListed, nullptr, 0,
       TRUE},
      {"dialog, a theme not listed", otherAsx, kFileAsx, FALSE, 0, nullptr, 0, TRUE},
  };
  // The check only decides and adds nothing, so each row meets the same three listed files. The
  // last two rows depend on this: other.asx is admitted in the first of them and still counts as
  // not listed in the second.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The number of boxes is checked for each row, so whatever the row before left must be gone
    // first.
    TestClearAnswers();
    if (row.box) TestAnswerMessageBox(row.answer, row.box);
    EXPECT_EQ(FdlCheckAddRules(nullptr, row.path.c_str(), row.type, row.prefixes, row.fromList),
              row.admitted);
    EXPECT_EQ(TestLastMessageBoxes().size(), row.box ? 1u : 0u);
    // The size check above doesn't stop the test when it fails, so the vector is tested again
    // before its first element is read.
    if (row.box && !TestLastMessageBoxes().empty()) {
      EXPECT_EQ(TestLastMessageBoxes()[0].caption,
                PathGetFileName(row.path.c_str()));  // the file's name
      if (row.answer != IDOK) {
        EXPECT_TRUE(TestLastMessageBoxes()[0].style & MB_DEFBUTTON2);  // No the default
      }
    }
  }
}

TEST_F(FdlTest, DispatchGoesThroughTheRegisteredRow) {
  std::string path = File("a.asx", "title Lakes\nextent 1 2 3 4\n");
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "theme=Soil", FALSE, 0));
  FdlEntry* entry = FdlGetEntry(1);
  // The text after "option=" is the whole option string, which itself holds an equals sign. info=0
  // marks a load for the list, in contrast to the info=1 load that ShowFileInfo causes below.
  EXPECT_EQ(FakeLayers::Log(), (std::vector<std::string>{"load a.asx option=theme=Soil info=0"}));
  EXPECT_EQ(entry->optionText, "theme=Soil");
  EXPECT_STREQ(FdlGetTitle(entry), "Lakes");
  // An entry without a title gives an empty string, not null, so callers can use the result
  // directly.
  EXPECT_STREQ(FdlGetTitle(FdlGetEntry(0)), "");
  WorldRect extent;
  ASSERT_TRUE(FdlGetExtent(entry, &extent));
  EXPECT_EQ(extent.xmax, 2);
  EXPECT_FALSE(FdlGetExtent(FdlGetEntry(0), &extent));
  EXPECT_EQ(FdlDrawEntry(nullptr, nullptr, entry), 0);
  // The same entry draws with 0 before its name is put in this set and with 1 after it: the row's
  // result comes back through FdlDrawEntry unchanged, and 1 means the drawing was interrupted.
  FakeLayers::Interrupting().insert("a.asx");
  EXPECT_EQ(FdlDrawEntry(nullptr, nullptr, entry), 1);

  // File info reads the header afresh into a scratch entry: the listed layer keeps its state
  // and id.
  FakeLayers::Log().clear();
  void* state = entry->state;
  LONG id = entry->id;
  ShowFileInfo(nullptr, entry, FALSE);
  // The order is load, info, free. The option text "theme=Soil" isn't passed to the scratch load,
  // and the scratch state ends with "free", whereas a listed layer ends with "release", as the
  // last lines of this test show.
  EXPECT_EQ(FakeLayers::Log(), (std::vector<std::string>{"load a.asx option= info=1",
                                                         "info a.asx qv=0", "free a.asx"}));
  EXPECT_EQ(entry->state, state);
  EXPECT_EQ(entry->id, id);
  EXPECT_EQ(FdlFindById(id), 1);

  // The grid has no header to read, so its file info is a fixed message under the entry's path as
  // caption.
  TestAnswerMessageBox(IDOK, "usually in background");
  ShowFileInfo(nullptr, FdlGetEntry(0), FALSE);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "<<ref grid>>");

  FakeLayers::Log().clear();
  FdlProjectionChanged();
  EXPECT_EQ(FakeLayers::Log(), (std::vector<std::string>{"projection a.asx"}));

  // Show/Hide: the legends follow a layer whose state changes; the grid entry is the switch.
  FakeLayers::Log().clear();
  // The second call finds the layer already hidden and changes nothing, which is why the log holds
  // one legend line and not two.
  FdlSetShown(nullptr, 1, FALSE);
  FdlSetShown(nullptr, 1, FALSE);
  EXPECT_EQ(FakeLayers::Log(), (std::vector<std::string>{"legend a.asx 0"}));
  // The fixture doesn't reset Config(), so the switch is saved here and put back by hand after the
  // grid entry has turned it off.
  SHORT grid = Config().referenceGrid;
  FdlSetShown(nullptr, 0, FALSE);
  EXPECT_EQ(Config().referenceGrid, 0);
  EXPECT_FALSE(FdlIsShown(0));
  Config().referenceGrid = grid;

  FakeLayers::Log().clear();
  ASSERT_TRUE(RemoveFile(1));
  EXPECT_EQ(FakeLayers::Log(), (std::vector<std::string>{"release a.asx"}));
}

// Registration refuses the code 7 and also kFileFdl. An entry that carries such a code all the
// same can't be dispatched, and loading its header ends the program.
TEST_F(FdlTest, CodesNoModuleCanClaimEndTheProgram) {
  EXPECT_FALSE(FdlRegisterLayerType(FdlLayerType{.type = 7}));
  EXPECT_FALSE(FdlRegisterLayerType(FdlLayerType{.type = kFileFdl}));
  // Run in a child process because GetHeader is expected not to return. The answer is queued
  // inside the child, where the box naming the path appears.
  TestChildResult child = TestRunInChild([] {
    FdlEntry entry;
    entry.type = 7;
    entry.path = "/data/strange.xyz";
    TestAnswerMessageBox(IDOK, "/data/strange.xyz");
    GetHeader(nullptr, &entry, "", FALSE);
  });
  EXPECT_NE(child.exitCode, 0);
  EXPECT_NE(child.stderrText.find(kMsgFarewellText), std::string::npos) << child.stderrText;

  // The reference grid draws through a row of its own once one is registered.
  ASSERT_TRUE(FdlAddFile(nullptr, File("a.bob").c_str(), "", FALSE, 0));
  // Without a row for the grid kind, drawing record 0 does nothing and reports 0, so a list can be
  // drawn before such a row exists.
  EXPECT_EQ(FdlDrawEntry(nullptr, nullptr, FdlGetEntry(0)), 0);
  // Static, so the lambda can count its calls without capturing anything.
  static int gridDrawn = 0;
  ASSERT_TRUE(
      FdlRegisterLayerType(FdlLayerType{.type = kFileRefGrid, .draw = [](HDC, HWND, FdlEntry*) {
                                          ++gridDrawn;
                                          return 1;
                                        }}));
  EXPECT_EQ(FdlDrawEntry(nullptr, nullptr, FdlGetEntry(0)), 1);
  EXPECT_EQ(gridDrawn, 1);
  // This row was registered by the test itself and not through FakeLayers, so the test takes it
  // out again. Left in place, it would change what drawing record 0 gives in later tests.
  FdlUnregisterLayerType(kFileRefGrid);
}

// Two ways to an empty list must be told apart. A first file that fails to load leaves the title
// and the forced view alone, although the grid entry made for it goes away again; emptying a list
// that did hold layers resets both.
TEST_F(FdlTest, AFailedLoadKeepsTheListAndTheOptions) {
  ASSERT_TRUE(ApplyOption(nullptr, "-title=Kept", nullptr, nullptr, nullptr));
  ASSERT_TRUE(ApplyOption(nullptr, "-view=0:10:0:20", nullptr, nullptr, nullptr));
  std::string bad = File("bad.bob");
  FakeLayers::Failing().insert("bad.bob");
  TestAnswerMessageBox(IDOK, bad);
  EXPECT_FALSE(FdlAddFile(nullptr, bad.c_str(), "", FALSE, 0));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Can't add file to display list");
  EXPECT_EQ(FdlGetCount(), 0);  // not 1: the grid entry made for it is gone again
  EXPECT_STREQ(Program().mapTitle, "Kept");
  EXPECT_TRUE(Options().forcedViewSet);

  // With a layer listed a failure leaves the list as it was.
  ASSERT_TRUE(FdlAddFile(nullptr, File("good.bob").c_str(), "", FALSE, 0));
  TestAnswerMessageBox(IDOK, bad);
  EXPECT_FALSE(FdlAddFile(nullptr, bad.c_str(), "", FALSE, 0));
  EXPECT_EQ(FdlGetCount(), 2);

  // A list that had layers and empties resets the view state.
  FdlRemoveAll();
  EXPECT_STREQ(Program().mapTitle, "");
  EXPECT_FALSE(Options().forcedViewSet);
}

// Each file is refused before its row is asked to load it, so at the end the list is empty and the
// log has no line.
TEST_F(FdlTest, RefusalsNameTheFile) {
  FakeLayers::UnregisterAll();
  // Only .bob gets a row, so grid.grx is a known kind that nothing can load, which has a message
  // of its own.
  FakeLayers::Register({kFileBob});
  std::string grx = File("grid.grx");
  TestAnswerMessageBox(IDOK, grx + ": this kind of layer is not available in this version.");
  EXPECT_FALSE(FdlAddFile(nullptr, grx.c_str(), "", FALSE, 0));

  // The path is put together by hand because File() would create the file.
  std::string missing = (root_ / "missing.bob").string();
  TestAnswerMessageBox(IDOK, "can't find input Kestrov file '" + missing + "'!");
  EXPECT_FALSE(FdlAddFile(nullptr, missing.c_str(), "", FALSE, 0));

  std::string text = File("notes.txt");
  TestAnswerMessageBox(IDOK, "Unknown Kestrov file type!");
  EXPECT_FALSE(FdlAddFile(nullptr, text.c_str(), "", FALSE, 0));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, text);

  std::string lxf = File("lines.lxf");
  // Answering No declines the offer to compile, and the add then fails like the others.
  TestAnswerMessageBox(
      IDNO,
      lxf + " is not directly displayable by Kestrov.\n\nWould you like to compile it to SLD?");
  EXPECT_FALSE(FdlAddFile(nullptr, lxf.c_str(), "", FALSE, 0));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "File can not be displayed!");

  std::string bsy = File("symbols.bsy");
  TestAnswerMessageBox(IDNO, "view symbol names");
  EXPECT_FALSE(FdlAddFile(nullptr, bsy.c_str(), "", FALSE, 0));

  // 1 + 300 + 4 = 305 characters, over the limit of 260. The box is about the length, not about
  // the file being absent.
  std::string tooLong = "/" + std::string(300, 'x') + ".bob";
  TestAnswerMessageBox(IDOK, "longer than 260 characters");
  EXPECT_FALSE(FdlAddFile(nullptr, tooLong.c_str(), "", FALSE, 0));
  EXPECT_EQ(FdlGetCount(), 0);
  EXPECT_TRUE(FakeLayers::Log().empty());
}

TEST_F(FdlTest, TheSignatureFollowsTheList) {
  std::uint32_t empty = FdlComputeSignature();
  EXPECT_EQ(StrSumChars(nullptr), 0);
  // 'A' is 65 and the byte 0xff counts as -1, giving 64; with unsigned bytes the sum would be 320.
  EXPECT_EQ(StrSumChars("A\xff"), 65 - 1);  // bytes are signed
  FdlAddFile(nullptr, File("a.bob").c_str(), "", FALSE, 0);
  std::uint32_t one = FdlComputeSignature();
  EXPECT_NE(one, empty);
  FdlAddFile(nullptr, File("b.bob").c_str(), "", FALSE, 0);
  EXPECT_NE(FdlComputeSignature(), one);
  EXPECT_EQ(FdlChangeSignature(), int(FdlComputeSignature()));
}

// An index changes when entries move, an id doesn't. The grid meant here is the .grx layer, not
// the reference grid in record 0.
TEST_F(FdlTest, IdsFollowEntriesThatMove) {
  FdlAddFile(nullptr, File("g.grx").c_str(), "", FALSE, 0);
  FdlAddFile(nullptr, File("a.bob").c_str(), "", FALSE, 0);
  LONG gridId = FdlGridLayerId();
  ASSERT_EQ(FdlFindGridLayer(), 1);
  // The .grx layer goes from index 1 to 2, and looking up its unchanged id gives the new index.
  FdlSwapEntries(1, 2);
  EXPECT_EQ(FdlFindGridLayer(), 2);
  EXPECT_EQ(FdlGridLayerId(), gridId);
  EXPECT_EQ(FdlFindById(gridId), 2);
  RemoveFile(2);
  // With no .grx layer listed, both the id and the index are -1.
  EXPECT_EQ(FdlGridLayerId(), -1);
  EXPECT_EQ(FdlFindGridLayer(), -1);
}

// All four files have the same content, so only their names set geo.bob apart from utm.bob. The
// two counts add up to the 4 layers without record 0: geo.bob on one side; utm.bob, geo.grx and
// lines.sld on the other.
TEST_F(FdlTest, GeographicCountsAndPickCounts) {
  FdlAddFile(nullptr, File("geo.bob").c_str(), "", FALSE, 0);
  FdlAddFile(nullptr, File("utm.bob").c_str(), "", FALSE, 0);
  FdlAddFile(nullptr, File("geo.grx").c_str(), "", FALSE, 0);  // a grid is never geographic
  FdlAddFile(nullptr, File("lines.sld").c_str(), "", FALSE, 0);
  EXPECT_EQ(FdlCountGeographic(TRUE), 1);
  EXPECT_EQ(FdlCountGeographic(FALSE), 3);
  EXPECT_EQ(FdlCountPickable().surveyLineLayers, 1);
  EXPECT_TRUE(FdlHasSurveyLines());
}

// The command line.
class FdlCommandLineTest : public FdlTest {
 protected:
  // Loads the list from the given arguments. The expected value is the number of entries, record 0
  // included, 0 when nothing was loaded, or -1 when the program should end without opening a list.
  void Run(std::vector<std::string> args, int expected) {
    // The program name goes in before the pointers are taken, because inserting can move the
    // strings and would leave argv pointing at their old places.
    args.insert(args.begin(), "kestrov");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ProgramSetArguments(int(argv.size()), argv.data());
    EXPECT_EQ(FdlLoadCommandLine(), expected);
    // Leaves just the program name as the arguments, so a later load doesn't see the files of this
    // run.
    char arg0[] = "kestrov";
    char* none[] = {arg0};
    ProgramSetArguments(1, none);
  }
};

TEST_F(FdlCommandLineTest, FilesAreAddedWholeWithTheirPrefixes) {
  std::string spaced = File("Survey Data/Area 5.BOB");
  std::string hidden = File("second.asx");
  // Options and files may be mixed. Two files and the grid entry give 3, and the "~" is taken off
  // the second path and hides that layer.
  Run({"-title=From the command line", spaced, "~" + hidden}, 3);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"<<ref grid>>", spaced, hidden}));
  EXPECT_EQ(FdlGetEntry(2)->shown, 0);
  EXPECT_STREQ(Program().mapTitle, "From the command line");
}

TEST_F(FdlCommandLineTest, ACommandLineThatLoadsNothingKeepsItsOptions) {
  FakeLayers::Failing().insert("fails.bob");
  std::string path = File("fails.bob");
  TestAnswerMessageBox(IDOK, "fails.bob");
  Run({"-title=Kept", "-view=0:1:0:1", path}, 0);
  EXPECT_STREQ(Program().mapTitle, "Kept");
  EXPECT_TRUE(Options().forcedViewSet);
}

TEST_F(FdlCommandLineTest, QuickViewShowsTheInformationAndEnds) {
  std::string grid = File("grid.grx");
  // Quick view handles the first file and stops: never.bob exists and has a registered kind, but
  // no line for it reaches the log. The header goes through the same load, info and free as in
  // ShowFileInfo, with qv=1.
  Run({"-qv", grid, File("never.bob")}, -1);
  EXPECT_EQ(FakeLayers::Log(), (std::vector<std::string>{"load grid.grx option= info=1",
                                                         "info grid.grx qv=1", "free grid.grx"}));
  EXPECT_EQ(FdlGetCount(), 0);

  TestAnswerMessageBox(IDOK, "Invalid Kestrov file type for this operation!");
  // A file of no known kind gets a message, and the result is still -1: in quick view a refusal
  // ends the run as well.
  Run({"-qv", File("notes.txt")}, -1);
  EXPECT_EQ(FdlGetCount(), 0);
}

// Dropped files reach the list whole, blanks and capitals kept.
LRESULT CALLBACK DropTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    FdlAddDroppedFiles(window, reinterpret_cast<HDROP>(wParam), FALSE);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(FdlTest, DroppedFilesAreAddedAsNamed) {
  TestResetWindows();
  WNDCLASS wc = {};
  wc.lpfnWndProc = DropTarget;
  wc.lpszClassName = "FdlDropTarget";
  RegisterClass(&wc);
  HWND window = CreateWindow("FdlDropTarget", "drop", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  DragAcceptFiles(window, TRUE);
  std::string a = File("Dropped Here/Layer One.BOB"), b = File("Two.asx");
  TestDropFiles(window, {a, b}, POINT{10, 10});
  // The list is read only after the messages have been pumped, so that a queued WM_DROPFILES has
  // reached DropTarget by then.
  TestPumpMessages();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"<<ref grid>>", a, b}));
  DestroyWindow(window);
  TestResetWindows();
}

}  // namespace
