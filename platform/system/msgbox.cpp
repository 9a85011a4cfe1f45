// Message boxes over QMessageBox, the beep, and the fatal application exit.
#include "platform/msgbox.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/system/msgbox_internal.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Shows message boxes and returns the id of the button chosen. MessageBox takes the first way that
// applies: the test hook, then a line on stderr with the Esc answer when there is no application
// or the platform is offscreen, and else a real Qt box. For that, MessageBoxMakeQt builds the box
// and stores each answer id on its button, and MessageBoxShowQt runs it and reads the id back.
MessageBoxHook g_hook = nullptr;
std::atomic<int> g_beeps{0};

QString ToQt(LPCSTR text) { return text ? GdiDecodeText(text, int(std::strlen(text))) : QString(); }

struct Button {
  int id;
  const char* text;
};

// The order matters: the default button bits of the style are an index into this list.
std::vector<Button> ButtonsOf(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

// What Esc gives: Cancel where there is one, else the box's only way out.
int EscapeAnswer(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

// The property under which a button carries its answer id; it is set when the box is made and read
// after exec.
constexpr const char* kAnswer = "kestrovAnswer";

QMessageBox::Icon IconOf(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// The desktop draws the caption in the title bar, with the icon and buttons beside it: a box
// sized to a short text would show it cut.
void WidenForCaption(QMessageBox& box, const QString& caption) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid || caption.isEmpty()) return;
  QFont title = box.font();
  title.setBold(true);
  // A caption 1000 pixels wide asks for 1120, but on a screen with 1200 available the box gets
  // 900.
  int width = QFontMetrics(title).horizontalAdvance(caption) + 120;
  if (QScreen* screen = box.screen())
    width = std::min(width, screen->availableGeometry().width() * 3 / 4);
  // QMessageBox takes its size from its layout, so a plain resize would not last. An empty row of
  // no height across all columns sets the least width instead, and the layout owns the item.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

std::unique_ptr<QMessageBox> kp::MessageBoxMakeQt(HWND owner, LPCSTR text, LPCSTR caption,
                                                  UINT style) {
  // An owner without a record or peer counts as no owner. For a child control, window() gives the
  // top-level window around it.
  WndRecord* w = owner ? WndFind(owner) : nullptr;
  QWidget* parent = w && w->peer ? w->peer->window() : nullptr;
  // Only a null caption becomes "Error"; an empty one stays empty.
  QString title = caption ? ToQt(caption) : QStringLiteral("Error");
  auto box = std::make_unique<QMessageBox>(IconOf(style), title, ToQt(text), QMessageBox::NoButton,
                                           parent);
  box->setTextFormat(Qt::PlainText);  // texts such as "<<<anytime>>>" are not markup
  // Without an owner, or task-modal, the box stops every window of the program.
  box->setWindowModality(parent && !(style & MB_TASKMODAL) ? Qt::WindowModal
                                                           : Qt::ApplicationModal);
  std::vector<Button> buttons = ButtonsOf(style);
  std::vector<QPushButton*> made;
  for (const Button& b : buttons) {
    // The role has no say in the answer, which comes from the property set on the next line.
    made.push_back(box->addButton(QString::fromLatin1(b.text), QMessageBox::AcceptRole));
    made.back()->setProperty(kAnswer, b.id);
  }
  // The default button bits shifted down give a zero-based index: MB_DEFBUTTON2 gives 1, which is
  // No in a Yes/No box. An index past the last button falls back to the first.
  size_t def = (style & MB_DEFMASK) >> 8;
  box->setDefaultButton(made[def < made.size() ? def : 0]);
  // Qt works out an escape button from the roles or from a lone button. Here all roles are alike,
  // so without this Esc would do nothing in a box of several buttons.
  int esc = EscapeAnswer(style);
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].id == esc) box->setEscapeButton(made[i]);
  if (style & (MB_TOPMOST | MB_SYSTEMMODAL)) box->setWindowFlag(Qt::WindowStaysOnTopHint);
  WidenForCaption(*box, title);
  return box;
}

int MessageBoxShowQt(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  std::unique_ptr<QMessageBox> box = MessageBoxMakeQt(owner, text, caption, style);
  box->exec();
  // No button is recorded when the box was ended without one, and then the Esc answer stands in.
  if (QAbstractButton* clicked = box->clickedButton()) return clicked->property(kAnswer).toInt();
  return EscapeAnswer(style);
}

// Returns the hook it replaces so that the caller can put it back; null brings the normal boxes
// back.
MessageBoxHook MessageBoxSetTestHook(MessageBoxHook hook) {
  MessageBoxHook old = g_hook;
  g_hook = hook;
  return old;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  if (g_hook) return g_hook(owner, text ? text : "", caption ? caption : "", style);
  if (!QApplication::instance() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
    // Nobody can press a button here: say what the box said, and take the Esc answer.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "Message", text ? text : "");
    return EscapeAnswer(style);
  }
  return MessageBoxShowQt(owner, text, caption, style);
}

void MessageBeep(UINT) {
  // Counted before the test for a desktop, so the count also rises where nothing can sound.
  ++g_beeps;
  if (QApplication::instance() && QGuiApplication::platformName() != QLatin1String("offscreen"))
    QApplication::beep();
}

int MessageBeepCount() { return g_beeps.load(); }

void FatalAppExit(UINT, LPCSTR text) {
  std::fprintf(stderr, "%s\n", text ? text : "");
  // _Exit runs no destructors or exit handlers and need not flush streams, so the message is
  // pushed out first.
  std::fflush(stderr);
  std::_Exit(3);
}
