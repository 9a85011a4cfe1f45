// Message boxes under the test driver: scripted answers, what was shown, unanswered boxes,
// the offscreen fallback and the fatal exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace {

// Each test starts with no scripted answers and has to use up whatever it queues: the pending
// count is checked at teardown, so a leftover answer fails the test that queued it.
class MsgBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { TestClearAnswers(); }
  void TearDown() override {
    TestSetFailureHandler(nullptr);
    EXPECT_EQ(TestPendingAnswers(), 0);
  }
  // Diverts the driver's failure reports into failures_, so a test can provoke them and still
  // pass. The handler captures this, so it must not outlive the fixture; TearDown removes it.
  void CaptureFailures() {
    failures_.clear();
    TestSetFailureHandler([this](const std::string& m) { failures_.push_back(m); });
  }
  std::vector<std::string> failures_;
};

TEST_F(MsgBoxTest, ScriptedAnswersInOrderAndWhatWasShown) {
  // The text given with an answer need only occur in the box's text; an answer without one, like
  // the next, fits whatever box comes up.
  TestAnswerMessageBox(IDYES, "Save changes");
  TestAnswerMessageBox(IDCANCEL);
  EXPECT_EQ(
      MessageBox(nullptr, "Save changes to a.grd ?", "Kestrov", MB_YESNOCANCEL | MB_ICONQUESTION),
      IDYES);
  EXPECT_EQ(MessageBox(nullptr, "Second", nullptr, MB_OKCANCEL), IDCANCEL);
  const auto& seen = TestLastMessageBoxes();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, "Save changes to a.grd ?");
  EXPECT_EQ(seen[0].caption, "Kestrov");
  EXPECT_EQ(seen[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(seen[0].answer, IDYES);
  // The null caption is recorded as an empty string, not as a substitute title.
  EXPECT_EQ(seen[1].caption, "");
}

TEST_F(MsgBoxTest, UnansweredOrUnexpectedBoxFailsTheTest) {
  CaptureFailures();
  // With nothing queued the box still returns, with IDCANCEL even though MB_OK offers no Cancel
  // button.
  EXPECT_EQ(MessageBox(nullptr, "Disk full", "Error", MB_OK | MB_ICONSTOP), IDCANCEL);
  // An answer whose text does not match is still used up and returned; the failure report then
  // quotes both the box's text and the expected one.
  TestAnswerMessageBox(IDNO, "Overwrite");
  EXPECT_EQ(MessageBox(nullptr, "Delete everything?", "Question", MB_YESNO), IDNO);
  ASSERT_EQ(failures_.size(), 2u);
  EXPECT_NE(failures_[0].find("Disk full"), std::string::npos) << failures_[0];
  EXPECT_NE(failures_[1].find("Delete everything?"), std::string::npos) << failures_[1];
  EXPECT_NE(failures_[1].find("Overwrite"), std::string::npos) << failures_[1];
}

TEST_F(MsgBoxTest, WithoutTheDriverOffscreenBoxesTakeTheEscAnswer) {
  // Setting a hook returns the previous one, which has to be put back at the end so that later
  // tests get their scripted answers again.
  MessageBoxHook driver = MessageBoxSetTestHook(nullptr);
  ASSERT_NE(driver, nullptr) << "the test driver answers boxes in every test";
  // Where there is a Cancel button Esc means Cancel. Otherwise a lone OK gives IDOK, Yes/No gives
  // IDNO and Abort/Retry/Ignore gives IDABORT.
  struct Case {
    UINT style;
    int answer;
  } cases[] = {{MB_OK, IDOK},
               {MB_OKCANCEL, IDCANCEL},
               {MB_YESNO, IDNO},
               {MB_YESNOCANCEL, IDCANCEL},
               {MB_RETRYCANCEL, IDCANCEL},
               {MB_ABORTRETRYIGNORE, IDABORT}};
  for (const auto& c : cases)
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.style), c.answer) << c.style;
  MessageBoxSetTestHook(driver);
}

TEST_F(MsgBoxTest, RealBoxShowsStyleAndMapsButtons) {
  // "Yes" is pressed while MB_DEFBUTTON2 makes No the default, so the answer must come from the
  // button pressed. The angle brackets must come back literally.
  TestRealBox q = TestShowRealMessageBox(nullptr, "Terminate <all> copies?", "Kestrov 1.75",
                                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "Yes");
  EXPECT_EQ(q.answer, IDYES);
  EXPECT_EQ(q.title, "Kestrov 1.75");
  EXPECT_EQ(q.text, "Terminate <all> copies?");
  EXPECT_EQ(q.icon, "question");
  EXPECT_EQ(q.buttons, (std::vector<std::string>{"&Yes", "&No"}));
  EXPECT_EQ(q.defaultButton, "&No");

  // Enter takes the default button, so MB_DEFBUTTON3 on Yes/No/Cancel answers IDCANCEL.
  struct Case {
    UINT style;
    const char* press;
    int answer;
    const char* icon;
  } cases[] = {
      {MB_OK | MB_ICONSTOP, "Enter", IDOK, "critical"},
      {MB_OK | MB_ICONINFORMATION, "Esc", IDOK, "information"},
      {MB_OKCANCEL | MB_ICONWARNING, "Esc", IDCANCEL, "warning"},
      {MB_YESNO, "Esc", IDNO, "none"},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, "Enter", IDNO, "none"},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, "Enter", IDCANCEL, "none"},
      {MB_RETRYCANCEL, "Retry", IDRETRY, "none"},
      {MB_ABORTRETRYIGNORE, "Ignore", IDIGNORE, "none"},
  };
  for (const auto& c : cases) {
    TestRealBox b = TestShowRealMessageBox(nullptr, "text", nullptr, c.style, c.press);
    EXPECT_EQ(b.answer, c.answer) << "style " << c.style << ", " << c.press;
    EXPECT_EQ(b.icon, c.icon) << "style " << c.style;
    EXPECT_EQ(b.title, "Error") << "no caption";
  }
}

TEST_F(MsgBoxTest, BeepsAreCounted) {
  // The count is compared with an earlier reading because other tests may have beeped already.
  int before = MessageBeepCount();
  MessageBeep(UINT(-1));
  MessageBeep(MB_ICONEXCLAMATION);
  EXPECT_EQ(MessageBeepCount(), before + 2);
}

TEST_F(MsgBoxTest, FatalExitEndsTheProcessWithItsText) {
  // The call ends its process, so it runs in a child and is judged by exit code and stderr.
  TestChildResult r = TestRunInChild([] { FatalAppExit(0, "Out of memory in grid loader"); });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.stderrText.find("Out of memory in grid loader"), std::string::npos) << r.stderrText;

  // An empty child exits with 0, which shows that the 3 above comes from the fatal exit and not
  // from the way children are run.
  TestChildResult ok = TestRunInChild([] {});
  EXPECT_EQ(ok.exitCode, 0);
}

}  // namespace
