// Launching other programs, the system's version, and the multiple-selection walk.
#include "library/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/help.h"
#include "platform/launch.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/commdlg.h"

namespace {

// Checks program launching, document opening, help, the version text, the walk over a multiple
// selection and the question asked before a file is overwritten. The first tests start real
// processes, while ShellTest has each launch recorded in a vector, so that a test can inspect the
// words and choose the outcome. Message boxes and file dialogs take their answers from queues
// filled before the call, and the fixtures check afterwards that none is left over. The working
// directory belongs to the whole process, so tests compare it before and after a call.
std::string CurrentDir() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(PlatformLaunchTest, ReportsWhatReallyHappened) {
  // A program that ends with exit code 0 counts as kStarted, the same as one still running; a
  // nonzero exit gives kFailed with the code.
  EXPECT_EQ(PlatformLaunch({"true"}, "").kind, LaunchResult::kStarted);
  LaunchResult failed = PlatformLaunch({"sh", "-c", "exit 3"}, "");
  EXPECT_EQ(failed.kind, LaunchResult::kFailed);
  EXPECT_EQ(failed.exitCode, 3);
  // A program that cannot be found must stay distinct from one that ran and failed, so this is
  // kNotStarted and not kFailed.
  EXPECT_EQ(PlatformLaunch({"no-such-program-kestrov"}, "").kind, LaunchResult::kNotStarted);
  EXPECT_EQ(PlatformLaunch({"sleep", "3"}, "", 200).kind, LaunchResult::kStarted);  // still running
}

TEST(PlatformLaunchTest, ArgumentsWithBlanksAndShellCharactersStayWhole) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/kestrov_launch_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/out file.txt";
  // If the words were ever joined into a shell command line, the semicolon would run touch and
  // create the file checked for at the end, and $HOME would be expanded.
  std::string hostile = "a b; touch " + std::string(dir) + "/pwned & echo $HOME";
  // After the script, sh takes "sh" as $0, the hostile text as $1 and the output path as $2.
  // printf '%s' adds no newline, so the file can be compared exactly. Reading it straight
  // afterwards relies on the launch having waited for this short script.
  ASSERT_EQ(
      PlatformLaunch({"sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", hostile, out}, dir).kind,
      LaunchResult::kStarted);
  std::FILE* f = std::fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char text[256] = {};
  // Reading one byte less than the array holds keeps a zero from the initialiser as the
  // terminator.
  std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(text), hostile);
  EXPECT_NE(access((std::string(dir) + "/pwned").c_str(), F_OK), 0);
}

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    TestClearAnswers();
    // With no result given, a recorded launch counts as a success; tests of failures call this
    // again with the result they need.
    PlatformRecordLaunches(&launches_);
  }
  void TearDown() override {
    // The recorder holds the address of a member, so it must be detached before the fixture is
    // destroyed.
    PlatformRecordLaunches(nullptr);
    // An answer still queued means that an expected message box was never shown.
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
  std::vector<LaunchRecord> launches_;
};

TEST_F(ShellTest, DocumentsOpenThroughTheDesktopOpener) {
  std::string before = CurrentDir();
  EXPECT_TRUE(ShellOpenDocument(nullptr, "/data/my survey/notes.txt"));
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0].argv, (std::vector<std::string>{"xdg-open", "/data/my survey/notes.txt"}));
  // The working directory is the folder part of the document's path.
  EXPECT_EQ(launches_[0].workingDir, "/data/my survey");
  EXPECT_TRUE(ShellOpenDocument(nullptr, "https://example.org/a b"));
  // A web address also contains slashes, but it has no folder to start in, so the directory stays
  // empty.
  EXPECT_EQ(launches_[1].workingDir, "");
  EXPECT_EQ(CurrentDir(), before);
}

TEST_F(ShellTest, AFailedOpenIsReported) {
  PlatformRecordLaunches(&launches_, {LaunchResult::kFailed, 3});
  TestAnswerMessageBox(IDOK, "There is no application associated with this document.");
  EXPECT_FALSE(ShellOpenDocument(nullptr, "/tmp/picture.xyz"));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "/tmp/picture.xyz");
}

