// The scroll-bar values of windows (SB_HORZ, SB_VERT) and scroll-bar controls (SB_CTL).
#include <algorithm>

#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Keeps a position, range and shown flag for each bar in the window's own record. The calls reach
// them through one lookup, which gives null for an unknown window or a bar outside SB_HORZ to
// SB_CTL, and the setters then tell the window's callback, if it has one.
WndScrollInfo* Bar(HWND hwnd, int bar) {
  WndRecord* w = WndFind(hwnd);
  if (!w || bar < SB_HORZ || bar > SB_CTL) return nullptr;
  return &w->scroll[bar];
}

void ScrollChanged(HWND hwnd, int bar) {
  WndRecord* w = WndFind(hwnd);
  if (w && w->onScrollChanged) w->onScrollChanged(bar);
}

}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  WndScrollInfo* s = Bar(hwnd, bar);
  if (!s) return 0;
  int old = s->pos;
  // The bounds are put in order first because std::clamp needs low before high: with min 100 and
  // max 0, a pos of 150 is stored as 100.
  s->pos = std::clamp(pos, std::min(s->min, s->max), std::max(s->min, s->max));
  ScrollChanged(hwnd, bar);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  WndScrollInfo* s = Bar(hwnd, bar);
  return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  WndScrollInfo* s = Bar(hwnd, bar);
  if (!s) return FALSE;
  s->min = minPos;
  s->max = maxPos;
  s->pos = std::clamp(s->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
  ScrollChanged(hwnd, bar);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  WndScrollInfo* s = Bar(hwnd, bar);
  if (!s) return FALSE;
  if (minPos) *minPos = s->min;
  if (maxPos) *maxPos = s->max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  for (int b = SB_HORZ; b <= SB_CTL; ++b) {
    // SB_BOTH is no index of its own; it selects SB_HORZ and SB_VERT.
    if (bar == b || (bar == SB_BOTH && b != SB_CTL)) {
      if (WndScrollInfo* s = Bar(hwnd, b)) s->shown = show != 0;
      ScrollChanged(hwnd, b);
    }
  }
  return TRUE;
}
