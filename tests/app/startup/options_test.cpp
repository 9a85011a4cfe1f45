// The option parser: every option's effect, name matching, refused arguments and list files.
#include "app/startup/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/startup/config.h"
#include "app/startup/placement.h"
#include "app/startup/program.h"
#include "library/projection.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace fs = std::filesystem;

namespace {

// Puts the shared options, placement, settings and program state back to known values, as they
// outlive a single test. A test feeds option texts to ApplyOption, which changes that state or
// adds a line to a pending report; OptionsTakeProblems hands over and empties the report, while
// OptionsReportProblems shows it in a box. TearDown expects each queued box answer to have been
// used.
class OptionTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    OptionsSetDefaults(&Options());
    PlacementInit(&Placement());
    ConfigSetDefaults(&Config());
    ProgramState& p = Program();
    title_[0] = title2_[0] = '\0';
    // The program state only borrows these buffers. TearDown clears the pointers, because the
    // buffers go away with the fixture.
    p.mapTitle = title_;
    p.mapTitleAlt = title2_;
    p.quitWithoutAsking = p.unveil = FALSE;
    p.copyId[0] = '\0';
    // Called only to empty the report, so that no line from an earlier test or case is left in it.
    OptionsTakeProblems();
    TestClearAnswers();
  }
  void TearDown() override {
    Program().mapTitle = Program().mapTitleAlt = nullptr;
    EXPECT_EQ(TestPendingAnswers(), 0);
  }
  static int Apply(const char* text, const char* list = nullptr) {
    // Both flags start at 7, so the checks for 0 show that ApplyOption writes them itself. Options
    // that raise a flag, such as "-qv" or "-fa=auto:q", therefore have to call ApplyOption
    // directly. The result is 1 for an option and 0 for a file name; a null list stands for the
    // command line.
    int end = 7, quick = 7;
    int result = ApplyOption(nullptr, text, list, &end, &quick);
    EXPECT_EQ(end, 0) << text;
    EXPECT_EQ(quick, 0) << text;
    return result;
  }
  char title_[kTitleBufferSize];
  char title2_[kTitleBufferSize];
};

TEST_F(OptionTexts, EveryOptionHasItsEffect) {
  const ProgramOptions& o = Options();
  // Each effect runs after its option was applied and reads the shared state then. Some cases also
  // show a conversion: "-ptf=5" is a percentage and becomes 0.05, "-id=" keeps ten characters, and
  // "-ltm=3" leaves the second width at 0.
  struct Case {
    const char* text;
    std::function<bool()> effect;
  } cases[] = {
      {"-nref", [] { return Config().referenceGrid == 0; }},
      {"-altlang", [&] { return o.altLanguage == TRUE; }},
      {"-altcolour", [&] { return o.altColours == TRUE; }},
      {"-bg=Red", [] { return Config().mapBackground == RGB(255, 0, 0); }},
      {"-bg=rgb(1,2,3)", [] { return Config().mapBackground == RGB(1, 2, 3); }},
      {"-aws=0:0:639:479", [] { return Placement().explicitRect == 1; }},
      {"-ws=-80BR", [] { return Placement().pending == 1 && Placement().alignY == 1; }},
      {"-wa=0.5", [] { return Placement().aspect == 0.5f; }},
      {"-title=North block", [this] { return std::string(title_) == "North block"; }},
      {"-title2=Bloc nord", [this] { return std::string(title2_) == "Bloc nord"; }},
      {"-textmode=OEMtoANSI", [&] { return o.textMode == 1; }},
      {"-textmode=ansitooem", [&] { return o.textMode == 2; }},
      {"-ptf=5", [&] { return o.pickTolerance == 0.05f; }},
      {"-lr", [&] { return o.legendsRight == TRUE; }},
      {"-eda=+", [&] { return o.attributeTreeMode == 1; }},
      {"-eda=-", [&] { return o.attributeTreeMode == -1; }},
      {"-pp", [&] { return o.pickMenuAtPoint == TRUE; }},
      {"-id=CopyNumberTwelve", [] { return std::string(Program().copyId) == "CopyNumber"; }},
      {"-v=t", [&] { return o.listTextMode == 1; }},
      {"-v=b", [&] { return o.listTextMode == 2; }},
      {"-rmb=flight", [&] { return o.rightButtonPickMode == 1; }},
      {"-rmb=point", [&] { return o.rightButtonPickMode == 2; }},
      {"-rmb=polygon", [&] { return o.rightButtonPickMode == 3; }},
      {"-rmb=line", [&] { return o.rightButtonPickMode == 4; }},
      {"-fa=manual", [&] { return o.fileAssociationMode == 2; }},
      {"-fq", [] { return Program().quitWithoutAsking == TRUE; }},
      {"-debug", [&] { return o.debug == TRUE; }},
      {"-unveil", [] { return Program().unveil == TRUE; }},
      {"-lts=1,2,3,4,5", [&] { return o.profilePenWidths[0] == 1 && o.profilePenWidths[3] == 4; }},
      {"-ltm=3", [&] { return o.mapPenWidths[0] == 3 && o.mapPenWidths[1] == 0; }},
      {"-nz", [&] { return o.ignoreViewsFromCopies == TRUE; }},
      {"-ns", [&] { return o.ignoreSizesFromCopies == TRUE; }},
      {"-view=1:2:3:4", [&] { return o.forcedViewSet && o.forcedView.ymax == 4; }},
  };
  for (const Case& c : cases) {
    // Starts each case afresh; otherwise an effect left by an earlier option could pass for that
    // of the next one.
    SetUp();
    EXPECT_EQ(Apply(c.text), 1) << c.text;
    EXPECT_TRUE(c.effect()) << c.text;
  }
}

