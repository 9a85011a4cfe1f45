// Inside the controls and the dialog manager: text conversion, notifications, fonts, the
// input filter of control widgets and the per-class registration.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/types.h"

namespace kp {

struct WndRecord;

// Byte strings shown by widgets: UTF-8 when valid, else Windows-1252.
QString CtlToQt(const char* text);
QString CtlToQt(const std::string& text);
std::string CtlFromQt(const QString& text);

// Copies `text` into a caller's buffer of `size` bytes the way WM_GETTEXT does: at most
// size - 1 bytes and a terminating zero; answers the bytes copied.
int CtlCopyOut(const std::string& text, LPSTR buffer, int size);

// WM_COMMAND to the parent: the control's id and `code`.
void CtlNotify(HWND ctl, WORD code);
// What an owner-drawn control asks its parent to draw.
struct CtlDrawItem {
  UINT type = 0;  // ODT_BUTTON, ...
  UINT item = 0;  // (UINT)-1 when there is none
  UINT action = ODA_DRAWENTIRE;
  UINT state = 0;  // without ODS_DISABLED, which follows the control
  HDC dc = nullptr;
  RECT rect{};
  DWORD_PTR data = 0;
};
// Fills the DRAWITEMSTRUCT and sends WM_DRAWITEM to the control's parent (if it has one):
// every owner-drawn control draws through here.
void CtlSendDrawItem(HWND ctl, const CtlDrawItem& item);

// The control's id and parent.
int CtlId(HWND ctl);
HWND CtlParent(HWND ctl);
DWORD CtlStyle(HWND ctl);
// The children of a window in dialog order (GW_CHILD, then GW_HWNDNEXT).
std::vector<HWND> CtlChildrenInOrder(HWND parent);

// A Qt font for a GDI font (null: the default dialog font).
QFont CtlQtFont(HFONT font);
// The font controls use when nobody sent WM_SETFONT.
QFont CtlDefaultFont();
// Windows-like average character width and height of a font (dialog base units).
void CtlBaseUnits(const QFont& font, int* cx, int* cy);
// What dialog units of a dialog in `font` are made of: the real average width of its letters
// (unrounded) and the height of a line of its text as it is laid out.
void CtlDialogUnits(const QFont& font, double* cx, double* cy);

// Asks the parent for the colours of a control (WM_CTLCOLOR*); answers the brush, or null
// when the parent left the defaults. The text and background colours chosen are returned.
HBRUSH CtlAskColours(HWND ctl, UINT ctlColorMsg, COLORREF* text, COLORREF* back);

// Before each paint of `painted` (null: the widget itself) the parent is asked for the
// control's colours with ctlColorMsg; an answer shows in the widget's palette.
void CtlAskColoursWhenPainted(HWND hwnd, QWidget* widget, QWidget* painted, UINT ctlColorMsg);

// Installs the input filter on a control widget (and optionally its inner widgets): the
// focus is reported to the window manager, keys pass through the dialog manager and the
// program's procedures; mouse events are forwarded when `forwardMouse` is set.
void CtlWatchWidget(HWND hwnd, QWidget* widget, bool forwardMouse);

// Our virtual-key code for a Qt key, or 0.
int CtlVirtualKey(int qtKey);

// Registers one class: its procedure, its peer factory, and a cleanup on destruction.
void CtlRegister(LPCSTR className, WNDPROC proc, int wndExtra,
                 std::function<QWidget*(HWND, QWidget*)> factory);
// Runs `f` when the window goes away.
void CtlOnDestroy(HWND hwnd, std::function<void()> f);

// The widget of a control (its peer), or null.
QWidget* CtlWidget(HWND hwnd);

// Per-class registration, called by ControlsRegisterClasses.
void CtlRegisterButton();
void CtlRegisterStatic();
void CtlRegisterEdit();
void CtlRegisterListBox();
void CtlRegisterComboBox();
void CtlRegisterScrollBar();

// Dialog manager: whether a key goes to the dialog of `ctl` (Tab, Enter, Esc, arrows) and is
// handled there; called from the control's input filter.
bool DlgHandleControlKey(HWND ctl, int vk, bool shift);
// Alt+character typed in a control: the dialog's mnemonic for it, when there is one.
bool DlgHandleControlMnemonic(HWND ctl, int c);
// The dialog a window belongs to (itself or its nearest dialog ancestor), or null.
HWND DlgOwningDialog(HWND hwnd);
bool DlgIsDialog(HWND hwnd);
// A push button of a dialog gained or lost the focus (`other`: the window on the other side):
// the focused push button looks like the default one, else the dialog's default button does.
void DlgButtonFocus(HWND button, bool gained, HWND other);

}  // namespace kp
