// File Display List files: reading (options, prefixes, "|", nesting, relative names), writing
// and reading back, and lists that are damaged in every way the fixtures show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/fake_layers.h"
#include "tests/support/temp_tree.h"

namespace {

// Runs the list reader and writer on small files in a temporary tree, with the loaders replaced by
// FakeLayers. A test writes its layers and a list, queues the message box it expects, reads the
// list, then compares Entries() with the expected strings. The queueing must come before the read,
// since the box is answered while the reader runs. The display list, options, map titles and
// working directory belong to the whole process, so SetUp and TearDown put them back around each
// test.
class FdlFileTest : public TempTreeTest {
 protected:
  FdlFileTest() : TempTreeTest("fdlfile") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    FakeLayers::Reset();
    FakeLayers::Register();
    OptionsSetDefaults(&Options());
    // Static because Program() keeps these pointers after SetUp returns and later tests write
    // through them. Buffers that are already in place are kept.
    static char title[kTitleBufferSize], title2[kTitleBufferSize];
    if (!Program().mapTitle) Program().mapTitle = title;
    if (!Program().mapTitleAlt) Program().mapTitleAlt = title2;
    Program().mapTitle[0] = Program().mapTitleAlt[0] = '\0';
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
  }
  void TearDown() override {
    // One test ends inside a folder under root_, so the process goes back to its first directory
    // before the base class tears down the tree.
    ASSERT_EQ(chdir(cwd_.c_str()), 0);
    FdlRemoveAll();
    FakeLayers::UnregisterAll();
    OptionsSetDefaults(&Options());
    // Checked only after the list is emptied: a count above zero means that a loaded layer was not
    // released.
    EXPECT_EQ(FakeLayers::LiveStates(), 0);
    TempTreeTest::TearDown();
  }
  // Each listed entry but the grid as "path|option text|shown|outside|prefixes|alternate".
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (int i = 0; i < FdlGetCount(); ++i) {
      const FdlEntry* e = FdlGetEntry(i);
      if (e->type == kFileRefGrid) continue;
      out.push_back(std::filesystem::path(e->path).lexically_relative(root_).string() + "|" +
                    e->optionText + "|" + std::to_string(e->shown) +
                    std::to_string(e->outsideExtent) + std::to_string(e->prefixFlags) + "|" +
                    (e->alternatePath.empty()
                         ? ""
                         : std::filesystem::path(e->alternatePath).filename().string()));
    }
    return out;
  }
  std::string cwd_;
};

TEST_F(FdlFileTest, LinesAreOptionsOrLayersWithPrefixesAndOptionTexts) {
  for (const char* name : {"a.bob", "b.asx", "c.asx", "sub/d.bob", "Spaced Name.bob", "e.blc"})
    Write(name, "x\n");
  std::string list = Write("map.fdl",
                           "! a comment\n"
                           "  ; another\n"
                           "\n"
                           "-title=Survey of the north\n"
                           "\"-title2=Quoted title\"\n"
                           "~a.bob\n"
                           "%^b.asx theme=Soil  colour=2\n"
                           "sub/d.bob\n"
                           "\"Spaced Name.bob\" its option\n"
                           "%~\"e.blc\"\n");
  // The result says that something changed; it is not a count, as five layers still give 1.
  EXPECT_EQ(FdlReadListFile(nullptr, list.c_str()), 1);
  // Prefixes work in front of a quoted name too, quotes are dropped from the path, and the two
  // blanks inside the option text stay as written.
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "a.bob||001|", "b.asx|theme=Soil  colour=2|116|", "sub/d.bob||100|",
                           "Spaced Name.bob|its option|100|", "e.blc||013|"}));
  EXPECT_STREQ(Program().mapTitle, "Survey of the north");
  EXPECT_STREQ(Program().mapTitleAlt, "Quoted title");
  // The option text reaches the loader.
  EXPECT_EQ(FakeLayers::Log()[1], "load b.asx option=theme=Soil  colour=2 info=0");

  // A list of options only changed something; a list of comments nothing.
  std::string options = Write("options.fdl", "-nref\n");
  EXPECT_EQ(FdlReadListFile(nullptr, options.c_str()), 1);
  std::string comments = Write("comments.fdl", "; nothing\n\n");
  EXPECT_EQ(FdlReadListFile(nullptr, comments.c_str()), 0);
}

