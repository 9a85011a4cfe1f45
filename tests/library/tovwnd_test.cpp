// Window, dialog and subclass objects bound to their windows.
#include "library/tovwnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/user.h"

namespace {

// Follows messages through window, subclass and dialog objects by logging what their handlers
// receive. A window object is made first and bound to its window during CTovWindowCreate, and it
// is unbound again when either side goes away. Subclass objects stack on an existing window, and a
// message passes from the newest through the older ones to the window's own procedure. This class
// writes message numbers to a log owned by the test, which must outlive the window, and then
// applies the default handling.
class RecordingWindow : public CTovWindow {
 public:
  explicit RecordingWindow(std::vector<UINT>* log) : log_(log) {}
  LRESULT handler(UINT msg, WPARAM wParam, LPARAM lParam) override {
    log_->push_back(msg);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }

 private:
  std::vector<UINT>* log_;
};

WndClassInfo ClassNamed(const char* name) {
  WndClassInfo info;
  WndClassInfoNew(&info);
  info.className = name;
  return info;
}

WndCreateInfo Popup() {
  WndCreateInfo info;
  WndCreateInfoNew(&info);
  info.style = WS_OVERLAPPEDWINDOW;
  info.width = 200;
  info.height = 100;
  return info;
}

TEST(CTovWindowTest, MessagesBeforeCreateGoToTheDefaultProcedure) {
  std::vector<UINT> log;
  auto* object = new RecordingWindow(&log);
  WndClassInfo cls = ClassNamed("TestTovWindow");
  WndCreateInfo create = Popup();
  ASSERT_TRUE(CTovWindowCreate(object, nullptr, &cls, &create));
  ASSERT_NE(object->hwnd, nullptr);
  ASSERT_FALSE(log.empty());
  // Creating a window sends messages such as WM_NCCREATE ahead of WM_CREATE. Those must be dealt
  // with before the object is bound.
  EXPECT_EQ(log.front(), UINT(WM_CREATE));  // nothing earlier reached the handler
  EXPECT_EQ(SendMessage(object->hwnd, WM_USER + 7, 0, 0), 0);
  EXPECT_EQ(log.back(), UINT(WM_USER + 7));

  // A second window of the registered class.
  std::vector<UINT> log2;
  auto* second = new RecordingWindow(&log2);
  // The class name is already registered by now, and that must not make the creation fail.
  ASSERT_TRUE(CTovWindowCreate(second, nullptr, &cls, &create));

  // Destroyed by the user: the handler sees WM_DESTROY, then the object is unbound.
  HWND window = object->hwnd;
  DestroyWindow(window);
  EXPECT_EQ(log.back() == WM_DESTROY || log.back() == WM_NCDESTROY, true);
  EXPECT_NE(std::find(log.begin(), log.end(), UINT(WM_DESTROY)), log.end());
  // The object outlives its window here: its handle is cleared, and the test still has to delete
  // it.
  EXPECT_EQ(object->hwnd, nullptr);
  delete object;

  // Deleted by the program: the window goes without the handler seeing WM_DESTROY.
  HWND secondWindow = second->hwnd;
  // Flag 1 deletes the object as well, so second must not be touched afterwards. The handle was
  // copied beforehand for the check below.
  CTovWindowDelete(second, 1);
  EXPECT_FALSE(IsWindow(secondWindow));
  EXPECT_EQ(std::find(log2.begin(), log2.end(), UINT(WM_DESTROY)), log2.end());
}

// The order in which WM_USER was seen. It is cleared before each send, so the comparisons cover
// one message at a time.
std::vector<std::string> g_trace;

LRESULT BaseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Records this one message only, so those that Windows sends by itself do not disturb the trace.
  if (msg == WM_USER) g_trace.push_back("base");
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Tracer : public CTovSubclass {
 public:
  explicit Tracer(std::string name) : name_(std::move(name)) {}
  LRESULT handler(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Notes the name before passing the message on, so the trace lists the chain from the outside
    // in.
    if (msg == WM_USER) g_trace.push_back(name_);
    return CTovSubclassCallPrevious(this, msg, wParam, lParam);
  }

 private:
  std::string name_;
};

TEST(CTovSubclassTest, ChainSeesMessagesFirstAndUnwindsInOrder) {
  WNDCLASS wc{};
  wc.lpfnWndProc = BaseProc;
  wc.lpszClassName = "TestSubclassBase";
  RegisterClass(&wc);
  HWND hwnd = CreateWindow("TestSubclassBase", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  Tracer first("first"), second("second");
  ASSERT_TRUE(CTovSubclassAttach(&first, hwnd));
  ASSERT_TRUE(CTovSubclassAttach(&second, hwnd));
  // However many subclasses are attached, the window has this one shared procedure, which finds
  // the newest object.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWL_WNDPROC)),
            __CTOVSUBCLASS_STATIC_WNDPROC);

  g_trace.clear();
  SendMessage(hwnd, WM_USER, 0, 0);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"second", "first", "base"}));

  CTovSubclassDetach(&second);
  g_trace.clear();
  SendMessage(hwnd, WM_USER, 0, 0);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"first", "base"}));

  CTovSubclassDetach(&first);
  // Both window properties go with the last subclass, and the window gets its own procedure back.
  EXPECT_EQ(GetProp(hwnd, "ctovSUBCLASS-lo"), nullptr);
  EXPECT_EQ(GetProp(hwnd, "ctovSUBCLASS-hi"), nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWL_WNDPROC)), BaseProc);
  DestroyWindow(hwnd);
}

class NoDialog : public CTovDialog {
  BOOL handler(UINT, WPARAM, LPARAM) override { return FALSE; }
};

TEST(CTovDialogTest, ClosingWithoutAWindowDoesNothing) {
  NoDialog dialog;
  // A dialog object that was never shown has no window handle, so closing it must return without
  // acting on one.
  CTovDialogClose(&dialog, 5);
  EXPECT_EQ(CTovDialogGetHwnd(&dialog), nullptr);
}

}  // namespace