TEST_F(OptionTexts, RefusedArgumentsChangeNothingAndAreReportedWithTheirForm) {
  const ProgramOptions& o = Options();
  // A form that ends at the equals sign checks only that the right option is named, as the report
  // is searched for a part of the line.
  struct Case {
    const char* text;
    const char* form;  // how the report names what the option takes
  } cases[] = {
      {"-bg=nonsense", "-bg=colour"},
      {"-ptf=0", "-ptf=percent"},
      {"-ptf=150", "-ptf=percent"},
      {"-ptf=x", "-ptf=percent"},
      {"-ptf=5x", "-ptf=percent"},
      {"-v=x", "-v=f, t or b"},
      {"-rmb=fly", "-rmb=flight, polygon, line or point"},
      {"-fa=sometimes", "-fa=always, auto or manual"},
      {"-aws=1:2", "-aws=left:top:right:bottom"},
      {"-aws=0:0:40000:100", "-aws=left:top:right:bottom, screen pixels from -32768 to 32767"},
      {"-aws=-40000:0:10:10", "-aws="},
      {"-aws=0:0:639:479x", "-aws="},
      {"-aws=0:0:639:479:5", "-aws="},
      {"-aws=100:100:50:50", "-aws="},
      {"-ws=abc", "-ws=[-]percent[HV]"},
      {"-ws=80XY", "-ws="},
      {"-ws=80B", "-ws="},
      {"-ws=80LR", "-ws="},
      {"-ws=99999", "-ws="},
      {"-wa=-1", "-wa=height/width"},
      {"-wa=abc", "-wa="},
      {"-wa=nan", "-wa="},
      {"-wa=1e30", "-wa="},
      {"-eda=?", "-eda=+ or -eda=-"},
      {"-textmode=bogus", "-textmode=none, OEMtoANSI or ANSItoOEM"},
      {"-fw=200,abc", "-fw=n,n,n,n,n,n,n"},
      {"-lts=1,,2", "-lts=n,n,n,n"},
      {"-ltm=thin", "-ltm=n,n"},
  };
  for (const Case& c : cases) {
    SetUp();
    Options().textMode = 1;  // a refused "-textmode=" keeps what was set
    // Differs from the default, so that a refused "-eda=?" that reset the mode would be noticed.
    Options().attributeTreeMode = 1;
    EXPECT_EQ(Apply(c.text), 1) << c.text;  // still an option
    std::string report = OptionsTakeProblems();
    EXPECT_NE(report.find(std::string(c.text) + ": takes " + c.form), std::string::npos) << report;
    // The list of known options belongs to unknown names; a known option with a bad argument gets
    // only its own form.
    EXPECT_EQ(report.find("The options are"), std::string::npos) << c.text;
    EXPECT_EQ(o.textMode, 1) << c.text;
    EXPECT_EQ(o.attributeTreeMode, 1) << c.text;
    // A list is refused as a whole. Had "-fw=200,abc" been taken up to the bad item, the second
    // weight would have lost its default of 200; likewise "-lts=1,,2" must not leave 1 in the
    // first pen width.
    EXPECT_EQ(o.profileFontWeights[1], 200) << c.text;
    EXPECT_EQ(o.profilePenWidths[0], 0) << c.text;
    EXPECT_EQ(Placement().aspect, 0.0f) << c.text;
    EXPECT_FLOAT_EQ(Placement().alignX, 0.5f) << c.text;
    EXPECT_EQ(Placement().margin, 6) << c.text;
    EXPECT_EQ(Config().mapBackground, 0x00BFBFBFu) << c.text;
    EXPECT_EQ(o.pickTolerance, 0.01f) << c.text;
    EXPECT_EQ(o.listTextMode, 0) << c.text;
    EXPECT_EQ(o.rightButtonPickMode, 0) << c.text;
    EXPECT_EQ(o.fileAssociationMode, -1) << c.text;
    EXPECT_EQ(Placement().explicitRect, 0) << c.text;
    EXPECT_EQ(Placement().pending, 0) << c.text;
  }
  // Good values say nothing.
  for (const char* text : {"-aws=-32768:-10:32767:700", "-ws=+80rb", "-wa=0", "-wa=100",
                           "-lts=", "-fw=1, 2", "-ptf=100", "-textmode=none"}) {
    // These sit at the edges of what is accepted: -32768 and 32767 for a rectangle, 0 and 100 for
    // the aspect, 100 for the percentage, a plus sign with lower-case letters, an empty list, and
    // a blank after a comma.
    EXPECT_EQ(Apply(text), 1) << text;
    EXPECT_EQ(OptionsTakeProblems(), "") << text;
  }
}

