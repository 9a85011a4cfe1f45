// The flight-line display options: the start-up record, the line filter it sets, dialogs 215
// and 216 offscreen (enabling, storing, the fields' checks, what Cancel keeps), and dialog 209
// over a survey-line-data file written through the format's own encoders.
#include "survey_lines/flight_line_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/config.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/user.h"
#include "resources/flight_lines_ids.h"
#include "survey_lines/sld.h"
#include "tests/support/temp_tree.h"

namespace {

using Script = TestDialogScript;

// Exercises the flight-line display options from the stored record to the dialogs that edit it.
// The first tests check the start-up values and how the options become line switches. The dialog
// tests queue a script, and an answer for an expected message box, then call the edit function on
// a local record and check its return value and fields. The last group builds a small survey file,
// adds it as a layer whose state lives in globals, and lets the line chooser read it. Queued
// scripts and answers must be used up by the end of a test.
BOOL Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)); }
// IsDlgButtonChecked returns a state, not a truth value, so it is compared with the checked state.
BOOL IsChecked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
std::string Text(HWND dlg, int id) {
  char text[200] = "";
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}

class FlightOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestClearDialogScripts();
    TestClearAnswers();
  }
  // A script or answer left over means that a dialog or message box the test expected did not
  // appear. The scripts are cleared even then, to keep the failure out of the next test.
  void TearDown() override {
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearDialogScripts();
  }
  // The options a loaded layer leaves: a real azimuth.
  static FlightLineOptions Loaded() {
    FlightLineOptions o;
    o.surveyAzimuth = 30.0f;
    return o;
  }
};

TEST(FlightLineOptions, StartUpValuesFollowTheRecordsOrder) {
  // Two fields are spoiled first, so the test fails if the defaults are not really written to the
  // shared record.
  FlightOptions().odd = 0;
  FlightOptions().surveyAzimuth = 12.0f;
  FlightLineOptionsSetDefaults();
  const FlightLineOptions& o = FlightOptions();
  // The seven filters on, then 0, 0, 0, 100.0, 100.0, 0, 1, 1, 0, 0, -1.0, 1, 0.
  for (std::int16_t s : {o.forward, o.reverse, o.odd, o.even, o.tie, o.traverse, o.other})
    EXPECT_EQ(s, 1);
  EXPECT_EQ(o.drawingMode, 0);
  EXPECT_EQ(o.tickLabelType, 0);
  EXPECT_EQ(o.labelsPerpendicular, 0);
  EXPECT_EQ(o.tickInterval, 100.0f);
  EXPECT_EQ(o.labelInterval, 100.0f);
  EXPECT_EQ(o.fastDrawing, 0);
  EXPECT_EQ(o.fixedLabelOrientation, 1);
  EXPECT_EQ(o.labelContent, 1);
  EXPECT_EQ(o.labelDate, 0);
  EXPECT_EQ(o.labelTime, 0);
  EXPECT_EQ(o.surveyAzimuth, -1.0f);
  EXPECT_EQ(o.lineLabels, 1);
  EXPECT_EQ(o.traceColour, 0);
}

// Each option turns off its own switch of the line filter and no other.
TEST(FlightLineOptions, EachFilterOptionSetsItsOwnSwitch) {
  struct Case {
    // Pointers to members let one loop pair an option with its switch. The loop clears one option
    // and then looks at the seven switches together.
    std::int16_t FlightLineOptions::*option;
    BOOL SldLineSwitches::*expected;
  };
  const Case cases[] = {
      {&FlightLineOptions::forward, &SldLineSwitches::forward},
      {&FlightLineOptions::reverse, &SldLineSwitches::reverse},
      {&FlightLineOptions::odd, &SldLineSwitches::odd},
      {&FlightLineOptions::even, &SldLineSwitches::even},
      {&FlightLineOptions::tie, &SldLineSwitches::tie},
      {&FlightLineOptions::traverse, &SldLineSwitches::traverse},
      {&FlightLineOptions::other, &SldLineSwitches::other},
  };
  BOOL SldLineSwitches::*all[] = {&SldLineSwitches::forward, &SldLineSwitches::reverse,
                                  &SldLineSwitches::odd,     &SldLineSwitches::even,
                                  &SldLineSwitches::tie,     &SldLineSwitches::traverse,
                                  &SldLineSwitches::other};
  for (const Case& c : cases) {
    FlightLineOptions o;
    o.*c.option = 0;
    SldLineSwitches s = FlightLineSwitches(o);
    // True for the switches that must stay on, false for the one under test. The cast to bool is
    // needed because BOOL is an integer, and another non-zero value would not compare equal to
    // true.
    for (auto sw : all) EXPECT_EQ(bool(s.*sw), sw != c.expected);
  }
}