TEST_F(ShellTest, NewCopyGetsEachArgumentWhole) {
  EXPECT_TRUE(ShellLaunchNewCopy(nullptr, "/data/my survey/map.fdl", "-title=Two words"));
  ASSERT_EQ(launches_.size(), 1u);
  // Program, file and option make three words; splitting at the blanks in the file and the option
  // would give more.
  ASSERT_EQ(launches_[0].argv.size(), 3u);
  EXPECT_EQ(launches_[0].argv[0], PlatformExecutablePath());
  EXPECT_EQ(launches_[0].argv[2], "-title=Two words");
  PlatformRecordLaunches(&launches_, {LaunchResult::kNotStarted, 0});
  EXPECT_FALSE(ShellLaunchNewCopy(nullptr, nullptr, nullptr));
}

TEST_F(ShellTest, TerminalsAreTriedInOrderWithTerminalSplitIntoWords) {
  const char* saved = std::getenv("TERMINAL");
  // The value is copied because setenv and unsetenv below may invalidate the pointer returned by
  // getenv.
  std::string keep = saved ? saved : "";
  struct Case {
    const char* terminal;  // null: unset
    std::vector<std::string> first;
    std::string names;
  } cases[] = {
      {nullptr, {"x-terminal-emulator"}, "x-terminal-emulator, xterm"},
      {"  ", {"x-terminal-emulator"}, "x-terminal-emulator, xterm"},
      {"foot", {"foot"}, "$TERMINAL (foot), x-terminal-emulator, xterm"},
      {"kitty --single-instance",
       {"kitty", "--single-instance"},
       "$TERMINAL (kitty --single-instance), x-terminal-emulator, xterm"},
      {"xterm -title 'My shell' -e \"a b\"",
       {"xterm", "-title", "My shell", "-e", "a b"},
       "$TERMINAL (xterm -title 'My shell' -e \"a b\"), x-terminal-emulator, xterm"},
      // no shell: these stay words of the vector
      {"st; rm -rf ~ $(id)",
       {"st;", "rm", "-rf", "~", "$(id)"},
       "$TERMINAL (st; rm -rf ~ $(id)), x-terminal-emulator, xterm"},
  };
  // Since no launch succeeds, ShellOpenDosPrompt goes through its whole list, and the recorded
  // launches show the candidates in order.
  PlatformRecordLaunches(&launches_, {LaunchResult::kNotStarted, 0});
  for (const Case& c : cases) {
    if (c.terminal)
      setenv("TERMINAL", c.terminal, 1);
    else
      unsetenv("TERMINAL");
    launches_.clear();
    EXPECT_FALSE(ShellOpenDosPrompt());
    ASSERT_FALSE(launches_.empty());
    EXPECT_EQ(launches_[0].argv, c.first) << c.names;
    EXPECT_EQ(launches_.back().argv, std::vector<std::string>{"xterm"});
    // A usable TERMINAL adds one candidate ahead of the two fixed ones; an unset or blank one adds
    // none.
    EXPECT_EQ(launches_.size(), c.first[0] == "x-terminal-emulator" ? 2u : 3u);
    EXPECT_EQ(ShellTerminalNames(), c.names);
  }
  if (saved)
    setenv("TERMINAL", keep.c_str(), 1);
  else
    unsetenv("TERMINAL");
}

BOOL g_helpCalled = FALSE;
// Moves the process to the root folder during the call, so the test can tell whether ShellWinHelp
// puts the old directory back.
BOOL ChangingViewer(HWND, LPCSTR, UINT command, DWORD_PTR) {
  g_helpCalled = TRUE;
  (void)!chdir("/");
  return command == HELP_CONTEXT;
}

TEST(ShellHelpTest, HelpKeepsTheCurrentDirectory) {
  std::string before = CurrentDir();
  EXPECT_TRUE(ShellWinHelp(nullptr, "kestrov.hlp", HELP_QUIT, 0));  // no viewer: quit is fine
  EXPECT_FALSE(ShellWinHelp(nullptr, "kestrov.hlp", HELP_CONTEXT, 9006));
  HelpSetViewer(ChangingViewer);
  EXPECT_TRUE(ShellWinHelp(nullptr, "kestrov.hlp", HELP_CONTEXT, 9006));
  EXPECT_TRUE(g_helpCalled);
  EXPECT_EQ(CurrentDir(), before);
  // The viewer is kept between calls, so it is removed here to keep it out of later tests.
  HelpSetViewer(nullptr);
}

TEST(ShellVersionTest, NamesTheRunningSystem) {
  WinVersionInfo info;
  WinVersion(&info);
  EXPECT_EQ(info.kind, 1);
  EXPECT_EQ(std::string(info.text).rfind("Linux ", 0), 0u) << info.text;
  EXPECT_TRUE(WndSetup3dControls(nullptr, 1));
  EXPECT_FALSE(WndSetup3dControls(nullptr, 3));
}