TEST_F(FdlFileTest, TheBarChoosesByLanguage) {
  Write("english.asx", "x\n");
  Write("french.asx", "x\n");
  // The option text after the pair goes with whichever name is chosen. The second line has nothing
  // on the left of the bar, so it adds a layer only in the alternate language.
  std::string list = Write("map.fdl", "english.asx|french.asx theme=1\n|french.asx\n");
  FdlReadListFile(nullptr, list.c_str());
  EXPECT_EQ(Entries(), (std::vector<std::string>{"english.asx|theme=1|100|french.asx"}));
  // The second read must start from an empty list, or its layers would follow those of the first.
  FdlRemoveAll();
  Options().altLanguage = TRUE;
  FdlReadListFile(nullptr, list.c_str());
  // The name not chosen is kept as the alternate path, so the pair swaps places here. The second
  // line has no other name, and its alternate stays empty.
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"french.asx|theme=1|100|english.asx", "french.asx||100|"}));
}

TEST_F(FdlFileTest, ListsNestAndANameIsCompletedBesideItsOwnList) {
  Write("top.bob", "x\n");
  Write("sub/inner.bob", "x\n");
  Write("sub/deeper/deepest.bob", "x\n");
  Write("sub/deeper/d.fdl", "deepest.bob\n../inner.bob\n");
  Write("sub/s.fdl", "deeper/d.fdl\n");
  std::string list = Write("top.fdl", "top.bob\nsub/s.fdl\n");
  EXPECT_EQ(FdlReadListFile(nullptr, list.c_str()), 1);
  // A nested list puts its layers at the place of its own line. lexically_relative does not fold
  // "..", so "sub/inner.bob" also shows that the reader stored "../inner.bob" as a folded path.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"top.bob||100|", "sub/deeper/deepest.bob||100|",
                                                 "sub/inner.bob||100|"}));
}

