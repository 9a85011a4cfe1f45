// Message boxes, fatal exits, memory wrappers and the string loader.
#include "library/msg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/files.h"
#include "library/shell.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace {

// Message boxes are answered from a queue that the whole process shares. It is emptied before and
// after each test so that no answer can serve a box in the next one.
class MsgTest : public testing::Test {
 protected:
  void SetUp() override { TestClearAnswers(); }
  void TearDown() override {
    // An answer left over means that an expected box never appeared, which the test body alone
    // might not notice.
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
};

TEST_F(MsgTest, ReportingBoxesAreTaskModalAndGiveZero) {
  struct Case {
    int (*report)(LPCSTR, LPCSTR, ...);
    UINT icon;
  } cases[] = {{MsgInfo, 0}, {MsgWarning, MB_ICONWARNING}, {MsgError, MB_ICONERROR}};
  for (const Case& c : cases) {
    // This also drops the boxes recorded in the previous round; without it the count of 1 below
    // would hold only for the first function.
    TestClearAnswers();
    TestAnswerMessageBox(IDOK);
    EXPECT_EQ(c.report("Caption", "%d files in %s", 3, "dir"), 0);
    ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
    const auto& box = TestLastMessageBoxes()[0];
    EXPECT_EQ(box.text, "3 files in dir");
    EXPECT_EQ(box.caption, "Caption");
    EXPECT_EQ(box.style & MB_TASKMODAL, MB_TASKMODAL);
    EXPECT_EQ(box.style & MB_ICONMASK, c.icon);
  }
}

TEST_F(MsgTest, QuestionsJoinTheMessageAndTheQuestion) {
  TestAnswerMessageBox(IDYES);
  // The question is the first argument, but it is shown last, on its own line after the formatted
  // message.
  EXPECT_TRUE(MsgAskYesNoF("Go on?", "%s is missing", "a.grx"));
  TestAnswerMessageBox(IDNO);
  EXPECT_FALSE(MsgAskYesNo("Really?"));
  const auto& boxes = TestLastMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "a.grx is missing\nGo on?");
  EXPECT_EQ(boxes[0].style & MB_TYPEMASK, MB_YESNO);
  EXPECT_FALSE(boxes[1].caption.empty());  // the program's name
}

TEST_F(MsgTest, SaveChangesChecksTheFileAfterYes) {
  auto dir = std::filesystem::temp_directory_path() / "kestrov_msg_test";
  std::filesystem::create_directories(dir);
  std::string missing = (dir / "new.bob").string();
  std::string locked = (dir / "locked.bob").string();
  std::FILE* f = std::fopen(locked.c_str(), "w");
  std::fputs("x", f);
  std::fclose(f);
  // Taking away write permission is what makes the file read-only for the check that follows a
  // yes.
  chmod(locked.c_str(), 0444);

  TestAnswerMessageBox(IDYES, "Save changes to new.bob ?");
  // A file that does not exist yet cannot be read-only, so yes is enough. A no returns false at
  // once, without looking at the file.
  EXPECT_TRUE(MsgAskSaveChanges(nullptr, "Objects", missing.c_str()));
  TestAnswerMessageBox(IDNO);
  EXPECT_FALSE(MsgAskSaveChanges(nullptr, "Objects", missing.c_str()));
  TestAnswerMessageBox(IDYES, "Save changes to locked.bob ?");
  TestAnswerMessageBox(IDOK, "Can't update: file is read-only");
  // The user said yes, but the result is still false because the file cannot be written; callers
  // can treat true as leave to save.
  EXPECT_FALSE(MsgAskSaveChanges(nullptr, "Objects", locked.c_str()));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, locked);

  // Stored DOS names: shown by their name part, found without regard to case.
  std::string dos = "C:" + dir.string();
  // Turns the path into the stored form, such as C:\tmp\kestrov_msg_test, so the check must map
  // the drive and backslashes back to find the file.
  for (char& c : dos) c = c == '/' ? '\\' : c;
  TestAnswerMessageBox(IDYES, "Save changes to LOCKED.BOB ?");
  TestAnswerMessageBox(IDOK, "Can't update: file is read-only");
  EXPECT_FALSE(MsgAskSaveChanges(nullptr, "Objects", (dos + "\\LOCKED.BOB").c_str()));
  // The caption keeps the name as it was stored, not the path that was found on disk.
  EXPECT_EQ(TestLastMessageBoxes().back().caption, dos + "\\LOCKED.BOB");
  TestAnswerMessageBox(IDYES, "Save changes to NEW.BOB ?");
  EXPECT_TRUE(MsgAskSaveChanges(nullptr, "Objects", (dos + "\\NEW.BOB").c_str()));
  std::filesystem::remove_all(dir);
}

