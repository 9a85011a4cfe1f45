// What every control shares: text conversion, notifications, fonts, colours, registration
// and the input filter of control widgets.
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstring>

#include "platform/controls/control_internal.h"
#include "platform/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

// A null pointer gives a null QString. Otherwise the bytes up to the first zero go to
// GdiDecodeText, which the std::string overload uses too, so equal bytes show alike by either way.
QString kp::CtlToQt(const char* text) {
  if (!text) return QString();
  return GdiDecodeText(text, int(std::strlen(text)));
}

QString kp::CtlToQt(const std::string& text) {
  return GdiDecodeText(text.data(), int(text.size()));
}

// This direction writes UTF-8 whatever encoding the text was decoded from, so bytes that went
// through CtlToQt need not come back the same. A control that must return the program's own bytes
// has to keep them itself.
std::string kp::CtlFromQt(const QString& text) {
  QByteArray b = text.toUtf8();
  return std::string(b.constData(), size_t(b.size()));
}

// Cuts the text to the buffer and always ends it with a zero, which the result does not count:
// "hello" into size 4 leaves "hel" and returns 3. A null buffer or a size below 1 writes nothing
// and returns 0.
int kp::CtlCopyOut(const std::string& text, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::min<int>(int(text.size()), size - 1);
  std::memcpy(buffer, text.data(), size_t(n));
  buffer[n] = 0;
  return n;
}

// A window without a record yields 0, as do CtlParent and CtlStyle in their own types, so callers
// may ask about a window that is already gone.
int kp::CtlId(HWND ctl) {
  WndRecord* r = WndFind(ctl);
  return r ? int(r->id) : 0;
}

HWND kp::CtlParent(HWND ctl) {
  WndRecord* r = WndFind(ctl);
  return r ? r->parent : nullptr;
}

DWORD kp::CtlStyle(HWND ctl) {
  WndRecord* r = WndFind(ctl);
  return r ? r->style : 0;
}

// The children in their z-order, as GW_CHILD and GW_HWNDNEXT walk them (a copy: callers may
// destroy some on the way).
std::vector<HWND> kp::CtlChildrenInOrder(HWND parent) {
  WndRecord* r = parent ? WndFind(parent) : nullptr;
  return r ? r->children : std::vector<HWND>();
}

// SendMessage returns only when the parent has dealt with the notification. Its handler may change
// the control or read its text, so callers bring their own state up to date before they call this.
void kp::CtlNotify(HWND ctl, WORD code) {
  HWND parent = CtlParent(ctl);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKE_WM_COMMAND_WPARAM(CtlId(ctl), code),
              reinterpret_cast<LPARAM>(ctl));
}