TEST_F(OptionTexts, MistakesAreReportedTogetherInOneBox) {
  for (const char* text : {"-bg=nonsense", "-foo", "-ws=abc", "--help", "-view=1:2"}) Apply(text);
  // The queued text is only the beginning of the box. It fixes the heading and the order, in which
  // mistakes are listed as they were made.
  TestAnswerMessageBox(IDOK,
                       "These options were not understood and are ignored:\n"
                       "\n-bg=nonsense: takes -bg=colour, a colour name, rgb(r,g,b) or cmy(c,m,y)"
                       "\n-foo: unknown option"
                       "\n-ws=abc: takes -ws=[-]percent[HV]");
  OptionsReportProblems(nullptr);
  ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
  const TestMessageBoxSeen& box = TestLastMessageBoxes()[0];
  EXPECT_EQ(box.caption, "Kestrov 1.75");
  EXPECT_NE(box.text.find("\n--help: unknown option\n"), std::string::npos);
  EXPECT_NE(box.text.find("-view=1:2: takes -view=xmin:xmax:ymin:ymax, four increasing numbers"),
            std::string::npos);
  // Unknown options bring the list of the known ones, once.
  EXPECT_NE(box.text.find("\n\nThe options are: -qv -nref -altlang"), std::string::npos)
      << box.text;
  EXPECT_NE(box.text.find(" -ws= -wa= "), std::string::npos);
  // The first and last places found are the same, so the list appears once although two options
  // were unknown.
  EXPECT_EQ(box.text.find("The options are"), box.text.rfind("The options are"));
  OptionsReportProblems(nullptr);  // reported once: nothing is left
  EXPECT_EQ(TestLastMessageBoxes().size(), 1u);
}

TEST_F(OptionTexts, NamesMatchInAnyCaseExceptUnveil) {
  int end = 0, quick = 0;
  // Called directly because "-qv" raises the quick flag, which Apply expects to stay 0.
  EXPECT_EQ(ApplyOption(nullptr, "-QV", nullptr, &end, &quick), 1);
  EXPECT_EQ(quick, 1);
  EXPECT_EQ(Apply("-NREF"), 1);
  EXPECT_EQ(Apply("-Title=Upper"), 1);
  EXPECT_STREQ(title_, "Upper");
  EXPECT_EQ(OptionsTakeProblems(), "");
  // Unknown options are reported, not opened as files.
  for (const char* unknown : {"-UNVEIL", "-xyz", "--help", "-nrefx", "-"}) {
    EXPECT_EQ(Apply(unknown), 1) << unknown;
    EXPECT_NE(OptionsTakeProblems().find(std::string("\n") + unknown + ": unknown option"),
              std::string::npos)
        << unknown;
  }
  EXPECT_EQ(Program().unveil, FALSE);    // "-unveil" only as written
  EXPECT_EQ(Config().referenceGrid, 0);  // from "-NREF" above, not from "-nrefx"
  // Only a dash at the very start makes an option; one inside a path does not.
  EXPECT_EQ(Apply("map.fdl"), 0);
  EXPECT_EQ(Apply("/data/-x.grx"), 0);
  EXPECT_EQ(ApplyOption(nullptr, "-qv", nullptr, nullptr, nullptr), 1);  // no flag to set
}

