// The keyboard interface of dialogs: Tab through tab stops, arrows within groups, Enter for
// the default button and Esc for Cancel, for modal and modeless dialogs alike.
#include <cctype>

#include "platform/controls/control_internal.h"
#include "platform/dialog.h"
#include "platform/dialog/dialog_internal.h"
#include "platform/user.h"

using namespace kp;

namespace {

bool Usable(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

DWORD Style(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)); }

LRESULT DlgCode(HWND ctl, const MSG* msg) {
  if (!ctl) return 0;
  return SendMessage(ctl, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

// The dialog's direct child that holds `hwnd` (a combo's inner edit counts as the combo).
HWND ChildOf(HWND dlg, HWND hwnd) {
  while (hwnd && GetParent(hwnd) != dlg) {
    if (!(Style(hwnd) & WS_CHILD)) return nullptr;
    hwnd = GetParent(hwnd);
  }
  return hwnd;
}

void Focus(HWND dlg, HWND ctl) {
  if (!ctl) return;
  if (DlgCode(ctl, nullptr) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, -1);
  SetFocus(ctl);
  if (auto st = DlgFind(dlg)) st->lastFocus = ctl;
}

void PressButton(HWND dlg, int id) {
  HWND btn = GetDlgItem(dlg, id);
  if (btn && !IsWindowEnabled(btn)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dlg, WM_COMMAND, MAKE_WM_COMMAND_WPARAM(id, BN_CLICKED),
              reinterpret_cast<LPARAM>(btn));
}

void Enter(HWND dlg, HWND ctl, LRESULT code) {
  // A focused push button is pressed itself; otherwise the default one, else IDOK.
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    PressButton(dlg, GetDlgCtrlID(ctl));
    return;
  }
  LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
  PressButton(dlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

void Arrow(HWND dlg, HWND ctl, int vk) {
  bool back = vk == VK_LEFT || vk == VK_UP;
  HWND next = GetNextDlgGroupItem(dlg, ctl, back);
  if (!next || next == ctl) return;
  Focus(dlg, next);
  LRESULT code = DlgCode(next, nullptr);
  if ((code & DLGC_RADIOBUTTON) && (Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessage(next, BM_CLICK, 0, 0);
}

// Handles a key for the dialog; false when the control keeps it.
bool KeyDown(HWND dlg, HWND ctl, const MSG* msg, bool shift) {
  LRESULT code = ctl ? DlgCode(ctl, msg) : 0;
  if (code & DLGC_WANTALLKEYS) return false;
  switch (int(msg->wParam)) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      Focus(dlg, GetNextDlgTabItem(dlg, ctl, shift));
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS) return false;
      if (ctl) Arrow(dlg, ctl, int(msg->wParam));
      return true;
    case VK_RETURN: Enter(dlg, ctl, code); return true;
    case VK_ESCAPE: PressButton(dlg, IDCANCEL); return true;
    default: return false;
  }
}

// The character after a single "&" of a control's text, lower-cased, or 0.
int MnemonicOf(HWND ctl) {
  char text[256] = {};
  GetWindowText(ctl, text, int(sizeof(text)));
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return std::tolower(static_cast<unsigned char>(p[1]));
  }
  return 0;
}

// Alt+letter (or the letter where the focus takes no characters) acts on the control whose
// text marks that letter: a button is clicked, a label sends the focus to the field after it.
bool Mnemonic(HWND dlg, int c) {
  c = std::tolower(c & 0xFF);
  if (c == 0) return false;
  for (HWND h : CtlChildrenInOrder(dlg)) {
    if (!Usable(h) || MnemonicOf(h) != c) continue;
    LRESULT code = DlgCode(h, nullptr);
    if (code & DLGC_STATIC) {
      if (Style(h) & SS_NOPREFIX) continue;
      HWND next = GetNextDlgTabItem(dlg, h, FALSE);
      if (next) Focus(dlg, next);
      return true;
    }
    if (code & DLGC_BUTTON) {
      DWORD kind = Style(h) & BS_TYPEMASK;
      if (kind == BS_GROUPBOX) continue;
      if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) Focus(dlg, h);
      SendMessage(h, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

}  // namespace

bool kp::DlgHandleControlMnemonic(HWND ctl, int c) {
  HWND dlg = DlgOwningDialog(ctl);
  return dlg && dlg != ctl && Mnemonic(dlg, c);
}

BOOL IsDialogMessage(HWND dlg, LPMSG msg) {
  if (!dlg || !msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  HWND ctl = msg->hwnd == dlg ? nullptr : ChildOf(dlg, msg->hwnd);
  if (msg->message == WM_KEYDOWN) {
    HWND target = ctl;
    HWND focus = GetFocus();
    if (!target && focus && IsChild(dlg, focus)) target = ChildOf(dlg, focus);
    if (KeyDown(dlg, target, msg, GetKeyState(VK_SHIFT) < 0)) return TRUE;
  } else if (msg->message == WM_SYSCHAR) {
    if (Mnemonic(dlg, int(msg->wParam))) return TRUE;
  } else if (msg->message == WM_CHAR) {
    // The characters of keys the dialog took never reach the control.
    WPARAM c = msg->wParam;
    LRESULT code = DlgCode(ctl, msg);
    if ((c == '\t' && !(code & DLGC_WANTTAB)) ||
        ((c == '\r' || c == 0x1B) && !(code & DLGC_WANTALLKEYS)))
      return TRUE;
    if (!(code & DLGC_WANTCHARS) && c > ' ' && Mnemonic(dlg, int(c))) return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

bool kp::DlgHandleControlKey(HWND ctl, int vk, bool shift) {
  HWND dlg = DlgOwningDialog(ctl);
  if (!dlg || dlg == ctl) return false;
  if (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE && vk != VK_LEFT && vk != VK_RIGHT &&
      vk != VK_UP && vk != VK_DOWN)
    return false;
  MSG msg;
  msg.hwnd = ctl;
  msg.message = WM_KEYDOWN;
  msg.wParam = WPARAM(vk);
  return KeyDown(dlg, ChildOf(dlg, ctl), &msg, shift);
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all = CtlChildrenInOrder(dlg);
  std::vector<HWND> stops;
  for (HWND h : all)
    if ((Style(h) & WS_TABSTOP) && Usable(h)) stops.push_back(h);
  if (stops.empty()) return ctl;
  ctl = ChildOf(dlg, ctl);
  // Where ctl stands in dialog order, even when it is not a tab stop itself.
  int at = -1;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == ctl) at = int(i);
  if (at < 0) return previous ? stops.back() : stops.front();
  int n = int(all.size());
  for (int k = 1; k <= n; ++k) {
    HWND h = all[size_t(((previous ? at - k : at + k) % n + n) % n)];
    if ((Style(h) & WS_TABSTOP) && Usable(h)) return h;
  }
  return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all = CtlChildrenInOrder(dlg);
  ctl = ChildOf(dlg, ctl);
  int at = -1;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == ctl) at = int(i);
  if (at < 0) return nullptr;
  int first = at;
  while (first > 0 && !(Style(all[size_t(first)]) & WS_GROUP)) --first;
  int last = at + 1;
  while (last < int(all.size()) && !(Style(all[size_t(last)]) & WS_GROUP)) ++last;
  int n = last - first;
  for (int k = 1; k < n; ++k) {
    int i = first + (((at - first) + (previous ? -k : k)) % n + n) % n;
    if (Usable(all[size_t(i)])) return all[size_t(i)];
  }
  return ctl;
}
