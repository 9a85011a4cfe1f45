// The progress dialog.
#include "library/progress.h"

#include <cmath>
#include <cstdio>

#include "library/dlgfield.h"
#include "library/strings.h"
#include "library/tovwnd.h"
#include "library/wndutil.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/user.h"

// Shows the progress of long work in a modeless box that the work loop itself keeps alive.
// ProgStart opens the box and disables the parent, steps and positions redraw the bar when the
// percentage rises, and ProgFinish undoes both. Window messages merely set flags here: a paint
// request waits until a text is set or ProgCheckCancel is called, and a cancel until
// ProgCheckCancel reports it. The window object exists only while the box is up, so a null window
// pointer means there is nothing to draw or poll.
struct ProgressDialogWindow : CTovDialog {
  BOOL cancelAllowed = TRUE;
  BOOL cancelled = FALSE;
  BOOL repaintPending = FALSE;
  int redraws = 0;
  ProgHoldHook holding = nullptr;  // the hook told of this box's start, told of its end
  BOOL handler(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

namespace {

constexpr int kBarId = 104;
ProgHoldHook g_holdHook = nullptr;

void DrawBar(ProgressDialogWindow* box, int percent) {
  HWND bar = GetDlgItem(box->hwnd, kBarId);
  RECT client;
  GetClientRect(bar, &client);
  const int w = client.right, h = client.bottom;
  // At 40 percent a bar 200 pixels wide splits at 80.
  const int split = MulDiv(percent, w, 100);
  const RECT done{1, 1, split, h - 1};
  const RECT rest{split, 1, w - 1, h - 1};
  char text[16];
  int length = std::snprintf(text, sizeof text, "%d %%", percent);
  HDC dc = GetDC(bar);
  // The same text is drawn twice at the same point, each time clipped to one part and with the
  // colours swapped, so characters crossing the split change colour there.
  SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  const int x = w / 2, y = int(h * 0.7);
  SetTextColor(dc, RGB(255, 255, 0));
  SetBkColor(dc, RGB(255, 0, 0));
  ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &done, text, UINT(length), nullptr);
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkColor(dc, RGB(255, 255, 0));
  ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &rest, text, UINT(length), nullptr);
  ReleaseDC(bar, dc);
  // The bar is up to date now, so a paint request noted earlier is settled.
  box->repaintPending = FALSE;
  ++box->redraws;
}

void Redraw(ProgressDialog* p) {
  if (p->window) DrawBar(p->window, ProgPercent(p->position, p->total));
}

}  // namespace

BOOL ProgressDialogWindow::handler(UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      if (cancelAllowed) {
        EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        SetFocus(GetDlgItem(hwnd, 101));
        // FALSE tells the dialog manager to leave the focus where it was just set.
        return FALSE;
      }
      DestroyWindow(GetDlgItem(hwnd, IDCANCEL));
      return TRUE;
    // Only noted here; returning FALSE leaves the message to the default handling.
    case WM_PAINT: repaintPending = TRUE; return FALSE;
    case WM_COMMAND: cancelled = TRUE; return TRUE;
    default: return FALSE;
  }
}

void ProgSetHoldHook(ProgHoldHook hook) { g_holdHook = hook; }

int ProgPercent(float position, float total) {
  // Written as a negated test so that a NaN total gives 0 as well.
  if (!(total > 0)) return 0;  // a total of 0 must not divide by zero
  // Rounded down, so 100 appears only when the total is reached: 2 of 3 shows 66. A position
  // beyond the total gives more than 100.
  return int(std::floor(double(position) * 100.0 / double(total)));
}

// The fields are reset without closing anything, so a record whose box is still up needs
// ProgFinish first.
ProgressDialog* ProgNew(ProgressDialog* progress) {
  if (!progress) progress = new ProgressDialog;
  *progress = ProgressDialog{};
  return progress;
}