TEST_F(OptionTexts, FirstTitleWinsAndIsCut) {
  Apply("-title=First");
  Apply("-title=Second");
  EXPECT_STREQ(title_, "First");
  // A title is taken only while the buffer is empty, so emptying it by hand lets the next one in.
  // Of its 150 characters 100 are kept.
  title_[0] = '\0';
  Apply(("-title=" + std::string(150, 'x')).c_str());
  EXPECT_EQ(std::string(title_), std::string(100, 'x'));
}

TEST_F(OptionTexts, ViewNeedsFourNumbersOfAnExtent) {
  EXPECT_EQ(Apply("-view=500000 510000 6000000 6010000"), 1);
  // Blanks separate as well as colons do. The order is xmin, xmax, ymin, ymax, so the second
  // number is xmax.
  EXPECT_EQ(Options().forcedView.xmax, 510000.0f);
  // The bad texts are a number too few, a word, falling limits, an x range of no width, a number
  // too many, and nan.
  for (const char* bad : {"-view=1:2:3", "-view=1:2:3:x", "-view=4:3:2:1", "-view=1:1:2:3",
                          "-view=1:2:3:4 5", "-view=nan:2:3:4"}) {
    // The accepted view above left forcedViewSet on, so it has to be cleared before a refusal can
    // be seen.
    OptionsSetDefaults(&Options());
    EXPECT_EQ(Apply(bad), 1);
    EXPECT_FALSE(Options().forcedViewSet) << bad;
    // The line must start right where the heading ends, which makes it the first entry: nothing
    // from the previous text is left over.
    EXPECT_EQ(
        OptionsTakeProblems().find(std::string("\n") + bad +
                                   ": takes -view=xmin:xmax:ymin:ymax, four increasing numbers"),
        std::string("These options were not understood and are ignored:\n").size())
        << bad;
  }
  EXPECT_TRUE(TestLastMessageBoxes().empty());  // gathered for the one report
}

TEST_F(OptionTexts, FileAssociationEndsOnlyFromTheCommandLine) {
  // "q" after the colon asks the program to end, and "cq" asks for the report as well. Without a
  // suffix only the mode is set, 0 for always and 1 for auto.
  struct Case {
    const char* text;
    int mode;
    int end;
    BOOL report;
  } cases[] = {
      {"-fa=always", 0, 0, FALSE}, {"-fa=always:q", 0, 1, FALSE}, {"-fa=ALWAYS:CQ", 0, 1, TRUE},
      {"-fa=auto", 1, 0, FALSE},   {"-fa=auto:q", 1, 1, FALSE},   {"-fa=auto:cq", 1, 1, TRUE},
  };
  for (const Case& c : cases) {
    OptionsSetDefaults(&Options());
    int end = 0, quick = 0;
    EXPECT_EQ(ApplyOption(nullptr, c.text, nullptr, &end, &quick), 1);
    EXPECT_EQ(Options().fileAssociationMode, c.mode) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
    EXPECT_EQ(Options().fileAssociationReport, c.report) << c.text;
  }
  // A list file is data: it may not change the desktop's file associations.
  OptionsSetDefaults(&Options());
  // The text still counts as an option here, so the result is 1, but the mode keeps its default of
  // -1.
  EXPECT_EQ(ApplyOption(nullptr, "-fa=always", "/data/map.fdl", nullptr, nullptr), 1);
  EXPECT_EQ(Options().fileAssociationMode, -1);
}

