// The stacked-profile Options dialogs: the vertical order of the variables (with
// superposition on the one above) and the background polygon display.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/desktop/help.h"
#include "layers/fdl.h"
#include "library/msg.h"
#include "library/shell.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/stp_print_ids.h"
#include "survey_lines/sld.h"
#include "survey_lines/stp_print.h"

namespace {

// Runs two modal dialogs, one for the order and superposition of the variables and one for the
// background type. The order dialog works on a copy of the order, a list of slots in which the
// magnitude is a variable's table index and a negative sign means superimposed. Commands change
// the slots, after which the list box is refilled from them, so the slots and not the list hold
// the state. StpEditOrder writes them back to the variable table only after OK and only when
// something differs.
bool BlankText(const char* s) {
  for (; *s; ++s)
    if (*s != ' ') return false;
  return true;
}

// Lives on the stack of StpEditOrder while the modal dialog runs; the dialog keeps just a pointer
// to it. Position in slots equals the row in the list box.
struct OrderRun {
  const SldVariable* table = nullptr;
  int variables = 0;
  std::vector<int> slots;
};

OrderRun* OrderOf(HWND dlg) {
  return reinterpret_cast<OrderRun*>(GetWindowLongPtr(dlg, DWLP_USER));
}

// Resetting the list loses its scroll position and selection, so the top row is saved first and
// the selection set last. Pass -1 for no selection.
void Rebuild(HWND dlg, OrderRun* run, int select) {
  HWND list = GetDlgItem(dlg, IDC_STO_LIST);
  const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& row : StpOrderRows(run->table, run->slots))
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  SendMessage(list, LB_SETTOPINDEX, WPARAM(top < 0 ? 0 : top), 0);
  LbFitTabsAndExtent(list);
  if (select >= 0) SendMessage(list, LB_SETCURSEL, WPARAM(select), 0);
}

// LB_GETCURSEL gives -1 when nothing is selected, which disables all three buttons. LB_SETCURSEL
// sends no LBN_SELCHANGE, so code that selects a row itself has to call this afterwards.
void Buttons(HWND dlg, OrderRun* run) {
  const int row = int(SendDlgItemMessage(dlg, IDC_STO_LIST, LB_GETCURSEL, 0, 0));
  const int n = int(run->slots.size());
  const bool chosen = row >= 0 && row < n;
  EnableWindow(GetDlgItem(dlg, IDC_STO_SUPERIMPOSE), chosen && row > 0);
  if (chosen)
    SetDlgItemText(
        dlg, IDC_STO_SUPERIMPOSE,
        run->slots[size_t(row)] < 0 ? "&Remove superposition" : "&Superimpose on variable above");
  EnableWindow(GetDlgItem(dlg, IDC_STO_UP), chosen && row > 0);
  EnableWindow(GetDlgItem(dlg, IDC_STO_DOWN), chosen && row < n - 1);
}

void OrderCommand(HWND dlg, int id, int code) {
  OrderRun* run = OrderOf(dlg);
  const int row = int(SendDlgItemMessage(dlg, IDC_STO_LIST, LB_GETCURSEL, 0, 0));
  switch (id) {
    case IDC_STO_LIST:
      if (code == LBN_DBLCLK) {
        // Takes the same path as the button, including its row check.
        OrderCommand(dlg, IDC_STO_SUPERIMPOSE, BN_CLICKED);
        return;
      }
      if (code == LBN_SELCHANGE) Buttons(dlg, run);
      return;
    case IDC_STO_SUPERIMPOSE:
      // A double click gets here even while the button is disabled, so the first row is refused
      // again.
      if (row <= 0 || row >= int(run->slots.size())) return;
      // The sign alone is the superposition flag: 4 becomes -4, and a second click restores 4.
      run->slots[size_t(row)] = -run->slots[size_t(row)];
      Rebuild(dlg, run, row);
      Buttons(dlg, run);
      return;
    case IDC_STO_UP:
    case IDC_STO_DOWN: {
      const int delta = id == IDC_STO_UP ? -1 : 1;
      if (!StpOrderMove(&run->slots, row, delta)) return;
      // The selection follows the moved variable, so repeated clicks carry it further.
      Rebuild(dlg, run, row + delta);
      Buttons(dlg, run);
      return;
    }
    case IDOK: EndDialog(dlg, 1); return;
    case IDCANCEL: EndDialog(dlg, 0); return;
    case IDC_STO_HELP: HelpShowCommonDialogTopic(dlg, IDC_STO_HELP); return;
    default: return;
  }
}

INT_PTR CALLBACK DLGPROCSTPORDER(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // Stored for OrderOf, which the later WM_COMMAND messages rely on.
      SetWindowLongPtr(dlg, DWLP_USER, LONG_PTR(lParam));
      Rebuild(dlg, reinterpret_cast<OrderRun*>(lParam), -1);
      return TRUE;
    case WM_COMMAND: OrderCommand(dlg, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    default: return FALSE;
  }
}