void kp::CtlSendDrawItem(HWND ctl, const CtlDrawItem& item) {
  HWND parent = CtlParent(ctl);
  if (!parent) return;
  DRAWITEMSTRUCT dis;
  dis.CtlType = item.type;
  dis.CtlID = UINT(CtlId(ctl));
  dis.itemID = item.item;
  dis.itemAction = item.action;
  // The disabled flag is added here from the window's present state, so callers pass only the
  // states they track themselves.
  dis.itemState = item.state | (IsWindowEnabled(ctl) ? 0 : ODS_DISABLED);
  dis.hwndItem = ctl;
  dis.hDC = item.dc;
  dis.rcItem = item.rect;
  dis.itemData = item.data;
  SendMessage(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

QWidget* kp::CtlWidget(HWND hwnd) {
  WndRecord* r = WndFind(hwnd);
  return r ? r->peer.data() : nullptr;
}

// The functions pile up in the window's record, so several parts can each clean up after the same
// control. Without a record the function is dropped.
void kp::CtlOnDestroy(HWND hwnd, std::function<void()> f) {
  if (WndRecord* r = WndFind(hwnd)) r->onDestroy.push_back(std::move(f));
}

// Faces of the original platform that Linux does not have.
static QString CtlMapFace(const QString& face) {
  // Names are compared trimmed and without regard to case. An empty name counts as the default
  // sans face, and a name not listed goes to Qt as it is.
  QString f = face.trimmed();
  if (f.isEmpty() || f.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 ||
      f.compare("MS Shell Dlg", Qt::CaseInsensitive) == 0 ||
      f.compare("Helv", Qt::CaseInsensitive) == 0 || f.compare("Arial", Qt::CaseInsensitive) == 0 ||
      f.compare("System", Qt::CaseInsensitive) == 0)
    return "Liberation Sans";
  if (f.compare("Courier", Qt::CaseInsensitive) == 0 ||
      f.compare("Courier New", Qt::CaseInsensitive) == 0)
    return "Liberation Mono";
  if (f.compare("Times New Roman", Qt::CaseInsensitive) == 0 ||
      f.compare("MS Serif", Qt::CaseInsensitive) == 0)
    return "Liberation Serif";
  return f;
}

QFont kp::CtlDefaultFont() {
  QFont f(CtlMapFace("MS Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  // Eight points at 96 dots per inch: 8 * 96 / 72 is 10.67, which MulDiv rounds to 11 pixels.
  f.setPixelSize(MulDiv(8, 96, 72));
  return f;
}

QFont kp::CtlQtFont(HFONT font) {
  LOGFONT lf{};
  // No font, or a handle GetObject cannot describe, falls back to the default font, so the result
  // can be used in any case.
  if (!font || GetObject(font, int(sizeof(lf)), &lf) == 0) return CtlDefaultFont();
  QFont f(CtlMapFace(QString::fromLatin1(lf.lfFaceName)));
  // The low two bits hold the pitch and the high four the family; either one is enough to ask for
  // a monospaced face.
  bool fixed =
      (lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
  f.setStyleHint(fixed ? QFont::Monospace : QFont::SansSerif);
  f.setFixedPitch(fixed);
  // The sign is dropped, so -13 and 13 both give 13 pixels. A height of 0 means the default of 11
  // pixels, since Qt does not accept a pixel size of 0.
  int h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  f.setPixelSize(h > 0 ? h : MulDiv(8, 96, 72));
  if (lf.lfWeight >= 600) f.setBold(true);
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  return f;
}

void kp::CtlBaseUnits(const QFont& font, int* cx, int* cy) {
  // The average of the 52 letters, rounded, as the original platform measures a dialog font.
  QFontMetrics fm(font);
  // Dividing by 26, adding 1 and halving rounds the average to the nearest pixel in whole numbers.
  // A width of 340 gives 13, then 14 / 2 = 7, where 340 / 52 is 6.54.
  int width = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  *cx = std::max(1, (width / 26 + 1) / 2);
  *cy = std::max(1, fm.height());
}

// Unlike CtlBaseUnits this keeps the fraction of the average width, so that multiples of it, such
// as tab stops, do not add up a rounding error. Both results are at least 1.
void kp::CtlDialogUnits(const QFont& font, double* cx, double* cy) {
  QFontMetricsF fm(font);
  *cx = std::max(1.0,
                 fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52);
  // A line as the text layout places it (whole pixels above and below the baseline): an
  // eight-unit text control then holds a line, descenders and all.
  QRect line = QFontMetrics(font).boundingRect(QRect(0, 0, 10000, 10000),
                                               Qt::AlignLeft | Qt::AlignTop, "Xg");
  *cy = std::max(1, line.height());
}

// Fills both colours in every case, with the system's defaults where there is no parent, and
// returns the parent's brush. A null brush tells the caller that the parent gave no answer.
HBRUSH kp::CtlAskColours(HWND ctl, UINT ctlColorMsg, COLORREF* text, COLORREF* back) {
  *text = GetSysColor(ctlColorMsg == WM_CTLCOLOREDIT || ctlColorMsg == WM_CTLCOLORLISTBOX
                          ? COLOR_WINDOWTEXT
                          : COLOR_BTNTEXT);
  *back = GetSysColor(ctlColorMsg == WM_CTLCOLOREDIT || ctlColorMsg == WM_CTLCOLORLISTBOX
                          ? COLOR_WINDOW
                          : COLOR_BTNFACE);
  HWND parent = CtlParent(ctl);
  if (!parent) return nullptr;
  // The parent answers through a DC: the colours it sets there are the ones to use.
  QImage scratch(1, 1, QImage::Format_RGB32);
  HDC dc = DcCreateForImage(&scratch, ctl);
  // The DC starts with the defaults, so a parent that sets only one colour, or none, leaves the
  // other as it was.
  SetTextColor(dc, *text);
  SetBkColor(dc, *back);
  LRESULT r =
      SendMessage(parent, ctlColorMsg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
  *text = GetTextColor(dc);
  *back = GetBkColor(dc);
  // The colours are read back before this, as they live in the DC. The DC in turn has to go before
  // the scratch image it draws on leaves scope.
  DcDestroyInternal(dc);
  HBRUSH brush = reinterpret_cast<HBRUSH>(r);
  if (brush) {
    LOGBRUSH lb{};
    // A solid brush overrules the background colour set in the DC: with white set there and a
    // yellow brush returned, the control is yellow. For other brush styles the DC's colour stands.
    if (GetObject(brush, int(sizeof(lb)), &lb) != 0 && lb.lbStyle == BS_SOLID) *back = lb.lbColor;
  }
  return brush;
}

// Ties the two halves of a control class together under one name: the window procedure, which
// answers messages, and the factory, which makes the Qt widget for a window.
void kp::CtlRegister(LPCSTR className, WNDPROC proc, int wndExtra,
                     std::function<QWidget*(HWND, QWidget*)> factory) {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = wndExtra;
  // A class background may be a system colour index plus one in place of a brush handle; the one
  // keeps index 0 apart from "no brush".
  wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1));
  wc.lpszClassName = className;
  RegisterClass(&wc);
  WndSetPeerFactory(className, std::move(factory));
}

void ControlsRegisterClasses() {
  // The initializer below makes a call during static initialization, and other code may call
  // again; only the first call registers. The flag has a constant initial value, so it is valid
  // even that early.
  static bool done = false;
  if (done) return;
  done = true;
  // Before the application object exists only the class table is touched: no Qt here.
  CtlRegisterButton();
  CtlRegisterStatic();
  CtlRegisterEdit();
  CtlRegisterListBox();
  CtlRegisterComboBox();
  CtlRegisterScrollBar();
}

namespace {
// The standard classes exist from the start, as the program expects of its platform.
[[maybe_unused]] const bool g_registered = (ControlsRegisterClasses(), true);
}  // namespace

// Letters and digits give their upper-case ASCII codes, whatever the shift state. A result of 0
// means there is no code, and CtlFilter then leaves the key to the widget.
int kp::CtlVirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. Both become VK_TAB here, and CtlFilter::Key puts
    // the lost shift back.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
  }
}

namespace {

// buttons() is the state after the event, so a release no longer carries the flag of the button
// that was let go.
WPARAM MouseKeys(const QMouseEvent* e) {
  WPARAM k = 0;
  if (e->buttons() & Qt::LeftButton) k |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) k |= MK_RBUTTON;
  if (e->buttons() & Qt::MiddleButton) k |= MK_MBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

// Works from button(), the one that caused the event. Any other button gives 0, and Mouse leaves
// that event to the widget.
UINT MouseMessage(const QMouseEvent* e, QEvent::Type t) {
  bool dbl = t == QEvent::MouseButtonDblClick;
  bool down = t == QEvent::MouseButtonPress || dbl;
  switch (e->button()) {
    case Qt::LeftButton: return dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return dbl ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
  }
}

// Watches a control's widget: focus to the window manager, keys through the dialog manager
// and the program's procedures, and (for controls that act on messages) the mouse.
class CtlFilter : public QObject {
 public:
  // The widget owns the filter as its QObject parent, so nobody else deletes it. With mouse set,
  // the control's class procedure also takes the input the program leaves, in place of the widget.
  CtlFilter(HWND hwnd, QWidget* top, bool mouse)
      : QObject(top), hwnd_(hwnd), top_(top), mouse_(mouse) {}

  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::FocusIn:
        // Reports only a focus the window manager does not already hold for this control. The
        // event goes on to the widget either way.
        if (GetFocus() != hwnd_) WndFocusChanged(hwnd_);
        return false;
      case QEvent::KeyPress: return Key(static_cast<QKeyEvent*>(e), true);
      case QEvent::KeyRelease: return Key(static_cast<QKeyEvent*>(e), false);
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: return mouse_ && Mouse(obj, static_cast<QMouseEvent*>(e));
      default: return false;
    }
  }

 private:
  // Input goes to the program's subclass procedures first; what they leave goes to the
  // widget, or, for controls that act on messages themselves, to the class procedure.
  bool Deliver(UINT msg, WPARAM wParam, LPARAM lParam) {
    // True means the input is used up and the widget never sees it.
    if (WndDeliverInput(hwnd_, msg, wParam, lParam)) return true;
    if (!mouse_) return false;
    // The record is looked up after the program's procedures have run, since they may have
    // destroyed the window.
    WndRecord* r = WndFind(hwnd_);
    if (r && r->cls && r->cls->proc) r->cls->proc(hwnd_, msg, wParam, lParam);
    return true;
  }

  // The order matters: Alt mnemonics first, then the dialog manager's keys, and only then
  // WM_KEYDOWN and WM_CHAR for the control. A key taken by an earlier step does not reach the
  // later ones.
  bool Key(QKeyEvent* e, bool down) {
    int vk = CtlVirtualKey(e->key());
    if (vk == 0) return false;
    bool shift = (e->modifiers() & Qt::ShiftModifier) || e->key() == Qt::Key_Backtab;
    if (down && (e->modifiers() & Qt::AltModifier) && !e->text().isEmpty() &&
        DlgHandleControlMnemonic(hwnd_, e->text().toUtf8()[0]))
      return true;
    // A second try by key code, for when Alt left the event without text or its character matched
    // no mnemonic.
    if (down && (e->modifiers() & Qt::AltModifier) && vk >= 'A' && vk <= 'Z' &&
        DlgHandleControlMnemonic(hwnd_, vk))
      return true;
    if (down && DlgHandleControlKey(hwnd_, vk, shift)) return true;
    bool handled = Deliver(down ? WM_KEYDOWN : WM_KEYUP, WPARAM(vk), 1);
    if (down && !e->text().isEmpty() && vk != VK_RETURN && vk != VK_TAB && vk != VK_ESCAPE) {
      QByteArray b = e->text().toUtf8();
      // Deliver stands first in the expression so that WM_CHAR is sent even when WM_KEYDOWN was
      // handled; the other way round it would be skipped.
      handled = Deliver(WM_CHAR, WPARAM(BYTE(b[0])), 1) || handled;
    }
    return handled;
  }

  bool Mouse(QObject* obj, QMouseEvent* e) {
    QWidget* w = qobject_cast<QWidget*>(obj);
    // The filter also sits on child widgets, whose positions are their own. A press at (3,4) in a
    // child placed at (10,5) is reported as (13,9) in the control.
    QPoint p = w ? w->mapTo(top_, e->position().toPoint()) : e->position().toPoint();
    UINT msg = e->type() == QEvent::MouseMove ? WM_MOUSEMOVE : MouseMessage(e, e->type());
    if (msg == 0) return false;
    return Deliver(msg, MouseKeys(e), MAKELPARAM(WORD(p.x()), WORD(p.y())));
  }

  HWND hwnd_;
  QWidget* top_;
  bool mouse_;
};

}  // namespace