// Through the format module's filter: needs the real module (its stand-in selects nothing).
TEST(FlightLineOptions, TheProgramsRecordFiltersLines) {
  FlightLineOptionsSetDefaults();
  SldLine plain;
  plain.number = 1;
  plain.direction = 1;
  plain.type = 1;
  // Leaving here needs no clean-up, as the record still holds the defaults set above.
  if (!FlightLineIsShown(plain)) GTEST_SKIP() << "needs the survey-line-data module's line filter";
  SldLine negativeOdd = plain;
  // In C++ -3 % 2 is -1, so a parity test that compares the remainder with 1 would take this line
  // for even. With even off it must still be shown, and with odd off it must be hidden.
  negativeOdd.number = -3;
  SldLine unknownDirection = plain;
  unknownDirection.direction = 0;
  FlightOptions().even = 0;
  EXPECT_TRUE(FlightLineIsShown(negativeOdd));
  FlightOptions().even = 1;
  FlightOptions().odd = 0;
  EXPECT_FALSE(FlightLineIsShown(negativeOdd));
  FlightOptions().odd = 1;
  // Direction 0 is hidden although both forward and reverse are on at this point.
  EXPECT_FALSE(FlightLineIsShown(unknownDirection));
  FlightOptions().reverse = 0;
  // With reverse off the line of direction 1 is still shown, and with forward off it is not:
  // direction 1 is forward.
  EXPECT_TRUE(FlightLineIsShown(plain));
  FlightOptions().forward = 0;
  EXPECT_FALSE(FlightLineIsShown(plain));
  // The record is shared by the whole program, so it is put back for the tests that run after this
  // one.
  FlightLineOptionsSetDefaults();
}

