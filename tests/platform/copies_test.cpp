// Running copies seeing each other's windows and exchanging WM_COPYDATA: this executable
// starts itself again as the other copy (CopiesPeer.Serve with KESTROV_COPIES_PEER set).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/copies/copies_internal.h"
#include "tests/platform/copies_support.h"

namespace {

using namespace copies_test;

// Tests the exchange between two running copies, from the calls on a window handle down to single
// frames and requests. The CopiesTest cases share one peer, started from this same executable, and
// reach it through peerWindow_. The CopiesFolder and CopiesWire cases need no peer and call the kp
// functions directly. CopiesPeer.Serve is the peer's side: it opens a window and pumps messages
// until that window is closed.
class CopiesTest : public TwoCopiesTest {
 protected:
  static void SetUpTestSuite() { StartCopies(""); }
};

TEST(CopiesPeer, Serve) {
  const char* caption = std::getenv(kPeerRole);
  // In an ordinary run the variable is not set and this case is skipped. SpawnPeer sets it for the
  // child.
  if (!caption) GTEST_SKIP() << "the other copy of the copies tests";
  ASSERT_TRUE(CopiesStart());
  MakeWindow(caption);
  MSG m;
  // Ends at the quit message that CopyProc posts when the peer's window is destroyed.
  while (GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  CopiesStop();
}

TEST_F(CopiesTest, OtherCopysWindowIsListedWithItsClassAndCaption) {
  std::vector<HWND> remote = CopiesWindows();
  EXPECT_EQ(remote, std::vector<HWND>{peerWindow_});  // our own windows are not listed
  EXPECT_TRUE(CopiesIsRemote(peerWindow_));
  EXPECT_FALSE(CopiesIsRemote(own_));

  char text[64];
  EXPECT_EQ(CopiesGetClassName(peerWindow_, text, sizeof text), int(std::strlen(kClass)));
  EXPECT_STREQ(text, kClass);
  EXPECT_EQ(CopiesGetWindowText(peerWindow_, text, sizeof text), 6);
  EXPECT_STREQ(text, "Copy B");
  // Five bytes hold four characters and the terminator, and the result counts only the characters.
  EXPECT_EQ(CopiesGetWindowText(peerWindow_, text, 5), 4);  // cut to the buffer
  EXPECT_STREQ(text, "Copy");
  EXPECT_TRUE(CopiesIsWindow(peerWindow_));
  EXPECT_TRUE(CopiesIsWindowVisible(peerWindow_));
  EXPECT_FALSE(CopiesIsIconic(peerWindow_));
  auto instance = reinterpret_cast<HINSTANCE>(CopiesGetWindowLongPtr(peerWindow_, GWL_HINSTANCE));
  EXPECT_NE(instance, nullptr);
  // The instance has to differ from ours, since callers compare instances to tell copies apart.
  EXPECT_NE(instance, PlatformGetInstance());
  RECT r;
  ASSERT_TRUE(CopiesGetWindowRect(peerWindow_, &r));
  EXPECT_GT(r.right - r.left, 0);
  // The same window keeps its handle from one snapshot to the next.
  EXPECT_EQ(WindowOfProcess(peer_), peerWindow_);
}

TEST_F(CopiesTest, OtherCopysWindowIsMovedSizedAndShownByItsOwner) {
  auto rectOf = [](HWND h) {
    RECT r;
    CopiesGetWindowRect(h, &r);
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  ASSERT_TRUE(CopiesSetWindowPos(peerWindow_, HWND_TOP, 40, 50, 300, 200, 0));
  // Position plus size: 40 + 300 = 340 and 50 + 200 = 250.
  EXPECT_EQ(rectOf(peerWindow_), (std::vector<LONG>{40, 50, 340, 250}));
  // Dropping the snapshot makes the next listing ask again, so the second check does not rest on
  // what was kept here.
  CopiesForgetSnapshot();
  CopiesWindows();  // read back from the owner
  EXPECT_EQ(rectOf(peerWindow_), (std::vector<LONG>{40, 50, 340, 250}));

  ASSERT_TRUE(CopiesMoveWindow(peerWindow_, 60, 70, 320, 240, TRUE));
  EXPECT_EQ(rectOf(peerWindow_), (std::vector<LONG>{60, 70, 380, 310}));
  // SWP_NOMOVE makes the two zeros irrelevant: the corner stays at 60, 70 and the far corner
  // becomes 60 + 250 = 310, 70 + 120 = 190.
  ASSERT_TRUE(CopiesSetWindowPos(peerWindow_, nullptr, 0, 0, 250, 120, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_EQ(rectOf(peerWindow_), (std::vector<LONG>{60, 70, 310, 190}));

  CopiesShowWindow(peerWindow_, SW_MINIMIZE);
  EXPECT_TRUE(CopiesIsIconic(peerWindow_));
  CopiesShowWindow(peerWindow_, SW_RESTORE);
  EXPECT_FALSE(CopiesIsIconic(peerWindow_));
  CopiesShowWindow(peerWindow_, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(CopiesIsZoomed(peerWindow_));
  CopiesShowWindow(peerWindow_, SW_RESTORE);
  EXPECT_FALSE(CopiesIsZoomed(peerWindow_));
  // The desktop places a maximised window: on a loaded machine its late answer to the
  // maximising can reach the owner after the restore, which then moves the window back.
  const std::vector<LONG> restored{60, 70, 310, 190};
  // The result is ignored on purpose: if the place never settles within 2 seconds, the comparison
  // below fails and prints the rectangle.
  PumpUntil(
      [&] {
        CopiesForgetSnapshot();
        CopiesWindows();
        return rectOf(peerWindow_) == restored;
      },
      2000);
  EXPECT_EQ(rectOf(peerWindow_), restored);
  EXPECT_TRUE(CopiesBringWindowToTop(peerWindow_));
}

TEST_F(CopiesTest, CopyDataOfEachKindReachesTheOtherCopysProcedure) {
  const float view[4] = {1.5f, 2.5f, -3.25f, 1e6f};
  const std::int32_t size[2] = {640, 480};
  // sizeof counts the terminator, so this kind carries 7 bytes.
  const char id[] = "copy-7";
  struct Case {
    DWORD kind;
    const void* data;
    DWORD size;
  } cases[] = {{1, view, 16}, {2, size, 8}, {3, id, sizeof id}, {4, nullptr, 0}};
  for (const Case& c : cases) {
    // The empty case has a null pointer, replaced here by an empty string of length 0.
    std::string bytes(static_cast<const char*>(c.data ? c.data : ""), c.size);
    // The peer computes its digest from what it received, so equality shows that kind and bytes
    // arrived unchanged.
    EXPECT_EQ(SendCopy(peerWindow_, own_, c.kind, c.data, c.size), Digest(c.kind, bytes)) << c.kind;
  }
  // Kind 3 made the other copy send its acknowledgement back while we waited.
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].kind, 4u);
  EXPECT_EQ(g_received[0].sender, peerWindow_);
}

TEST_F(CopiesTest, OnlyMessagesWithoutPointersTravel) {
  // The text pointer means nothing in another process, so the message is refused with 0.
  EXPECT_EQ(CopiesSendMessage(peerWindow_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
  // The same command with a zero lParam does travel, as the next test shows. Here the handle in
  // lParam is what stops it.
  EXPECT_EQ(CopiesSendMessage(peerWindow_, WM_COMMAND, kCmdHello, reinterpret_cast<LPARAM>(own_)),
            0);
  EXPECT_EQ(CopiesSendMessage(peerWindow_, WM_COPYDATA, 0, 0), 0);
  // Copy data cannot be posted: its data belongs to the sender only for as long as the sender
  // waits.
  EXPECT_FALSE(CopiesPostMessage(peerWindow_, WM_COPYDATA, 0, 0));
  // A command that got through would make the peer sleep 150 ms and then send "hello", so 200 ms
  // leaves room for it to show up.
  Pump(200);
  EXPECT_TRUE(g_received.empty());  // the command never reached the other copy
}

TEST_F(CopiesTest, CopiesSendingToEachOtherAtOnceBothComplete) {
  // The peer sleeps 150 ms in its handler and then sends to us, so our request is meant to arrive
  // while it is busy. Each side must answer the other during its own wait.
  ASSERT_TRUE(CopiesPostMessage(peerWindow_, WM_COMMAND, kCmdHello, 0));
  const float view[4] = {0, 1, 2, 3};
  auto start = Clock::now();
  EXPECT_EQ(SendCopy(peerWindow_, own_, 1, view, 16),
            Digest(1, std::string(reinterpret_cast<const char*>(view), 16)));
  // Less than the 3-second timeout of SetUp, so two copies that blocked each other until the
  // timeout would fail here.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  // Our send may return before "hello" has arrived, so messages are pumped until it does.
  ASSERT_TRUE(PumpUntil([] { return !g_received.empty(); }, 3000));
  EXPECT_EQ(g_received[0].kind, 3u);
  EXPECT_EQ(g_received[0].bytes, std::string("hello", 6));
  EXPECT_EQ(g_received[0].sender, peerWindow_);
  // Our acknowledgement went back while the other copy was itself waiting on us.
  EXPECT_TRUE(g_ackAnswered);
}

TEST_F(CopiesTest, HungCopyTimesOutAndAGoneCopyLeavesTheList) {
  pid_t hung = SpawnPeer("Copy C");
  HWND window = AwaitWindowOf(hung);
  ASSERT_NE(window, nullptr);
  // The socket's file name ends in the process id, which ties the file to the process that owns
  // it.
  std::string socket = CopiesDirectory() + "/copy-" + std::to_string(hung);
  ASSERT_TRUE(std::filesystem::exists(socket));
  // A stopped process still exists and keeps its socket, but it answers nothing.
  kill(hung, SIGSTOP);
  CopiesSetTimeout(400);
  auto start = Clock::now();
  EXPECT_EQ(SendCopy(window, own_, 4, nullptr, 0), 0);
  auto waited = Clock::now() - start;
  // The 20 ms below the 400 ms timeout allow for rounding in the clocks; the upper limit leaves
  // room for a loaded machine.
  EXPECT_GE(waited, std::chrono::milliseconds(380));
  EXPECT_LT(waited, std::chrono::milliseconds(1500));
  // The other copies still answer; the hung one is not waited for again, but stays listed.
  EXPECT_EQ(SendCopy(peerWindow_, own_, 4, nullptr, 0), Digest(4, ""));
  // The second send, the new listing and the window check together must stay under 200 ms, half of
  // a single timeout.
  start = Clock::now();
  EXPECT_EQ(SendCopy(window, own_, 4, nullptr, 0), 0);
  CopiesForgetSnapshot();
  // Copy B and the stopped Copy C.
  EXPECT_EQ(CopiesWindows().size(), 2u);
  EXPECT_TRUE(CopiesIsWindow(window));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
  // Once it answers again, it is asked again.
  kill(hung, SIGCONT);
  // The first tries may still fail while the process wakes up, so the send is repeated for up to 3
  // seconds.
  EXPECT_TRUE(
      PumpUntil([&] { return SendCopy(window, own_, 4, nullptr, 0) == Digest(4, ""); }, 3000));
  kill(hung, SIGSTOP);

  kill(hung, SIGKILL);
  // Until it is waited for, a killed child stays as a zombie whose process id still exists.
  waitpid(hung, nullptr, 0);
  CopiesForgetSnapshot();
  EXPECT_EQ(CopiesWindows(), std::vector<HWND>{peerWindow_});
  EXPECT_FALSE(CopiesIsWindow(window));
  // A killed process cannot remove its own socket file, so the listing above has to have done it.
  EXPECT_FALSE(std::filesystem::exists(socket));
  EXPECT_EQ(SendCopy(window, own_, 4, nullptr, 0), 0);
}

// A socket bound but not yet listening: a copy that is starting, or the leftover of one gone.
TEST_F(CopiesTest, OnlySocketsOfGoneProcessesAreRemoved) {
  // The child does nothing but keep a process id in use. The socket named after it is bound by the
  // parent below.
  pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  std::string path = kp::CopiesSocketPath(int(child));
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // One byte less than the field is copied into a zeroed struct, so the path stays terminated.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  CopiesForgetSnapshot();
  EXPECT_EQ(CopiesWindows(), std::vector<HWND>{peerWindow_});
  // Nobody listens on the socket, but the process lives, so the listing must leave the file alone.
  EXPECT_TRUE(std::filesystem::exists(path));
  kill(child, SIGKILL);
  // The child has to be reaped before the next listing, or its id would still count as a process.
  waitpid(child, nullptr, 0);
  CopiesForgetSnapshot();
  EXPECT_EQ(CopiesWindows(), std::vector<HWND>{peerWindow_});
  EXPECT_FALSE(std::filesystem::exists(path));
  close(fd);
}

// The other user connects to our socket (made reachable for the test) and asks for our windows.
int AskAsOtherUser(const std::string& path) {
  // The group is changed first, because after setuid the process no longer has the right to change
  // it. Exit codes: 0 refused, 1 answered, 2 no connection, 3 user not changed, 4 no reaction in 3
  // seconds.
  if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 2;
  kp::CopiesWriter w;
  w.U32(1);
  w.U8(std::uint8_t(kp::CopiesKind::List));
  std::string frame = kp::CopiesFrame(w.Data());
  // A failed send counts as refused, since the connection may already be closed. MSG_NOSIGNAL
  // turns the SIGPIPE of that case into an error, so the child still exits with a code.
  if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) return 0;
  pollfd p{fd, POLLIN, 0};
  // A closed connection also wakes poll. The recv after it tells the two apart: at least one byte
  // is an answer, the end of the stream is a refusal.
  if (poll(&p, 1, 3000) <= 0) return 4;
  char c;
  return recv(fd, &c, 1, 0) > 0 ? 1 : 0;
}

TEST_F(CopiesTest, AnotherUsersProcessIsRefused) {
  int a[2];
  // Both ends of the pair belong to this process, so the check must accept it and report our own
  // id.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
  pid_t pid = 0;
  EXPECT_TRUE(kp::CopiesPeerIsOurs(a[0], &pid));
  EXPECT_EQ(pid, getpid());
  close(a[0]);
  close(a[1]);
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process of another user";

  std::string dir = CopiesDirectory(), path = kp::CopiesSocketPath(int(getpid()));
  // 0711 lets the other user pass through the folders, and connecting needs write access to the
  // socket. Without these changes the connection would fail on file permissions, with exit code 2,
  // and the check of the peer's user would not be reached.
  chmod(root_.c_str(), 0711);
  chmod(dir.c_str(), 0711);
  chmod(path.c_str(), 0666);
  pid_t child = fork();
  // _exit keeps the forked child from going on with the tests or the suite's teardown.
  if (child == 0) _exit(AskAsOtherUser(path));
  int status = -1;
  // Keeps pumping while the child runs. The default 5 seconds outlast the child's own wait of 3.
  PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
  // Restored before the assertions, which can leave the test early.
  chmod(root_.c_str(), 0700);
  chmod(dir.c_str(), 0700);
  chmod(path.c_str(), 0600);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);  // the connection was closed without an answer
}

TEST(CopiesFolder, OnlyAFolderOfOursIsUsedAndItIsMadePrivate) {
  char base[] = "/tmp/kestrov-copies-folder-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  std::string root = base;
  // A folder that does not exist yet is created, with access for its owner only.
  EXPECT_TRUE(kp::CopiesFolderIsSafe(root + "/new"));
  struct stat st;
  ASSERT_EQ(stat((root + "/new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  mkdir((root + "/open").c_str(), 0777);
  // The umask cuts the mode given to mkdir, so chmod sets the open mode for certain.
  chmod((root + "/open").c_str(), 0777);
  EXPECT_TRUE(kp::CopiesFolderIsSafe(root + "/open"));
  stat((root + "/open").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  symlink((root + "/new").c_str(), (root + "/link").c_str());
  // The link is refused although it leads to the folder accepted above.
  EXPECT_FALSE(kp::CopiesFolderIsSafe(root + "/link"));
  close(open((root + "/file").c_str(), O_CREAT | O_WRONLY, 0600));
  EXPECT_FALSE(kp::CopiesFolderIsSafe(root + "/file"));
  // Only the last part of a path is created, so a missing parent means refusal.
  EXPECT_FALSE(kp::CopiesFolderIsSafe(root + "/missing/deeper"));
  // Giving a folder to another user needs root, so this part is left out otherwise.
  if (geteuid() == 0) {
    mkdir((root + "/theirs").c_str(), 0700);
    ASSERT_EQ(chown((root + "/theirs").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(kp::CopiesFolderIsSafe(root + "/theirs"));
  }
  std::filesystem::remove_all(root);
}

TEST(CopiesWire, DamagedFramesAndRequestsAreRefused) {
  // Tells an incomplete frame, where more bytes may follow, from one that can never become valid.
  bool bad = false;
  // Three bytes are not yet a whole 4-byte length, so the buffer is merely unfinished.
  std::string buffer("\x05\x00\x00", 3);
  EXPECT_FALSE(kp::CopiesTakeFrame(buffer, bad));
  EXPECT_FALSE(bad);
  // A frame of length zero is an error, not an empty message.
  buffer = std::string("\x00\x00\x00\x00", 4);
  EXPECT_FALSE(kp::CopiesTakeFrame(buffer, bad));
  EXPECT_TRUE(bad);
  // The length is huge and one byte follows. The frame must be refused at once and not waited for.
  buffer = std::string("\xFF\xFF\xFF\x7F", 4) + "x";
  EXPECT_FALSE(kp::CopiesTakeFrame(buffer, bad));
  EXPECT_TRUE(bad);
  buffer = kp::CopiesFrame("ab") + kp::CopiesFrame("c") + std::string("\x02\x00", 2);
  EXPECT_EQ(kp::CopiesTakeFrame(buffer, bad).value_or(""), "ab");
  EXPECT_EQ(kp::CopiesTakeFrame(buffer, bad).value_or(""), "c");
  EXPECT_FALSE(kp::CopiesTakeFrame(buffer, bad));
  // Two whole frames were taken from the front, and the two bytes of the next length stay for
  // later.
  EXPECT_EQ(buffer.size(), 2u);

  // A length beyond the bytes present fails the reader and every later field reads 0.
  kp::CopiesWriter w;
  // Claims a text of 100 bytes where only the 4 bytes of the next number follow.
  w.U32(100);
  w.U32(7);
  kp::CopiesReader r(w.Data());
  EXPECT_EQ(r.Text(), "");
  // The 7 is not read: once a field has failed, the reader stays failed.
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_FALSE(r.Ok());
}

// A peer may move and size our window, no further than a screen: a size that would need a
// back buffer of gigabytes, and a position whose sums overflow, are brought within it.
TEST(CopiesWire, PlacesFromAPeerStayWithinTheScreen) {
  HWND top = MakeWindow("Target");
  std::ifstream in(std::string(KESTROV_TEST_DATA) + "/copies/setpos-size-beyond-screen.bin",
                   std::ios::binary);
  std::string request((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Also guards the loop below, which overwrites bytes 1 to 8.
  ASSERT_EQ(request.size(), 37u);
  // The fixture names no window: ours goes in after the kind.
  auto handle = std::uint64_t(reinterpret_cast<std::uintptr_t>(top));
  // Lowest byte first: a handle of 0x1234 puts 0x34 at index 1 and 0x12 at index 2.
  for (int i = 0; i < 8; ++i) request[size_t(1 + i)] = char(handle >> (8 * i));
  // The request is served directly, with no socket in between. The first byte of the answer is the
  // status, 1 for success.
  std::string answer = kp::CopiesServe(1, request);
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(answer[0], 1);
  RECT r;
  GetWindowRect(top, &r);
  // The position is held at the ends of the signed 16-bit range, -32768 and 32767.
  EXPECT_EQ(r.left, -32768);
  EXPECT_EQ(r.top, 32767);
  // The 16 pixels leave a margin over the screen size, so the check does not demand the exact
  // limit.
  EXPECT_LE(r.right - r.left, GetSystemMetrics(SM_CXSCREEN) + 16);
  EXPECT_LE(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN) + 16);
  DestroyWindow(top);
}

TEST(CopiesWire, RequestsOnWindowsThatAreNotOurTopLevelOnesAreRefused) {
  HWND top = MakeWindow("Target");
  // A genuine window of this process, but not a top-level one, so its handle must be refused too.
  HWND child =
      CreateWindow(kClass, "", WS_CHILD, 0, 0, 5, 5, top, nullptr, PlatformGetInstance(), nullptr);
  ASSERT_NE(child, nullptr);
  auto handle = [](HWND h) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(h)); };
  auto send = [&](std::uint64_t target, UINT msg, bool truncate) {
    kp::CopiesWriter w;
    w.U8(std::uint8_t(kp::CopiesKind::Send));
    w.U64(target);
    w.U32(msg);
    if (msg == WM_COPYDATA) {
      w.U64(0);
      w.U64(1);
      // The truncated form announces 500 bytes while only the two below follow.
      w.U32(truncate ? 500 : 2);
      w.U8('x');
      w.U8('y');
    } else {
      w.U64(0);
    }
    return w.Data();
  };
  struct Case {
    const char* what;
    std::string request;
    bool answered;  // an answer with status 1
  } cases[] = {
      {"copy data to our window", send(handle(top), WM_COPYDATA, false), true},
      {"copy data with a length past the end", send(handle(top), WM_COPYDATA, true), false},
      {"a child window", send(handle(child), WM_COPYDATA, false), false},
      {"a handle of nobody", send(0x123456, WM_COPYDATA, false), false},
      {"a message that carries a pointer", send(handle(top), WM_SETTEXT, false), false},
  };
  for (const Case& c : cases) {
    std::string answer = kp::CopiesServe(1, c.request);
    // These requests have a known kind, so even a refused one gets an answer, with a status other
    // than 1.
    ASSERT_FALSE(answer.empty()) << c.what;
    EXPECT_EQ(answer[0] == 1, c.answered) << c.what;
  }
  // The three requests from here on get no answer at all: an empty one, one of an unknown kind,
  // and a list request with a stray byte behind it.
  EXPECT_EQ(kp::CopiesServe(1, std::string()), "");
  EXPECT_EQ(kp::CopiesServe(1, std::string(1, '\x09')), "");
  EXPECT_EQ(kp::CopiesServe(1, std::string(1, char(kp::CopiesKind::List)) + "x"), "");
  DestroyWindow(top);
}

}  // namespace