// lParam points to the caller's int, which must outlive the dialog. The type is the button's
// offset from IDC_STB_FIRST, both when checking a button at the start and when reading the choice
// at the end.
INT_PTR CALLBACK DLGPROCBKSTP(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dlg, DWLP_USER, LONG_PTR(lParam));
      const int type = *reinterpret_cast<int*>(lParam);
      CheckRadioButton(dlg, IDC_STB_NONE, IDC_STB_FILL, IDC_STB_FIRST + type);
      SetDlgItemText(dlg, IDC_STB_FILL, StrLoadResource(IDS_STP_UNDER_CONSTRUCTION));
      EnableWindow(GetDlgItem(dlg, IDC_STB_FILL), FALSE);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL: {
          int* type = reinterpret_cast<int*>(GetWindowLongPtr(dlg, DWLP_USER));
          for (int k = 0; k <= 4; ++k)
            if (IsDlgButtonChecked(dlg, IDC_STB_FIRST + k) == BST_CHECKED) *type = k;
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDC_STB_HELP: HelpShowCommonDialogTopic(dlg, IDC_STB_HELP); return TRUE;
        case IDC_STB_NONE:
        case IDC_STB_AXES:
        case IDC_STB_BETWEEN:
        case IDC_STB_BOTH:
          // One choice: the clicked button alone stays checked.
          CheckRadioButton(dlg, IDC_STB_NONE, IDC_STB_FILL, LOWORD(wParam));
          return TRUE;
        default: return TRUE;
      }
    default: return FALSE;
  }
}

}  // namespace

// Gives exactly one row per slot, unusable slots included, so a list row can serve as an index
// into slots.
std::vector<std::string> StpOrderRows(const SldVariable* table, const std::vector<int>& slots) {
  std::vector<std::string> rows;
  // Variables start at table index 2, so three slots cover indexes 2 to 4. Checking against this
  // range keeps a bad slot from indexing outside the table.
  const int last = int(slots.size()) + 1;
  auto valid = [&](int v) { return v >= 2 && v <= last; };
  auto plotted = [&](int v) { return valid(v) && table[v].stacked; };
  for (size_t i = 0; i < slots.size(); ++i) {
    const int v = std::abs(slots[i]);
    if (!valid(v)) {  // a slot from a damaged file names no variable
      rows.push_back("not plotted  (?)");
      continue;
    }
    const SldVariable& var = table[v];
    std::string row;
    if (!var.stacked) {
      row = std::string("not plotted  (") + var.shortName + ")";
    } else {
      row = var.shortName;
      if (!BlankText(var.units)) row += std::string(" (") + var.units + ")";
    }
    if (slots[i] < 0) {
      std::string above;
      // Walks upward from the row just above to the first row, passing over variables that are not
      // plotted. For slots 2, 3, -4 with 3 not stacked, the last row names variable 2. When none
      // is plotted above, the name stays empty.
      for (size_t j = i; j-- > 0;)
        if (plotted(std::abs(slots[j]))) {
          above = table[std::abs(slots[j])].shortName;
          break;
        }
      // The tab separates the name from the note, and Rebuild has LbFitTabsAndExtent fit the list
      // afterwards.
      row += "\t(superimpose on '" + above + "')";
    }
    rows.push_back(row);
  }
  return rows;
}

// Signs travel with their variables in the swap. Moving row 1 of 2, -3, 4 up gives -3, 2, 4, and
// clearing the first row leaves 3, 2, 4. A move past either end changes nothing and returns FALSE.
BOOL StpOrderMove(std::vector<int>* slots, int i, int delta) {
  const int j = i + delta;
  if (i < 0 || j < 0 || i >= int(slots->size()) || j >= int(slots->size())) return FALSE;
  std::swap((*slots)[size_t(i)], (*slots)[size_t(j)]);
  // Nothing lies above the first row to superimpose on.
  (*slots)[0] = std::abs((*slots)[0]);
  return TRUE;
}

// Returns 1 only when the table was changed, so Cancel, or OK with the same order, gives 0.
int StpEditOrder(HWND owner, FdlEntry* entry) {
  if (!entry || !entry->state || !entry->firstTable) return 0;
  OrderRun run;
  auto* vars = static_cast<SldVariable*>(entry->firstTable);
  run.table = vars;
  run.variables = static_cast<const SldHeader*>(entry->state)->variables;
  // Slot k - 2 comes from table entry k. The order stored there names the variable shown at that
  // position, not the position of variable k.
  for (int k = 2; k < run.variables + 2; ++k) run.slots.push_back(vars[k].order);
  if (DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_STP_ORDER), owner, DLGPROCSTPORDER,
                     reinterpret_cast<LPARAM>(&run)) != 1)
    return 0;
  bool changed = false;
  for (int k = 2; k < run.variables + 2; ++k) changed |= vars[k].order != run.slots[size_t(k - 2)];
  if (!changed) return 0;
  for (int k = 2; k < run.variables + 2; ++k)
    vars[k].order = std::int16_t(run.slots[size_t(k - 2)]);
  // Set only after a real change, to mark the entry's first table as modified.
  entry->firstChanged = 1;
  return 1;
}

// The dialog edits a local copy, so comparing it with *type is what decides the result, and *type
// is written only on a difference.
int StpEditBackgroundType(HWND owner, int* type) {
  int chosen = *type;
  DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_STP_BACKGROUND), owner, DLGPROCBKSTP,
                 reinterpret_cast<LPARAM>(&chosen));
  if (chosen == *type) return 0;
  *type = chosen;
  return 1;
}
