// Dialogs from templates: creation in dialog units through the dialog font, the default
// dialog procedure, modal loops and EndDialog.
#include "platform/dialog.h"

#include <QFont>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/controls/control_internal.h"
#include "platform/dialog/dialog_internal.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Live dialogs by handle. CreateFromTemplate adds an entry once the window exists, and DlgDefault
// removes it on WM_NCDESTROY. The state is shared, so a modal loop that holds it can still read
// `ended` and `result` after the window is gone.
std::unordered_map<HWND, std::shared_ptr<DlgState>> g_dialogs;
// Set by the test driver (TestInstallDriver): made on first use.
DlgModalHook& ModalHook() {
  static DlgModalHook hook;
  return hook;
}

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

// Runs its body once, at the first dialog created from a template. The control classes are
// registered here too, because the items of a template name them.
void RegisterDialogClass() {
  static bool done = false;
  if (done) return;
  done = true;
  ControlsRegisterClasses();
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DialogClassProc;
  // The extra bytes hold DWL_DLGPROC and DWL_MSGRESULT, which DefDlgProc reads.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A class background may be a system colour index plus one in place of a brush handle; the one
  // added keeps index 0 apart from a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1));
  wc.lpszClassName = WC_DIALOG;
  RegisterClass(&wc);
}

// Messages whose answer is the dialog procedure's own return value.
bool AnswersDirectly(UINT msg) {
  // The range test relies on the WM_CTLCOLOR messages having consecutive numbers.
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG ||
         msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM;
}

