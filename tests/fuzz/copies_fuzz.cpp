// What another running copy sends: a peer is another process and never trusted. With an even
// first byte the rest is the stream of request frames this copy serves (on a window of its
// own); with an odd one, the answers it reads back (window lists and change results).
#include <string>

#include "platform/app.h"
#include "platform/copies/copies_internal.h"
#include "platform/user.h"
#include "tests/fuzz/fuzz_support.h"

using namespace kp;

namespace {

constexpr int kPeer = 4242;

LRESULT CALLBACK StayingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The window outlives every request, so that the next input finds it again.
  if (m == WM_CLOSE || m == WM_COMMAND || m == WM_COPYDATA) return 1;
  return DefWindowProc(h, m, w, l);
}

void MakeWindowOnce() {
  static HWND window = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = StayingProc;
    wc.hInstance = PlatformGetInstance();
    wc.lpszClassName = "KFuzzCopy";
    RegisterClass(&wc);
    HWND h = CreateWindow("KFuzzCopy", "fuzz", WS_OVERLAPPEDWINDOW, 10, 20, 200, 100, nullptr,
                          nullptr, PlatformGetInstance(), nullptr);
    ShowWindow(h, SW_SHOWNORMAL);
    return h;
  }();
  (void)window;
}

// As the serving side takes frames off a connection: a bad length or a frame without its
// number drops the link.
void Serve(std::string stream) {
  bool bad = false;
  while (auto frame = CopiesTakeFrame(stream, bad)) {
    if (frame->size() < 4) return;
    CopiesServe(kPeer, frame->substr(4));
  }
}

// As the asking side reads a window list, then a change or message answer.
void ReadAnswers(std::string stream) {
  bool bad = false;
  while (auto frame = CopiesTakeFrame(stream, bad)) {
    CopiesReader list(*frame);
    std::uint32_t n = list.U32();
    for (std::uint32_t i = 0; i < n && i < 4096 && list.Ok(); ++i) CopiesReadWindow(list);
    list.AtEnd();
    CopiesReader change(*frame);
    change.U8();
    change.I64();
    if (change.Ok()) CopiesReadWindow(change);
    change.AtEnd();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  if (size == 0) return 0;
  MakeWindowOnce();
  std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2)
    ReadAnswers(stream);
  else
    Serve(stream);
  return 0;
}
