// Addressing a dialog's controls by id: texts, numbers, check marks and messages.
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/controls/control_internal.h"
#include "platform/dialog.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

// Control ids are 16-bit: -1 in a template and 65535 name the same control.
HWND GetDlgItem(HWND dlg, int id) {
  // Only direct children are searched, not controls nested inside them.
  WndRecord* d = dlg ? WndFind(dlg) : nullptr;
  if (!d) return nullptr;
  for (HWND h : d->children)  // in z-order: the first of two with one id is found
    if (WndRecord* c = WndFind(h); c && WORD(c->id) == WORD(id)) return h;
  return nullptr;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = GetDlgItem(dlg, id);
  // The 0 for a missing control cannot be told from a control's own answer of 0.
  return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND h = GetDlgItem(dlg, id);
  return h ? SetWindowText(h, text) : FALSE;
}

UINT GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) {
    // A missing control leaves an empty string, so the caller does not read an unset buffer.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return UINT(GetWindowText(h, buffer, size));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  char text[32];
  // The same bits print either way: 4294967295 is written as "-1" when signed.
  if (isSigned)
    std::snprintf(text, sizeof(text), "%d", int(value));
  else
    std::snprintf(text, sizeof(text), "%u", value);
  return SetDlgItemText(dlg, id, text);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND h = GetDlgItem(dlg, id);
  if (!h) return 0;
  int n = GetWindowTextLength(h);
  std::string text(size_t(n) + 1, '\0');
  // The buffer has one byte beyond the text for the closing zero.
  GetWindowText(h, text.data(), n + 1);
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  unsigned long long v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    v = v * 10 + unsigned(*p - '0');
    // Stopping at the first value above UINT_MAX keeps v far from overflowing its 64 bits, however
    // many digits follow.
    if (v > UINT_MAX) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Blanks may surround the number, but "12a" fails.
  if (*p) return 0;
  // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
  if (isSigned && (negative ? v > 1ull + INT_MAX : v > unsigned(INT_MAX))) return 0;
  if (translated) *translated = TRUE;
  // A negative value comes back as its unsigned pattern: "-5" gives 4294967291, which a cast to
  // int turns into -5 again.
  return negative ? UINT(-static_cast<long long>(v)) : UINT(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) return FALSE;
  SendMessage(h, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  // A missing control reads as unchecked.
  return UINT(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  bool found = false;
  for (HWND h : CtlChildrenInOrder(dlg)) {
    int id = GetDlgCtrlID(h);
    if (id < first || id > last) continue;
    SendMessage(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    found = found || id == check;
  }
  // FALSE when no control in the range has the id `check`; the others in the range have been
  // unchecked all the same.
  return found;
}
