// Menus on screen: Qt menu bars and popups made from the menu data, and popup tracking.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>
#include <cstdio>
#include <functional>
#include <map>

#include "platform/gdi/gdi_internal.h"
#include "platform/menu.h"
#include "platform/menu/menu_internal.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

MenuPopupHook g_popupHook = nullptr;

// Menu texts are byte strings: UTF-8 when valid, else Windows-1252, as everywhere.
QString ToQt(const std::string& s) { return GdiDecodeText(s.data(), int(s.size())); }

// What choosing an item does: post it to the owner, or hand it to a tracking loop.
using Sink = std::function<void(UINT id)>;

Sink PostTo(HWND owner, bool system) {
  return [owner, system](UINT id) {
    if (system)
      PostMessage(owner, WM_SYSCOMMAND, WPARAM(id), 0);
    else
      PostMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
  };
}

void Fill(QMenu* q, HMENU menu, HWND owner, bool system, const Sink& sink);

// Each time it opens, the Qt popup is made again from the data, after the owner has had
// WM_INITMENUPOPUP to set checks and greying.
void Attach(QMenu* q, HMENU menu, HWND owner, int index, bool system, const Sink& sink) {
  QObject::connect(q, &QMenu::aboutToShow, q, [q, menu, owner, index, system, sink] {
    if (system && menu == MenuPeekSystemMenu(owner)) MenuUpdateSystemMenu(owner);
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                MAKELPARAM(WORD(index), system ? 1 : 0));
    Fill(q, menu, owner, system, sink);
  });
  Fill(q, menu, owner, system, sink);
}

// The text without its mnemonic marks: "&&" is one "&", a lone "&" goes.
QString PlainText(const QString& t) {
  QString out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == QLatin1Char('&') && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

// An item that cannot be chosen yet is not greyed (a popup's title): a label in the menu's
// own colours that takes no highlight.
void AddInactiveItem(QMenu* host, const MenuItem& it) {
  QString text = ToQt(it.text);
  QString left = PlainText(text.section(QLatin1Char('\t'), 0, 0));
  QString right = text.contains(QLatin1Char('\t')) ? text.section(QLatin1Char('\t'), 1) : QString();
  auto* label = new QLabel(right.isEmpty() ? left : left + QStringLiteral("    ") + right);
  label->setTextFormat(Qt::PlainText);  // "Id=<none>" is text, not markup
  label->setContentsMargins(host->style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, host) + 20,
                            3, 12, 3);
  auto* a = new QWidgetAction(host);
  a->setDefaultWidget(label);
  a->setEnabled(false);
  host->addAction(a);
}

void AddItem(QWidget* host, const MenuItem& it, const Sink& sink) {
  auto* menu = qobject_cast<QMenu*>(host);
  if (menu && (it.flags & MF_DISABLED) && !(it.flags & MF_GRAYED)) {
    AddInactiveItem(menu, it);
    return;
  }
  QAction* a = new QAction(ToQt(it.text), host);
  a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
  a->setCheckable(it.flags & MF_CHECKED);
  a->setChecked(it.flags & MF_CHECKED);
  a->setMenuRole(QAction::NoRole);
  a->setData(QVariant::fromValue(uint(it.id)));  // the test driver finds items by command
  UINT id = it.id;
  QObject::connect(a, &QAction::triggered, a, [sink, id] { sink(id); });
  host->addAction(a);
}

QMenu* AddPopup(QWidget* host, const MenuItem& it, HWND owner, int index, bool system,
                const Sink& sink) {
  QMenu* sub = new QMenu(ToQt(it.text), host);
  sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
  Attach(sub, it.popup, owner, index, system, sink);
  host->addAction(sub->menuAction());
  return sub;
}

void Fill(QMenu* q, HMENU menu, HWND owner, bool system, const Sink& sink) {
  for (QAction* a : q->actions()) {
    q->removeAction(a);
    if (a->menu())
      a->menu()->deleteLater();
    else
      a->deleteLater();
  }
  MenuData* m = MenuFind(menu);
  if (!m) return;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.flags & MF_SEPARATOR)
      q->addSeparator();
    else if (it.popup)
      AddPopup(q, it, owner, int(i), system, sink);
    else
      AddItem(q, it, sink);
  }
}

QWidget* PeerOf(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  return w ? w->peer.data() : nullptr;
}

