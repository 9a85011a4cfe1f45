// The list box's view: its widget with scroll bars, and the painting of items into the
// window's back buffer, by the owner (WM_DRAWITEM) or with text and tab stops.
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "platform/controls/control_internal.h"
#include "platform/controls/control_listbox.h"
#include "platform/gdi.h"
#include "platform/gdi/dc_internal.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Keeps a list's picture in the window's back buffer and copies it to the screen from paintEvent.
// Changes set LbState's dirty flag and ask Qt for one update; the next paint then rebuilds the
// buffer through LbPaintAll, while LbRedrawItem draws a single row straight into a buffer that is
// still current. Scrolling goes the long way round: a bar's valueChanged is sent to the window as
// WM_VSCROLL or WM_HSCROLL, and LbUpdateScrollBars later writes the resulting state back to the
// bars with their signals blocked.
QColor Qc(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

int BarWidth() { return GetSystemMetrics(SM_CXVSCROLL) > 0 ? GetSystemMetrics(SM_CXVSCROLL) : 16; }

// Shows the back buffer; the list's messages do the rest.
class ListWidget : public QWidget {
 public:
  ListWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    LbState* s = LbFind(hwnd_);
    WndRecord* r = WndFind(hwnd_);
    if (!s || !r) return;
    // Cleared before painting, so a request made while the items are drawn still schedules another
    // update.
    s->repaintAsked = false;
    QSize want(std::max(1, LbViewWidth(s)), std::max(1, LbViewHeight(s)));
    // With redrawing off LbPaintAll returns at once, and the old picture is shown again.
    if (s->dirty || r->buffer.size() != want) LbPaintAll(s);
    QPainter p(this);
    p.drawImage(0, 0, r->buffer);
    if (s->style() & WS_BORDER) {
      p.setPen(Qt::gray);
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }
  void resizeEvent(QResizeEvent*) override {
    LbState* s = LbFind(hwnd_);
    if (!s) return;
    LbUpdateScrollBars(s);
    s->dirty = true;
  }
  void wheelEvent(QWheelEvent* e) override {
    LbState* s = LbFind(hwnd_);
    if (!s || !s->vbar) return;
    // A usual wheel notch of 120 moves three rows (120 / 40), upwards when positive. setValue
    // clamps to the range and emits valueChanged, which sends WM_VSCROLL.
    s->vbar->setValue(s->vbar->value() - e->angleDelta().y() / 40);
  }

 private:
  HWND hwnd_;
};

// Scratch colours shared by all lists: LbPaintAll and LbRedrawItem must refill them through
// CtlAskColours before DrawItem runs.
COLORREF g_text, g_back;

void DrawTextItem(LbState* s, HDC dc, int i, const RECT& rc, bool selected) {
  COLORREF back = selected ? GetSysColor(COLOR_HIGHLIGHT) : g_back;
  COLORREF text = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : g_text;
  // Being disabled wins over being selected for the text, but a selected row keeps its highlight
  // background.
  if (!IsWindowEnabled(s->hwnd)) text = GetSysColor(COLOR_GRAYTEXT);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  const std::string& t = s->items[size_t(i)].text;
  if (s->style() & LBS_USETABSTOPS) {
    TabbedTextOut(dc, rc.left + 2, rc.top, t.c_str(), int(t.size()), int(s->tabs.size()),
                  s->tabs.empty() ? nullptr : s->tabs.data(), rc.left + 2);
  } else {
    TextOut(dc, rc.left + 2, rc.top, t.c_str(), int(t.size()));
  }
}

void DrawItem(LbState* s, HDC dc, int i, UINT action) {
  RECT rc = LbItemRect(s, i);
  bool sel = LbIsSelected(s, i);
  bool focus = s->focus && s->caret == i;
  if (s->ownerDraw()) {
    // Holds the owner's drawing inside its own row. The clip is lifted again below because
    // LbPaintAll uses the same DC for the next item.
    DcSetBaseClip(dc, &rc);
    CtlDrawItem item;
    item.type = ODT_LISTBOX;
    item.item = UINT(i);
    item.action = action;
    item.state = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0);
    item.dc = dc;
    item.rect = rc;
    item.data = i >= 0 ? s->items[size_t(i)].data : 0;
    CtlSendDrawItem(s->hwnd, item);
    DcSetBaseClip(dc, nullptr);
    return;
  }
  // A focus change leaves the text alone. The frame is drawn even if the item has just lost the
  // focus: by the Win32 contract DrawFocusRect is an XOR, so a second call on the same rectangle
  // removes it.
  if (action != ODA_FOCUS) DrawTextItem(s, dc, i, rc, sel);
  if (focus || action == ODA_FOCUS) DrawFocusRect(dc, &rc);
}

