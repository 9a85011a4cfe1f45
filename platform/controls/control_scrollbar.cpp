// The scroll-bar class over QScrollBar: range and position messages, and the user's actions
// reported to the parent as WM_HSCROLL / WM_VSCROLL with the bar in lParam.
#include <QScrollBar>

#include "platform/controls/control_internal.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Keeps the range and position in the window record's WndScrollInfo and treats the QScrollBar as a
// display of it. Messages change the record and then call Show, while the user's actions are sent
// to the parent, whose answer is expected to arrive in the record. After an action other than a
// drag, the thumb is put back to the recorded position, so it moves only if the program moved it.
QScrollBar* Bar(HWND hwnd) { return qobject_cast<QScrollBar*>(CtlWidget(hwnd)); }

WndScrollInfo* Info(HWND hwnd) {
  WndRecord* r = WndFind(hwnd);
  return r ? &r->scroll[SB_CTL] : nullptr;
}

// The program moves the thumb itself on most codes, as the platform expects it to.
void Show(HWND hwnd) {
  QScrollBar* b = Bar(hwnd);
  WndScrollInfo* i = Info(hwnd);
  if (!b || !i) return;
  QSignalBlocker block(b);
  b->setRange(i->min, std::max(i->min, i->max));
  b->setValue(i->pos);
}

// SendMessage returns after the parent has handled the message, so Action and the release handler
// can read the position it chose. That position travels in the high word of wParam.
void Report(HWND hwnd, WORD code, int pos) {
  HWND parent = CtlParent(hwnd);
  if (!parent) return;
  UINT msg = (CtlStyle(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(parent, msg, MAKEWPARAM(code, WORD(pos)), reinterpret_cast<LPARAM>(hwnd));
}

void Action(HWND hwnd, int action) {
  QScrollBar* b = Bar(hwnd);
  if (!b) return;
  // Qt emits actionTriggered once the slider position has moved but before the value follows, so
  // this is the proposed position and can still be replaced below.
  int pos = b->sliderPosition();
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: Report(hwnd, SB_LINEDOWN, 0); break;
    case QAbstractSlider::SliderSingleStepSub: Report(hwnd, SB_LINEUP, 0); break;
    case QAbstractSlider::SliderPageStepAdd: Report(hwnd, SB_PAGEDOWN, 0); break;
    case QAbstractSlider::SliderPageStepSub: Report(hwnd, SB_PAGEUP, 0); break;
    case QAbstractSlider::SliderToMinimum: Report(hwnd, SB_TOP, 0); break;
    case QAbstractSlider::SliderToMaximum: Report(hwnd, SB_BOTTOM, 0); break;
    // Returns without the reset below, so the thumb stays under the mouse during a drag.
    case QAbstractSlider::SliderMove: Report(hwnd, SB_THUMBTRACK, pos); return;
    default: return;
  }
  // Only what the program sets with SetScrollPos shows.
  b->setSliderPosition(Info(hwnd) ? Info(hwnd)->pos : pos);
}

QWidget* MakeWidget(HWND hwnd, QWidget* parent) {
  auto* b = new QScrollBar((CtlStyle(hwnd) & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  b->setFocusPolicy(Qt::NoFocus);
  QObject::connect(b, &QAbstractSlider::actionTriggered, [hwnd](int a) { Action(hwnd, a); });
  // The final position goes out before SB_ENDSCROLL. Show then drops the dragged position in
  // favour of the recorded one.
  QObject::connect(b, &QAbstractSlider::sliderReleased, [hwnd] {
    QScrollBar* bar = Bar(hwnd);
    if (!bar) return;
    Report(hwnd, SB_THUMBPOSITION, bar->sliderPosition());
    Report(hwnd, SB_ENDSCROLL, 0);
    Show(hwnd);
  });
  if (WndRecord* r = WndFind(hwnd)) r->onScrollChanged = [hwnd](int) { Show(hwnd); };
  return b;
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WndScrollInfo* i = Info(hwnd);
  if (!i) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case SBM_SETPOS: {
      int old = i->pos;
      // std::clamp needs its upper bound not below the lower one, so a range with max under min
      // collapses to min. With a range of 0 to 50, setting 80 stores 50.
      i->pos = std::clamp(int(wParam), i->min, std::max(i->min, i->max));
      Show(hwnd);
      return old;
    }
    case SBM_GETPOS: return i->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      i->min = int(wParam);
      i->max = int(lParam);
      // A narrower range pulls the position in: 40 becomes 20 when the range turns into 0 to 20.
      i->pos = std::clamp(i->pos, i->min, std::max(i->min, i->max));
      Show(hwnd);
      return TRUE;
    case SBM_GETRANGE:
      // Either pointer may be null when the caller wants only one end of the range.
      if (wParam) *reinterpret_cast<int*>(wParam) = i->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = i->max;
      return TRUE;
    case SBM_ENABLE_ARROWS: return TRUE;
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void kp::CtlRegisterScrollBar() { CtlRegister(WC_SCROLLBAR, ScrollBarProc, 0, MakeWidget); }
