// The print dialog of stacked profiles: the printer, the scale fitted to the shown range, the
// margins, the kept options and a preview of the page.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/desktop/help.h"
#include "app/map/mapdraw.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/bitmaps.h"
#include "library/dlgfield.h"
#include "library/printer.h"
#include "library/shell.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/stp_print_ids.h"
#include "survey_lines/stp_print.h"

namespace {

// Runs a modal dialog that picks a printer, a map scale and four margins for a stacked-profile
// print, with a sketch of the resulting page. StpPrintDialog keeps a PrintRun on its stack and
// hands it to the dialog, whose message handlers fetch it with RunOf. Edits go into the working
// scale in PrintRun, which Layout checks against the page and Preview draws. Print Now with a
// printer DC in hand copies that scale back to the caller; any other end of the dialog releases
// the printer data and leaves the caller's scale alone.
constexpr int kHelpPrint = 9016;
constexpr int kHelpCommonDialogs = 9908;

// Outlives the dialog, so the pointer kept in DWLP_USER holds for as long as messages arrive. The
// snapshot is deleted by StpPrintDialog, not here.
struct PrintRun {
  const StpLineSet* set = nullptr;
  std::string caption;
  PRINTDLG* pd = nullptr;
  HBITMAP snapshot = nullptr;
  StpScale scale;  // the dialog's working "stpscale"
  // Set while a printer dialog is open on top; WM_DRAWITEM then leaves the preview undrawn.
  bool holdPaint = false;
};

PrintRun* RunOf(HWND dlg) { return reinterpret_cast<PrintRun*>(GetWindowLongPtr(dlg, DWLP_USER)); }

const SldVariable* Vars() {
  const FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
  return e ? static_cast<const SldVariable*>(e->firstTable) : nullptr;
}
int Variables() {
  const FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
  return e && e->state ? static_cast<const SldHeader*>(e->state)->variables : 0;
}

// The layout of the page with the given margins; FALSE when nothing fits.
BOOL Layout(PrintRun* run, const StpScale& scale, StpLayout* out, int page[2]) {
  HDC dc = run->pd->hDC;
  if (!dc || !Vars()) return FALSE;
  PrintGetPageSizeMm(dc, &page[0], &page[1]);
  const StpScale saved = StpGetScale();
  // StpComputeLayout takes no scale argument, so the shared scale is swapped for the trial one
  // around the call. It is put back before the result is tested, so a failed layout leaves no
  // trial scale behind.
  StpSetScale(scale);
  const BOOL ok = StpComputeLayout(dc, Vars(), Variables(), float(page[0]), float(page[1]), out);
  StpSetScale(saved);
  if (!ok) return FALSE;
  // The layout keeps panels of at least 1 mm; here the margins must leave real room.
  const float across = float(page[0]) - out->leftEdge - scale.rightMargin;
  // On a 297 mm page with margins of 100 and 150 mm and 3 panels this is 297 - 250 - 17.8 - 3.2 =
  // 26, which passes; margins of 100 and 180 mm give -4 and are refused.
  const float down =
      float(page[1]) - scale.topMargin - scale.bottomMargin - 17.8f - float(out->panels - 1) * 1.6f;
  return across > 0 && down > 0;
}

void ShowFields(HWND dlg, PrintRun* run) {
  DlgSetLongField(dlg, IDC_STP_SCALE, long(run->scale.scale));
  DlgSetFloatField(dlg, IDC_STP_LEFT, run->scale.leftMargin);
  DlgSetFloatField(dlg, IDC_STP_RIGHT, run->scale.rightMargin);
  DlgSetFloatField(dlg, IDC_STP_TOP, run->scale.topMargin);
  DlgSetFloatField(dlg, IDC_STP_BOTTOM, run->scale.bottomMargin);
}

void Redraw(HWND dlg) { InvalidateRect(GetDlgItem(dlg, IDC_STP_PREVIEW), nullptr, TRUE); }

// Picks the scale at which the shown range fills the profile width. A range of 5000 m on 200 mm
// gives 5000 * 1000 / 200 = 25000; if rounding leaves that as it is, the added 1 makes 25001 and
// the range takes slightly less than 200 mm. When no layout is possible the old scale stays.
void Fit(HWND dlg, PrintRun* run) {
  StpLayout l;
  int page[2];
  if (!Layout(run, run->scale, &l, page)) return;  // never a division by a width <= 0
  float width = run->scale.xEnd - run->scale.xOrigin;
  // An empty, reversed or NaN range counts as 2, so the scale still comes out positive.
  if (!(width > 0)) width = 2.0f;
  run->scale.scale = PrintRoundScale(width * 1000.0f / l.profileWidth) + 1.0f;
  DlgSetLongField(dlg, IDC_STP_SCALE, long(run->scale.scale));
  Redraw(dlg);
}

void ShowPrinter(HWND dlg, PrintRun* run) {
  PrnShowDeviceAndPort(dlg, run->pd, IDC_STP_PRINTER, IDC_STP_PORT);
  int page[2] = {0, 0};
  if (run->pd->hDC) PrintGetPageSizeMm(run->pd->hDC, &page[0], &page[1]);
  DlgSetItemTextF(dlg, IDC_STP_PAGE, "%ld X %ld mm", long(page[0]), long(page[1]));
}

// Written so that NaN fails too. The message buffer must hold 100 characters, here and in
// MarginValid.
BOOL ScaleValid(float* v, char* message) {
  if (*v > 0) return TRUE;
  std::snprintf(message, 100, "Invalid map scale");
  return FALSE;
}
BOOL MarginValid(float* v, char* message) {
  if (*v >= 0 && *v <= 500) return TRUE;
  std::snprintf(message, 100, "Invalid margin");
  return FALSE;
}

// Rewriting the fields from the working scale discards the refused text, so the dialog shows the
// values in force again.
void Refuse(HWND dlg, PrintRun* run, LPCSTR message, LPCSTR field) {
  MessageBeep(0);
  MessageBox(dlg, message, field, MB_OK | MB_ICONEXCLAMATION);
  ShowFields(dlg, run);
}

// The value is read into a copy of the working scale, and the copy replaces the original only
// after its checks, so a refused entry changes nothing.
void ReadField(HWND dlg, PrintRun* run, int id) {
  struct Field {
    int id;
    LPCSTR name;
    float StpScale::*value;
  };
  static const Field kFields[] = {
      {IDC_STP_SCALE, "Map scale", &StpScale::scale},
      {IDC_STP_LEFT, "Left margin", &StpScale::leftMargin},
      {IDC_STP_RIGHT, "Right margin", &StpScale::rightMargin},
      {IDC_STP_TOP, "Top margin", &StpScale::topMargin},
      {IDC_STP_BOTTOM, "Bottom margin", &StpScale::bottomMargin},
  };
  for (const Field& f : kFields) {
    if (f.id != id) continue;
    const bool scale = id == IDC_STP_SCALE;
    StpScale next = run->scale;
    if (!DlgReadFloatField(dlg, id, f.name, &(next.*f.value), scale ? ScaleValid : MarginValid,
                           nullptr)) {
      Refuse(dlg, run, scale ? "Invalid map scale" : "Invalid margin", f.name);
      return;
    }
    // Margins that leave no room for the panels are as bad as ones out of range.
    StpLayout l;
    int page[2];
    // Layout also fails without a DC; the test for one keeps margins from being refused just
    // because no printer is set up.
    if (!scale && run->pd->hDC && !Layout(run, next, &l, page)) {
      Refuse(dlg, run, "Invalid margin", f.name);
      return;
    }
    if (next.*f.value != run->scale.*f.value) {
      run->scale = next;
      Redraw(dlg);
    }
    return;
  }
}

// Drawn when the preview (an owner-drawn static) paints, into the DC it gives.
void Preview(HWND dlg, PrintRun* run, HDC dc) {
  HWND control = GetDlgItem(dlg, IDC_STP_PREVIEW);
  RECT c;
  GetClientRect(control, &c);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // Painted before the layout is tried, so plain blue is what shows when nothing fits.
  FillRect(dc, &c, blue);
  DeleteObject(blue);
  StpLayout l;
  int page[2];
  if (!Layout(run, run->scale, &l, page) || page[0] <= 0 || page[1] <= 0) {
    return;
  }
  // The page is centred with a border of at least a tenth of its shorter side. For 210 x 297 mm
  // the border is 21 mm; a control of 252 x 339 pixels then gives k = 1 pixel per mm and left =
  // (252 - 210) / 2 = 21.
  const float border = 0.1f * float(std::min(page[0], page[1]));
  const float k = std::min(float(c.right) / (float(page[0]) + 2 * border),
                           float(c.bottom) / (float(page[1]) + 2 * border));
  const float left = (float(c.right) - float(page[0]) * k) / 2;
  const float top = (float(c.bottom) - float(page[1]) * k) / 2;
  auto X = [&](float mm) { return int(std::lround(left + mm * k)); };
  // Page heights run up from the bottom edge while pixels run down, hence the flip.
  auto Y = [&](float mm) { return int(std::lround(top + (float(page[1]) - mm) * k)); };
  // Rectangle fills with the current brush; the null brush keeps the outlines below from covering
  // the profiles.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // The profile area: the snapshot, or a sketch of each panel.
  const float range = run->scale.scale > 0
                          ? (run->scale.xEnd - run->scale.xOrigin) * 1000.0f / run->scale.scale
                          : l.profileWidth;
  // A range wider than the panel is cut at the panel's width. 5000 m at 1:50000 is 100 mm, so on a
  // 200 mm panel the area ends halfway, plus the label column.
  const float right = l.leftEdge + std::min(range, l.profileWidth) + l.labelColumn;
  const float height = float(std::max(l.panels, 1)) * l.panelHeight;
  RECT area{X(l.leftEdge), Y(l.baseY + height), X(right), Y(l.baseY)};
  if (run->snapshot) {
    BmpStretchTo(dc, control, &area, run->snapshot, nullptr);
  } else {
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, white);
    for (int p = 0; p < std::max(l.panels, 1); ++p) {
      const float base = l.baseY + float(p) * l.panelHeight;
      MoveToEx(dc, X(l.leftEdge), Y(base), nullptr);
      LineTo(dc, X(right), Y(base));
      MoveToEx(dc, X(l.leftEdge), Y(base), nullptr);
      LineTo(dc, X(l.leftEdge), Y(base + l.panelHeight));
      // One sample per pixel column, and at least 2, so that a very narrow area causes no division
      // by zero.
      const int n = std::max(2, area.right - area.left);
      for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        const float y =
            base + l.panelHeight * 0.3f * (1 + std::sin(t * 5 * 2 * 3.14159265f));  // 0 .. 0.6
        const int px = X(l.leftEdge + t * (right - l.leftEdge)), py = Y(y);
        if (i == 0)
          MoveToEx(dc, px, py, nullptr);
        else
          LineTo(dc, px, py);
      }
    }
    SelectObject(dc, old);
    DeleteObject(white);
  }
  const StpScale& s = run->scale;
  if (s.leftMargin > 0 || s.rightMargin > 0 || s.topMargin > 0 || s.bottomMargin > 0) {
    HPEN cyan = CreatePen(PS_DOT, 1, RGB(0, 255, 255));
    HGDIOBJ old = SelectObject(dc, cyan);
    Rectangle(dc, X(s.leftMargin), Y(float(page[1]) - s.topMargin),
              X(float(page[0]) - s.rightMargin), Y(s.bottomMargin));
    SelectObject(dc, old);
    DeleteObject(cyan);
  }
  HPEN yellow = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ old = SelectObject(dc, yellow);
  Rectangle(dc, X(0), Y(float(page[1])), X(float(page[0])), Y(0));
  SelectObject(dc, old);
  DeleteObject(yellow);
  SelectObject(dc, oldBrush);
}