TEST_F(MsgTest, LibraryBoxesTakeTheCaptionTheProgramSets) {
  TestAnswerMessageBox(IDOK, "can't find input menu file '/no/such.mnu'");
  FileCheckInput("/no/such.mnu", "menu");
  // The caption is process-wide state; this holds only as long as no earlier code has set one.
  EXPECT_EQ(TestLastMessageBoxes().back().caption, PathGetProgramName());  // none set yet
  MsgSetProgramCaption("Kestrov 1.75");
  TestAnswerMessageBox(IDOK, "can't find input menu file '/no/such.mnu'");
  FileCheckInput("/no/such.mnu", "menu");
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Kestrov 1.75");
  TestAnswerMessageBox(IDNO);
  MsgAskYesNo("Really?");
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Kestrov 1.75");
  // Null goes back to the program's name, and also keeps the caption set here from reaching later
  // tests.
  MsgSetProgramCaption(nullptr);
  EXPECT_STREQ(MsgGetProgramCaption(), PathGetProgramName());
}

TEST_F(MsgTest, MemoryWrappers) {
  // Freeing returns null, so a caller can free and clear a pointer in one assignment. Freeing null
  // is allowed.
  EXPECT_EQ(MemFree(nullptr), nullptr);
  void* block = MemRealloc(nullptr, 100);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 100);
  // The size is 1000 * 100 = 100000 bytes, which a 16-bit product would cut; writing the last
  // byte, 99999, checks the whole length.
  block = MemReallocArray(block, 1000, 100);  // beyond 64 KB
  static_cast<char*>(block)[99999] = 2;
  EXPECT_EQ(MemFree(block), nullptr);
  auto* zeroed = static_cast<unsigned char*>(MemCalloc(10, 8));
  for (int i = 0; i < 80; ++i) EXPECT_EQ(zeroed[i], 0);
  MemFree(zeroed);
  char* copy = MemStrDup("kestrov");
  EXPECT_STREQ(copy, "kestrov");
  EXPECT_EQ(MemFreeString(copy), nullptr);
}

// The maximum itself is still allowed: 636 of 636 passes without a box, and 637 is the first to be
// reported.
TEST_F(MsgTest, CheckLimitReportsOnlyBeyondTheMaximum) {
  EXPECT_FALSE(MemCheckLimit("Compile", "styles", 636, 636));
  TestAnswerMessageBox(IDOK, "too many styles (637) (max=636)");
  EXPECT_TRUE(MemCheckLimit("Compile", "styles", 637, 636));
}

TEST_F(MsgTest, StringLoaderJoinsContinuations) {
  EXPECT_STREQ(StrLoadResource(32000), "first part, second part");
  EXPECT_STREQ(StrLoadResource(32002), "abc");
  // An unknown number gives an empty string rather than null, so the result can be used without a
  // check.
  EXPECT_STREQ(StrLoadResource(31999), "");  // no such string
  EXPECT_STREQ(StrLoadResource(1003), "Id=");
}

TEST_F(MsgTest, StringRingReusesItsBuffersEveryEighthCall) {
  // Passing -1 resets the ring, so the count of calls below starts from a known state whatever ran
  // before.
  StrLoadResource(-1);
  char* first = StrLoadResource(1000);
  // The text is copied because the buffer behind first is overwritten by the ninth call.
  std::string text = first;
  for (int i = 0; i < 7; ++i) EXPECT_NE(StrLoadResource(1003), first);
  EXPECT_STREQ(first, text.c_str());  // still valid through seven more calls
  // One call, seven more and this one make nine, so there are eight buffers. A caller must copy a
  // string it needs for longer than seven further calls.
  char* ninth = StrLoadResource(1003);
  EXPECT_EQ(ninth, first);  // the ninth call reuses the first buffer
  EXPECT_STREQ(first, "Id=");
  StrLoadResource(-1);
  // The reset ended the life of the old buffers, so first must not be read from here on.
  EXPECT_STREQ(StrLoadResource(1000), text.c_str());  // allocated again
}

TEST_F(MsgTest, FatalExitEndsTheProcessWithItsTexts) {
  // The exit would end the test program itself, so each case runs in a child, and the parent
  // judges it by exit code and standard error.
  TestChildResult boxed = TestRunInChild([] {
    TestAnswerMessageBox(IDOK, "Insufficient memory for MALLOC (12)");
    MsgFatalExitF("Insufficient memory for %s (%ld)", "MALLOC", 12L);
  });
  EXPECT_NE(boxed.exitCode, 0);
  EXPECT_NE(boxed.stderrText.find(kMsgFarewellText), std::string::npos) << boxed.stderrText;

  // A null format shows no box, but the process still ends with a failure code and the farewell
  // text.
  TestChildResult silent = TestRunInChild([] { MsgFatalExitF(nullptr); });
  EXPECT_NE(silent.exitCode, 0);
  EXPECT_NE(silent.stderrText.find(kMsgFarewellText), std::string::npos);

  TestChildResult typed = TestRunInChild([] {
    TestAnswerMessageBox(IDOK, "survey.xyz");
    MsgFatalExit("GetHeader type", "survey.xyz");
  });
  EXPECT_NE(typed.exitCode, 0);
}

}  // namespace
