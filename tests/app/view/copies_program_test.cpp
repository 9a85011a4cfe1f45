// Real copies of the program started by the test (offscreen, a private socket folder), with
// this test as one more copy: sizes and views reach the copies that take them, fitted to each
// one's window; identifiers and TAB's popup bring copies back; two copies broadcasting at once
// and a stopped copy hold nobody up; a close waits for a running print job; closing all copies
// ends them without a question. The copies report through their probe file (KESTROV_COPIES_PROBE).
// The test ends only the processes it started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "app/view/copies.h"
#include "app/view/mapview.h"
#include "app/view/view_history.h"
#include "layers/fdl.h"
#include "library/wndutil.h"
#include "platform/copies.h"
#include "platform/messages.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "tests/support/map_window.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_CLOSE) DispatchMessage(&m);  // this copy's own close stays undone
  usleep(10000);
}

template <typename Done>
bool PumpUntil(Done done, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    Pump();
  }
  return true;
}

HWND WindowOf(pid_t pid) {
  CopiesForgetSnapshot();
  for (HWND h : CopiesWindows())
    if (CopiesProcessOf(h) == pid) return h;
  return nullptr;
}

struct Copy {
  pid_t pid = 0;
  HWND window = nullptr;
  std::string probe;  // its probe file, when it has one
};

// `probe`: the copy reports to <root>/<probe>.txt.
Copy Start(const fs::path& root, const std::vector<std::string>& options,
           const std::string& probe = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  Copy c;
  if (!probe.empty()) {
    c.probe = (root / (probe + ".txt")).string();
    env.push_back("KESTROV_COPIES_PROBE=" + c.probe);
  }
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{KESTROV_PROGRAM};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string name = probe.empty() ? (options.empty() ? "" : options[0]) : probe;
  const std::string log = (root / ("output" + name + ".txt")).string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) c.pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  // Listed as soon as it is made; started once the start-up has shown it.
  if (c.pid)
    PumpUntil(
        [&] { return (c.window = WindowOf(c.pid)) != nullptr && CopiesIsWindowVisible(c.window); },
        20);
  return c;
}