TEST_F(FlightOptionsDialogTest, OpensOnTheRecordWithItsEnabling) {
  // The record is set away from its defaults in several places, so that a control showing a
  // default instead of the record's value is noticed.
  FlightLineOptions o = Loaded();
  o.reverse = 0;
  o.tie = 0;
  o.lineLabels = 0;
  o.fixedLabelOrientation = 1;
  o.labelContent = kFlightLabelNumber;
  o.labelTime = 1;
  o.drawingMode = kFlightFast;
  TestScriptDialog(
      IDD_FLIGHT_OPTIONS,
      Script()
          .Call([](HWND dlg) {
            EXPECT_TRUE(IsChecked(dlg, IDC_FLO_FORWARD));
            EXPECT_FALSE(IsChecked(dlg, IDC_FLO_REVERSE));
            EXPECT_FALSE(IsChecked(dlg, IDC_FLO_TIE));
            EXPECT_TRUE(IsChecked(dlg, IDC_FLO_TRAVERSE));
            EXPECT_FALSE(IsChecked(dlg, IDC_FLO_LINE_LABELS));
            EXPECT_TRUE(IsChecked(dlg, IDC_FLO_FIXED));
            EXPECT_TRUE(IsChecked(dlg, IDC_FLO_NUMBER));
            EXPECT_TRUE(IsChecked(dlg, IDC_FLO_TIME));
            EXPECT_FALSE(IsChecked(dlg, IDC_FLO_DATE));
            EXPECT_TRUE(IsChecked(dlg, IDC_FLO_FAST));
            EXPECT_EQ(Text(dlg, IDC_FLO_AZIMUTH), "30");
            // Without line labels: their orientation, azimuth and name or number are greyed.
            for (int id : {IDC_FLO_ORIENTATION_GROUP, IDC_FLO_FIXED, IDC_FLO_INDIVIDUAL,
                           IDC_FLO_AZIMUTH, IDC_FLO_AZIMUTH_UNIT, IDC_FLO_NAME, IDC_FLO_NUMBER})
              EXPECT_FALSE(Enabled(dlg, id)) << id;
            for (int id : {IDC_FLO_NO_NAME, IDC_FLO_DATE, IDC_FLO_TIME, IDOK})
              EXPECT_TRUE(Enabled(dlg, id)) << id;
            // The tick button belongs to the tick drawing mode, and the record opens in the fast
            // one.
            EXPECT_FALSE(Enabled(dlg, IDC_FLO_TICK_INTERVALS));
          })
          .Press(IDC_FLO_LINE_LABELS)
          .Press(IDC_FLO_TICKS)
          .Call([](HWND dlg) {
            // Line labels are on again and their orientation is still fixed, so the azimuth can be
            // edited.
            EXPECT_TRUE(Enabled(dlg, IDC_FLO_AZIMUTH));
            EXPECT_TRUE(Enabled(dlg, IDC_FLO_NAME));
            EXPECT_TRUE(Enabled(dlg, IDC_FLO_TICK_INTERVALS));
          })
          .Press(IDC_FLO_INDIVIDUAL)
          .Call([](HWND dlg) {
            // Individual orientation has no use for a common azimuth, so that field is greyed
            // while the name choice stays available.
            EXPECT_FALSE(Enabled(dlg, IDC_FLO_AZIMUTH));
            EXPECT_TRUE(Enabled(dlg, IDC_FLO_NAME));
          })
          .Press(IDOK));
  // Copied before the call because the dialog writes to o itself.
  FlightLineOptions before = o;
  EXPECT_EQ(EditFlightLineOptions(nullptr, &o), 1);
  EXPECT_EQ(o.lineLabels, 1);
  EXPECT_EQ(o.drawingMode, kFlightTicks);
  // This flag goes with the drawing mode: ticks leave it at 0, while the fast mode stores 1 in the
  // test of OK below.
  EXPECT_EQ(o.fastDrawing, 0);
  EXPECT_EQ(o.fixedLabelOrientation, 0);
  EXPECT_EQ(o.labelContent, before.labelContent);
  EXPECT_EQ(o.reverse, 0);
}

// OK needs at least one direction, one of odd and even, and one line type.
TEST_F(FlightOptionsDialogTest, OkIsGreyedWithoutADirectionAParityOrAType) {
  struct Case {
    std::vector<int> unchecked;
    BOOL ok;
  };
  // A group is tried once with all its boxes cleared and once with one box left. Clearing ODD
  // alone keeps OK enabled, clearing ODD and EVEN greys it.
  const Case cases[] = {
      {{IDC_FLO_ODD, IDC_FLO_EVEN}, FALSE},
      {{IDC_FLO_ODD}, TRUE},
      {{IDC_FLO_FORWARD, IDC_FLO_REVERSE}, FALSE},
      {{IDC_FLO_REVERSE}, TRUE},
      {{IDC_FLO_TRAVERSE, IDC_FLO_TIE, IDC_FLO_OTHER}, FALSE},
      {{IDC_FLO_TRAVERSE, IDC_FLO_TIE}, TRUE},
  };
  for (const Case& c : cases) {
    Script script;
    for (int id : c.unchecked) script.Press(id);
    BOOL expected = c.ok;
    // The callback runs later, while the dialog is open, so it holds its own copy of the expected
    // state.
    script.Call([expected](HWND dlg) { EXPECT_EQ(Enabled(dlg, IDOK), expected); });
    // Checking one again always gives OK back.
    script.Press(c.unchecked.front()).Call([](HWND dlg) { EXPECT_TRUE(Enabled(dlg, IDOK)); });
    script.Press(IDCANCEL);
    TestScriptDialog(IDD_FLIGHT_OPTIONS, script);
    FlightLineOptions o = Loaded();
    // Cancel is used since OK may be greyed. The result is 0 because ticking these boxes stores
    // nothing by itself.
    EXPECT_EQ(EditFlightLineOptions(nullptr, &o), 0);
  }
}

