// Test driver core: pumping messages, injected input, dropped files, captured window pixels,
// the message clock, and a clean window state between tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi_record.h"
#include "platform/messages.h"
#include "platform/types.h"

// Pixels of a window's client area, 0xAARRGGBB, row by row from the top.
struct TestImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // The pixel as a colour value (red in the low byte).
  COLORREF ColourAt(int x, int y) const {
    std::uint32_t p = At(x, y);
    return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
  }
};

// Puts the driver in place: scripted answers for message boxes, popup menus, modal dialogs,
// common dialogs and print dialogs, so that a box no test scripted fails the test in place of
// waiting for a click. Called once by the tests' main, after PlatformInit and
// InitGoogleTest.
void TestInstallDriver();

// Dispatches everything pending (Qt events, posted messages and input, paints, due timers)
// through TranslateMessage and DispatchMessage until the queue is idle. Returns the exit code
// of a WM_QUIT met on the way (which ends the pump), or -1.
int TestPumpMessages();

// Mouse input at a client point of hwnd, as a user's would arrive (through the queue, the
// capture and the subclasses). `msg` is WM_MOUSEMOVE, WM_LBUTTONDOWN, ... WM_MBUTTONDBLCLK.
void TestInjectMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys = 0);
void TestInjectWheel(HWND hwnd, int x, int y, int delta, WPARAM keys = 0);
// A key going down or up, for hwnd (null: the focus window). WM_SYSKEYDOWN while Alt is down.
void TestInjectKey(HWND hwnd, int vk, bool down);
// Each character of text typed (key down with that character, key up).
void TestTypeChars(HWND hwnd, const std::string& text);
// Files dropped at a client point of hwnd (on the nearest window that accepts files).
void TestDropFiles(HWND hwnd, const std::vector<std::string>& paths, POINT point);

// A user's left click at the middle of the control's widget, through Qt as a real click
// arrives: a hidden or disabled widget (or one under a disabled one) does not take it.
// False when the click could not reach the widget.
bool TestClickWidget(HWND hwnd);
// The window's widget is shown on the screen (not only marked visible).
bool TestWidgetShown(HWND hwnd);

// The window's back buffer as it is now.
TestImage TestCaptureWindow(HWND hwnd);

// Drawing calls made on hwnd's DCs (painting, GetDC) from now on are appended to *calls,
// which must outlive the recording, until TestStopRecordingWindow.
void TestRecordWindow(HWND hwnd, std::vector<GdiCall>* calls);
void TestStopRecordingWindow(HWND hwnd);

// Moves the message clock (GetTickCount, timers) forward without waiting.
void TestAdvanceClock(DWORD ms);

// Destroys all windows and forgets queued messages, timers, focus, capture and key state.
void TestResetWindows();
