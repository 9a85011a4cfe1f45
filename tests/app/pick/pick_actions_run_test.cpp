// Pick actions run: programs as argument vectors after one question per program and layer,
// never from the current folder; documents, addresses and pictures opened only when they are
// what they claim; help topics and keywords in the help window; another copy; the plain id's
// boxes; the menu of several actions; list changes from a pick or a legend cell applied only
// once the pick has unwound, a list so opened taking no association or menu lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/desktop/help.h"
#include "app/legends/theme_legend.h"
#include "app/map/mapwnd.h"
#include "app/pick/pick_menu.h"
#include "app/pick/pick_run.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/launch.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/viewer_ids.h"
#include "tests/layers/asx_fixtures.h"
#include "tests/support/map_window.h"
#include "tests/support/memory_dc.h"
#include "tests/support/temp_tree.h"

namespace {

// Runs pick action texts through PickRunActionMenu and PickRunAction and checks their effects,
// with launches, sounds and help calls recorded and message boxes, menus and dialogs answered from
// queues. PickRunTest builds a temporary tree with a program on PATH and a layer file whose folder
// is the base for relative names. Answers must be queued before the pick that needs them.
// PickListTest adds a shape layer with a themed legend; there a pick leaves its list change
// pending, and pumping messages applies it once the pick is over.
struct HelpCall {
  std::string file;
  UINT command;
  std::string data;  // the number, or the text
};
std::vector<HelpCall> g_help;
BOOL RecordHelp(HWND, LPCSTR file, UINT command, DWORD_PTR data) {
  // Only the keyword commands pass a string pointer in data; for the others it is a plain number
  // and must not be dereferenced.
  const bool text = command == HELP_KEY || command == HELP_PARTIALKEY;
  g_help.push_back(
      {file, command, text ? std::string(reinterpret_cast<LPCSTR>(data)) : std::to_string(data)});
  return TRUE;
}

// A valid PCM WAV of a few silent samples.
std::string Wav() {
  // WAV fields are little-endian, so the bytes are split out by hand, lowest first, whatever the
  // host's order.
  auto u32 = [](std::uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  const std::string samples(16, '\0');
  // The RIFF size leaves out its own first 8 bytes: 36 + 16 = 52 for a file of 60. The format is
  // 16-bit mono at 8000 Hz, hence 16000 bytes a second and 2 to a frame, so 16 bytes make 8
  // samples.
  return "RIFF" + u32(36 + std::uint32_t(samples.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
         u32(8000) + u32(16000) + u16(2) + u16(16) + "data" + u32(std::uint32_t(samples.size())) +
         samples;
}

// Windows, options, the layer list and the recorders are global, so SetUp resets them before each
// test and TearDown detaches whatever points into the fixture.
class PickRunTest : public TempTreeTest {
 protected:
  PickRunTest() : TempTreeTest("pickrun") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestResetWindows();
    TestClearDialogScripts();
    FdlRemoveAll();
    AsxRegisterLayerType();
    MapState() = MapWindowState{};
    OptionsSetDefaults(&Options());
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    // A Yes is remembered per program and layer; one left from an earlier test would suppress the
    // question that a later test expects.
    PickForgetRunConsents();
    PlatformRecordLaunches(&launches_);
    PlatformRecordSounds(&sounds_);
    g_help.clear();
    HelpSetViewer(RecordHelp);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // After bin come ".", an empty entry, which by custom also means the current folder, and a
    // relative one. The program search has to pass over all three.
    setenv("PATH", ((root_ / "bin").string() + ":.::relative:" + oldPath_).c_str(), 1);
    Executable("bin/tool");
    // The file's content does not matter here, only its folder: relative names resolve against it
    // and programs start in it.
    layer_ = Write("data/layer.bob", "");
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    HelpSetViewer(nullptr);
    PlatformRecordLaunches(nullptr);
    PlatformRecordSounds(nullptr);
    FdlRemoveAll();
    TestResetWindows();
    // A script still waiting means that a dialog the test expected never opened.
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TempTreeTest::TearDown();
  }
  std::string Executable(const std::string& name, const std::string& bytes = "#!/bin/sh\n") {
    std::string path = Write(name, bytes);
    // The execute bit is what these tests use to tell a program from a document, so it is set
    // explicitly.
    chmod(path.c_str(), 0755);
    return path;
  }
  // Runs the text as a pick of the layer with this id would.
  int Pick(const std::string& text, LONG layerId = 7, const std::string& file = "") {
    // The id counts for the run question, which is asked per layer, and the point is where the
    // menu may open. The tests read 1 as an action that worked and 0 as one refused, failed or
    // absent.
    return PickRunActionMenu(map_, layerId, text.c_str(), (file.empty() ? layer_ : file).c_str(),
                             "", "", "style", "Point", POINT{40, 30}, nullptr, 0);
  }
  std::vector<std::string> Argv(std::size_t i = 0) {
    // A launch that never happened gives an empty vector, so a comparison fails instead of reading
    // past the end.
    return i < launches_.size() ? launches_[i].argv : std::vector<std::string>{};
  }

  HWND map_ = nullptr;
  std::vector<LaunchRecord> launches_;
  std::vector<std::string> sounds_;
  std::string oldPath_, layer_;
};

TEST_F(PickRunTest, ProgramsRunAsArgumentVectorsAfterOneQuestionPerProgramAndLayer) {
  const std::string tool = (root_ / "bin/tool").string();
  // The question has to show the program's full path, not the bare name typed in the action,
  // followed by the arguments as written.
  TestAnswerMessageBox(IDYES, "Run " + tool + " 'a;b' $(id) `id` |x a,b ?");
  ASSERT_EQ(Pick("[r]tool 'a;b' $(id) `id` |x a,b"), 1);
  // No shell reads the text: single quotes, $( ), backticks, | and ; stay ordinary characters, and
  // the words split at spaces.
  EXPECT_EQ(Argv(), (std::vector<std::string>{tool, "'a;b'", "$(id)", "`id`", "|x", "a,b"}));
  EXPECT_EQ(launches_[0].workingDir, (root_ / "data").string());
  const TestMessageBoxSeen box = TestLastMessageBoxes().back();
  // The second button of a Yes/No box is No, so pressing Enter at once does not run the program.
  EXPECT_EQ(box.style & MB_DEFBUTTON2, MB_DEFBUTTON2);
  // The low four bits of the style hold the button set.
  EXPECT_EQ(box.style & 0xF, MB_YESNO);
  // Asked once for the program and layer; another layer asks again, and No runs nothing.
  EXPECT_EQ(Pick("[r]tool \"one word\""), 1);
  // The earlier Yes covers the program with other arguments too. Double quotes group words and are
  // removed.
  EXPECT_EQ(Argv(1), (std::vector<std::string>{tool, "one word"}));
  TestAnswerMessageBox(IDNO, "Run " + tool);
  EXPECT_EQ(Pick("[r]tool", 8), 0);
  // Still the two launches of layer 7: the No for layer 8 started nothing.
  EXPECT_EQ(launches_.size(), 2u);
  EXPECT_EQ(TestLastMessageBoxes().size(), 2u);
  // However long the arguments, the question shows all of them.
  const std::string longArgument(3000, 'x');
  // Layer 9 has given no answer yet, so the question is sure to come up again.
  TestAnswerMessageBox(IDNO, "Run " + tool + " " + longArgument + " end ?");
  EXPECT_EQ(Pick("[r]tool " + longArgument + " end", 9), 0);
  EXPECT_EQ(TestLastMessageBoxes().size(), 3u);
  // A program that did not start is no success.
  PlatformRecordLaunches(&launches_, {LaunchResult::kNotStarted, 0});
  // Layer 7 already has its Yes, so no question comes and the 0 is due to the failed start alone.
  EXPECT_EQ(Pick("[r]tool"), 0);
}

TEST_F(PickRunTest, ProgramsAreNeverTakenFromTheCurrentFolder) {
  // This file and cwd/bin/tool are decoys: each would be found if the current folder were
  // searched.
  const std::string here = Executable("cwd/planted");
  Executable("cwd/bin/tool");
  const std::string beside = Executable("data/helper");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir((root_ / "cwd").string().c_str()), 0);
  EXPECT_EQ(Pick("[r]planted"), 0);      // not on PATH ("." and relative entries skipped)
  EXPECT_EQ(Pick("[r]bin/planted"), 0);  // relative: beside the layer, where there is none
  // The text is the program, a space, the arguments and " ?", so with no arguments two spaces
  // stand before the question mark.
  TestAnswerMessageBox(IDYES, "Run " + beside + "  ?");
  EXPECT_EQ(Pick("[r]./helper"), 1);  // beside the layer's file
  TestAnswerMessageBox(IDYES, "Run " + (root_ / "bin/tool").string());
  EXPECT_EQ(Pick("[r]tool"), 1);  // PATH's, not ./bin/tool of the current folder
  EXPECT_EQ(Pick("[r]" + (root_ / "data/layer.bob").string()), 0);  // not executable
  EXPECT_EQ(Pick("[r]"), 0);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_EQ(std::string(after), (root_ / "cwd").string());  // each run kept the current folder
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  ASSERT_EQ(chdir(cwd), 0);
  // Only the two confirmed picks launched something; the other four ended before that.
  ASSERT_EQ(launches_.size(), 2u);
  EXPECT_EQ(Argv(0)[0], beside);
  EXPECT_EQ(Argv(1)[0], (root_ / "bin/tool").string());
  EXPECT_FALSE(here.empty());
}

TEST_F(PickRunTest, DocumentsAndAddressesOpenOnlyWhenPlain) {
  const std::string readme = Write("data/readme.txt", "hello");
  const std::string script = Executable("data/run.sh");
  // This file has no execute bit, but its Exec line names a command to run, so it must not pass as
  // a plain document.
  const std::string desktop = Write("data/app.desktop", "[Desktop Entry]\nExec=x\n");
  EXPECT_EQ(Pick("[e]https://example.org/a?b=c&d=e"), 1);
  EXPECT_EQ(Pick("[e]mailto:someone@example.org"), 1);
  EXPECT_EQ(Pick("[e]readme.txt"), 1);
  ASSERT_EQ(launches_.size(), 3u);
  // The & and ? stay inside one argument, since no shell splits the address.
  EXPECT_EQ(Argv(0), (std::vector<std::string>{"xdg-open", "https://example.org/a?b=c&d=e"}));
  EXPECT_EQ(Argv(1).back(), "mailto:someone@example.org");
  // The relative name was resolved beside the layer before it was handed on.
  EXPECT_EQ(Argv(2), (std::vector<std::string>{"xdg-open", readme}));
  EXPECT_TRUE(TestLastMessageBoxes().empty());
  // Anything else is asked about first: an executable, a desktop entry, another scheme.
  TestAnswerMessageBox(IDNO, "Run " + script + "  ?");
  EXPECT_EQ(Pick("[e]run.sh"), 0);
  TestAnswerMessageBox(IDNO, "Run " + desktop);
  EXPECT_EQ(Pick("[e]app.desktop"), 0);
  TestAnswerMessageBox(IDYES, "Run smb://host/share  ?");
  EXPECT_EQ(Pick("[e]smb://host/share"), 1);
  // After a Yes the address still goes to the opener as one argument, just as the plain ones do.
  EXPECT_EQ(Argv(3), (std::vector<std::string>{"xdg-open", "smb://host/share"}));
  EXPECT_EQ(launches_.size(), 4u);
}

TEST_F(PickRunTest, PicturesOpenOnlyWhenTheirBytesAreAPicture) {
  // The name, the leading bytes and the execute bit vary apart from each other, so a case shows
  // which of them decides. Where bytes after a zero matter the string is built with a length,
  // because the constructor from a literal stops at the first zero.
  const struct {
    const char* name;
    std::string bytes;
    bool executable;
    bool opens;
  } cases[] = {
      {"a.bmp", "BM\x36\x00", false, true},
      {"b.png", "\x89PNG\r\n\x1a\n....", false, true},
      {"c.jpg", "\xFF\xD8\xFF\xE0", false, true},
      {"d.gif", "GIF89a..", false, true},
      {"e.tif", std::string("II*\0", 4) + "....", false, true},
      {"f.dib", std::string("\x28\0\0\0", 4) + "....", false, true},
      {"g.bmp", "#!/bin/sh\nrm -rf ~\n", false, false},  // a script named as a picture
      {"h.bmp", "BM\x36\x00", true, false},              // a picture that may run
      {"i.bmp", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Argv() reads the first record, so each case starts from an empty list.
    launches_.clear();
    const std::string path = Write(std::string("data/") + c.name, c.bytes);
    if (c.executable) chmod(path.c_str(), 0755);
    EXPECT_EQ(Pick(std::string("[p]") + c.name), c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(Argv(), (std::vector<std::string>{"xdg-open", path}));
    } else {
      EXPECT_TRUE(launches_.empty());
    }
  }
  EXPECT_EQ(Pick("[p]nowhere"), 0);
  // A file that fails the test is refused outright; unlike a document, it is not offered with a
  // question.
  EXPECT_TRUE(TestLastMessageBoxes().empty());
}

TEST_F(PickRunTest, HelpTopicsAndKeywordsReachTheHelpWindow) {
  const std::string help = Write("data/guide.hlp", "x");
  EXPECT_EQ(Pick("[h]42@guide"), 1);
  // The extension given is replaced: guide.txt, like the bare guide, leads to guide.hlp.
  EXPECT_EQ(Pick("[z]road map@guide.txt"), 1);
  EXPECT_EQ(Pick("[h]JumpID(\"\",\"x\") ; ExecProgram(\"rm\")@guide"), 1);
  // Each of the three picks makes two calls, the first to set the file and the second with the
  // topic, so the topics are at 1, 3 and 5.
  ASSERT_EQ(g_help.size(), 6u);
  EXPECT_EQ(g_help[0].command, HELP_FORCEFILE);
  EXPECT_EQ(g_help[0].file, help);
  EXPECT_EQ(g_help[1].command, HELP_CONTEXT);
  // A topic made of digits goes as a context number; the text topic below goes as a key.
  EXPECT_EQ(g_help[1].data, "42");
  EXPECT_EQ(g_help[3].command, HELP_PARTIALKEY);
  EXPECT_EQ(g_help[3].data, "road map");
  EXPECT_EQ(g_help[5].command, HELP_KEY);  // one topic name, quotes and all, never a macro
  // Each space turns into an underscore, so " ; " becomes "_;_" and the semicolon no longer stands
  // apart.
  EXPECT_EQ(g_help[5].data, "JumpID(\"\",\"x\")_;_ExecProgram(\"rm\")");
  EXPECT_TRUE(HelpWasUsed());
  EXPECT_EQ(Pick("[h]1@absent"), 0);  // no help file: nothing asked of the help window
  EXPECT_EQ(g_help.size(), 6u);
  HelpSetViewer(nullptr);  // a help that refuses is no success
  EXPECT_EQ(Pick("[z]x@guide"), 0);
}

TEST_F(PickRunTest, SoundsPlayAsynchronouslyFromTheirFile) {
  const std::string wav = Write("data/ding.wav", Wav());
  EXPECT_EQ(Pick("[s]ding"), 1);
  ASSERT_EQ(sounds_.size(), 1u);
  // The record may hold more than the path, so the path is only searched for.
  EXPECT_NE(sounds_[0].find(wav), std::string::npos);
  // Missing, damaged or not a WAV: nothing plays and the action failed.
  Write("data/cut.wav", Wav().substr(0, 30));
  Write("data/text.wav", "just text, no RIFF header");
  // cut.wav ends after 30 bytes, inside the format chunk that runs to byte 36, so it has no sample
  // data at all.
  for (const char* text : {"[s]nowhere", "[s]cut", "[s]text.wav", "[s]"})
    EXPECT_EQ(Pick(text), 0) << text;
  EXPECT_EQ(sounds_.size(), 1u);
}

TEST_F(PickRunTest, AnotherCopyTakesTheWordsButNoAssociationOrMenuOption) {
  // Both -fa and -MENU are left out of the new copy's arguments, while -view stays, so not every
  // option is dropped.
  EXPECT_EQ(Pick("[*]#-view=1:2:3:4 \"my list.fdl\" -fa=always -MENU=m.ini a;b"), 1);
  EXPECT_EQ(Pick("[*]other.fdl"), 1);  // a copy that started is a success
  ASSERT_EQ(launches_.size(), 2u);
  // The copy is started from this program's own path, not looked up by name.
  const std::string exe = PlatformExecutablePath();
  // The leading # is not passed on, and the quoted list name arrives as one word without its
  // quotes.
  EXPECT_EQ(Argv(0), (std::vector<std::string>{exe, "-view=1:2:3:4", "my list.fdl", "a;b"}));
  EXPECT_EQ(Argv(1), (std::vector<std::string>{exe, "other.fdl"}));
  // Starting another copy of the program itself needs no consent.
  EXPECT_TRUE(TestLastMessageBoxes().empty());
}

TEST_F(PickRunTest, PlainIdsShowIdStyleAndPlace) {
  PickActionList list;
  ASSERT_EQ(PickActionsParse(&list, layer_.c_str(), "DH5"), 1);
  PickedPlace point;
  point.kind = kPlacePoint;
  // A point holds x and y in metres, then the two degree values. Metres are cut to whole numbers,
  // not rounded: 500123.7 shows as 500123.
  const float p[] = {500123.7f, 5400456.2f, -93.25f, 48.5f};
  for (int i = 0; i < 4; ++i) point.values[i] = p[i];
  PickedPlace extent;
  extent.kind = kPlaceExtent;
  // An extent holds the x range and the y range in metres, then both again in degrees. The box
  // prints degrees first, so values 4 and 5 come before 0 and 1, and 100.9 shows as 100.
  const float e[] = {100.9f, 200.2f, 300, 400, 93.5f, 93.25f, -1.5f, 2};
  for (int i = 0; i < 8; ++i) extent.values[i] = e[i];
  // Three answers for four calls: the last call names an action past the end of the list and shows
  // no box.
  for (int i = 0; i < 3; ++i) TestAnswerMessageBox(IDOK);
  EXPECT_EQ(PickRunAction(&list, map_, 0, 0, "", "", "holes", "Point", nullptr, 0), 1);
  EXPECT_EQ(PickRunAction(&list, map_, 0, 0, "", "", "holes", "Point", &point, 2.5f), 1);
  // A null style is accepted and printed as empty.
  EXPECT_EQ(PickRunAction(&list, map_, 0, 0, "", "", nullptr, "Polygon", &extent, 0), 1);
  EXPECT_EQ(PickRunAction(&list, map_, 0, 1, "", "", "", "", nullptr, 0), 0);  // no such action
  const auto& boxes = TestLastMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, layer_);
  EXPECT_EQ(boxes[0].text, "Id: DH5\nStyle: holes\n");
  EXPECT_EQ(boxes[1].text,
            "Value:\t2.5, id=\"DH5\"\nStyle:\tholes\n(x,y):\t(500123,5400456) m\n"
            "\t(93.25 E,48.5 N) degrees");
  EXPECT_EQ(boxes[2].text,
            "Id: DH5\nStyle: \nX Extent: [93.5,93.25] deg, [100,200] m\n"
            "Y Extent: [-1.5,2] deg, [300,400] m\n");
}

TEST_F(PickRunTest, InfoSectionsShowInTheDescriptionDialog) {
  // A section begins at the line with # and its id. In the action, the id stands before the @ and
  // the file name after it, here without its extension.
  Write("data/notes.aoi", "#A12\nGranite\n");
  std::string caption, text;
  TestDialogScript s;
  // The caption is read while the dialog is open, because it is gone once OK is pressed. The
  // variables are captured by reference and must outlive the pick.
  s.Call([&](HWND dlg) {
    char buffer[512] = {};
    GetWindowText(dlg, buffer, sizeof buffer);
    caption = buffer;
  });
  s.Press(IDOK);
  TestScriptDialog(IDD_OBJECT_DESCRIPTION, s);
  EXPECT_EQ(Pick("[i]A12@notes"), 1);
  EXPECT_EQ(caption, "Description of Point 'A12' from notes.aoi");
  // An id with no section brings a message box instead of the dialog, and the pick counts as
  // failed.
  TestAnswerMessageBox(IDOK, "Item Id:     B1 (MISSING)");
  EXPECT_EQ(Pick("[i]B1@notes"), 0);
}

TEST_F(PickRunTest, SeveralActionsAreOfferedUntilTheMenuIsClosed) {
  // The menu returns after each action until it is answered with 0, so the answers are queued in
  // the order the menus appear: two choices, then the close.
  TestAnswerPopupMenu(1002);  // the plain id
  TestAnswerMessageBox(IDOK, "Id: A1");
  TestAnswerPopupMenu(1003);  // the address
  TestAnswerPopupMenu(0);
  Options().pickMenuAtPoint = TRUE;
  // Closing the last menu does not undo the success of the actions run before it.
  EXPECT_EQ(Pick("A1[e]https://x.org"), 1);
  const auto& menus = TestLastPopupMenus();
  ASSERT_EQ(menus.size(), 3u);
  // Two entries stand ahead of the actions, so the actions are items 2 and 3, with the ids 1002
  // and 1003 answered above.
  ASSERT_EQ(menus[0].items.size(), 4u);
  EXPECT_EQ(menus[0].items[0], "Choices are:");
  EXPECT_EQ(menus[0].items[2], "id='A1'");
  EXPECT_EQ(menus[0].items[3], "execute 'https://x.org'");
  POINT at{40, 30};
  // The menu is placed in screen coordinates, while Pick passes its point in the map window's own.
  ClientToScreen(map_, &at);
  EXPECT_EQ(menus[0].x, at.x);
  EXPECT_EQ(menus[0].y, at.y);
  EXPECT_EQ(launches_.size(), 1u);
  // Without "-pp" the menu stands at the window's corner; closing it at once runs nothing.
  Options().pickMenuAtPoint = FALSE;
  TestAnswerPopupMenu(0);
  EXPECT_EQ(Pick("A1[i]x"), 0);
  POINT corner{0, 0};
  ClientToScreen(map_, &corner);
  EXPECT_EQ(TestLastPopupMenus().back().x, corner.x);
  EXPECT_EQ(Pick(""), 0);
  // Records count from 1, so there is no record 0 to show.
  EXPECT_EQ(Pick("[d]#0"), 0);
}

TEST_F(PickRunTest, TheRecordViewersMoreInfoRunsTheRecordsActions) {
  // The fields of the PICKACTION column hold action texts of their own, which the viewer offers
  // for the record on show.
  ASSERT_TRUE(asxfix::WriteDbf((root_ / "data/sites.dbf").string(),
                               {{'C', "NAME", 10}, {'C', "PICKACTION", 60}},
                               {{"Camp", "S1[e]https://x.org/camp"}, {"Pit", ""}}));
  TestDialogScript s;
  // The button's state is checked before the script presses it.
  s.Call([](HWND dlg) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_RV_MORE_INFO))); });
  s.Press(IDC_RV_MORE_INFO).Press(IDOK);
  TestScriptDialog(IDD_RECORD_VIEWER, s);
  // Ids follow the actions from the first on, so adding 1 picks the second, the address.
  TestAnswerPopupMenu(kViewerActionFirstId + 1);
  EXPECT_EQ(Pick("[d]#1@sites"), 1);
  ASSERT_EQ(TestLastPopupMenus().size(), 1u);
  // Unlike the pick's own menu, this one has no heading, only the record's actions.
  EXPECT_EQ(TestLastPopupMenus()[0].items,
            (std::vector<std::string>{"id='S1'", "execute 'https://x.org/camp'"}));
  EXPECT_EQ(Argv(), (std::vector<std::string>{"xdg-open", "https://x.org/camp"}));
  // A record without actions leaves "&More info" disabled.
  TestDialogScript pit;
  pit.Call([](HWND dlg) { EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_RV_MORE_INFO))); });
  pit.Press(IDOK);
  TestScriptDialog(IDD_RECORD_VIEWER, pit);
  // Showing the record is the success here, whether or not it has actions.
  EXPECT_EQ(Pick("[d]#2@sites"), 1);
}