// The DC draws directly into the record's buffer, so the buffer must have its final size first.
// The caller ends it with DcDestroyInternal.
HDC BufferDc(LbState* s) {
  WndRecord* r = WndFind(s->hwnd);
  if (!r) return nullptr;
  HDC dc = DcCreateForImage(&r->buffer, s->hwnd);
  HFONT font = r->font ? r->font : static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  SelectObject(dc, font);
  return dc;
}

}  // namespace

void kp::LbPaintAll(LbState* s) {
  WndRecord* r = WndFind(s->hwnd);
  if (!r || !s->redraw) return;
  QSize want(std::max(1, LbViewWidth(s)), std::max(1, LbViewHeight(s)));
  if (r->buffer.size() != want) r->buffer = QImage(want, QImage::Format_RGB32);
  // Cleared before the items are drawn: if an owner's WM_DRAWITEM handler changes the list, the
  // flag it sets survives for the next paint.
  s->dirty = false;
  CtlAskColours(s->hwnd, WM_CTLCOLORLISTBOX, &g_text, &g_back);
  r->buffer.fill(Qc(g_back));
  HDC dc = BufferDc(s);
  int rows = LbVisibleRows(s);
  // The bound includes one row past the whole ones, for a row cut off at the bottom: a height of
  // 100 with 30-pixel items gives rows = 3 and draws four items, the last with 10 pixels showing.
  for (int i = s->top; i < int(s->items.size()) && i <= s->top + rows; ++i)
    DrawItem(s, dc, i, ODA_DRAWENTIRE);
  if (s->items.empty() && s->focus && s->ownerDraw()) {
    // An empty owner-drawn list still shows where the focus is.
    RECT rc = {0, 0, LbViewWidth(s), s->itemHeight};
    DcSetBaseClip(dc, &rc);
    CtlDrawItem item;
    item.type = ODT_LISTBOX;
    item.item = UINT(-1);
    item.action = ODA_FOCUS;
    item.state = ODS_FOCUS;
    item.dc = dc;
    item.rect = rc;
    CtlSendDrawItem(s->hwnd, item);
  }
  DcDestroyInternal(dc);
}

// While redrawing is off (WM_SETREDRAW) nothing reaches the widget: a refill of many items
// then costs one update of the bars and one repaint, when redrawing comes back on.
void kp::LbInvalidate(LbState* s) {
  // Set even while redrawing is off, so the change is not lost when painting resumes.
  s->dirty = true;
  if (!s->redraw) return;
  LbUpdateScrollBars(s);
  LbRequestRepaint(s);
}

// Qt merges repeated requests too, but only after marking the widget dirty again each time.
void kp::LbRequestRepaint(LbState* s) {
  if (!s->widget || s->repaintAsked) return;
  s->repaintAsked = true;
  s->widget->update();
}

void kp::LbRedrawItem(LbState* s, int i, UINT action) {
  if (i < 0 || i >= int(s->items.size()) || !s->redraw) return;
  WndRecord* r = WndFind(s->hwnd);
  // A stale or absent buffer needs a full rebuild, which would overwrite a single row drawn now.
  if (s->dirty || !r || r->buffer.isNull()) {
    LbInvalidate(s);
    return;
  }
  if (i < s->top || i > s->top + LbVisibleRows(s)) return;
  CtlAskColours(s->hwnd, WM_CTLCOLORLISTBOX, &g_text, &g_back);
  HDC dc = BufferDc(s);
  DrawItem(s, dc, i, action);
  DcDestroyInternal(dc);
  LbRequestRepaint(s);
}