void kp::CtlWatchWidget(HWND hwnd, QWidget* widget, bool forwardMouse) {
  auto* f = new CtlFilter(hwnd, widget, forwardMouse);
  widget->installEventFilter(f);
  // Only children that exist now are watched, so a control calls this after it has built its
  // widget completely.
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(f);
}

namespace {

// Before each paint, asks the parent for the control's colours and shows them.
class CtlColourFilter : public QObject {
 public:
  CtlColourFilter(HWND hwnd, QWidget* widget, UINT msg)
      : QObject(widget), hwnd_(hwnd), widget_(widget), msg_(msg) {}

  // Returns false throughout: the widget still does its own painting, after its colours have been
  // brought up to date.
  bool eventFilter(QObject*, QEvent* e) override {
    // Asking the parent runs program code, and setting a palette can call for painting; busy_
    // keeps a nested paint from starting the same work again.
    if (e->type() != QEvent::Paint || busy_) return false;
    busy_ = true;
    COLORREF text = 0, back = 0;
    HBRUSH brush = CtlAskColours(hwnd_, msg_, &text, &back);
    QColor t(GetRValue(text), GetGValue(text), GetBValue(text));
    QColor b(GetRValue(back), GetGValue(back), GetBValue(back));
    bool edit = msg_ == WM_CTLCOLOREDIT || msg_ == WM_CTLCOLORLISTBOX;
    QPalette pal = widget_->palette();
    QPalette::ColorRole backRole = edit ? QPalette::Base : QPalette::Window;
    QPalette::ColorRole textRole = edit ? QPalette::Text : QPalette::WindowText;
    bool answered = brush != nullptr;
    // Setting a palette asks for another paint, so it is done only when something differs. Without
    // the test each paint would cause the next. Comparing answered_ also catches a parent that
    // stops answering: the defaults are then put back once.
    if (answered != answered_ || pal.color(backRole) != b || pal.color(textRole) != t) {
      // Only a parent's answer changes what the widget shows by itself.
      if (answered || answered_) {
        pal.setColor(backRole, b);
        pal.setColor(textRole, t);
        if (!edit) pal.setColor(QPalette::ButtonText, t);
        widget_->setPalette(pal);
      }
      answered_ = answered;
    }
    // The background is filled here: the widget paints its face over it.
    if (answered && !edit) {
      QPainter p(widget_);
      p.fillRect(widget_->rect(), b);
    }
    busy_ = false;
    return false;
  }

 private:
  HWND hwnd_;
  QWidget* widget_;
  UINT msg_;
  bool busy_ = false;
  bool answered_ = false;
};

}  // namespace

// painted is the widget that gets the paint events when that is not the control itself, such as
// the viewport of a scrolling editor. The palette is still set on widget, which also owns the
// filter.
void kp::CtlAskColoursWhenPainted(HWND hwnd, QWidget* widget, QWidget* painted, UINT ctlColorMsg) {
  auto* f = new CtlColourFilter(hwnd, widget, ctlColorMsg);
  (painted ? painted : widget)->installEventFilter(f);
}