class PickListTest : public PickRunTest {
 protected:
  void SetUp() override {
    PickRunTest::SetUp();
    asxfix::WritePolygons(root_.string());
    // The UNIT rows form one theme: its type, its title and then one row per value. Only Qa has an
    // action, which replaces the list with other.asx when its legend cell is clicked.
    ASSERT_TRUE(asxfix::WriteDbf((root_ / "themes.dbf").string(),
                                 {{'C', "KEY", 12},
                                  {'C', "ITEM", 12},
                                  {'C', "DESC", 20},
                                  {'C', "COLOUR", 22},
                                  {'C', "STYLE", 20},
                                  {'C', "PICKACTION", 40}},
                                 {{"UNIT", "Type", "Fill"},
                                  {"UNIT", "Title", "Units", "black"},
                                  {"UNIT", "Qa", "Sand", "red", "", "[*]-other.asx"},
                                  {"UNIT", "Qb", "Till", "green"}}));
    for (const char* name : {"layer.asx", "other.asx"})
      Write(name,
            "[ShapeFile]\nFileName=units.shp\nProjection=proj=utm,ellps=clrk66,zone=15\n"
            "[Display]\nFill=@UNIT,themes.dbf,showall\nAttributes=units.dbf\n");
    MoveWindow(map_, 0, 0, 900, 600, TRUE);
    ASSERT_TRUE(FdlAddFile(map_, (root_ / "layer.asx").string().c_str(), "", FALSE, 0));
    // Messages posted while the layer was loaded are handled here, so that a later pump shows only
    // what the test caused.
    TestPumpMessages();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Entry 0 is not one of the opened files, so a count of 3 means two names.
    for (int i = 1; i < FdlGetCount(); ++i) names.push_back(PathName(FdlGetEntry(i)->path));
    return names;
  }
  static std::string PathName(const std::string& path) {
    // Without a slash the search gives npos, and npos + 1 wraps to 0, so the whole name is
    // returned.
    return path.substr(path.find_last_of('/') + 1);
  }
};