SIZE OuterSize(HWND w) {
  RECT r{};
  CopiesForgetSnapshot();  // the size as it is now
  CopiesWindows();
  CopiesGetWindowRect(w, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

bool Ended(pid_t pid, int seconds, int* status) {
  return PumpUntil([&] { return waitpid(pid, status, WNOHANG) == pid; }, seconds);
}

TEST(CopiesProgram, SizesReachTheCopiesThatTakeThemAndCloseAllEndsThem) {
  char base[] = "/tmp/kestrov-copies-program-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const fs::path root = base;
  fs::create_directories(root / "config");
  setenv("KESTROV_COPIES_DIR", (root / "sockets").c_str(), 1);
  ASSERT_TRUE(CopiesStart());
  HWND own = TestMakeMapWindow();
  ASSERT_NE(own, nullptr);
  Copy plain = Start(root, {"-id=x"});
  Copy fixed = Start(root, {"-ns"});
  ASSERT_TRUE(plain.window && fixed.window) << "a copy's window never appeared";
  const SIZE fixedBefore = OuterSize(fixed.window);

  MapResizeWindows(own, WindowSizeRequest{333, 244, 0, 1});
  EXPECT_TRUE(PumpUntil(
      [&] {
        const SIZE s = OuterSize(plain.window);
        return s.cx == 333 && s.cy == 244;
      },
      5))
      << OuterSize(plain.window).cx << " x " << OuterSize(plain.window).cy;
  const SIZE fixedAfter = OuterSize(fixed.window);
  EXPECT_EQ(fixedAfter.cx, fixedBefore.cx);
  EXPECT_EQ(fixedAfter.cy, fixedBefore.cy);

  MapCloseAllCopies(own);
  for (Copy* c : {&plain, &fixed}) {
    int status = 0;
    const bool ended = Ended(c->pid, 10, &status);
    if (!ended) {
      kill(c->pid, SIGKILL);
      waitpid(c->pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "a copy still ran 10 s after the close";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  Program().quitWithoutAsking = FALSE;
  DestroyWindow(own);
  CopiesStop();
  fs::remove_all(root);
}

// What a copy's probe file says: each line's name and its numbers.
using ProbeState = std::map<std::string, std::vector<double>>;
ProbeState ReadProbe(const std::string& path) {
  ProbeState state;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    double v;
    while (words >> v) state[name].push_back(v);
  }
  return state;
}
double Probed(const Copy& c, const std::string& name, size_t i = 0) {
  const ProbeState s = ReadProbe(c.probe);
  auto it = s.find(name);
  return it != s.end() && i < it->second.size() ? it->second[i] : -1;
}
WorldRect ProbedView(const Copy& c) {
  return WorldRect{float(Probed(c, "view", 0)), float(Probed(c, "view", 1)),
                   float(Probed(c, "view", 2)), float(Probed(c, "view", 3))};
}
// Waits until the copy has received `n` messages in all.
bool AwaitReceived(const Copy& c, int n, int seconds = 10) {
  return PumpUntil([&] { return Probed(c, "received") >= n; }, seconds);
}

bool Iconic(HWND w) {
  CopiesForgetSnapshot();
  CopiesWindows();
  return CopiesIsIconic(w);
}

// Asked again until it shows: the desktop may answer a change late, or not at all.
bool Minimise(HWND w) {
  auto asked = Clock::now() - std::chrono::seconds(1);
  return PumpUntil(
      [&] {
        if (Iconic(w)) return true;
        if (Clock::now() - asked > std::chrono::milliseconds(500)) {
          CopiesShowWindow(w, SW_MINIMIZE);
          asked = Clock::now();
        }
        return false;
      },
      10);
}

std::string Caption(HWND w) {
  char text[256] = "";
  GetWindowText(w, text, sizeof text);
  return text;
}

// This test as a copy with the sample objects, and the copies it starts with them too.
class CopiesFollowTest : public testing::Test {
 protected:
  void SetUp() override {
    TestClearAnswers();
    char base[] = "/tmp/kestrov-copies-follow-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    root_ = base;
    fs::create_directories(root_ / "config");
    sample_ = (fs::path(KESTROV_PROGRAM).parent_path() / "samples" / "claims.bob").string();
    ASSERT_TRUE(fs::exists(sample_)) << sample_ << ": the build makes the samples";
    setenv("KESTROV_COPIES_DIR", (root_ / "sockets").c_str(), 1);
    ASSERT_TRUE(CopiesStart());
    CopiesSetTimeout(3000);
    own_ = TestMakeMapWindow();
    ASSERT_NE(own_, nullptr);
    ShowWindow(own_, SW_SHOWNORMAL);
    SetClient(400, 200);
    ASSERT_TRUE(FdlAddFile(own_, sample_.c_str(), "", FALSE, 0));
    UpdateMapView(own_, TRUE);
    ViewHistoryClear();
    SendMessage(own_, WM_COMMAND, IDM_ZOOM_ALL_COPIES, 0);  // 306 on
    ASSERT_TRUE(MapState().zoomAllCopies);
  }
  void TearDown() override {
    for (Copy& c : copies_) End(c);
    FdlRemoveAll();
    Program().quitWithoutAsking = FALSE;
    MapState().zoomAllCopies = FALSE;
    if (own_) DestroyWindow(own_);
    CopiesStop();
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
    fs::remove_all(root_);
  }
  void SetClient(int w, int h) {
    RECT outer, client;
    GetWindowRect(own_, &outer);
    GetClientRect(own_, &client);
    SetWindowPos(own_, nullptr, 0, 0, w + (outer.right - outer.left) - client.right,
                 h + (outer.bottom - outer.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
    TestPumpMessages();
  }
  Copy& StartCopy(const std::string& probe, std::vector<std::string> options) {
    options.push_back("-title=" + probe);
    options.push_back(sample_);
    copies_.push_back(Start(root_, options, probe));
    return copies_.back();
  }
  // A close sent to the copy alone; killed when it has not ended 10 s later.
  void End(Copy& c) {
    if (!c.pid) return;
    kill(c.pid, SIGCONT);
    if (c.window) WndSendCopyData(c.window, own_, kCopyClose, nullptr, 0);
    int status = 0;
    if (!Ended(c.pid, 10, &status)) {
      ADD_FAILURE() << c.probe << ": still ran 10 s after its close";
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &status, 0);
    }
    c.pid = 0;
  }
  // The view the copy holds is `sent` fitted to its client about the same centre.
  void ExpectFitted(const Copy& c, const WorldRect& sent) {
    const WorldRect v = ProbedView(c);
    const double w = Probed(c, "client", 0), h = Probed(c, "client", 1);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    EXPECT_NEAR(v.xmin + v.xmax, sent.xmin + sent.xmax, 2.0);
    EXPECT_NEAR(v.ymin + v.ymax, sent.ymin + sent.ymax, 2.0);
    EXPECT_NEAR((v.ymax - v.ymin) / (v.xmax - v.xmin), h / w, 0.01);
    // Widened on one side only: the sent area stays in view whole.
    EXPECT_LE(v.xmin, sent.xmin + 1);
    EXPECT_GE(v.xmax, sent.xmax - 1);
    EXPECT_LE(v.ymin, sent.ymin + 1);
    EXPECT_GE(v.ymax, sent.ymax - 1);
    const bool sameWidth = std::fabs((v.xmax - v.xmin) - (sent.xmax - sent.xmin)) < 2;
    const bool sameHeight = std::fabs((v.ymax - v.ymin) - (sent.ymax - sent.ymin)) < 2;
    EXPECT_TRUE(sameWidth || sameHeight);
  }
  WorldRect& OwnView() { return MapView().currentView; }

  fs::path root_;
  std::string sample_;
  HWND own_ = nullptr;
  std::vector<Copy> copies_;
};

TEST_F(CopiesFollowTest, AZoomMovesTheOtherCopyToTheAreaFittedToItsWindowAndNzStays) {
  copies_.reserve(2);
  Copy& follower = StartCopy("follower", {});
  Copy& fixed = StartCopy("fixed", {"-nz"});
  ASSERT_TRUE(follower.window && fixed.window) << "a copy's window never appeared";
  // An identifier nobody has: each copy reports what it shows before any view came.
  MapKeyForward(own_, 'Q');
  ASSERT_TRUE(AwaitReceived(follower, 1) && AwaitReceived(fixed, 1));
  const WorldRect fixedBefore = ProbedView(fixed);

  ASSERT_TRUE(MapKeyPanZoom(own_, VK_INSERT));  // zoomed in, and with 306 on sent to all
  const WorldRect sent = OwnView();
  ASSERT_TRUE(PumpUntil([&] { return Probed(follower, "applied") >= 1; }, 10));
  ExpectFitted(follower, sent);
  ASSERT_TRUE(AwaitReceived(fixed, 2));
  EXPECT_EQ(Probed(fixed, "applied"), 0);
  const WorldRect fixedAfter = ProbedView(fixed);
  EXPECT_EQ(fixedAfter.xmin, fixedBefore.xmin);
  EXPECT_EQ(fixedAfter.xmax, fixedBefore.xmax);
  EXPECT_EQ(fixedAfter.ymin, fixedBefore.ymin);
  EXPECT_EQ(fixedAfter.ymax, fixedBefore.ymax);
}

TEST_F(CopiesFollowTest, TheIdentifierKeyAndTabsPopupBringCopiesBack) {
  copies_.reserve(2);
  Copy& x = StartCopy("copyx", {"-id=x"});
  Copy& y = StartCopy("copyy", {"-id=y"});
  ASSERT_TRUE(x.window && y.window) << "a copy's window never appeared";
  ASSERT_TRUE(Minimise(x.window) && Minimise(y.window));

  // X pressed here: the copy whose identifier is "x" comes back, the other stays down.
  EXPECT_TRUE(MapKeyForward(own_, 'X'));
  EXPECT_TRUE(PumpUntil([&] { return !Iconic(x.window); }, 10)) << "copy x stayed minimised";
  EXPECT_TRUE(Iconic(y.window));

  // TAB lists every copy, this one included, the minimised one marked; choosing it restores it.
  TestAnswerPopupMenu(0);
  EXPECT_TRUE(MapKeyForward(own_, VK_TAB));
  ASSERT_FALSE(TestLastPopupMenus().empty());
  const std::vector<std::string> items = TestLastPopupMenus().back().items;
  auto index = [&](const std::string& text) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == text) return int(i);
    return -1;
  };
  const std::string xItem = "     " + Caption(x.window), yItem = "[-]    " + Caption(y.window);
  EXPECT_NE(Caption(x.window).find("copyx"), std::string::npos) << Caption(x.window);
  EXPECT_GE(index("     " + Caption(own_)), 0);
  EXPECT_GE(index(xItem), 0) << xItem;
  ASSERT_GE(index(yItem), 0) << yItem;
  EXPECT_EQ(items.size(), 5u) << "title, separator and three copies";
  // The items after the title and the separator count from 10000.
  TestAnswerPopupMenu(UINT(10000 + index(yItem) - 2));
  EXPECT_TRUE(MapKeyForward(own_, VK_TAB));
  EXPECT_TRUE(PumpUntil([&] { return !Iconic(y.window); }, 10)) << "copy y stayed minimised";
}

TEST_F(CopiesFollowTest, TwoCopiesBroadcastingAtOnceBothGetThrough) {
  Copy& other = StartCopy("other", {});
  ASSERT_TRUE(other.window) << "the copy's window never appeared";
  // The other copy sends its views too (306 on there): each undo there broadcasts.
  CopiesPostMessage(other.window, WM_COMMAND, IDM_ZOOM_ALL_COPIES, 0);
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(MapKeyPanZoom(own_, round % 2 ? VK_DELETE : VK_INSERT));
    // Taken there (it may wait for a drawing), the view before it saved for the undo.
    ASSERT_TRUE(PumpUntil([&] { return Probed(other, "applied") >= round + 1; }, 10));
    const int views = ViewHistoryCount();
    // Its undo and this copy's send start together; whichever waits serves the other.
    CopiesPostMessage(other.window, WM_COMMAND, IDM_UNDO_ZOOM, 0);
    const auto bytes = CopiesEncodeView(OwnView());
    EXPECT_EQ(WndSendCopyData(other.window, own_, kCopyView, bytes.data(), 16), TRUE)
        << "round " << round << ": no answer within the time-out";
    // The other copy's undone view arrived here: taken, it saved this copy's view before it.
    EXPECT_TRUE(PumpUntil([&] { return ViewHistoryCount() > views; }, 10))
        << "round " << round << ": the other copy's view never came";
  }
}

TEST_F(CopiesFollowTest, AStoppedCopyHoldsNobodyUp) {
  copies_.reserve(2);
  Copy& live = StartCopy("live", {});
  Copy& stopped = StartCopy("stopped", {});
  ASSERT_TRUE(live.window && stopped.window) << "a copy's window never appeared";
  CopiesSetTimeout(1500);
  ASSERT_EQ(kill(stopped.pid, SIGSTOP), 0);
  // The first send to the stopped copy waits out the time-out; the live one has its view.
  ASSERT_TRUE(MapKeyPanZoom(own_, VK_INSERT));
  EXPECT_TRUE(PumpUntil([&] { return Probed(live, "applied") >= 1; }, 10));
  ExpectFitted(live, OwnView());
  // Later sends pass it by at once, and the copy stays listed (TAB).
  const auto t0 = Clock::now();
  ASSERT_TRUE(MapKeyPanZoom(own_, VK_INSERT));
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500)) << "waited for the stopped copy";
  EXPECT_TRUE(PumpUntil([&] { return Probed(live, "applied") >= 2; }, 10));
  ExpectFitted(live, OwnView());
  TestAnswerPopupMenu(0);
  MapKeyForward(own_, VK_TAB);
  ASSERT_FALSE(TestLastPopupMenus().empty());
  EXPECT_EQ(TestLastPopupMenus().back().items.size(), 5u);
  // Going on, it answers again and takes the latest view.
  ASSERT_EQ(kill(stopped.pid, SIGCONT), 0);
  EXPECT_TRUE(PumpUntil(
      [&] {
        const auto bytes = CopiesEncodeView(OwnView());
        return WndSendCopyData(stopped.window, own_, kCopyView, bytes.data(), 16) == TRUE;
      },
      20));
  EXPECT_TRUE(PumpUntil([&] { return Probed(stopped, "applied") >= 1; }, 10));
  ExpectFitted(stopped, OwnView());
}