// The window manager draws the title bars of top-level windows, and its window menu is not
// ours; the bar's left corner gives the window's own system menu, with the program's items.
void AddSystemMenuButton(QMenuBar* bar, HWND owner) {
  auto* button = new QToolButton(bar);
  button->setAutoRaise(true);
  // A mouse-only button: given the keyboard when a dialog closes, it would keep the keys
  // from the window.
  button->setFocusPolicy(Qt::NoFocus);
  QWidget* top = bar->window();
  QIcon icon = top && top->testAttribute(Qt::WA_SetWindowIcon) ? top->windowIcon() : QIcon();
  button->setIcon(icon.isNull() ? bar->style()->standardIcon(QStyle::SP_TitleBarMenuButton) : icon);
  button->setToolTip(QStringLiteral("System menu"));
  QObject::connect(button, &QToolButton::clicked, button, [button, owner] {
    QMenu* q = MenuBuildSystemPopup(owner, button);
    if (!q) return;
    q->setAttribute(Qt::WA_DeleteOnClose);
    q->popup(button->mapToGlobal(QPoint(0, button->height())));
  });
  bar->setCornerWidget(button, Qt::TopLeftCorner);
}

}  // namespace

QMenuBar* kp::MenuBuildBar(HMENU menu, HWND owner, QWidget* parent) {
  MenuData* m = MenuFind(menu);
  if (!m) return nullptr;
  MenuWatchWindow(owner);
  auto* bar = new QMenuBar(parent);
  bar->setNativeMenuBar(false);
  if (GetWindowLong(owner, GWL_STYLE) & WS_SYSMENU) AddSystemMenuButton(bar, owner);
  Sink sink = PostTo(owner, false);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.flags & MF_SEPARATOR) continue;
    if (it.popup)
      AddPopup(bar, it, owner, int(i), false, sink);
    else
      AddItem(bar, it, sink);
  }
  return bar;
}

QMenu* kp::MenuBuildPopup(HMENU menu, HWND owner, QWidget* parent, bool system) {
  if (!MenuFind(menu)) return nullptr;
  auto* q = new QMenu(parent);
  Attach(q, menu, owner, 0, system, PostTo(owner, system));
  return q;
}

QMenu* kp::MenuBuildSystemPopup(HWND owner, QWidget* parent) {
  return MenuBuildPopup(GetSystemMenu(owner, FALSE), owner, parent, true);
}

void kp::MenuSetTestPopupHook(MenuPopupHook hook) { g_popupHook = hook; }

UINT kp::MenuTrackQt(HMENU menu, UINT flags, int x, int y, HWND owner) {
  UINT chosen = 0;
  QMenu q(PeerOf(owner));
  Fill(&q, menu, owner, false, [&chosen, &q](UINT id) {
    chosen = id;
    q.close();
  });
  QSize size = q.sizeHint();
  if (flags & TPM_CENTERALIGN)
    x -= size.width() / 2;
  else if (flags & TPM_RIGHTALIGN)
    x -= size.width();
  if (flags & TPM_VCENTERALIGN)
    y -= size.height() / 2;
  else if (flags & TPM_BOTTOMALIGN)
    y -= size.height();
  q.exec(QPoint(x, y));
  return chosen;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!MenuFind(menu) || !IsWindow(owner)) return FALSE;
  if (!(flags & TPM_NONOTIFY))
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  UINT chosen = 0;
  if (g_popupHook) {
    chosen = g_popupHook(menu, x, y, owner);
  } else if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    std::fprintf(stderr, "popup menu dismissed: nobody can answer it offscreen\n");
  } else {
    chosen = MenuTrackQt(menu, flags, x, y, owner);
  }
  if (!chosen) {
    // "The menu closed": callers that wait in a loop of their own for the choice learn
    // from this that none will come. A choice says so by its WM_COMMAND alone.
    if (!(flags & TPM_NONOTIFY) && IsWindow(owner))
      SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    return FALSE;
  }
  if (flags & TPM_RETURNCMD) return BOOL(chosen);
  PostMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(chosen), 0), 0);
  return TRUE;
}

namespace {

// One handle per resource: the program loads its cursors again at every WM_SETCURSOR.
HCURSOR LoadResourceCursor(HINSTANCE, LPCSTR name, bool icon) {
  static std::map<const ResourceImage*, HCURSOR> made;
  const ResourceImage* img = icon ? ResourceLoadIconImage(name) : ResourceLoadCursorImage(name);
  if (!img) return nullptr;
  auto it = made.find(img);
  if (it != made.end()) return it->second;
  QPixmap pm;
  if (!pm.loadFromData(img->data, uint(img->size))) return nullptr;
  HCURSOR h =
      WndMakeCursor(QCursor(pm, icon ? -1 : int(img->hotspot.x), icon ? -1 : int(img->hotspot.y)));
  made[img] = h;
  return h;
}

}  // namespace

void kp::MenuInstallHooks() {
  WndSetMenuBarBuilder([](HWND hwnd, HMENU menu, QWidget* parent) -> QWidget* {
    return MenuBuildBar(menu, hwnd, parent);
  });
  WndSetMenuLoader([](HINSTANCE inst, LPCSTR name) { return LoadMenu(inst, name); });
  WndSetResourceCursorLoader(LoadResourceCursor);
}

Q_COREAPP_STARTUP_FUNCTION(MenuInstallHooks)