TEST_F(PickListTest, AddingAndReplacingWaitUntilThePickHasUnwound) {
  // The layer's real id is used here, since these picks come from an entry that is in the list.
  const LONG id = FdlGetEntry(1)->id;
  PickActionList list;
  ASSERT_EQ(PickActionsParse(&list, (root_ / "layer.asx").string().c_str(), "[*]+ \"other.asx\""),
            1);
  {
    // PickRunAction is called directly, so the scope marks the pick as running. The change may be
    // applied only after the closing brace.
    PickRunScope pick;
    EXPECT_EQ(PickRunAction(&list, map_, id, 0, "", "", "", "", nullptr, 0), 1);
    TestPumpMessages();  // nothing is posted while the pick runs
    EXPECT_EQ(Names(), (std::vector<std::string>{"layer.asx"}));
  }
  TestPumpMessages();
  EXPECT_EQ(Names(), (std::vector<std::string>{"layer.asx", "other.asx"}));
  EXPECT_EQ(Pick("[*]-layer.asx", id, (root_ / "layer.asx").string()), 1);
  // The pick has returned but both layers are still there; the replacement waits for the pump
  // below.
  EXPECT_EQ(FdlGetCount(), 3);
  TestPumpMessages();
  EXPECT_EQ(Names(), (std::vector<std::string>{"layer.asx"}));
  // Nothing is left pending, so a change is applied once and not repeated.
  EXPECT_FALSE(PickApplyPendingListChanges(map_));
}

