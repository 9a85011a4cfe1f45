// The button class: push, default push, check box, 3-state, radio, group box and
// owner-drawn buttons over Qt's button widgets.
#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <unordered_map>

#include "platform/controls/control_internal.h"
#include "platform/gdi.h"
#include "platform/gdi/dc_internal.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// The button as window messages see it. This is the master copy: SyncWidget pushes it to the Qt
// widget, and nothing reads the check back from Qt.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  QWidget* widget = nullptr;
};

// MakeWidget adds an entry and its CtlOnDestroy callback erases it, so code that may run later
// looks the state up again and accepts null.
std::unordered_map<HWND, std::unique_ptr<ButtonState>> g_buttons;

ButtonState* Btn(HWND hwnd) {
  auto it = g_buttons.find(hwnd);
  return it == g_buttons.end() ? nullptr : it->second.get();
}

DWORD Kind(HWND hwnd) { return CtlStyle(hwnd) & BS_TYPEMASK; }

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
         kind == BS_AUTO3STATE;
}

void ButtonClick(HWND hwnd);

// Check boxes and radio buttons keep the classic box, 13 pixels with the text 3 beyond it,
// which the dialog templates leave room for; the desktop style's larger box would cut texts.
class ClassicBoxStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric m, const QStyleOption* option, const QWidget* widget) const override {
    switch (m) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight: return 13;
      case PM_CheckBoxLabelSpacing:
      case PM_RadioButtonLabelSpacing: return 3;
      default: return QProxyStyle::pixelMetric(m, option, widget);
    }
  }
};

// Shared by the check boxes and radio buttons and kept for the whole run, because
// QWidget::setStyle does not take ownership of the style.
QStyle* BoxStyle() {
  static QStyle* style = new ClassicBoxStyle;
  return style;
}

// Paints an owner-drawn button by asking its parent, into the window's back buffer.
void PaintOwner(HWND hwnd) {
  WndRecord* r = WndFind(hwnd);
  ButtonState* s = Btn(hwnd);
  if (!r || !s || !s->widget || s->widget->size().isEmpty()) return;
  // The image is kept between paints and replaced only when the widget's size differs. A new
  // QImage has undefined pixels, so the fill below must come before the parent draws.
  if (r->buffer.size() != s->widget->size())
    r->buffer = QImage(s->widget->size(), QImage::Format_RGB32);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  r->buffer.fill(QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
  HDC dc = DcCreateForImage(&r->buffer, hwnd);
  CtlDrawItem item;
  item.type = ODT_BUTTON;
  item.state = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0);
  item.dc = dc;
  SetRect(&item.rect, 0, 0, r->buffer.width(), r->buffer.height());
  CtlSendDrawItem(hwnd, item);
  // The DC draws on r->buffer, so it is released before the widget is asked to show that image.
  DcDestroyInternal(dc);
  s->widget->update();
}

class OwnerButton : public QWidget {
 public:
  OwnerButton(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    WndRecord* r = WndFind(hwnd_);
    if (!r) return;
    // Only a size change asks the parent to draw from here; other repaints copy the kept image.
    // State changes reach the image through SyncWidget, which calls PaintOwner itself.
    if (r->buffer.size() != size()) PaintOwner(hwnd_);
    QPainter(this).drawImage(0, 0, r->buffer);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    SetFocus(hwnd_);
    // Sent as a message so that the pressed flag and the picture change together in BM_SETSTATE.
    SendMessage(hwnd_, BM_SETSTATE, TRUE, 0);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    SendMessage(hwnd_, BM_SETSTATE, FALSE, 0);
    // Letting go outside the button cancels the click, but the pressed look has already been taken
    // back.
    if (rect().contains(e->position().toPoint())) ButtonClick(hwnd_);
  }

 private:
  HWND hwnd_;
};