TEST(ShellSelectionTest, NamesWithBlanksStayWhole) {
  // The folder comes first, then the names, each ended by a zero byte. The literal's own
  // terminator adds the empty string that closes the list.
  const char many[] = "/data/a dir\0first file.grx\0second.grx\0";
  char path[256];
  // A null path starts a new walk without returning a name. The position is kept between calls, so
  // two walks cannot be interleaved.
  ASSERT_TRUE(FileNextSelected(many, nullptr, 0));
  ASSERT_TRUE(FileNextSelected(many, path, sizeof path));
  EXPECT_STREQ(path, "/data/a dir/first file.grx");
  ASSERT_TRUE(FileNextSelected(many, path, sizeof path));
  EXPECT_STREQ(path, "/data/a dir/second.grx");
  EXPECT_FALSE(FileNextSelected(many, path, sizeof path));

  // With a single file there is no separate folder entry: the first string is already the full
  // path.
  const char one[] = "/data/only one.grx\0";
  ASSERT_TRUE(FileNextSelected(one, nullptr, 0));
  ASSERT_TRUE(FileNextSelected(one, path, sizeof path));
  EXPECT_STREQ(path, "/data/only one.grx");
  EXPECT_FALSE(FileNextSelected(one, path, sizeof path));
}

TEST(ShellSelectionTest, TokensSplitAtOneSeparator) {
  char text[] = "a,b,,c";
  EXPECT_STREQ(StrNextToken(text, ','), "a");
  EXPECT_STREQ(StrNextToken(nullptr, ','), "b");
  // The two adjacent commas give an empty token, where strtok would skip them. Passing null
  // continues in the text given first.
  EXPECT_STREQ(StrNextToken(nullptr, ','), "");
  EXPECT_STREQ(StrNextToken(nullptr, ','), "c");
  EXPECT_EQ(StrNextToken(nullptr, ','), nullptr);
}

}  // namespace

namespace {

class OutputTest : public testing::Test {
 protected:
  void SetUp() override {
    TestClearAnswers();
    TestClearCommonDialogAnswers();
    char dir[] = "/tmp/kestrov_output_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    existing_ = dir_ + "/old lines.xyz";
    std::FILE* f = std::fopen(existing_.c_str(), "w");
    std::fputs("keep me", f);
    std::fclose(f);
  }
  void TearDown() override {
    EXPECT_EQ(TestPendingAnswers(), 0);
    EXPECT_EQ(TestPendingCommonDialogAnswers(), 0);
    // This also removes the file made read-only by the test, since deleting needs write permission
    // on the folder, not on the file.
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, existing_;
};

TEST_F(OutputTest, ExistingOutputIsConfirmedAndNeverDeletedBeforehand) {
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s/new.xyz", dir_.c_str());
  // The result reads in reverse: FALSE means go ahead and write, TRUE means stop.
  EXPECT_FALSE(FilePrepareOutput(nullptr, path));  // nothing there: go ahead, no question

  std::snprintf(path, sizeof path, "%s", existing_.c_str());
  TestAnswerMessageBox(IDYES, "Error: output file already exists!\nOver-write ?");
  EXPECT_FALSE(FilePrepareOutput(nullptr, path));
  EXPECT_TRUE(std::filesystem::exists(existing_));  // replaced only once the new file is written

  TestAnswerMessageBox(IDNO);
  TestAnswerFileDialog({dir_ + "/other name.xyz"});
  EXPECT_FALSE(FilePrepareOutput(nullptr, path));
  // The path is both input and output: after No, the name picked in the dialog replaces it. That
  // is why the test fills it again before the next step.
  EXPECT_EQ(std::string(path), dir_ + "/other name.xyz");
  EXPECT_EQ(TestFileDialogsSeen().back().title, "Specify Output Filename");

  std::snprintf(path, sizeof path, "%s", existing_.c_str());
  TestAnswerMessageBox(IDNO);
  TestAnswerFileDialog({});  // Cancel: do not write
  EXPECT_TRUE(FilePrepareOutput(nullptr, path));

  chmod(existing_.c_str(), 0444);
  TestAnswerMessageBox(IDYES);
  // The two answers are used in order: Yes to over-writing comes first, and then the read-only
  // message stops the output.
  TestAnswerMessageBox(IDOK, "Can't update: file is read-only");
  EXPECT_TRUE(FilePrepareOutput(nullptr, path));
}

}  // namespace