TEST_F(PickListTest, ReplacingFromALegendCellKeepsTheLegendUntilItsClickIsDone) {
  // The map and the legends are brought up to date first, because the theme's legend window has to
  // exist before its cells can be used.
  UpdateMapView(map_, TRUE);
  ThemeLegendRefreshWindows();
  TestPumpMessages();
  ShapeLayer* layer = AsxLayerOf(FdlGetEntry(1));
  ASSERT_NE(layer, nullptr);
  ThemeBlock* block = &layer->fillTheme;
  ASSERT_NE(block->legendWindow, nullptr);
  {  // drawn as its window draws it, so that its cells are recorded
    MemoryDc paper(200, 400);
    // The cells are recorded in the units of this y-up mapping, which the click position below
    // relies on.
    SetMapMode(paper.dc, MM_LOMETRIC);
    SetViewportOrgEx(paper.dc, 0, paper.h, nullptr);
    RECT r = {0, 0, paper.w, paper.h};
    DPtoLP(paper.dc, reinterpret_cast<POINT*>(&r), 2);
    LegendDrawTheme(block->legendWindow, paper.dc, r, block);
  }
  ASSERT_GT(block->legendItemCount, 0);
  // The first cell belongs to Qa, the value that has an action.
  const LegendItemRect cell = block->legendItems[0];
  // The cell's y is its upper edge and y grows upwards, so half the height is subtracted to reach
  // the middle.
  const int x = cell.x + block->legendCellWidth / 2, y = cell.y - block->legendCellHeight / 2;
  // The handle is copied now, because block points into the layer and the replacement takes that
  // layer away.
  HWND legend = block->legendWindow;
  // SendMessage returns only after the click has been handled, so the checks below see the state
  // after the handler but before any posted message.
  SendMessage(legend, WM_RBUTTONDOWN, 0, MAKELPARAM(WORD(x), WORD(y)));
  EXPECT_TRUE(IsWindow(legend));
  EXPECT_EQ(Names(), (std::vector<std::string>{"layer.asx"}));
  // The same layer object is still in place, so the handler could go on using its theme until it
  // returned.
  EXPECT_EQ(AsxLayerOf(FdlGetEntry(1)), layer);
  TestPumpMessages();
  EXPECT_EQ(Names(), (std::vector<std::string>{"other.asx"}));
  // The legend window goes away together with the layer it belonged to.
  EXPECT_FALSE(IsWindow(legend));
}

TEST_F(PickListTest, AListOpenedByAnActionTakesNoAssociationOrMenuLines) {
  // The list lies in data, so ../other.asx leads back to the layer in the root folder.
  Write("data/more.fdl", "-fa=always\n-MENU=menu.ini\n-title=From the list\n../other.asx\n");
  TestAnswerMessageBox(IDOK, "-fa=always: not taken from a list opened by a pick action.");
  EXPECT_EQ(Pick("[*]+more.fdl"), 1);
  TestPumpMessages();
  EXPECT_EQ(Names(), (std::vector<std::string>{"layer.asx", "other.asx"}));
  // Only the two refused lines are skipped; the title and the layer from the same list still take
  // effect.
  EXPECT_STREQ(Program().mapTitle, "From the list");
  // One box reports both refused lines, so a single queued answer is enough.
  const std::string box = TestLastMessageBoxes().back().text;
  EXPECT_NE(box.find("-MENU=menu.ini: not taken"), std::string::npos);
}

}  // namespace