HWND FindDefaultButton(HWND dlg) {
  for (HWND h : CtlChildrenInOrder(dlg)) {
    if (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return h;
  }
  return nullptr;
}

// The stored id wins over a search for the button that looks default, since that look moves with
// the focus. Id 1 answers 0x534B0001; 0 means that the dialog has no default.
LRESULT GetDefId(HWND dlg) {
  auto st = DlgFind(dlg);
  if (st && st->defId) return MAKELRESULT(WORD(st->defId), DC_HASDEFID);
  if (HWND b = FindDefaultButton(dlg)) return MAKELRESULT(WORD(GetDlgCtrlID(b)), DC_HASDEFID);
  return 0;
}

void ShowAsDefault(HWND dlg, HWND button);

void SetDefId(HWND dlg, int id) {
  auto st = DlgFind(dlg);
  if (!st) return;
  // The id is stored even when the look does not change now: DlgButtonFocus reads it when the
  // focus leaves the button.
  st->defId = id;
  // A focused push button keeps the default look until the focus leaves it.
  HWND focus = GetFocus();
  bool onButton =
      focus && IsChild(dlg, focus) &&
      (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
  if (!onButton) ShowAsDefault(dlg, GetDlgItem(dlg, id));
}

// Controls that report DLGC_HASSETSEL get their whole text selected, so that typing replaces it.
// The control is remembered so that WM_SETFOCUS can return to it.
void FocusControl(HWND dlg, HWND ctl) {
  if (!ctl) return;
  if (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, -1);
  SetFocus(ctl);
  if (auto st = DlgFind(dlg)) st->lastFocus = ctl;
}

// With a nonzero low word in lParam, wParam is the window to focus. Otherwise wParam is a
// direction: 0 for the next tab stop, anything else for the previous one.
LRESULT NextDlgCtl(HWND dlg, WPARAM wParam, LPARAM lParam) {
  HWND target = nullptr;
  if (LOWORD(lParam))
    target = reinterpret_cast<HWND>(wParam);
  else
    target = GetNextDlgTabItem(dlg, GetFocus(), wParam != 0);
  FocusControl(dlg, target);
  return 0;
}

// Reached through DefDlgProc when there is no dialog procedure or when it answered 0.
LRESULT DlgDefault(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Closing is turned into a Cancel command, so the dialog procedure decides whether the dialog
    // ends; nothing is destroyed here. A disabled Cancel button refuses the close with a beep.
    // Without such a button the command is still posted, with a null lParam.
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      PostMessage(dlg, WM_COMMAND, MAKE_WM_COMMAND_WPARAM(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID: return GetDefId(dlg);
    case DM_SETDEFID: SetDefId(dlg, int(wParam)); return TRUE;
    case WM_NEXTDLGCTL: return NextDlgCtl(dlg, wParam, lParam);
    // The dialog window does not keep the focus itself. It goes to the control that had it last,
    // if that is still a living child, or else to the first tab stop.
    case WM_SETFOCUS: {
      auto st = DlgFind(dlg);
      HWND to = st && IsWindow(st->lastFocus) && IsChild(dlg, st->lastFocus)
                    ? st->lastFocus
                    : GetNextDlgTabItem(dlg, nullptr, FALSE);
      if (to) SetFocus(to);
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    // Zero names no brush, so WM_ERASEBKGND below falls back to the class background.
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG: return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return -1;  // the list's own action
    case WM_ERASEBKGND: {
      // The dialog procedure may give its own background through WM_CTLCOLORDLG.
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The message is sent to the dialog itself so that it passes through its procedure before
      // the default above answers it.
      auto brush = reinterpret_cast<HBRUSH>(
          SendMessage(dlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dlg)));
      if (!brush || !dc) return DefWindowProc(dlg, msg, wParam, lParam);
      RECT r;
      GetClientRect(dlg, &r);
      FillRect(dc, &r, brush);
      return TRUE;
    }
    // The controls are already destroyed at this point, so nothing draws with the font any more.
    // The handles are cleared because others may still hold the state.
    case WM_NCDESTROY: {
      auto it = g_dialogs.find(dlg);
      if (it != g_dialogs.end()) {
        if (it->second->font) DeleteObject(it->second->font);
        it->second->font = nullptr;
        it->second->hwnd = nullptr;
        g_dialogs.erase(it);
      }
      return DefWindowProc(dlg, msg, wParam, lParam);
    }
    default: return DefWindowProc(dlg, msg, wParam, lParam);
  }
}

// Pixels for the template's dialog units, and the font that sets them.
void SetUpFont(DlgState* st, const DialogTemplate* t) {
  if (t->fontName && t->pointSize > 0) {
    // Points become pixels at 96 dots per inch: 9 points give 12 pixels. The negative height
    // passed to CreateFont asks for the character height without the internal leading.
    int px = MulDiv(t->pointSize, 96, 72);
    st->font = CreateFont(-px, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_SWISS, t->fontName);
    CtlDialogUnits(CtlQtFont(st->font), &st->baseX, &st->baseY);
  } else {
    // Without a font of its own the dialog uses the system's base units, width in the low word and
    // height in the high one, each at least 1.
    LONG units = GetDialogBaseUnits();
    st->baseX = std::max(1, int(LOWORD(units)));
    st->baseY = std::max(1, int(HIWORD(units)));
  }
}

// The base stays fractional and only the result is rounded: 50 units at a base of 6.5 are 81.25,
// so 81 pixels.
int Scale(int units, double base, int per) { return int(std::lround(units * base / per)); }

RECT UnitsToPixels(const DlgState* st, int x, int y, int cx, int cy) {
  RECT r;
  // The size is scaled apart from the position, so controls with equal cx are equally wide
  // wherever they start. At a base of 6.5, x = 2 and cx = 50 give 3 and 3 + 81 = 84; scaling the
  // right edge 52 directly would give 85.
  r.left = Scale(x, st->baseX, 4);
  r.top = Scale(y, st->baseY, 8);
  r.right = r.left + Scale(cx, st->baseX, 4);
  r.bottom = r.top + Scale(cy, st->baseY, 8);
  return r;
}

// The owner a dialog is placed against: the top-level window of `owner`.
HWND TopLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
  return hwnd;
}

// The template's size is that of the client area, so the frame, caption and menu bar are added
// around it. The position is that of the window's outer corner.
RECT DialogWindowRect(const DlgState* st, const DialogTemplate* t, HWND owner, DWORD style) {
  RECT client = UnitsToPixels(st, t->x, t->y, t->cx, t->cy);
  RECT frame = {0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&frame, style, t->menu.id != 0 || t->menu.name != nullptr, t->exStyle);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  POINT at = {client.left, client.top};
  // A child dialog is placed in its parent's client coordinates, and neither the owner's offset
  // nor centring applies.
  if (style & WS_CHILD) return {at.x, at.y, at.x + w, at.y + h};
  RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // The template's position counts from the owner's client area unless DS_ABSALIGN makes it a
  // screen position. The same test picks the area to centre in: the owner's window or the whole
  // screen.
  if (owner && !(t->style & DS_ABSALIGN)) {
    POINT o = {0, 0};
    ClientToScreen(owner, &o);
    at.x += o.x;
    at.y += o.y;
    GetWindowRect(owner, &area);
  }
  // Centring replaces the template's position. In an owner spanning 100 to 500, a dialog 200 wide
  // starts at 100 + (400 - 200) / 2 = 200.
  if (t->style & DS_CENTER) {
    at.x = area.left + (area.right - area.left - w) / 2;
    at.y = area.top + (area.bottom - area.top - h) / 2;
  }
  return {at.x, at.y, at.x + w, at.y + h};
}

// False means that a control could not be made and DS_NOFAILCREATE was not set. The controls made
// before it stay, and the caller removes them by destroying the dialog.
bool CreateItems(HWND dlg, const DlgState* st, const DialogTemplate* t, HINSTANCE inst) {
  for (int i = 0; i < t->itemCount; ++i) {
    const DialogItemTemplate& it = t->items[i];
    RECT r = UnitsToPixels(st, it.x, it.y, it.cx, it.cy);
    // A child window takes its id in the menu argument. The id is cut to 16 bits, so -1 becomes
    // 65535, which GetDlgItem matches again.
    HWND ctl = CreateWindowEx(
        it.exStyle | WS_EX_NOPARENTNOTIFY, it.className ? it.className : "STATIC",
        it.text ? it.text : "", it.style | WS_CHILD, r.left, r.top, r.right - r.left,
        r.bottom - r.top, dlg, reinterpret_cast<HMENU>(std::intptr_t(WORD(it.id))), inst, nullptr);
    if (!ctl) {
      if (!(t->style & DS_NOFAILCREATE)) return false;
      continue;
    }
    // Dialog order is template order: each control goes below the ones before it.
    SetWindowPos(ctl, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (st->font) SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), FALSE);
  }
  return true;
}

// Gives the default look to `button` alone, or to nobody.
void ShowAsDefault(HWND dlg, HWND button) {
  // A null button only takes the look away. Controls that report neither push button code, such as
  // edits or check boxes, are left alone.
  for (HWND h : CtlChildrenInOrder(dlg)) {
    LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_DEFPUSHBUTTON) && h != button)
      SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if ((code & DLGC_UNDEFPUSHBUTTON) && h == button)
      SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

// The order of the steps matters: the font sets the units, the units set the window's size, and
// the controls must exist before WM_INITDIALOG. Null is answered for a missing template, a failed
// creation or a dialog destroyed by its own procedure.
HWND CreateFromTemplate(HINSTANCE inst, const DialogTemplate* t, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal) {
  if (!t) return nullptr;
  RegisterDialogClass();
  auto st = std::make_shared<DlgState>();
  st->modal = modal;
  st->templateName = t->name.name ? t->name.name : "";
  st->templateId = t->name.name ? 0 : t->name.id;
  SetUpFont(st.get(), t);
  // The dialog stays hidden until WM_INITDIALOG has set it up; the wish to be visible is read from
  // the template again at the end.
  DWORD style = t->style & ~WS_VISIBLE;
  if (!(style & WS_CHILD)) style |= WS_POPUP;
  DWORD exStyle = t->exStyle | ((t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  // A popup is owned by a top-level window, so an owner that is itself a control is replaced by
  // the window around it.
  HWND placeOwner = (style & WS_CHILD) ? owner : TopLevelOf(owner);
  RECT wr = DialogWindowRect(st.get(), t, placeOwner, style);
  LPCSTR cls = t->className ? t->className : WC_DIALOG;
  HMENU menu = nullptr;
  if (!(style & WS_CHILD) && (t->menu.name || t->menu.id))
    menu = LoadMenu(inst, t->menu.name ? t->menu.name : MAKEINTRESOURCE(t->menu.id));
  HWND dlg = CreateWindowEx(exStyle, cls, t->caption ? t->caption : "", style, wr.left, wr.top,
                            wr.right - wr.left, wr.bottom - wr.top,
                            (style & WS_CHILD) ? owner : placeOwner, menu, inst, nullptr);
  if (!dlg) {
    // The state is not in g_dialogs yet, so WM_NCDESTROY cannot free the font; font and menu are
    // released by hand.
    if (st->font) DeleteObject(st->font);
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  st->hwnd = dlg;
  g_dialogs[dlg] = st;
  // Messages sent while the window was being created came before this, so the dialog procedure
  // does not see them.
  SetWindowLongPtr(dlg, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (st->font) SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), FALSE);
  if (!CreateItems(dlg, st.get(), t, inst)) {
    // Destroying the dialog takes its controls along, and its WM_NCDESTROY frees the font and the
    // entry.
    DestroyWindow(dlg);
    return nullptr;
  }
  // Recorded before WM_INITDIALOG so that the procedure can replace it with DM_SETDEFID.
  if (HWND b = FindDefaultButton(dlg)) st->defId = GetDlgCtrlID(b);
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  LRESULT focusIt = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  // A zero answer means that the procedure has placed the focus itself. The first tab stop is
  // looked up again because the procedure may have disabled or hidden the earlier one.
  if (focusIt && first && IsWindow(first))
    FocusControl(dlg, GetNextDlgTabItem(dlg, nullptr, FALSE));
  // EndDialog may have been called during WM_INITDIALOG, and the dialog must then not appear.
  if ((t->style & WS_VISIBLE) && !st->ended) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

// A modal loop ends when EndDialog was called for it or WM_QUIT arrives (put back then).
void RunModal(HWND dlg, const std::shared_ptr<DlgState>& st) {
  // IsWindow covers a dialog destroyed without EndDialog, for which `ended` would stay false.
  while (!st->ended && IsWindow(dlg)) {
    MSG msg;
    // No window filter is given, so the thread's other windows keep getting their messages while
    // the dialog runs.
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (!IsDialogMessage(dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

DlgModalInfo InfoOf(HWND dlg, const DlgState& st) {
  DlgModalInfo info;
  info.templateName = st.templateName;
  info.templateId = st.templateId;
  char caption[512] = {};
  // Read from the window, not the template, so a caption set in WM_INITDIALOG counts. It is cut at
  // 511 bytes.
  GetWindowText(dlg, caption, int(sizeof(caption)));
  info.caption = caption;
  return info;
}

}  // namespace

// Moves the default look with the focus. With OK as the default, focusing Cancel makes Cancel look
// default, and moving on to an edit gives the look back to OK. The stored defId does not change.
void kp::DlgButtonFocus(HWND button, bool gained, HWND other) {
  HWND dlg = DlgOwningDialog(button);
  auto st = DlgFind(dlg);
  if (!st ||
      !(SendMessage(button, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    return;
  if (gained) {
    ShowAsDefault(dlg, button);
    return;
  }
  // Leaving for another push button: that one takes the look when it gets the focus.
  if (other && IsChild(dlg, other) &&
      (SendMessage(other, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    return;
  ShowAsDefault(dlg, st->defId ? GetDlgItem(dlg, st->defId) : nullptr);
}

std::shared_ptr<DlgState> kp::DlgFind(HWND dlg) {
  auto it = g_dialogs.find(dlg);
  return it == g_dialogs.end() ? nullptr : it->second;
}

bool kp::DlgIsDialog(HWND hwnd) { return g_dialogs.count(hwnd) != 0; }

HWND kp::DlgOwningDialog(HWND hwnd) {
  // The search starts at hwnd itself and stops at the first window that is not a child, because
  // GetParent of a popup is its owner and not a window that contains it.
  for (HWND h = hwnd; h; h = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
    if (DlgIsDialog(h)) return h;
  return nullptr;
}

void kp::DlgSetModalHook(DlgModalHook hook) { ModalHook() = std::move(hook); }

// Works like RunModal but does not wait when the queue is empty. The guard bounds the run when
// handling a message keeps posting new ones.
bool kp::DlgPumpPending(HWND dlg) {
  auto st = DlgFind(dlg);
  MSG msg;
  for (int guard = 0; st && !st->ended && IsWindow(dlg) && guard < 100000; ++guard) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) break;
    if (msg.message == WM_QUIT) {
      // Put back so that the loop outside also sees the request to quit.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (!IsDialogMessage(dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return st && !st->ended && IsWindow(dlg);
}

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dlg, DWL_DLGPROC));
  if (proc) {
    INT_PTR handled = proc(dlg, msg, wParam, lParam);
    // Returned even when 0, since CreateFromTemplate reads that as a request to leave the focus
    // alone.
    if (msg == WM_INITDIALOG) return handled;
    // The procedure may have destroyed the dialog, and its extra bytes can then no longer be read.
    if (!IsWindow(dlg)) return handled;
    if (handled) return AnswersDirectly(msg) ? handled : GetWindowLongPtr(dlg, DWL_MSGRESULT);
  }
  return DlgDefault(dlg, msg, wParam, lParam);
}

HWND CreateDialogIndirectParam(HINSTANCE inst, const DialogTemplate* tmpl, HWND owner, DLGPROC proc,
                               LPARAM initParam) {
  return CreateFromTemplate(inst, tmpl, owner, proc, initParam, false);
}

HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM initParam) {
  return CreateDialogIndirectParam(inst, FindDialogTemplate(inst, name), owner, proc, initParam);
}

HWND CreateDialog(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(inst, name, owner, proc, 0);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const DialogTemplate* tmpl, HWND owner, DLGPROC proc,
                               LPARAM initParam) {
  if (!tmpl) return -1;
  HWND top = TopLevelOf(owner);
  // Only an owner that was enabled is enabled again afterwards, so one already disabled by an
  // outer modal dialog stays so.
  bool disabled = top && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, FALSE);
  HWND dlg = CreateFromTemplate(inst, tmpl, top ? top : owner, proc, initParam, true);
  auto st = DlgFind(dlg);
  INT_PTR result = -1;
  if (dlg && st) {
    // A modal dialog is shown even if its template lacks WS_VISIBLE.
    if (!st->ended) ShowWindow(dlg, SW_SHOWNORMAL);
    if (ModalHook() && !st->ended)
      ModalHook()(dlg, InfoOf(dlg, *st));
    else if (!st->ended && QGuiApplication::platformName() == "offscreen") {
      // Nobody can answer a dialog nobody sees: end it rather than wait for ever.
      std::fprintf(stderr, "modal dialog \"%s\" opened offscreen; ended with IDCANCEL\n",
                   InfoOf(dlg, *st).caption.c_str());
      EndDialog(dlg, IDCANCEL);
    }
    // Returns at once when WM_INITDIALOG, the hook or the offscreen case has already ended the
    // dialog.
    RunModal(dlg, st);
    // This is 0, not -1, when the loop stopped without EndDialog, by WM_QUIT or because the window
    // was destroyed.
    result = st->result;
  }
  // The owner is enabled before the dialog goes away; while it is disabled the system could not
  // activate it and might pick another window.
  if (disabled) EnableWindow(top, TRUE);
  if (dlg && IsWindow(dlg)) DestroyWindow(dlg);
  if (top && IsWindow(top)) SetActiveWindow(top);
  return result;
}

INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM initParam) {
  return DialogBoxIndirectParam(inst, FindDialogTemplate(inst, name), owner, proc, initParam);
}

INT_PTR DialogBox(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(inst, name, owner, proc, 0);
}

// Only records the result and hides the window, so it may be called from inside the dialog
// procedure, WM_INITDIALOG included. A modal dialog is destroyed later by DialogBoxIndirectParam.
// A second call replaces the result.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  auto st = DlgFind(dlg);
  if (!st) return FALSE;
  st->result = result;
  st->ended = true;
  if (st->modal) {
    // Wakes the loop, which may be waiting for a message.
    PostMessage(dlg, WM_NULL, 0, 0);
  }
  ShowWindow(dlg, SW_HIDE);
  return TRUE;
}

BOOL MapDialogRect(HWND dlg, LPRECT rect) {
  auto st = DlgFind(dlg);
  if (!st || !rect) return FALSE;
  // Works in place, each edge scaled on its own. With bases of 6 and 13, a left of 4 becomes 6 and
  // a top of 8 becomes 13.
  rect->left = Scale(rect->left, st->baseX, 4);
  rect->right = Scale(rect->right, st->baseX, 4);
  rect->top = Scale(rect->top, st->baseY, 8);
  rect->bottom = Scale(rect->bottom, st->baseY, 8);
  return TRUE;
}