TEST_F(FdlFileTest, AListNamingItselfIsSkippedWithAMessage) {
  Write("a.bob", "x\n");
  Write("b.bob", "x\n");
  Write("second.fdl", "b.bob\nfirst.fdl\n");
  std::string first = Write("first.fdl", "a.bob\nsecond.fdl\n");
  TestAnswerMessageBox(IDOK, "second.fdl, line 2: first.fdl is already being read");
  EXPECT_EQ(FdlReadListFile(nullptr, first.c_str()), 1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.bob||100|", "b.bob||100|"}));
}

TEST_F(FdlFileTest, OptionsStayWhenTheFirstFileFails) {
  Write("fails.bob", "x\n");
  Write("works.bob", "x\n");
  // The file exists, so the failure comes from the loader and not from the search for the name.
  FakeLayers::Failing().insert("fails.bob");
  std::string list = Write("map.fdl", "-title=Kept\n-view=0:100:0:50\nfails.bob\n");
  TestAnswerMessageBox(IDOK, "map.fdl, line 3: ");
  // The two options alone make the result 1, although no layer was added.
  EXPECT_EQ(FdlReadListFile(nullptr, list.c_str()), 1);
  // Zero, not one: the reference grid must not stay behind alone when the only layer fails.
  EXPECT_EQ(FdlGetCount(), 0);
  EXPECT_STREQ(Program().mapTitle, "Kept");
  EXPECT_TRUE(Options().forcedViewSet);
}

TEST_F(FdlFileTest, WrittenListsReadBackTheSameFromAnotherFolder) {
  for (const char* name : {"a.bob", "b.asx", "english.asx", "french.asx", "With Blank.blc",
                           "far/away.bob", "%odd.bob", "-dash.bob"})
    Write(name, "x\n");
  // Title and view are set directly and are absent from source.fdl, so finding them in the saved
  // list shows that the writer takes them from the program's state.
  ASSERT_TRUE(ApplyOption(nullptr, "-title=A title", nullptr, nullptr, nullptr));
  ASSERT_TRUE(ApplyOption(nullptr, "-view=5234500.5:5300000:100:200", nullptr, nullptr, nullptr));
  std::string source = Write("source.fdl",
                             "~a.bob\n"
                             "%^b.asx theme=Soil\n"
                             "english.asx|french.asx theme=2\n"
                             "\"With Blank.blc\" opt\n"
                             "far/away.bob\n"
                             "~./%odd.bob\n"
                             "./-dash.bob\n");
  ASSERT_EQ(FdlReadListFile(nullptr, source.c_str()), 1);
  std::vector<std::string> before = Entries();

  std::string saved = (root_ / "saved.fdl").string();
  ASSERT_TRUE(FdlWriteListFile(saved.c_str()));
  std::string far = (root_ / "far").string() + "/";
  // A layer in the list's own folder is written by its bare name, one in a subfolder with its full
  // path. Quotes appear only around the name with a blank.
  EXPECT_EQ(Read(saved),
            "-title=A title\n"
            "-view=5234500.5:5300000:100:200\n\n"
            "~a.bob\n"
            "%^b.asx theme=Soil\n"
            "english.asx|french.asx theme=2\n"
            "\"With Blank.blc\" opt\n" +
                far +
                "away.bob\n"
                "~./%odd.bob\n"  // names that would read as prefixes or options
                "./-dash.bob\n");

  // Layers, title and view are cleared so that what is found after the read can only come from
  // saved.fdl.
  FdlRemoveAll();
  Program().mapTitle[0] = '\0';
  Options().forcedViewSet = FALSE;
  std::filesystem::create_directories(root_ / "elsewhere");
  // Reading from another directory shows that bare names are completed from the list's folder and
  // not from the current one.
  ASSERT_EQ(chdir((root_ / "elsewhere").c_str()), 0);
  ASSERT_EQ(FdlReadListFile(nullptr, saved.c_str()), 1);
  EXPECT_EQ(Entries(), before);
  EXPECT_STREQ(Program().mapTitle, "A title");
  ASSERT_TRUE(Options().forcedViewSet);
  // Floats of this size lie 0.5 apart, so the value is exact, but it takes eight digits. Written
  // with the six digits of a plain %g it would come back as 5234500.
  EXPECT_EQ(Options().forcedView.xmin, 5234500.5f);  // the float as it was, to the last bit
}

TEST_F(FdlFileTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
  Write("a.bob", "x\n");
  ASSERT_TRUE(FdlAddFile(nullptr, (root_ / "a.bob").c_str(), "", FALSE, 0));
  std::string missingFolder = (root_ / "no/such/folder/x.fdl").string();
  TestAnswerMessageBox(IDOK, missingFolder);
  EXPECT_FALSE(FdlWriteListFile(missingFolder.c_str()));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Can't write File Display List");

  // A folder standing where the list should be cannot be replaced: the old "file" stays.
  std::filesystem::create_directories(root_ / "taken.fdl");
  TestAnswerMessageBox(IDOK, "taken.fdl");
  EXPECT_FALSE(FdlWriteListFile((root_ / "taken.fdl").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "taken.fdl"));
}

// Every fixture is read beside its two layers; what was read stays, nothing is written.
TEST_F(FdlFileTest, DamagedListsAreReportedByListAndLine) {
  struct Row {
    const char* fixture;
    const char* problem;  // in the box, or null for none
    std::vector<std::string> entries;
  } rows[] = {
      {"binary_bytes.fdl", "binary_bytes.fdl, line 2: binary bytes", {"layer.bob"}},
      {"line_over_300.fdl",
       "line_over_300.fdl, line 2: longer than 300 characters",
       {"layer.bob", "other.bob"}},
      {"path_over_260.fdl", "path_over_260.fdl, line 2: ", {"layer.bob"}},
      {"names_itself.fdl",
       "names_itself.fdl, line 2: names_itself.fdl is already being read",
       {"layer.bob", "other.bob"}},
      {"bar_alone.fdl", "bar_alone.fdl, line 1: \"|\" without a file", {"layer.bob"}},
      {"prefixes_alone.fdl", "prefixes_alone.fdl, line 1: the line names no file", {"layer.bob"}},
      {"unknown_extension.fdl", "unknown_extension.fdl, line 1: ", {"layer.bob"}},
      {"missing_layer.fdl",
       "missing_layer.fdl, line 1: can't find input Kestrov file",
       {"layer.bob"}},
      {"bad_option.fdl", "bad_option.fdl, line 1: -view=1:2: takes", {"layer.bob"}},
      {"crlf.fdl", nullptr, {"layer.bob", "other.bob"}},
      {"name_in_other_case.fdl", nullptr, {"LAYER.BOB"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fixture);
    // Each row starts from an empty folder holding just its fixture and the two layers, which the
    // count of three files further down relies on.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    for (const char* name : {row.fixture, "layer.bob", "other.bob"})
      std::filesystem::copy_file(std::string(KESTROV_TEST_DATA) + "/fdl/" + name, root_ / name);
    // Answers left over from a failed row would otherwise be counted against the next one.
    TestClearAnswers();
    if (row.problem) TestAnswerMessageBox(IDOK, row.problem);
    FdlReadListFile(nullptr, (root_ / row.fixture).c_str());
    // A queued answer still pending means that the expected box never came up.
    EXPECT_EQ(TestPendingAnswers(), 0);
    std::vector<std::string> names;
    // Starts at 1 because entry 0 is the reference grid.
    for (int i = 1; i < FdlGetCount(); ++i)
      names.push_back(std::filesystem::path(FdlGetEntry(i)->path).filename().string());
    EXPECT_EQ(names, row.entries);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 3);  // nothing written
    FdlRemoveAll();
  }
  // The CR LF list's option text has no CR at its end.
  std::filesystem::copy_file(std::string(KESTROV_TEST_DATA) + "/fdl/crlf.fdl", root_ / "again.fdl");
  FdlReadListFile(nullptr, (root_ / "again.fdl").c_str());
  // The grid and two layers; asserted so that entry 2 exists for the checks below.
  ASSERT_EQ(FdlGetCount(), 3);
  EXPECT_EQ(FdlGetEntry(2)->optionText, "an option text");
  EXPECT_EQ(FdlGetEntry(2)->shown, 0);
}

// Each byte of a valid list replaced in turn: whatever the reader makes of it, it ends, keeps a
// sound list and writes nothing.
TEST_F(FdlFileTest, MutatedListsNeverBreakTheReader) {
  for (const char* name : {"a.bob", "b.asx", "c.asx", "d.sld", "e.grx", "sub/f.bob"})
    Write(name, "x\n");
  Write("sub/inner.fdl", "f.bob\n-title=inner\n");
  // The 84 bytes and ten replacements make 840 reads. Some replacements equal the byte they
  // replace, so the undamaged list is read as well.
  const std::string valid =
      "; list\n-view=0:10:0:10\n~a.bob\n%^b.asx t=1\nc.asx|b.asx "
      "x\n\"d.sld\"\ne.grx\nsub/inner.fdl\n";
  std::vector<std::string> seen;
  // Boxes without a queued answer are expected here and go to this handler. It holds a reference
  // to seen, so it has to be taken out before the test returns.
  TestSetFailureHandler([&](const std::string& m) { seen.push_back(m); });  // boxes answer Cancel
  // Covers the characters with a meaning in a list (line end, bar, quote, prefix, option dash,
  // blank, slash) and bytes that do not belong in text.
  const char replacements[] = {'\0', '\n', '|', '"', '~', '-', ' ', '\xff', '*', '/'};
  for (size_t i = 0; i < valid.size(); ++i) {
    for (char c : replacements) {
      std::string mutated = valid;
      mutated[i] = c;
      std::string list = Write("mutated.fdl", mutated);
      FdlReadListFile(nullptr, list.c_str());
      // The undamaged list gives seven entries: the grid, five layers and f.bob from the nested
      // list. The eighth leaves room for a line split in two, such as a newline in place of the
      // bar.
      ASSERT_LE(FdlGetCount(), 8);
      if (FdlGetCount() > 0) {
        // However the list was damaged, layers must not stand without the grid, nor the grid
        // appear twice.
        EXPECT_EQ(FdlCountType(kFileRefGrid), 1);
      }
      EXPECT_LE(FdlCountType(kFileSld), 1);
      EXPECT_LE(FdlCountType(kFileGrx), 1);
      // The limits above hold for one read only, so each round has to begin with an empty list.
      FdlRemoveAll();
      EXPECT_EQ(FdlGetCount(), 0);
    }
  }
  TestSetFailureHandler(nullptr);
  TestClearAnswers();
  // Only the files made above are there.
  EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(root_), {}), 9);
}

}  // namespace
