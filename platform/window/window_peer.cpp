// Qt peers of windows: showing back buffers, turning Qt events into messages, and keeping
// the widgets in step with the window records.
#include "platform/window/window_peer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWindow>
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Number of Applying guards alive. Above zero, the window manager itself is changing widgets, and
// the move, resize and state events that follow are ignored instead of being written back into the
// records. A count, so that the end of a nested guard does not end the outer one.
int g_applying = 0;
// Both the peer and the client widget of a window lead to its handle. WndCreatePeer enters them
// and WndDestroyPeer takes them out.
std::unordered_map<const QWidget*, HWND> g_widgets;

struct Applying {
  Applying() { ++g_applying; }
  ~Applying() { --g_applying; }
};

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Where the client area starts inside the widget that shows it.
QPoint ClientOffset(const WndRecord* w) {
  // Only a child with a standard peer has its frame drawn inside the widget. A top-level window's
  // client widget and a factory's widget start at the client area, so the offset is zero.
  if (!w->parent || !w->ownPeer) return {0, 0};
  return {w->client.left - w->rect.left, w->client.top - w->rect.top};
}

QColor SysQColor(int index) {
  COLORREF c = GetSysColor(index);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void PaintChildFrame(QPainter& p, const WndRecord* w) {
  RECT in = WndNcInsets(w);
  if (in.left == 0 && in.top == 0) return;
  QRect all(0, 0, Width(w->rect), Height(w->rect));
  p.fillRect(all, SysQColor(COLOR_BTNFACE));
  p.setPen(SysQColor(COLOR_WINDOWFRAME));
  // drawRect with a one-pixel pen covers one column and one row more than the rectangle's size, so
  // it is shrunk to keep the right and bottom lines inside the widget.
  p.drawRect(all.adjusted(0, 0, -1, -1));
  // WS_CAPTION consists of two bits, one of which is the plain border. The whole mask has to
  // match, or a window with just a border would get a caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int b = in.left, ch = GetSystemMetrics(SM_CYCAPTION);
    QRect cap(b, b, all.width() - 2 * b, ch);
    // A child window counts as active while the focus is on it or on any window inside it.
    bool active = Wnd().focus == w->handle || IsChild(w->handle, Wnd().focus);
    p.fillRect(cap, SysQColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    p.setPen(SysQColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    QRect text = cap.adjusted(4, 0, -4, 0);
    if (w->style & WS_SYSMENU) {
      // The system-menu box: a bar across a square, as the menu opens from it.
      QRect box(cap.left(), cap.top(), ch, ch);
      p.fillRect(box.adjusted(1, 1, -1, -1), SysQColor(COLOR_BTNFACE));
      // With a caption height of 20 the bar starts 5 from the left and 9 from the top of the box,
      // 10 wide and 2 high.
      p.fillRect(QRect(box.left() + ch / 4, box.top() + ch / 2 - 1, ch / 2, 2),
                 SysQColor(COLOR_BTNTEXT));
      text.setLeft(box.right() + 4);
    }
    if (w->style & WS_MINIMIZEBOX) {
      // right() is the last column inside the caption, hence the 1: a caption over columns 3 to
      // 102 with a height of 20 puts the box over columns 83 to 102.
      QRect box(cap.right() - ch + 1, cap.top(), ch, ch);
      p.fillRect(box.adjusted(1, 1, -1, -1), SysQColor(COLOR_BTNFACE));
      p.setBrush(SysQColor(COLOR_BTNTEXT));
      p.setPen(Qt::NoPen);
      // For a height of 20 the triangle's upper side is 6 below the top of the box and reaches 5
      // to either side of the centre; its tip is 5 lower.
      int c = box.center().x(), t = box.top() + ch / 3, d = ch / 4;
      const QPoint down[3] = {{c - d, t}, {c + d, t}, {c, t + d}};
      p.drawPolygon(down, 3);
      p.setBrush(Qt::NoBrush);
      // The pen was switched off for the triangle; without a new one the caption text below would
      // not be drawn.
      p.setPen(SysQColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      text.setRight(box.left() - 4);
    }
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               GdiDecodeText(w->text.data(), int(w->text.size())));
  }
}

WPARAM KeysOf(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  WPARAM k = 0;
  if (b & Qt::LeftButton) k |= MK_LBUTTON;
  if (b & Qt::RightButton) k |= MK_RBUTTON;
  if (b & Qt::MiddleButton) k |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) k |= MK_SHIFT;
  if (m & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

}  // namespace

bool kp::WndApplyingGeometry() { return g_applying > 0; }

HWND kp::WndFromWidget(const QWidget* widget) {
  auto it = g_widgets.find(widget);
  return it == g_widgets.end() ? nullptr : it->second;
}

QWidget* kp::WndClientWidget(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  return w ? w->clientWidget.data() : nullptr;
}

WndPeer::WndPeer(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
  // The paint event fills the widget from the frame and the buffer, so Qt need not clear the
  // background first, which could flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking Qt reports moves only while a button is held, and the program would get no
  // WM_MOUSEMOVE from plain movement.
  setMouseTracking(true);
  // Only top-level clients take the focus by clicks; children get it from SetFocus.
  setFocusPolicy(dynamic_cast<WndFrame*>(parent) ? Qt::ClickFocus : Qt::NoFocus);
}

void WndPeer::paintEvent(QPaintEvent* e) {
  WndRecord* w = WndFind(hwnd_);
  // Peers are removed with deleteLater, so a widget can outlive its record for a while. The event
  // handlers look the window up by handle for this reason.
  if (!w) return;
  QPainter p(this);
  // The frame fills the whole widget, so it has to come before the buffer, which is drawn over its
  // inner part.
  if (w->parent) PaintChildFrame(p, w);
  p.drawImage(ClientOffset(w), w->buffer);
}

namespace {

// Passes on the modifiers Qt reports with an event, so that a Shift, Ctrl or Alt whose release
// went elsewhere is let go before the event's own message. `vk` is the event's own key, or 0 for
// the mouse.
void ReleaseStaleModifiers(HWND target, Qt::KeyboardModifiers m, int vk) {
  InputReleaseStaleModifiers(target, m & Qt::ShiftModifier, m & Qt::ControlModifier,
                             m & Qt::AltModifier, vk);
}

}  // namespace

void WndPeer::Mouse(QMouseEvent* e, UINT msgBase, bool dbl) {
  WndRecord* w = WndFind(hwnd_);
  if (!w) return;
  QPoint c = e->position().toPoint() - ClientOffset(w);
  UINT base = msgBase;
  // Callers pass the left button's message, and the other buttons are reached by the distance
  // between the down messages: WM_LBUTTONUP 0x202 plus 3 gives WM_RBUTTONUP 0x205. Buttons beyond
  // these three are dropped.
  if (msgBase != WM_MOUSEMOVE) {
    switch (e->button()) {
      case Qt::LeftButton: base = msgBase; break;
      case Qt::RightButton: base = msgBase + (WM_RBUTTONDOWN - WM_LBUTTONDOWN); break;
      case Qt::MiddleButton: base = msgBase + (WM_MBUTTONDOWN - WM_LBUTTONDOWN); break;
      default: return;
    }
    // A double-click message is two above the down message: 0x201 becomes 0x203. A class without
    // CS_DBLCLKS gets a second plain press instead.
    if (dbl) base = (w->cls->style & CS_DBLCLKS) ? base + 2 : base;
    ReleaseStaleModifiers(Wnd().focus ? Wnd().focus : hwnd_, e->modifiers(), 0);
  }
  InputPostMouse(hwnd_, base, c.x(), c.y(), KeysOf(e->buttons(), e->modifiers()), 0);
}

LRESULT WndPeer::HitTest(QMouseEvent* e) {
  WndRecord* w = WndFind(hwnd_);
  if (!w) return HTNOWHERE;
  QPoint c = e->position().toPoint() - ClientOffset(w);
  // The screen point is worked out from the window record and not from Qt's global position, so
  // that it agrees with the rectangles the procedure compares it with.
  POINT org = WndClientOrigin(w);
  POINT screen{org.x + c.x(), org.y + c.y()};
  // Each co-ordinate travels as a signed 16-bit value: -5, on a screen left of the primary one, is
  // packed as 0xFFFB and reads back as -5.
  return WndSend(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(WORD(SHORT(screen.x)), WORD(SHORT(screen.y))));
}

namespace {

// Hits that are not on a sizing edge give no edges. StartDrag and Drag take this as a move, and
// mousePressEvent uses it to recognise a frame edge.
Qt::Edges EdgesOf(LRESULT hit) {
  switch (hit) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
  }
}

}  // namespace

// Moving (hit HTCAPTION) or sizing (a frame edge) by the mouse.
void WndPeer::StartDrag(QMouseEvent* e, LRESULT hit) {
  WndRecord* w = WndFind(hwnd_);
  if (!w) return;
  Qt::Edges edges = EdgesOf(hit);
  if (!w->parent) {
    // A top-level window is moved and sized by the desktop, which Qt can ask to start.
    if (QWindow* win = window()->windowHandle()) {
      if (edges)
        win->startSystemResize(edges);
      else
        win->startSystemMove();
    }
    return;
  }
  BringWindowToTop(hwnd_);
  dragging_ = true;
  // Zero stands for moving; otherwise the hit code is kept, and Drag turns it into edges again.
  sizingEdge_ = edges ? int(hit) : 0;
  // Global co-ordinates, because the widget moves under the mouse and positions relative to it
  // would shift along.
  dragStart_ = e->globalPosition().toPoint();
  dragOrigin_ = {w->rect.left, w->rect.top};
  // The rectangle at the press is kept, and each step is worked out from it, so clamping in one
  // step does not build up in the next.
  dragRect_ = w->rect;
  // Paired with the WM_EXITSIZEMOVE that mouseReleaseEvent sends when the drag ends.
  WndSend(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
}

void WndPeer::Drag(QPoint global) {
  QPoint d = global - dragStart_;
  if (!sizingEdge_) {
    SetWindowPos(hwnd_, nullptr, dragOrigin_.x + d.x(), dragOrigin_.y + d.y(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  RECT r = dragRect_;
  Qt::Edges edges = EdgesOf(sizingEdge_);
  // With the metrics of this platform the smallest size is 56 by 27.
  int minW = GetSystemMetrics(SM_CXMIN) / 2, minH = GetSystemMetrics(SM_CYMIN);
  // The dragged edge stops where the minimum is reached and the opposite edge stays put: left 100
  // and right 200 dragged by 80 give min(180, 144), so left is 144 and the width 56.
  if (edges & Qt::LeftEdge) r.left = std::min<LONG>(r.left + d.x(), r.right - minW);
  if (edges & Qt::RightEdge) r.right = std::max<LONG>(r.right + d.x(), r.left + minW);
  if (edges & Qt::TopEdge) r.top = std::min<LONG>(r.top + d.y(), r.bottom - minH);
  if (edges & Qt::BottomEdge) r.bottom = std::max<LONG>(r.bottom + d.y(), r.top + minH);
  SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

int ButtonVk(Qt::MouseButton b) {
  return b == Qt::LeftButton     ? VK_LBUTTON
         : b == Qt::RightButton  ? VK_RBUTTON
         : b == Qt::MiddleButton ? VK_MBUTTON
                                 : 0;
}

}  // namespace

// A press is hit-tested as the desktop would: the procedure may call a point of its client
// area a caption (windows dragged by their client area), and the frame of a child window is
// ours to handle.
void WndPeer::mousePressEvent(QMouseEvent* e) {
  WndRecord* w = WndFind(hwnd_);
  if (!w) return;
  // Noted for every known button, as a press on the frame may send no mouse message that would
  // record it.
  if (int vk = ButtonVk(e->button())) InputNoteButton(vk, true);
  QPoint c = e->position().toPoint() - ClientOffset(w);
  bool inClient = c.x() >= 0 && c.y() >= 0 && c.x() < Width(w->client) && c.y() < Height(w->client);
  LRESULT hit = HitTest(e);
  // The hit test ran the window's procedure, which may have destroyed the window; `w` must not be
  // used then.
  if (!WndFind(hwnd_)) return;
  bool caption = hit == HTCAPTION || hit == HTSYSMENU;
  // Inside the client area any answer other than a caption or system-menu hit is treated as an
  // ordinary press; the frame cases below are for points outside it and for captions.
  if (hit == HTCLIENT || (inClient && !caption)) {
    Mouse(e, WM_LBUTTONDOWN, false);
  } else if (e->button() == Qt::LeftButton && hit == HTSYSMENU) {
    // Posted and not sent, so that this Qt handler has returned before the command runs.
    PostMessage(hwnd_, WM_SYSCOMMAND, SC_MOUSEMENU, 0);
  } else if (e->button() == Qt::LeftButton && hit == HTMINBUTTON) {
    PostMessage(hwnd_, WM_SYSCOMMAND, w->minimized ? SC_RESTORE : SC_MINIMIZE, 0);
  } else if (e->button() == Qt::RightButton && caption && (w->style & WS_SYSMENU)) {
    PostMessage(hwnd_, WM_SYSCOMMAND, SC_MOUSEMENU, 0);  // the caption's menu
  } else if (e->button() == Qt::LeftButton && (hit == HTCAPTION || EdgesOf(hit))) {
    // A caption can be dragged in any case, but a frame edge only when the style allows sizing.
    if (hit == HTCAPTION || (w->style & WS_THICKFRAME)) StartDrag(e, hit);
  }
}

void WndPeer::mouseReleaseEvent(QMouseEvent* e) {
  if (dragging_) {
    // The press that began the drag was not passed on as a button message, so its release is not
    // either. The flag is cleared before the procedure runs.
    dragging_ = false;
    InputNoteButton(VK_LBUTTON, false);
    WndSend(hwnd_, WM_EXITSIZEMOVE, 0, 0);
    return;
  }
  Mouse(e, WM_LBUTTONUP, false);
}

// Qt reports the second press of a double click through this event in place of a press event, so
// it has to yield a message for classes without CS_DBLCLKS too.
void WndPeer::mouseDoubleClickEvent(QMouseEvent* e) { Mouse(e, WM_LBUTTONDOWN, true); }

void WndPeer::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) {
    Drag(e->globalPosition().toPoint());
    return;
  }
  WndRecord* w = WndFind(hwnd_);
  if (!w) return;
  QPoint c = e->position().toPoint() - ClientOffset(w);
  bool inClient = c.x() >= 0 && c.y() >= 0 && c.x() < Width(w->client) && c.y() < Height(w->client);
  // While a window holds the capture, moves outside the client area are ordinary mouse moves and
  // go on to Mouse below.
  if (!inClient && !Wnd().capture) {
    // Over a child's frame: only the cursor shape follows (resize arrows on the edges).
    POINT org = WndClientOrigin(w);
    InputNoteCursor(POINT{org.x + c.x(), org.y + c.y()});
    LRESULT hit = HitTest(e);
    if (WndFind(hwnd_))
      WndSend(hwnd_, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd_),
              MAKELPARAM(WORD(hit), WM_MOUSEMOVE));
    return;
  }
  Mouse(e, WM_MOUSEMOVE, false);
}

void WndPeer::wheelEvent(QWheelEvent* e) {
  WndRecord* w = WndFind(hwnd_);
  if (!w) return;
  QPoint c = e->position().toPoint() - ClientOffset(w);
  // Qt gives the wheel angle in eighths of a degree, 120 for a usual notch, which is the unit of
  // WM_MOUSEWHEEL, so it is passed on unconverted.
  InputPostMouse(hwnd_, WM_MOUSEWHEEL, c.x(), c.y(), KeysOf(e->buttons(), e->modifiers()),
                 e->angleDelta().y());
}

void WndPeer::keyPressEvent(QKeyEvent* e) {
  int vk = WndVkFromQt(e);
  if (!vk) return;
  QString text = e->text();
  // Only a single printable UTF-16 unit is passed as the character. Ctrl+A, for one, gives the
  // text 0x01; it is passed as 0, and InputPostKey works the character out from the key.
  unsigned ch = text.size() == 1 && text[0].unicode() >= 0x20 ? text[0].unicode() : 0;
  // Keys follow our own focus and not the widget that received the event, since clicks do not give
  // Qt's focus to child peers.
  HWND target = Wnd().focus ? Wnd().focus : hwnd_;
  ReleaseStaleModifiers(target, e->modifiers(), vk);
  InputPostKey(target, vk, true, (e->modifiers() & Qt::AltModifier) != 0, ch);
}

void WndPeer::keyReleaseEvent(QKeyEvent* e) {
  // Qt reports a held key as pairs of release and press; only the presses are passed on, so the
  // program sees repeated downs and one final up.
  if (e->isAutoRepeat()) return;
  int vk = WndVkFromQt(e);
  if (!vk) return;
  HWND target = Wnd().focus ? Wnd().focus : hwnd_;
  ReleaseStaleModifiers(target, e->modifiers(), vk);
  InputPostKey(target, vk, false, (e->modifiers() & Qt::AltModifier) != 0, 0);
}

void WndPeer::focusInEvent(QFocusEvent* e) {
  if (e->reason() == Qt::OtherFocusReason) return;  // our own setFocus
  // A click gives the focus to the top-level window unless it is already inside it.
  HWND top = hwnd_;
  while (WndFind(top) && WndFind(top)->parent) top = WndFind(top)->parent;
  // Focus already within this window stays on its child; otherwise a click on the window's
  // background would take it from an edit field.
  if (Wnd().focus == top || IsChild(top, Wnd().focus)) return;
  WndFocusChanged(top);
}

void WndPeer::dragEnterEvent(QDragEnterEvent* e) {
  WndRecord* w = WndFind(hwnd_);
  if (w && w->acceptFiles && e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void WndPeer::dropEvent(QDropEvent* e) {
  WndRecord* w = WndFind(hwnd_);
  if (!w || !w->acceptFiles) return;
  WndDropFromQt(hwnd_, e->mimeData()->urls(), e->position().toPoint() - ClientOffset(w));
  e->acceptProposedAction();
}

void WndPeer::moveEvent(QMoveEvent*) {
  WndRecord* w = WndFind(hwnd_);
  // Only a child's own peer reports here. Our own changes are skipped, and a top-level window's
  // client widget follows its frame, which reports for both.
  if (WndApplyingGeometry() || !w || !w->parent || w->peer != this) return;
  QRect g = geometry();
  // The reverse of WndApplyGeometry, which adds the parent's frame offset: with an offset of 3, 23
  // a widget at 13, 43 means a window at 10, 20.
  QPoint off = ClientOffset(WndFind(w->parent));
  WndSetRectFromPeer(w, {g.x() - off.x(), g.y() - off.y(), g.x() - off.x() + g.width(),
                         g.y() - off.y() + g.height()});
}

// geometry() holds position and size together, so moveEvent covers resizing as well; it does not
// use its argument.
void WndPeer::resizeEvent(QResizeEvent* e) { moveEvent(nullptr); }

WndFrame::WndFrame(HWND hwnd, QWidget* ownerPeer)
    : QWidget(ownerPeer ? ownerPeer->window() : nullptr, Qt::Window), hwnd_(hwnd) {
  // Qt gives no event for the end of a move or resize done by the desktop, so 300 ms without a
  // further change count as the end.
  sizingEnd_.setSingleShot(true);
  sizingEnd_.setInterval(300);
  QObject::connect(&sizingEnd_, &QTimer::timeout, [this] {
    sizing_ = false;
    if (WndFind(hwnd_)) WndSend(hwnd_, WM_EXITSIZEMOVE, 0, 0);
  });
}

void WndFrame::NoteUserSizing() {
  // The first change opens the size-move phase and each one restarts the timer: changes at 0, 100
  // and 250 ms give one WM_ENTERSIZEMOVE and a WM_EXITSIZEMOVE at about 550 ms.
  if (!sizing_) {
    sizing_ = true;
    WndSend(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
  }
  sizingEnd_.start();
}

void WndFrame::SetMenuBar(QWidget* bar) {
  // Deleted later, as the bar may be replaced from a handler of its own that is still running.
  if (bar_ && bar_ != bar) bar_->deleteLater();
  bar_ = bar;
  if (bar_) {
    bar_->setParent(this);
    // setParent hides a widget, so the bar has to be shown again.
    bar_->show();
    if (WndRecord* w = WndFind(hwnd_)) bar_->setEnabled(!(w->style & WS_DISABLED));
  }
}

void WndFrame::Arrange() {
  // The same size hint as in WndMenuBarHeight, so that widgets and record agree. In a frame of 400
  // by 300 a bar of 22 leaves the client 400 by 278, starting at row 22.
  int mh = bar_ ? bar_->sizeHint().height() : 0;
  if (bar_) bar_->setGeometry(0, 0, width(), mh);
  if (client_) client_->setGeometry(0, mh, width(), height() - mh);
}

void WndFrame::closeEvent(QCloseEvent* e) {
  // Qt must not close the widget by itself: the request becomes SC_CLOSE, and the window's
  // procedure decides. A disabled window, such as one waiting for a dialog, drops it.
  e->ignore();
  WndRecord* w = WndFind(hwnd_);
  if (w && !(w->style & WS_DISABLED)) PostMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WndFrame::moveEvent(QMoveEvent*) {
  WndRecord* w = WndFind(hwnd_);
  // A minimised window's geometry is not taken over, so that it does not replace the record's
  // rectangle.
  if (WndApplyingGeometry() || !w || w->minimized) return;
  // geometry() leaves out the desktop's frame, while the record counts its own insets: insets 4,
  // 24, 4, 4 around a widget at 104, 124 of 392 by 272 give the rectangle 100, 100, 500, 400.
  RECT in = WndNcInsets(w);
  QRect g = geometry();
  // The menu bar is inside the Qt window, as it is inside the window rectangle.
  RECT r{g.x() - in.left, g.y() - in.top, g.x() + g.width() + in.right,
         g.y() + g.height() + in.bottom};
  if (r.left == w->rect.left && r.top == w->rect.top && r.right == w->rect.right &&
      r.bottom == w->rect.bottom)
    return;
  NoteUserSizing();
  // WM_ENTERSIZEMOVE may have destroyed the window, so it is looked up again before `w` is used.
  if (WndFind(hwnd_)) WndSetRectFromPeer(w, r);
}

void WndFrame::resizeEvent(QResizeEvent*) {
  Arrange();
  moveEvent(nullptr);
}

void WndFrame::changeEvent(QEvent* e) {
  WndRecord* w = WndFind(hwnd_);
  if (!w) return;
  if (e->type() == QEvent::WindowStateChange && !WndApplyingGeometry()) {
    WndSetStateFromPeer(w, isMinimized(), isMaximized());
  } else if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    if (Wnd().active != hwnd_) SetActiveWindow(hwnd_);
    // The keys go where our focus is: Qt may have none in the window after a dialog closed,
    // or have given it to a widget of its own.
    HWND f = Wnd().focus;
    QWidget* target = f && (f == hwnd_ || IsChild(hwnd_, f)) ? WndClientWidget(f) : nullptr;
    // Without a focus window of ours in this frame, the client widget is the fallback, and only if
    // Qt has no focus widget here either.
    if (!target && !focusWidget()) target = client_;
    if (target && target->window() == this && !target->hasFocus())
      target->setFocus(Qt::OtherFocusReason);
  }
}

// The desktop's frame follows the styles: a title bar only with a caption, its buttons as
// the system menu and the boxes ask.
namespace {

Qt::WindowFlags FrameFlags(const WndRecord* w) {
  Qt::WindowFlags f = Qt::Window;
  if (w->exStyle & WS_EX_TOOLWINDOW) f = Qt::Tool;
  // Without the full caption the desktop draws no frame, and the button hints have no use. The
  // stay-on-top hint for such a window is set in WndRaisePeer.
  if ((w->style & WS_CAPTION) != WS_CAPTION) return f | Qt::FramelessWindowHint;
  // CustomizeWindowHint switches off Qt's default title-bar buttons, so only those added below
  // appear.
  f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (w->style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (w->style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
  if (w->style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
  if (w->exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  return f;
}

}  // namespace

int kp::WndMenuBarHeight(const WndRecord* w) {
  if (w->parent || !w->peer) return 0;
  auto* frame = dynamic_cast<WndFrame*>(w->peer.data());
  if (!frame || !frame->MenuBar()) return 0;
  return frame->MenuBar()->sizeHint().height();
}

void kp::WndCreatePeer(WndRecord* w) {
  HWND h = w->handle;
  QWidget* parentWidget = w->parent ? WndClientWidget(w->parent) : nullptr;
  if (w->cls->peerFactory) {
    QWidget* widget = w->cls->peerFactory(h, parentWidget);
    if (widget) {
      w->ownPeer = false;
      // A factory may ignore the parent it is given; the widget is then moved under the parent's
      // client widget, to which child positions refer.
      if (parentWidget && widget->parentWidget() != parentWidget) widget->setParent(parentWidget);
      w->peer = w->clientWidget = widget;
    }
  }
  // Also reached when a factory returned null. A child gets one widget for frame and client, a
  // top-level window a WndFrame with a WndPeer inside.
  if (!w->peer) {
    w->ownPeer = true;
    if (w->parent) {
      w->peer = w->clientWidget = new WndPeer(h, parentWidget);
    } else {
      WndRecord* owner = WndFind(w->owner);
      auto* frame = new WndFrame(h, owner ? owner->peer.data() : nullptr);
      frame->setWindowFlags(FrameFlags(w));
      auto* client = new WndPeer(h, frame);
      frame->SetClient(client);
      frame->setFocusProxy(client);  // keys for the frame itself reach the window
      w->peer = frame;
      w->clientWidget = client;
      // The class icon is the window's icon on the desktop (and on its system-menu button).
      if (const QCursor* icon = w->cls ? WndCursorOf(w->cls->icon) : nullptr)
        if (!icon->pixmap().isNull()) frame->setWindowIcon(QIcon(icon->pixmap()));
      if (w->menu && Wnd().menuBarBuilder)
        frame->SetMenuBar(Wnd().menuBarBuilder(h, w->menu, frame));
    }
  }
  g_widgets[w->peer.data()] = h;
  g_widgets[w->clientWidget.data()] = h;
  w->peer->hide();
  WndSetCaption(w);
  // Comes after the menu bar has been set, because the bar's height is taken from the client area.
  WndLayout(w);
  if (w->acceptFiles) w->clientWidget->setAcceptDrops(true);
}

void kp::WndDestroyPeer(WndRecord* w) {
  for (QWidget* widget : {w->peer.data(), w->clientWidget.data()}) {
    if (!widget) continue;
    // Taken out at once, although the widget lives on until Qt deletes it, so that WndFromWidget
    // no longer finds the destroyed window.
    g_widgets.erase(widget);
    widget->hide();
  }
  // Deletion waits for the event loop, since one of the widget's handlers may be on the stack. A
  // top-level window's client widget goes with the frame, its Qt parent.
  if (w->peer) w->peer->deleteLater();
  w->peer = nullptr;
  w->clientWidget = nullptr;
}

RECT kp::WndDesktopFrame(const WndRecord* w) {
  if (!w->parent && w->peer && w->peer->windowHandle()) {
    // The margins stay null until the desktop has reported its frame; until then the window's own
    // insets are used.
    QMargins m = w->peer->windowHandle()->frameMargins();
    if (!m.isNull()) return {m.left(), m.top(), m.right(), m.bottom()};
  }
  return WndNcInsets(w);
}

namespace {

// A maximised top-level window is the desktop's to place: it is asked to maximise it, and
// what it does comes back as the window's new rectangle.
void SyncMaximised(WndRecord* w) {
  if (w->minimized) return;
  Qt::WindowStates st = w->peer->windowState();
  Qt::WindowStates want = w->maximized ? (st | Qt::WindowMaximized) : (st & ~Qt::WindowMaximized);
  // Set only on a real change, so that repeated geometry updates do not ask the desktop again.
  if (want != st) w->peer->setWindowState(want);
}

}  // namespace

void kp::WndApplyGeometry(WndRecord* w) {
  if (!w->peer) return;
  // setGeometry and setWindowState can raise events before they return; under the guard these are
  // not mistaken for changes by the user.
  Applying guard;
  int mh = WndMenuBarHeight(w);
  if (!w->parent) {
    if (w->ownPeer) SyncMaximised(w);
    // A maximised standard window keeps the geometry the desktop gave it. Otherwise the frame
    // widget takes in the bar: client.top 150 and a bar of 22 put its top at 128, with 22 added to
    // the height.
    if (!w->maximized || !w->ownPeer)
      w->peer->setGeometry(w->client.left, w->client.top - mh, Width(w->client),
                           Height(w->client) + mh);
    if (auto* frame = dynamic_cast<WndFrame*>(w->peer.data())) frame->Arrange();
  } else {
    WndRecord* parent = WndFind(w->parent);
    // Child rectangles count from the parent's client area, but Qt places widgets from the corner
    // of the parent's widget, which may include a drawn frame.
    QPoint off = parent ? ClientOffset(parent) : QPoint();
    const RECT& r = w->rect;
    w->peer->setGeometry(r.left + off.x(), r.top + off.y(), Width(r), Height(r));
  }
}

void kp::WndApplyVisibility(WndRecord* w) {
  if (!w->peer) return;
  Applying guard;
  if (!(w->style & WS_VISIBLE)) {
    w->peer->hide();
  } else if (!w->parent && w->minimized) {
    w->peer->showMinimized();
  } else {
    if (!w->parent) {
      // Restored here: Qt lets go of a minimised state, and keeps a maximised one only while
      // the window is maximised.
      Qt::WindowStates st = w->peer->windowState(), want = st & ~Qt::WindowMinimized;
      want = w->maximized ? (want | Qt::WindowMaximized) : (want & ~Qt::WindowMaximized);
      if (want != st) w->peer->setWindowState(want);
    }
    w->peer->show();
  }
  WndApplyEnabled(w);
}

// Qt disables every child widget of a disabled one, windows included, and owned windows are
// children of their owner's frame: a top-level window disables its client and its menu bar
// only, so that the dialog it waits for stays usable.
void kp::WndApplyEnabled(WndRecord* w) {
  if (!w->peer) return;
  bool on = !(w->style & WS_DISABLED);
  auto* frame = dynamic_cast<WndFrame*>(w->peer.data());
  if (!frame) {
    w->peer->setEnabled(on);
    return;
  }
  if (w->clientWidget) w->clientWidget->setEnabled(on);
  if (frame->MenuBar()) frame->MenuBar()->setEnabled(on);
}

void kp::WndSetCaption(WndRecord* w) {
  if (!w->peer) return;
  if (!w->parent && w->ownPeer)
    w->peer->setWindowTitle(GdiDecodeText(w->text.data(), int(w->text.size())));
  // A child's caption is drawn by its own paintEvent, so new text needs a repaint and not a window
  // title.
  if (w->parent && w->ownPeer) w->peer->update();
}

void kp::WndRaisePeer(WndRecord* w) {
  if (!w->peer) return;
  if (!w->parent) {
    bool onTop = (w->exStyle & WS_EX_TOPMOST) != 0;
    // Setting the flag is costly for Qt's native window, so a window not yet created is left alone
    // unless it has to be on top.
    if (w->peer->testAttribute(Qt::WA_WState_Created) || onTop) {
      bool had = (w->peer->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
      if (had != onTop) {
        Applying guard;
        // Changing a window flag hides the widget, so its visibility is noted first and restored
        // afterwards.
        bool vis = w->peer->isVisible();
        w->peer->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (vis) w->peer->show();
      }
    }
  }
  // Qt stacks siblings bottom first: raise from the bottom of our order up.
  const std::vector<HWND>& list = w->parent ? WndFind(w->parent)->children : Wnd().topLevel;
  if (w->parent) {
    // Each raise puts a widget above those raised before it: for children A, B, C with A on top
    // the order is C, B, A.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (WndRecord* s = WndFind(*it); s && s->peer) s->peer->raise();
  } else if (QGuiApplication::platformName() != "offscreen") {
    w->peer->raise();
  }
}

void kp::WndSetMenuBarBuilder(WndMenuBarBuilder builder) {
  Wnd().menuBarBuilder = std::move(builder);
}
void kp::WndSetMenuLoader(WndMenuLoader loader) { Wnd().menuLoader = std::move(loader); }

HMENU kp::WndGetMenu(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  return w && !w->parent ? w->menu : nullptr;
}

void kp::WndSetMenu(HWND hwnd, HMENU menu) {
  WndRecord* w = WndFind(hwnd);
  if (!w || w->parent) return;
  w->menu = menu;
  WndRebuildMenuBar(hwnd);
}

void kp::WndRebuildMenuBar(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  if (!w || w->parent) return;
  auto* frame = dynamic_cast<WndFrame*>(w->peer.data());
  if (!frame) return;
  // Null, for no menu or no builder, makes SetMenuBar take the old bar away.
  QWidget* bar =
      w->menu && Wnd().menuBarBuilder ? Wnd().menuBarBuilder(hwnd, w->menu, frame) : nullptr;
  frame->SetMenuBar(bar);
  // The frame keeps its outer size: the client area gives up the bar's height.
  RECT old = w->client;
  WndLayout(w);
  // A new bar of the same height leaves the client size alone, and the program then gets neither a
  // repaint nor WM_SIZE.
  if (Width(old) != Width(w->client) || Height(old) != Height(w->client)) {
    PaintInvalidateAll(w, true);
    WndSend(hwnd, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
            MAKELPARAM(WORD(Width(w->client)), WORD(Height(w->client))));
  }
}

void kp::WndPeerGeometryChanged(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  if (!w || !w->peer || !w->parent) return;
  // The same conversion as in WndPeer::moveEvent, for factory widgets, which do not have that
  // handler.
  QRect g = w->peer->geometry();
  QPoint off = ClientOffset(WndFind(w->parent));
  WndSetRectFromPeer(w, {g.x() - off.x(), g.y() - off.y(), g.x() - off.x() + g.width(),
                         g.y() - off.y() + g.height()});
}
