// Hooks the window manager installs at start-up, and its reset between tests.
#include <QCoreApplication>
#include <functional>

#include "platform/gdi/dc_internal.h"
#include "platform/window/window_internal.h"

using namespace kp;

// Connects the window manager to the code behind screen DCs and, between tests, destroys the
// windows before it clears the focus, queue, input, paint and drop state they may still use.
void kp::WndInstallPlatformHooks() {
  DcSetScreenWindowsProvider(
      [](std::function<void(const DcScreenWindow&)> visit) { WndProvideScreenWindows(visit); });
}

void kp::WndResetForTests() {
  std::vector<HWND> top = WndTopLevel();
  for (HWND h : top) DestroyWindow(h);
  // Picks up records the pass over top-level windows left behind.
  for (WndRecord* w : WndAll()) DestroyWindow(w->handle);
  Wnd().focus = Wnd().active = Wnd().capture = nullptr;
  QueueReset();
  InputReset();
  PaintReset();
  DropReset();
  if (QCoreApplication::instance() && g_wndProcDepth == 0)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