TEST_F(FlightOptionsDialogTest, OkStoresTheBoxesAndRadios) {
  TestScriptDialog(IDD_FLIGHT_OPTIONS, Script()
                                           .Press(IDC_FLO_EVEN)
                                           .Press(IDC_FLO_OTHER)
                                           .Press(IDC_FLO_FAST)
                                           .Press(IDC_FLO_NO_NAME)
                                           .Press(IDC_FLO_DATE)
                                           .Press(IDOK));
  FlightLineOptions o = Loaded();
  EXPECT_EQ(EditFlightLineOptions(nullptr, &o), 1);
  // The expected record starts from the same options and takes just the five changes, with the
  // fast flag following the drawing mode. Comparing whole records also catches a field that should
  // not have moved.
  FlightLineOptions expected = Loaded();
  expected.even = 0;
  expected.other = 0;
  expected.drawingMode = kFlightFast;
  expected.fastDrawing = 1;
  expected.labelContent = kFlightLabelNothing;
  expected.labelDate = 1;
  EXPECT_TRUE(o == expected);

  // The same changes cancelled leave the record.
  TestScriptDialog(IDD_FLIGHT_OPTIONS,
                   Script().Press(IDC_FLO_EVEN).Press(IDC_FLO_FAST).Press(IDCANCEL));
  FlightLineOptions untouched = Loaded();
  EXPECT_EQ(EditFlightLineOptions(nullptr, &untouched), 0);
  EXPECT_TRUE(untouched == Loaded());
}