void kp::LbUpdateScrollBars(LbState* s) {
  if (!s->widget) return;
  int w = s->widget->width(), h = s->widget->height();
  // The same inputs (the bars' own values and visibility among them) would set the same
  // values again, and Qt's setters are not free.
  LbBarInputs in{w,
                 h,
                 int(s->items.size()),
                 s->itemHeight,
                 s->top,
                 s->hExtent,
                 s->hScroll,
                 (s->style() & LBS_DISABLENOSCROLL) != 0,
                 s->widget->isVisible(),
                 s->vbar && s->vbar->isVisible(),
                 s->hbar && s->hbar->isVisible(),
                 s->vbar ? s->vbar->value() : 0,
                 s->hbar ? s->hbar->value() : 0};
  if (s->barsApplied && in == s->barInputs) return;
  // These are the values from before the setters below. If a bar then appears or moves, the next
  // call sees different inputs and lays out again, so the two bars settle against each other.
  s->barInputs = in;
  s->barsApplied = true;
  if (s->vbar) {
    // The last top row that still fills the view: 10 items of 30 pixels in a height of 100 show 3
    // whole rows, so maxTop is 7.
    int maxTop = std::max(0, int(s->items.size()) - std::max(1, h / std::max(1, s->itemHeight)));
    // Without the blocker setValue would send WM_VSCROLL back to the list for a position it
    // already has.
    QSignalBlocker block(s->vbar);
    s->vbar->setRange(0, maxTop);
    s->vbar->setPageStep(std::max(1, h / std::max(1, s->itemHeight)));
    s->vbar->setValue(s->top);
    s->vbar->setGeometry(w - BarWidth(), 0, BarWidth(),
                         h - (s->hbar && s->hbar->isVisible() ? BarWidth() : 0));
    s->vbar->setVisible(maxTop > 0 || (s->style() & LBS_DISABLENOSCROLL));
  }
  if (s->hbar) {
    // The vertical bar is handled first because its visibility decides the width left here.
    int view = w - (s->vbar && s->vbar->isVisible() ? BarWidth() : 0);
    int maxScroll = std::max(0, s->hExtent - view);
    QSignalBlocker block(s->hbar);
    s->hbar->setRange(0, maxScroll);
    s->hbar->setPageStep(std::max(1, view));
    s->hbar->setValue(s->hScroll);
    s->hbar->setGeometry(0, h - BarWidth(), view, BarWidth());
    s->hbar->setVisible(maxScroll > 0);
    // Once the content fits, a leftover offset would keep LbItemRect shifting rows left with no
    // bar to undo it.
    if (maxScroll == 0) s->hScroll = 0;
  }
}

// Scrolls by the least amount that shows the item whole. With top 2 and 3 rows, item 7 gives top
// 5, showing 5 to 7; a row cut off at the bottom counts as not visible.
void kp::LbEnsureVisible(LbState* s, int i) {
  if (i < 0) return;
  int rows = std::max(1, LbVisibleRows(s));
  int top = s->top;
  if (i < top)
    top = i;
  else if (i >= top + rows)
    top = i - rows + 1;
  if (top != s->top) {
    s->top = top;
    LbInvalidate(s);
  }
}

// The LbState for hwnd must exist already, as it is used unchecked. Bars are made only for the
// scroll styles present now, hence the null checks on vbar and hbar elsewhere.
QWidget* kp::LbMakeWidget(HWND hwnd, QWidget* parent) {
  auto* w = new ListWidget(hwnd, parent);
  LbState* s = LbFind(hwnd);
  s->widget = w;
  CtlWatchWidget(hwnd, w, true);
  DWORD style = s->style();
  if (style & WS_VSCROLL) {
    s->vbar = new QScrollBar(Qt::Vertical, w);
    s->vbar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(s->vbar, &QScrollBar::valueChanged, [hwnd](int v) {
      SendMessage(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(v)), 0);
    });
  }
  if (style & WS_HSCROLL) {
    s->hbar = new QScrollBar(Qt::Horizontal, w);
    s->hbar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(s->hbar, &QScrollBar::valueChanged, [hwnd](int v) {
      SendMessage(hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(v)), 0);
    });
  }
  return w;
}

int kp::LbViewWidth(const LbState* s) {
  int w = s->widget ? s->widget->width() : 0;
  if (s->vbar && s->vbar->isVisible()) w -= BarWidth();
  return std::max(0, w);
}

int kp::LbViewHeight(const LbState* s) {
  int h = s->widget ? s->widget->height() : 0;
  if (s->hbar && s->hbar->isVisible()) h -= BarWidth();
  return std::max(0, h);
}

// Counts whole rows only, and can be 0 in a low view.
int kp::LbVisibleRows(const LbState* s) { return LbViewHeight(s) / std::max(1, s->itemHeight); }

// In view coordinates, so rows above top get negative positions. With hScroll 20, hExtent 300 and
// a view 200 wide, left is -20 and right is 280.
RECT kp::LbItemRect(const LbState* s, int i) {
  RECT r;
  r.left = -s->hScroll;
  r.right = std::max(LbViewWidth(s), s->hExtent) - s->hScroll;
  r.top = (i - s->top) * s->itemHeight;
  r.bottom = r.top + s->itemHeight;
  return r;
}

// Gives -1 left of or above the view, over the vertical bar, or past the last item. y is not
// checked against the view's height, so a point below it can still give an item.
int kp::LbItemAt(const LbState* s, int x, int y) {
  if (x < 0 || y < 0 || x >= LbViewWidth(s)) return -1;
  int i = s->top + y / std::max(1, s->itemHeight);
  return i < int(s->items.size()) ? i : -1;
}