// Copies or the whole set-up; Cancel leaves the set-up as it was.
void ChangePrinter(HWND dlg, PrintRun* run, BOOL print) {
  run->holdPaint = true;
  PRINTDLG next = *run->pd;
  // run->pd keeps its DC while the user decides; the copy must not share it.
  next.hDC = nullptr;
  HGLOBAL mode = next.hDevMode, names = next.hDevNames;
  const BOOL ok = PrnRunDialog(dlg, &next, FALSE, print);
  run->holdPaint = false;
  if (!ok) {
    run->pd->hDevMode = mode, run->pd->hDevNames = names;
    Redraw(dlg);
    return;
  }
  // The old DC is deleted before the copy overwrites its handle, and the new one is made before
  // ShowPrinter and Fit ask it for the page size.
  if (run->pd->hDC) DeleteDC(run->pd->hDC);
  *run->pd = next;
  PrnCreateDC(run->pd);
  ShowPrinter(dlg, run);
  Fit(dlg, run);
}

BOOL Init(HWND dlg, PrintRun* run) {
  // Stored before the printer call below, so that a message arriving meanwhile finds the run.
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
  PrnRelease(run->pd);
  if (PrnRunDialog(dlg, run->pd, TRUE, TRUE)) PrnCreateDC(run->pd);
  if (!run->caption.empty()) SetWindowText(dlg, run->caption.c_str());
  // Margins passed in by the caller are dropped. This has to come before Fit, which lays out the
  // page with them.
  run->scale.leftMargin = run->scale.rightMargin = run->scale.topMargin = run->scale.bottomMargin =
      0;
  ShowPrinter(dlg, run);
  Fit(dlg, run);
  // Fit writes the scale field alone, and not even that when no layout is possible, so all five
  // are filled here.
  ShowFields(dlg, run);
  const StpPrintOptions& o = StpPrintKeptOptions();
  CheckDlgButton(dlg, IDC_STP_BACKGROUND, o.background ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_STP_PRINT_SCALE, o.printScale ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void Command(HWND dlg, int id, int code) {
  PrintRun* run = RunOf(dlg);
  switch (id) {
    case IDC_STP_SCALE:
    case IDC_STP_LEFT:
    case IDC_STP_RIGHT:
    case IDC_STP_TOP:
    case IDC_STP_BOTTOM:
      if (code == EN_KILLFOCUS) ReadField(dlg, run, id);
      return;
    case IDC_STP_FIT: Fit(dlg, run); return;
    case IDC_STP_COPIES: ChangePrinter(dlg, run, TRUE); return;
    case IDC_STP_SETUP: ChangePrinter(dlg, run, FALSE); return;
    case IDC_STP_BACKGROUND:
      // Goes straight into the kept options, so the choice lasts even if the dialog is then
      // cancelled.
      StpPrintKeptOptions().background = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
      return;
    case IDC_STP_PRINT_SCALE:
      StpPrintKeptOptions().printScale = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
      return;
    case IDC_STP_HELP:
      // Topic 9016 without a caption, 9017 with one.
      HelpShowCommonDialogTopic(dlg, kHelpPrint + (run->caption.empty() ? 0 : 1));
      return;
    case IDOK:
      // A field being typed in when Print Now is pressed counts.
      for (int f = IDC_STP_SCALE; f <= IDC_STP_BOTTOM; ++f) ReadField(dlg, run, f);
      // Without a printer DC the result is 0, which StpPrintDialog handles like Cancel.
      EndDialog(dlg, run->pd->hDC ? 1 : 0);
      return;
    case IDCANCEL: EndDialog(dlg, 0); return;
    default: return;
  }
}

INT_PTR CALLBACK DLGPROCPRINTSTP(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != 0 && msg == Program().commdlgHelpMessage) {
    HelpShowCommonDialogTopic(dlg, kHelpCommonDialogs);
    return TRUE;
  }
  switch (msg) {
    case WM_INITDIALOG: return Init(dlg, reinterpret_cast<PrintRun*>(lParam));
    case WM_COMMAND:
      if (DlgHandleHiddenDefault(dlg, wParam)) return TRUE;
      Command(dlg, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DRAWITEM: {
      PrintRun* run = RunOf(dlg);
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!run || run->holdPaint || !item || item->CtlID != IDC_STP_PREVIEW) return FALSE;
      Preview(dlg, run, item->hDC);
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace

// One set of options for as long as the program runs, handed out by reference so that callers
// change it in place.
StpPrintOptions& StpPrintKeptOptions() {
  static StpPrintOptions options;
  return options;
}

BOOL StpPrintDialog(HWND owner, const StpLineSet& set, LPCSTR caption, PRINTDLG* pd,
                    StpScale* job) {
  // Leaves pd untouched, unlike a cancelled dialog, after which pd is released.
  if (FdlFindType(kFileSld) < 0 || !Vars()) return FALSE;
  PrintRun run;
  run.set = &set;
  run.caption = caption ? caption : "";
  run.pd = pd;
  run.scale = *job;
  // Taken before the dialog opens and can cover the owner. With a caption, or without an owner,
  // Preview draws its sine sketch instead.
  if (!caption && owner) run.snapshot = WndSnapshotClient(owner);
  const INT_PTR r = DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_STP_PRINT), owner,
                                   DLGPROCPRINTSTP, reinterpret_cast<LPARAM>(&run));
  if (run.snapshot) DeleteObject(run.snapshot);
  // DialogBoxParam returns 0 or -1 when it fails, so success is tested as exactly 1.
  if (r != 1) {
    PrnRelease(pd);
    return FALSE;
  }
  *job = run.scale;
  return TRUE;
}