TEST_F(CopiesFollowTest, ACloseWaitsForTheRunningPrintJob) {
  Copy& printer = StartCopy("printer", {});
  ASSERT_TRUE(printer.window) << "the copy's window never appeared";
  const std::string request = kCopiesProbePrint;
  ASSERT_EQ(WndSendCopyData(printer.window, own_, kCopyIdentifier, request.c_str(),
                            DWORD(request.size() + 1)),
            TRUE);
  ASSERT_TRUE(PumpUntil([&] { return Probed(printer, "printing") == 1; }, 10));
  // Closing all copies while its page is drawn: the copy takes the close and keeps its window.
  MapCloseAllCopies(own_);
  Program().quitWithoutAsking = FALSE;  // this copy's own close stays undone
  ASSERT_TRUE(AwaitReceived(printer, 2));
  EXPECT_EQ(Probed(printer, "printing"), 1);
  CopiesForgetSnapshot();
  CopiesWindows();
  EXPECT_TRUE(CopiesIsWindow(printer.window)) << "the window closed under the print job";
  int status = 0;
  EXPECT_EQ(waitpid(printer.pid, &status, WNOHANG), 0) << "ended during the print job";
  // The job ends: the page is printed, then the copy closes.
  std::ofstream(printer.probe + ".stop") << "stop\n";
  ASSERT_TRUE(Ended(printer.pid, 20, &status)) << "still ran 20 s after its job";
  printer.pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Probed(printer, "printed"), 1);
  std::ifstream pdf(printer.probe + ".pdf", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(pdf)), {});
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u) << "no PDF written";
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos) << "the PDF was not finished";
}

}  // namespace