BOOL ProgStart(ProgressDialog* p, HWND parent, float total, BOOL cancelAllowed, BOOL printer) {
  ProgFinish(p);  // a box still up from an earlier start is closed, not leaked
  auto* box = new ProgressDialogWindow;
  // Set before the dialog is created, because WM_INITDIALOG reads it.
  box->cancelAllowed = cancelAllowed;
  p->window = box;
  p->position = 0;
  p->total = total;
  if (!CTovDialogCreateModeless(box, parent, printer ? "tovdlgprogprint" : "tovdlgprog")) {
    delete box;
    p->window = nullptr;
    return FALSE;
  }
  // Done only after the box exists, so a failed start leaves the parent enabled and the hook
  // untold.
  if (parent) EnableWindow(parent, FALSE);
  // Kept with the box, so the hook that was told of the start also hears of the end if another is
  // set meanwhile.
  box->holding = g_holdHook;
  if (box->holding) box->holding(TRUE);
  p->startTime = std::time(nullptr);
  return TRUE;
}

void ProgSetTextV(ProgressDialog* p, int line, LPCSTR format, va_list args) {
  if (!p->window || line < 0 || line > 3) return;
  HWND target = line == 0 ? p->window->hwnd : GetDlgItem(p->window->hwnd, 100 + line);
  vSetWindowText(target, format, args);
  if (p->window->repaintPending) Redraw(p);
}

void ProgSetText(ProgressDialog* p, int line, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  ProgSetTextV(p, line, format, args);
  va_end(args);
}

void ProgClearText(ProgressDialog* p) {
  for (int line = 1; line <= 3; ++line) ProgSetText(p, line, "%s", "");
}

void ProgStep(ProgressDialog* p, float increment) {
  int before = ProgPercent(p->position, p->total);
  p->position += increment;
  // Redraws only when the whole percentage rises: with a total of 200, a step from 0 to 1 draws
  // nothing and the next one draws 1 %. An increment of 0 forces a redraw.
  if (increment == 0 || ProgPercent(p->position, p->total) > before) Redraw(p);
}

void ProgSetPosition(ProgressDialog* p, float position) {
  int before = ProgPercent(p->position, p->total);
  p->position = position;
  // Moving back does not redraw, except to 0, which shows the bar empty for a new pass.
  if (position == 0 || ProgPercent(p->position, p->total) > before) Redraw(p);
}

BOOL ProgCheckCancel(ProgressDialog* p) {
  if (!p->window) return FALSE;
  if (p->window->repaintPending) Redraw(p);
  // Lets a click on Cancel reach the handler; without permission to cancel no messages are pumped
  // here.
  if (p->window->cancelAllowed) WndPumpMessages(nullptr, p->window->hwnd);
  // The window is tested again because code run by the pumped messages may have finished the box.
  return p->window && p->window->cancelled;
}

void ProgFinish(ProgressDialog* p) {
  if (p->window) {
    HWND parent = p->window->hwnd ? GetParent(p->window->hwnd) : nullptr;
    // Enabled before the box closes, since Windows would otherwise activate some other window in
    // place of the disabled parent.
    if (parent) EnableWindow(parent, TRUE);
    CTovDialogClose(p->window, 0);
    if (p->window->holding) p->window->holding(FALSE);
    delete p->window;
    p->window = nullptr;
  }
  // Measured in whole seconds at each call, with or without a box, so a second call counts up to
  // the later time.
  p->elapsed = double(std::time(nullptr) - p->startTime);
}

// Gives the time stored by the last ProgFinish, not the running time of an open box.
LPCSTR ProgGetElapsedText(ProgressDialog* p) { return StrFormatSeconds(p->elapsed); }

void ProgDelete(ProgressDialog* p, int flags) {
  if (!p) return;
  ProgFinish(p);
  if (flags & 1) delete p;
}

HWND ProgGetHwnd(const ProgressDialog* p) { return p->window ? p->window->hwnd : nullptr; }

// The count lives in the box, so it is 0 again once the box is closed.
int ProgRedrawCount(const ProgressDialog* p) { return p->window ? p->window->redraws : 0; }