TEST_F(FlightOptionsDialogTest, TheAzimuthMustLieFromZeroToBelow180) {
  struct Case {
    const char* text;
    float stored;
  };
  // A stored 30 marks a refused entry, because that is the azimuth the record starts with. An
  // accepted case must therefore not use 30 itself. The limits are tested from both sides: 0 and
  // 179.999 pass, -1 and 180 do not.
  const Case cases[] = {{"0", 0.0f},   {"179.999", 179.999f}, {"45.5", 45.5f}, {"180", 30.0f},
                        {"-1", 30.0f}, {"400", 30.0f},        {"north", 30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool refused = c.stored == 30.0f;
    // One answer is enough for a refused entry: leaving the field brings the message and puts "30"
    // back, so the OK that follows reads a valid azimuth.
    if (refused) TestAnswerMessageBox(IDOK, "invalid azimuth, must be [0,179.999]");
    TestScriptDialog(IDD_FLIGHT_OPTIONS,
                     Script()
                         .SetText(IDC_FLO_AZIMUTH, c.text)
                         .Call([refused](HWND dlg) {
                           // Leaving the field reads it; a bad entry gets its focus back.
                           SetFocus(GetDlgItem(dlg, IDC_FLO_FORWARD));
                           EXPECT_EQ(GetFocus() == GetDlgItem(dlg, IDC_FLO_AZIMUTH), refused);
                           if (refused) {
                             EXPECT_EQ(Text(dlg, IDC_FLO_AZIMUTH), "30");
                           }
                         })
                         .Press(IDOK));
    FlightLineOptions o = Loaded();
    EditFlightLineOptions(nullptr, &o);
    EXPECT_EQ(o.surveyAzimuth, c.stored);
    if (refused) {
      ASSERT_FALSE(TestLastMessageBoxes().empty());
      EXPECT_EQ(TestLastMessageBoxes().back().caption, "Azimuth");
    }
    // Checked inside the loop so that a message box that did not appear is reported with the text
    // that should have caused it.
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
}

// What the dialog stores as it goes (azimuth, line labels, the tick dialog) stays on Cancel.
TEST_F(FlightOptionsDialogTest, CancelKeepsWhatWasStoredOnTheWay) {
  TestScriptDialog(IDD_FLIGHT_OPTIONS, Script().SetText(IDC_FLO_AZIMUTH, "75").Press(IDCANCEL));
  FlightLineOptions o = Loaded();
  // The result is 1 although Cancel was pressed. It tells that the record changed, not which
  // button closed the dialog, so a caller can rely on it to notice the stored azimuth.
  EXPECT_EQ(EditFlightLineOptions(nullptr, &o), 1);
  EXPECT_EQ(o.surveyAzimuth, 75.0f);

  TestScriptDialog(IDD_FLIGHT_OPTIONS, Script().Press(IDC_FLO_LINE_LABELS).Press(IDCANCEL));
  o = Loaded();
  EXPECT_EQ(EditFlightLineOptions(nullptr, &o), 1);
  EXPECT_EQ(o.lineLabels, 0);

  TestScriptDialog(IDD_FLIGHT_OPTIONS,
                   Script().Press(IDC_FLO_TICKS).Press(IDC_FLO_TICK_INTERVALS).Press(IDCANCEL));
  TestScriptDialog(IDD_FLIGHT_TICKS, Script().SetText(IDC_FLT_TICK_INTERVAL, "50").Press(IDOK));
  o = Loaded();
  EXPECT_EQ(EditFlightLineOptions(nullptr, &o), 1);
  EXPECT_EQ(o.tickInterval, 50.0f);
  // The new interval is kept by the tick dialog's own OK, while the mode picked in the outer
  // dialog is lost with its Cancel.
  EXPECT_EQ(o.drawingMode, kFlightNoTicks) << "the radio itself is stored by OK only";
}

TEST_F(FlightOptionsDialogTest, TickDialogOpensOnTheRecord) {
  FlightLineOptions o = Loaded();
  o.tickInterval = 25.0f;
  o.labelInterval = 250.0f;
  TestScriptDialog(IDD_FLIGHT_TICKS,
                   Script()
                       .Call([](HWND dlg) {
                         EXPECT_TRUE(IsChecked(dlg, IDC_FLT_TICK_MARKS));
                         EXPECT_TRUE(IsChecked(dlg, IDC_FLT_PARALLEL));
                         // The record counts in records and has parallel labels; the other choices
                         // are greyed.
                         for (int id : {IDC_FLT_TIME, IDC_FLT_DISTANCE, IDC_FLT_PERPENDICULAR})
                           EXPECT_FALSE(Enabled(dlg, id)) << id;
                         EXPECT_EQ(Text(dlg, IDC_FLT_TICK_INTERVAL), "25");
                         EXPECT_EQ(Text(dlg, IDC_FLT_LABEL_INTERVAL), "250");
                         EXPECT_EQ(Text(dlg, IDC_FLT_TICK_UNIT), "records");
                         EXPECT_EQ(Text(dlg, IDC_FLT_LABEL_UNIT), "records");
                       })
                       .Press(IDOK));
  // OK without an edit gives 0, in line with a result that reports a change.
  EXPECT_EQ(EditFlightLineTicks(nullptr, &o), 0);
}

// 150 on 100 is refused by OK and by Cancel alike; the dialog stays until the two agree.
TEST_F(FlightOptionsDialogTest, TheLabelIntervalMustBeAMultipleOfTheTickInterval) {
  // The same steps run with either button, and both end with 300 stored and the result 1. Cancel
  // in this dialog therefore does not bring back the old label interval.
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    TestAnswerMessageBox(IDOK, "...must be a multiple of record interval for Tick Marks");
    TestScriptDialog(IDD_FLIGHT_TICKS, Script()
                                           .SetText(IDC_FLT_LABEL_INTERVAL, "150")
                                           .Press(button)
                                           .Call([](HWND dlg) { EXPECT_TRUE(IsWindow(dlg)); })
                                           .SetText(IDC_FLT_LABEL_INTERVAL, "300")
                                           .Press(button));
    FlightLineOptions o = Loaded();
    EXPECT_EQ(EditFlightLineTicks(nullptr, &o), 1);
    EXPECT_EQ(o.labelInterval, 300.0f);
    // Exactly one box: 150 is refused, and 300, three times 100, passes without a word. The
    // answers are cleared at the end of the round so that the next one counts afresh.
    ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
    EXPECT_EQ(TestLastMessageBoxes()[0].caption, "Record interval for tick labels");
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
}

TEST_F(FlightOptionsDialogTest, IntervalsAreMultiplesWithinFloatPrecision) {
  struct Case {
    const char* tick;
    const char* label;
    bool accepted;
  };
  // 0.1 and 0.3 have no exact binary form. As floats, 0.3 leaves a remainder of about 7e-9 over
  // three times 0.1, so a comparison without tolerance would refuse a good pair. 250 on 100 and 10
  // on 3 are clearly no multiples.
  const Case cases[] = {{"100", "100", true}, {"100", "1000", true}, {"0.1", "0.3", true},
                        {"2.5", "7.5", true}, {"100", "250", false}, {"3", "10", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tick) + " " + c.label);
    Script script;
    // For the pair 3 and 10 the field still holds 100 when the 3 is entered, which is no multiple
    // of 3 either. Since one message is expected, the pair must not be compared while just the
    // first field is new.
    script.SetText(IDC_FLT_TICK_INTERVAL, c.tick)
        .SetText(IDC_FLT_LABEL_INTERVAL, c.label)
        .Press(IDOK);
    if (!c.accepted) {
      TestAnswerMessageBox(IDOK, "must be a multiple");
      // Setting the label interval equal to the tick interval gives a ratio of 1, so the second OK
      // is accepted and the dialog can close.
      script.SetText(IDC_FLT_LABEL_INTERVAL, c.tick).Press(IDOK);
    }
    TestScriptDialog(IDD_FLIGHT_TICKS, script);
    FlightLineOptions o = Loaded();
    EditFlightLineTicks(nullptr, &o);
    EXPECT_EQ(TestLastMessageBoxes().size(), c.accepted ? 0u : 1u);
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
}

TEST_F(FlightOptionsDialogTest, IntervalsMustBeAboveZero) {
  // A word that is not a number is refused with the same message as zero and a negative number.
  for (const char* text : {"0", "-100", "many"}) {
    SCOPED_TRACE(text);
    TestAnswerMessageBox(IDOK, "Record interval must be > 0");
    TestScriptDialog(IDD_FLIGHT_TICKS, Script()
                                           .SetText(IDC_FLT_TICK_INTERVAL, text)
                                           .Call([](HWND dlg) {
                                             // Moving the focus makes the dialog read the field.
                                             // The refusal returns the focus and the old "100",
                                             // which is why the later OK finds nothing wrong.
                                             SetFocus(GetDlgItem(dlg, IDC_FLT_LABEL_INTERVAL));
                                             EXPECT_EQ(GetFocus(),
                                                       GetDlgItem(dlg, IDC_FLT_TICK_INTERVAL));
                                             EXPECT_EQ(Text(dlg, IDC_FLT_TICK_INTERVAL), "100");
                                           })
                                           .Press(IDOK));
    FlightLineOptions o = Loaded();
    // The restored interval equals the stored one, so no change is reported.
    EXPECT_EQ(EditFlightLineTicks(nullptr, &o), 0);
    ASSERT_FALSE(TestLastMessageBoxes().empty());
    EXPECT_EQ(TestLastMessageBoxes()[0].caption, "record interval for tick marks");
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
}

// ---- Choosing a line by name, over a file written through the format's encoders.

struct TestLine {
  const char* name;
  std::int32_t number;
  DateYmd date;
};

// The layer points at these objects and does not get copies, so they must stay alive and in place
// while it is loaded. The vector must not be resized in that time. A test can also alter the
// header after loading, and the layer sees it.
SldHeader g_header;
std::vector<SldVariable> g_variables;
std::int32_t g_lineRecordsOffset = 0;

// Takes the place of reading the header from the file: the path is ignored and the entry gets what
// Survey prepared. Version 3 has to agree with the version that Survey passes to the encoders.
BOOL LoadFromGlobals(HWND, FdlEntry* entry, LPCSTR, BOOL) {
  entry->version[0] = 3;
  entry->state = &g_header;
  entry->firstTable = g_variables.data();
  entry->dataOffset = g_lineRecordsOffset;
  return TRUE;
}

// Just drops the pointers. The entry does not own the globals, so there is nothing to free.
void ForgetLayer(HWND, FdlEntry* entry) { entry->state = entry->firstTable = nullptr; }

class ChooseLineTest : public TempTreeTest {
 protected:
  ChooseLineTest() : TempTreeTest("chooseline") {}
  void SetUp() override {
    // The base goes first because it creates the folder that Survey writes to and empties the
    // queued answers.
    TempTreeTest::SetUp();
    FdlRemoveAll();
    Config().referenceGrid = 1;
    FdlLayerType row;
    row.type = kFileSld;
    row.extension = FdlTypeExtension(kFileSld);
    // Survey files are loaded and released through the two functions above, so the entry's
    // pointers lead to this test's globals.
    row.load = LoadFromGlobals;
    row.release = ForgetLayer;
    FdlRegisterLayerType(row);
    TestClearDialogScripts();
  }
  void TearDown() override {
    // Layers are removed first, while the folder and the globals behind them still exist. The base
    // class deletes the folder last and checks that the message-box answers were used.
    FdlRemoveAll();
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestClearDialogScripts();
    TempTreeTest::TearDown();
  }

  // A file of five records per line with X, Y and `measured` variables; false while the
  // format's encoders are stand-ins that write nothing.
  bool Survey(const std::vector<TestLine>& lines, int measured) {
    constexpr int kRecords = 5;
    g_header = SldHeader();
    g_header.lines = std::int16_t(lines.size());
    g_header.variables = std::int16_t(measured);
    std::strcpy(g_header.projection, "proj=utm,ellps=clrk66,zone=17");
    g_header.lineSpacing = 200;
    g_header.longestLine = kRecords;
    g_header.totalRecords = kRecords * std::int32_t(lines.size());
    // X and Y come on top of the measured variables: measured = 1 gives three entries, while the
    // header counts just the one.
    g_variables.assign(std::size_t(measured + 2), SldVariable());
    g_variables[0].dataClass = kSldClassX;
    g_variables[1].dataClass = kSldClassY;
    for (int v = 2; v < measured + 2; ++v) g_variables[std::size_t(v)].dataClass = kSldClassM;
    // The result is used as the number of four-byte values in a record, so a line takes 4 * 5 *
    // slots bytes.
    const std::int32_t slots = SldSetFirstSlots(g_variables.data(), measured + 2);
    // The 2 stands for the 16-bit zero written between the header and the variables. Without it
    // the line records would be looked for two bytes too early.
    g_lineRecordsOffset = kSldVersionSize + kSldHeaderSize + 2 + kSldVariableSize * (measured + 2);
    const std::size_t values = std::size_t(g_lineRecordsOffset) + kSldLineSize * lines.size();
    std::vector<std::uint8_t> bytes(values + 4 * std::size_t(kRecords * slots) * lines.size());
    ByteWriter out(bytes.data(), bytes.size());
    out.U16(3).U16(0);
    SldEncodeHeader(3, g_header, out);
    // An encoder that writes nothing leaves the position short of the header's end. Stopping here
    // lets the test skip instead of failing on an empty file.
    if (out.Position() != std::size_t(kSldVersionSize + kSldHeaderSize)) return false;
    out.I16(0);
    for (const SldVariable& v : g_variables) SldEncodeVariable(3, v, out);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SldLine line;
      line.records = kRecords;
      line.number = lines[i].number;
      line.type = 1;
      line.direction = 1;
      // Counted from the start of the file. If slots were 3, a line would take 60 bytes and the
      // line at index 2 would begin 120 bytes after the first value.
      line.dataOffset = std::int32_t(values + 4 * std::size_t(kRecords * slots) * i);
      line.start.date = lines[i].date;
      std::strcpy(line.name, lines[i].name);
      SldEncodeLine(3, line, out);
    }
    // The values are just a running count. They fill the file to the size that the line offsets
    // promise.
    for (std::size_t i = 0; i < std::size_t(kRecords * slots) * lines.size(); ++i)
      out.F32(float(i));
    EXPECT_TRUE(out.Ok());
    std::string path = Write("survey.sld", std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    return true;
  }
};

// The last line has index 2 but number 1, so a chooser that returned the number instead of the
// index would be caught.
const std::vector<TestLine> kLines = {
    {"L10", 10, {1996, 5, 2}}, {"L20", 20, {1996, 5, 2}}, {"T1", 1, {1996, 5, 3}}};

TEST_F(ChooseLineTest, WithoutASurveyLayerNothingIsAsked) {
  // No script is queued, because no dialog should open.
  EXPECT_EQ(ChooseFlightLine(nullptr), -1);
}

TEST_F(ChooseLineTest, TheChosenRowIsTheLinesIndex) {
  if (!Survey(kLines, 1))
    GTEST_SKIP() << "needs the survey-line-data module's encoders and line reader";
  TestScriptDialog(IDD_CHOOSE_LINE, Script()
                                        .Call([](HWND dlg) {
                                          HWND combo = GetDlgItem(dlg, IDC_CHL_LINES);
                                          // ASSERT in a callback leaves the callback alone, not
                                          // the test. It still keeps the row checks below from
                                          // running on a wrong list.
                                          ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
                                          EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
                                          char row[200] = "";
                                          SendMessage(combo, CB_GETLBTEXT, 2,
                                                      reinterpret_cast<LPARAM>(row));
                                          // The name is padded with blanks to a column, so at
                                          // least two follow "T1".
                                          EXPECT_EQ(std::string(row).substr(0, 4), "T1  ");
                                        })
                                        .Select(IDC_CHL_LINES, 2)
                                        .Press(IDOK));
  EXPECT_EQ(ChooseFlightLine(nullptr), 2);
  TestScriptDialog(IDD_CHOOSE_LINE, Script().Select(IDC_CHL_LINES, 1).Press(IDCANCEL));
  // Row 1 was selected before Cancel, and the answer is still -1.
  EXPECT_EQ(ChooseFlightLine(nullptr), -1);
}

TEST_F(ChooseLineTest, ALayerOfOnlyXAndYGivesNoLine) {
  // No measured variables: the file holds X and Y alone. The dialog still opens and OK is pressed
  // on a valid row, but the result is -1, the same as for Cancel.
  if (!Survey(kLines, 0))
    GTEST_SKIP() << "needs the survey-line-data module's encoders and line reader";
  TestScriptDialog(IDD_CHOOSE_LINE, Script().Select(IDC_CHL_LINES, 1).Press(IDOK));
  EXPECT_EQ(ChooseFlightLine(nullptr), -1);
}

// A line record that does not fit the file is said, and no dialog stays open.
TEST_F(ChooseLineTest, ALineThatCannotBeReadClosesTheDialog) {
  if (!Survey(kLines, 1))
    GTEST_SKIP() << "needs the survey-line-data module's encoders and line reader";
  // The layer refers to this header, so the new count takes effect without loading again. The
  // fourth record would lie where the values begin.
  g_header.lines = 4;  // one more than the file holds
  TestClearAnswers();
  TestAnswerMessageBox(IDOK, "Open/read error");
  // A return of -1 together with the used answer shows that the error was reported once and the
  // choice given up.
  EXPECT_EQ(ChooseFlightLine(nullptr), -1);  // closed while opening: nothing to script
  EXPECT_EQ(TestPendingAnswers(), 0);
}

}  // namespace
