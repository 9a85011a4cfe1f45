// Inside the list-box class: the items and selection that its messages work on, and the
// view that paints them (owner-drawn or with tab stops) into the window's back buffer.
#pragma once

#include <QScrollBar>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/types.h"

namespace kp {

struct LbItem {
  std::string text;
  DWORD_PTR data = 0;
  bool selected = false;  // multiple and extended selection
  int height = 0;         // variable-height owner drawing
};

// What the scroll bars were last set from.
struct LbBarInputs {
  int width, height, count, itemHeight, top, extent, hScroll;
  bool disableNoScroll, shown, vShown, hShown;
  int vValue, hValue;
  bool operator==(const LbBarInputs&) const = default;
};

struct LbState {
  HWND hwnd = nullptr;
  std::vector<LbItem> items;
  int cur = -1;     // the selection of a single-selection list
  int caret = -1;   // the item with the focus rectangle
  int anchor = -1;  // where an extended selection started
  int top = 0;
  int itemHeight = 16;
  int hExtent = 0;
  int hScroll = 0;
  std::vector<int> tabs;  // pixels from the item's left edge
  bool focus = false;
  bool redraw = true;
  bool dirty = true;  // the whole view must be painted again
  QWidget* widget = nullptr;
  QScrollBar* vbar = nullptr;
  QScrollBar* hbar = nullptr;
  LbBarInputs barInputs{};
  bool barsApplied = false;
  bool repaintAsked = false;  // the widget was asked to repaint and has not painted since
  // Texts of items gone with LB_RESETCONTENT, whose storage new items take over: a list
  // refilled at every step of a dialog then allocates nothing.
  std::vector<std::string> spareTexts;

  bool multi() const;
  bool ownerDraw() const;
  bool hasStrings() const;
  bool sorted() const;
  bool notify() const;
  DWORD style() const;
};

LbState* LbFind(HWND hwnd);
bool LbIsSelected(const LbState* s, int i);

// The item rectangle in client co-ordinates (left shifted by the horizontal scroll).
RECT LbItemRect(const LbState* s, int i);
int LbVisibleRows(const LbState* s);
int LbViewWidth(const LbState* s);
int LbViewHeight(const LbState* s);
// The item at a client point, or -1.
int LbItemAt(const LbState* s, int x, int y);

// Painting: everything again (dirty), or one item after its selection or focus changed.
void LbInvalidate(LbState* s);
// Asks the widget to show the buffer again, once until it has painted.
void LbRequestRepaint(LbState* s);
void LbRedrawItem(LbState* s, int i, UINT action);
void LbPaintAll(LbState* s);
void LbUpdateScrollBars(LbState* s);
void LbEnsureVisible(LbState* s, int i);

// The peer widget of a list box.
QWidget* LbMakeWidget(HWND hwnd, QWidget* parent);

}  // namespace kp