TEST_F(OptionTexts, MenuFileAgainstTheListFolder) {
  fs::path root = fs::temp_directory_path() / ("kestrov-options-" + std::to_string(getpid()));
  fs::create_directories(root / "lists");
  std::ofstream(root / "lists" / "Tools.mnu") << "[Menu]\n";
  std::string list = (root / "lists" / "map.fdl").string();
  EXPECT_EQ(Apply("-menu=tools.mnu", list.c_str()), 1);
  // The file on disk is "Tools.mnu", so it is found whatever the case of its letters, yet the path
  // keeps the spelling of the option. The relative name is resolved against the folder of the list
  // file, not the current directory.
  EXPECT_EQ(fs::path(Options().menuFile), root / "lists" / "tools.mnu");
  EXPECT_TRUE(Options().menuChanged);
  // Cleared by hand so that the next check shows whether naming the same file in other letters
  // counts as a change.
  Options().menuChanged = FALSE;
  Apply("-menu=TOOLS.MNU", list.c_str());  // the same file stays
  EXPECT_FALSE(Options().menuChanged);
  TestAnswerMessageBox(IDOK,
                       "can't find input menu file '" + (root / "lists" / "none.mnu").string());
  Apply("-menu=none.mnu", list.c_str());
  // A menu file that cannot be found is reported at once in a box of its own, and the menu chosen
  // before stays.
  EXPECT_EQ(fs::path(Options().menuFile), root / "lists" / "tools.mnu");
  // On the command line a relative name means the current directory.
  fs::path cwd = fs::current_path();
  fs::current_path(root);
  // The backslash is taken as a folder separator.
  Apply("-menu=lists\\tools.mnu");
  EXPECT_EQ(fs::path(Options().menuFile), root / "lists" / "tools.mnu");
  // Must come before remove_all, or the process would be left in a deleted directory and later
  // relative paths would fail.
  fs::current_path(cwd);
  fs::remove_all(root);
}

TEST_F(OptionTexts, ProjectionBecomesPendingWhenValid) {
  Projection* projection = ProjNew(nullptr);
  // The option acts on the projection held in the program state. SetUp does not reset this
  // pointer, so the test clears it before deleting the object; otherwise later tests would find a
  // dangling pointer.
  Program().projection = projection;
  Apply("-projection=nonsense");
  // A refused text leaves neither a pending projection nor a stored option text.
  EXPECT_TRUE(ProjIsPendingBlank(projection));
  EXPECT_EQ(Options().projection, "");
  Apply("-projection=proj=utm,ellps=clrk66,zone=20");
  EXPECT_FALSE(ProjIsPendingBlank(projection));
  EXPECT_EQ(Options().projection, "proj=utm,ellps=clrk66,zone=20");
  Program().projection = nullptr;
  ProjDelete(projection, 1);
}

TEST_F(OptionTexts, ProfileFontWeights) {
  const ProgramOptions& o = Options();
  EXPECT_EQ(o.profileFontWeights[4], 400);
  EXPECT_EQ(o.profileNamesCentred, 1);
  // A minus sign on the first weight is a switch: it turns centred names off, and the weight used
  // is 300. The five weights not given become 0 instead of keeping their defaults.
  Apply("-fw=-300,100");
  EXPECT_EQ(o.profileNamesCentred, 0);
  const SHORT expected[7] = {300, 100, 0, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(o.profileFontWeights[i], expected[i]) << i;
  Apply("-fw=700");
  // A first weight without the minus turns centring on again, so the switch follows the latest
  // "-fw=".
  EXPECT_EQ(o.profileNamesCentred, 1);
  EXPECT_EQ(o.profileFontWeights[0], 700);
}

TEST(OptionHelpers, IntegerLists) {
  struct Case {
    const char* text;
    SHORT expected[3];
  } cases[] = {
      {"1,2,3,4", {1, 2, 3}}, {"5", {5, 9, 9}},     {"", {9, 9, 9}},
      {"-4, 7", {-4, 7, 9}},  {"1,x,3", {1, 9, 9}}, {"70000,-70000", {32767, -32768, 9}},
  };
  for (const Case& c : cases) {
    // Starts at 1, unlike the filler 9, so a slot that ParseIntList failed to write would show.
    // Reading stops at the first item that is not a number: "1,x,3" gives 1, 9, 9 and the 3 is not
    // used. A fourth number is ignored, and 70000 is held at 32767.
    SHORT values[3] = {1, 1, 1};
    ParseIntList(c.text, 3, values, 9);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], c.expected[i]) << c.text << " " << i;
  }
  EXPECT_EQ(AbsShort(-5), 5);
  // The true result, 32768, does not fit a SHORT, so the largest value is given instead.
  EXPECT_EQ(AbsShort(-32768), 32767);
  EXPECT_EQ(StrToLong("-123"), -123);
}

}  // namespace