// Shows the state kept here on the widget, without the widget reporting it back.
void SyncWidget(HWND hwnd) {
  ButtonState* s = Btn(hwnd);
  if (!s || !s->widget) return;
  QSignalBlocker block(s->widget);
  if (auto* cb = qobject_cast<QCheckBox*>(s->widget)) {
    cb->setCheckState(s->check == BST_CHECKED         ? Qt::Checked
                      : s->check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
  } else if (auto* rb = qobject_cast<QRadioButton*>(s->widget)) {
    rb->setChecked(s->check == BST_CHECKED);
  } else if (auto* pb = qobject_cast<QPushButton*>(s->widget)) {
    pb->setDown(s->pushed);
    pb->setDefault(Kind(hwnd) == BS_DEFPUSHBUTTON);
  } else if (Kind(hwnd) == BS_OWNERDRAW) {
    PaintOwner(hwnd);
  } else {
    s->widget->update();
  }
}

// The auto radio buttons of hwnd's group: from the WS_GROUP before it to the next one.
void UncheckGroupRadios(HWND hwnd) {
  // Walks back from hwnd to the nearest WS_GROUP, then forward to the next one. With A (WS_GROUP),
  // B, C, D (WS_GROUP) and hwnd = C, first goes from 2 to 0, A and B are unchecked, and D ends the
  // loop.
  std::vector<HWND> order = CtlChildrenInOrder(CtlParent(hwnd));
  size_t at = 0;
  while (at < order.size() && order[at] != hwnd) ++at;
  if (at == order.size()) return;
  size_t first = at;
  while (first > 0 && !(CtlStyle(order[first]) & WS_GROUP)) --first;
  for (size_t i = first; i < order.size(); ++i) {
    // The first control normally carries WS_GROUP itself, so only a later one ends the group.
    if (i > first && (CtlStyle(order[i]) & WS_GROUP)) break;
    HWND h = order[i];
    // Siblings of other classes have no ButtonState; their low style bits mean something else and
    // must not be read as a button kind.
    if (h == hwnd || !Btn(h)) continue;
    if (Kind(h) == BS_AUTORADIOBUTTON) SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// The common end of a click, whether from Qt's clicked signal, an owner-drawn button's mouse or
// space key, or BM_CLICK. Only the auto kinds change their own check; for the others the parent
// decides on BN_CLICKED.
void ButtonClick(HWND hwnd) {
  ButtonState* s = Btn(hwnd);
  if (!s || !IsWindowEnabled(hwnd)) return;
  switch (Kind(hwnd)) {
    case BS_AUTOCHECKBOX: s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    // Goes round unchecked 0, checked 1, indeterminate 2, then (2 + 1) % 3 = 0 again.
    case BS_AUTO3STATE: s->check = (s->check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
      s->check = BST_CHECKED;
      UncheckGroupRadios(hwnd);
      break;
    default: break;
  }
  // Qt has already toggled its own box by now. For a non-auto kind this puts the old check back,
  // and for an auto kind it shows the value chosen above.
  SyncWidget(hwnd);
  // Comes last: the parent's handler may read the new check or destroy the button, and s is not
  // used after it.
  CtlNotify(hwnd, BN_CLICKED);
}

QWidget* MakeWidget(HWND hwnd, QWidget* parent) {
  WndRecord* r = WndFind(hwnd);
  QString text = CtlToQt(r ? r->text : std::string());
  DWORD kind = Kind(hwnd);
  QWidget* w = nullptr;
  if (kind == BS_GROUPBOX) {
    auto* g =
        new QGroupBox(QString(text).replace("&&", "\x01").remove('&').replace("\x01", "&"), parent);
    g->setFocusPolicy(Qt::NoFocus);
    // The box covers the controls it frames, so mouse events have to pass through it.
    g->setAttribute(Qt::WA_TransparentForMouseEvents);
    w = g;
  } else if (kind == BS_OWNERDRAW) {
    w = new OwnerButton(hwnd, parent);
  } else if (IsCheck(kind)) {
    auto* cb = new QCheckBox(text, parent);
    cb->setStyle(BoxStyle());
    cb->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
    // Qt emits clicked for user clicks but not for setCheckState, so SyncWidget cannot start
    // another ButtonClick.
    QObject::connect(cb, &QCheckBox::clicked, [hwnd] { ButtonClick(hwnd); });
    w = cb;
  } else if (IsRadio(kind)) {
    auto* rb = new QRadioButton(text, parent);
    rb->setStyle(BoxStyle());
    // Qt would otherwise make all radio buttons under one parent exclusive; here the groups follow
    // WS_GROUP in UncheckGroupRadios.
    rb->setAutoExclusive(false);
    QObject::connect(rb, &QRadioButton::clicked, [hwnd] { ButtonClick(hwnd); });
    w = rb;
  } else {
    auto* pb = new QPushButton(text, parent);
    // Keeps Qt from choosing a default button by focus; SyncWidget sets it from BS_DEFPUSHBUTTON
    // alone.
    pb->setAutoDefault(false);
    QObject::connect(pb, &QPushButton::clicked, [hwnd] { ButtonClick(hwnd); });
    w = pb;
  }
  w->setFont(CtlDefaultFont());
  auto state = std::make_unique<ButtonState>();
  state->widget = w;
  // The state must be in the map before SyncWidget below, which finds it through Btn.
  g_buttons[hwnd] = std::move(state);
  CtlOnDestroy(hwnd, [hwnd] { g_buttons.erase(hwnd); });
  if (kind != BS_GROUPBOX) CtlWatchWidget(hwnd, w, false);
  // A group box lies above the controls it frames: it never paints its inside.
  if (kind != BS_OWNERDRAW && kind != BS_GROUPBOX)
    CtlAskColoursWhenPainted(
        hwnd, w, nullptr,
        kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  SyncWidget(hwnd);
  return w;
}

LRESULT DlgCode(HWND hwnd) {
  switch (Kind(hwnd)) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

// Reads the text from the window record, not from the message, so WM_SETTEXT must go through
// DefWindowProc first.
void SetText(HWND hwnd, ButtonState* s) {
  WndRecord* r = WndFind(hwnd);
  if (!r || !s->widget) return;
  QString text = CtlToQt(r->text);
  if (auto* b = qobject_cast<QAbstractButton*>(s->widget))
    b->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(s->widget))
    g->setTitle(text.replace("&&", "\x01").remove('&').replace("\x01", "&"));
  else
    s->widget->update();
}

void SetStyle(HWND hwnd, WPARAM style) {
  WndRecord* r = WndFind(hwnd);
  if (!r) return;
  // Swaps only the type bits, leaving flags such as WS_GROUP and BS_NOTIFY alone. The Qt widget is
  // not rebuilt; SyncWidget then updates the default look of a push button.
  r->style = (r->style & ~BS_TYPEMASK) | (DWORD(style) & BS_TYPEMASK);
  SyncWidget(hwnd);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ButtonState* s = Btn(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case BM_GETCHECK: return IsCheck(Kind(hwnd)) || IsRadio(Kind(hwnd)) ? LRESULT(s->check) : 0;
    case BM_SETCHECK:
      if (IsCheck(Kind(hwnd)) || IsRadio(Kind(hwnd))) {
        // Values above 2 count as checked, and indeterminate is kept only by the 3-state kinds: 2
        // sent to a BS_AUTOCHECKBOX is stored as 1. No notification is sent, so UncheckGroupRadios
        // can use this message silently.
        UINT want = UINT(wParam) > BST_INDETERMINATE ? BST_CHECKED : UINT(wParam);
        if (want == BST_INDETERMINATE && Kind(hwnd) != BS_3STATE && Kind(hwnd) != BS_AUTO3STATE)
          want = BST_CHECKED;
        s->check = want;
        SyncWidget(hwnd);
      }
      return 0;
    case BM_GETSTATE:
      // The check takes the low two bits and the flags lie above it: checked with focus is 1 | 8 =
      // 9.
      return LRESULT(s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0));
    case BM_SETSTATE:
      s->pushed = wParam != 0;
      SyncWidget(hwnd);
      return 0;
    case BM_SETSTYLE: SetStyle(hwnd, wParam); return 0;
    case BM_CLICK: ButtonClick(hwnd); return 0;
    case WM_GETDLGCODE: return DlgCode(hwnd);
    case WM_SETTEXT: {
      LRESULT res = DefWindowProc(hwnd, msg, wParam, lParam);
      SetText(hwnd, s);
      return res;
    }
    case WM_SETFONT:
      if (WndRecord* r = WndFind(hwnd)) r->font = reinterpret_cast<HFONT>(wParam);
      if (s->widget) s->widget->setFont(CtlQtFont(reinterpret_cast<HFONT>(wParam)));
      return 0;
    case WM_GETFONT: {
      WndRecord* r = WndFind(hwnd);
      return r ? reinterpret_cast<LRESULT>(r->font) : 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focus = msg == WM_SETFOCUS;
      // The owner draws the focus mark itself, from ODS_FOCUS, so the image must be made anew on
      // each focus change.
      if (Kind(hwnd) == BS_OWNERDRAW) PaintOwner(hwnd);
      // Focus notices go to the parent only if the button asked for them with BS_NOTIFY.
      if (CtlStyle(hwnd) & BS_NOTIFY)
        CtlNotify(hwnd, msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
      DlgButtonFocus(hwnd, msg == WM_SETFOCUS, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_ENABLE:
      // The owner may draw a disabled button differently, so it is asked again; a Qt widget only
      // needs a repaint.
      if (Kind(hwnd) == BS_OWNERDRAW)
        PaintOwner(hwnd);
      else if (s->widget)
        s->widget->update();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      if (Kind(hwnd) == BS_OWNERDRAW) PaintOwner(hwnd);
      return 0;
    }
    case WM_KEYUP:
      // Space clicks a focused button whose widget does not click by itself.
      if (wParam == VK_SPACE && Kind(hwnd) == BS_OWNERDRAW) ButtonClick(hwnd);
      return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void kp::CtlRegisterButton() { CtlRegister(WC_BUTTON, ButtonProc, 0, MakeWidget); }
