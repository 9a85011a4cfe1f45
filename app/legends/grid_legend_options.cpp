// The grid legend's options dialogs. Each edits a copy of the layout field by field as the
// fields lose the focus; OK replaces the layout only when the copy differs from it.
#include "app/legends/grid_legend_options.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/legends/grid_legend.h"
#include "layers/grx.h"
#include "library/bitmaps.h"
#include "library/dlgfield.h"
#include "library/shell.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/grids_ids.h"

namespace {

// Runs a modal dialog for one of three kinds of legend: 1 the colour bar, 2 the two-band bar and 3
// the triangle. Build ties each edit control to a member of the copied layout, and this table then
// drives both the filling and the reading of the controls, so the dialog procedure needs no case
// for a single field. GridLegendOptions owns the run data for the whole life of the dialog, and
// the procedure reaches it through DWLP_USER.
enum class Rule { Text, NonNegative, Positive, IntNonNegative, IntPositive };

// One of the three pointers is set, and it must agree with the rule: ShowField goes by the
// pointer, ReadField by the rule.
struct Field {
  int id;
  Rule rule;
  float* number = nullptr;
  std::int16_t* integer = nullptr;
  char* text = nullptr;
};

// After Build the fields point into copy, so the run must not be copied or moved.
struct OptionsRun {
  GridLegendLayout copy;
  int kind = 1;
  BOOL rgb = TRUE;
  BOOL picture = FALSE;
  int first = 0, second = 1;  // the two-band bar's bands
  std::vector<Field> fields;
  int backgroundBox = 0;
  // A button whose command only moves the focus on to the next control.
  int hiddenDefault = 0;
  // Made when first needed by DiagramBrush and deleted once the dialog has closed.
  HBRUSH yellow = nullptr, red = nullptr, white = nullptr;
};

// Passed to the field readers as the test a value must meet. Zero is allowed where it simply drops
// a gap or hides a text.
BOOL NonNegative(float* v, char*) { return *v >= 0; }
BOOL Positive(float* v, char*) { return *v > 0; }
BOOL IntNonNegative(SHORT* v, char*) { return *v >= 0; }
BOOL IntPositive(SHORT* v, char*) { return *v > 0; }

// Needs copy, kind, first and second to be set already, since it stores addresses within copy and
// picks the labels by band.
void Build(OptionsRun* run) {
  GridLegendLayout& l = run->copy;
  auto num = [&](int id, float* f, Rule r = Rule::NonNegative) {
    run->fields.push_back({id, r, f, nullptr, nullptr});
  };
  auto text = [&](int id, char* t) {
    run->fields.push_back({id, Rule::Text, nullptr, nullptr, t});
  };
  if (run->kind == 1) {
    text(IDC_LB_TOP_TITLE, l.topTitle);
    text(IDC_LB_BOTTOM_TITLE, l.bottomTitle);
    num(IDC_LB_LEFT_MARGIN, &l.leftMargin);
    num(IDC_LB_TOP_MARGIN, &l.topMargin);
    num(IDC_LB_BOTTOM_MARGIN, &l.bottomMargin);
    num(IDC_LB_TOP_HEIGHT, &l.topTitleHeight);
    num(IDC_LB_BOTTOM_HEIGHT, &l.bottomTitleHeight);
    num(IDC_LB_BELOW_TOP, &l.spaceBelowTopTitle);
    num(IDC_LB_ABOVE_BOTTOM, &l.spaceAboveBottomTitle);
    // The colour bar asks for a label height above zero, while the two other dialogs accept zero,
    // which hides the labels.
    num(IDC_LB_LABEL_HEIGHT, &l.labelHeight, Rule::Positive);
    num(IDC_LB_BAR_WIDTH, &l.barWidth, Rule::Positive);
    num(IDC_LB_TICK_LENGTH, &l.tickLength);
    num(IDC_LB_TICK_GAP, &l.tickLabelGap);
    run->fields.push_back({IDC_LB_DECIMALS, Rule::IntNonNegative, nullptr, &l.decimalPlaces});
    // At least 1 here, although LegendIsMajorThreshold also copes with 0.
    run->fields.push_back({IDC_LB_INTERVAL, Rule::IntPositive, nullptr, &l.tickLabelInterval});
    run->backgroundBox = IDC_LB_BACKGROUND;
    run->hiddenDefault = IDC_GRIDS_HIDDEN_DEFAULT;
  } else if (run->kind == 3) {
    text(IDC_LT_TOP_TITLE, l.topTitle);
    text(IDC_LT_BOTTOM_TITLE, l.bottomTitle);
    text(IDC_LT_LABEL1, l.bandLabels[0]);
    text(IDC_LT_LABEL2, l.bandLabels[1]);
    text(IDC_LT_LABEL3, l.bandLabels[2]);
    num(IDC_LT_TOP_HEIGHT, &l.topTitleHeight);
    num(IDC_LT_BELOW_TOP, &l.spaceBelowTopTitle);
    num(IDC_LT_BOTTOM_HEIGHT, &l.bottomTitleHeight);
    num(IDC_LT_ABOVE_BOTTOM, &l.spaceAboveBottomTitle);
    num(IDC_LT_LABEL_HEIGHT, &l.labelHeight);
    num(IDC_LT_LEFT_MARGIN, &l.leftMargin);
    num(IDC_LT_TOP_MARGIN, &l.topMargin);
    num(IDC_LT_BOTTOM_MARGIN, &l.bottomMargin);
    run->backgroundBox = IDC_LT_BACKGROUND;
    run->hiddenDefault = IDC_LT_DEFAULT;
  } else {
    text(IDC_LC_TOP_TITLE, l.topTitle);
    text(IDC_LC_BOTTOM_TITLE, l.bottomTitle);
    // The two edits write to the bands that were chosen, so a label keeps its band's place in the
    // layout.
    text(IDC_LC_FIRST_LABEL, l.bandLabels[run->first]);
    text(IDC_LC_SECOND_LABEL, l.bandLabels[run->second]);
    num(IDC_LC_TOP_HEIGHT, &l.topTitleHeight);
    num(IDC_LC_BELOW_TOP, &l.spaceBelowTopTitle);
    num(IDC_LC_BOTTOM_HEIGHT, &l.bottomTitleHeight);
    num(IDC_LC_ABOVE_BOTTOM, &l.spaceAboveBottomTitle);
    num(IDC_LC_LABEL_HEIGHT, &l.labelHeight);
    num(IDC_LC_LEFT_MARGIN, &l.leftMargin);
    num(IDC_LC_TOP_MARGIN, &l.topMargin);
    num(IDC_LC_BOTTOM_MARGIN, &l.bottomMargin);
    run->backgroundBox = IDC_LC_BACKGROUND;
    run->hiddenDefault = IDC_LC_DEFAULT;
  }
}

void ShowField(HWND dlg, const Field& f) {
  if (f.text) {
    SetDlgItemText(dlg, f.id, f.text);
    SendDlgItemMessage(dlg, f.id, EM_LIMITTEXT, kGrxLegendTextSize, 0);
  } else if (f.number) {
    DlgSetFloatField(dlg, f.id, *f.number);
  } else {
    DlgSetLongField(dlg, f.id, *f.integer);
  }
}

void ReadField(HWND dlg, const Field& f) {
  switch (f.rule) {
    case Rule::Text: {
      // One longer than the limit set in ShowField, which leaves room for the terminator.
      char text[kGrxLegendTextSize + 1] = "";
      GetDlgItemText(dlg, f.id, text, sizeof text);
      // Cut to 80 characters, or to what the layout's text holds if that is less.
      std::snprintf(f.text, kGrxLegendTextSize, "%.80s", text);
      return;
    }
    case Rule::NonNegative:
      DlgReadFloatField(dlg, f.id, "", f.number, NonNegative, nullptr);
      return;
    case Rule::Positive: DlgReadFloatField(dlg, f.id, "", f.number, Positive, nullptr); return;
    case Rule::IntNonNegative:
      DlgReadIntField(dlg, f.id, "", f.integer, IntNonNegative, nullptr);
      return;
    case Rule::IntPositive: DlgReadIntField(dlg, f.id, "", f.integer, IntPositive, nullptr); return;
  }
}

// Gives null for buttons and other controls that hold no field. The pointer stays valid because
// fields doesn't change after Build.
const Field* FindField(const OptionsRun* run, int id) {
  for (const Field& f : run->fields)
    if (f.id == id) return &f;
  return nullptr;
}

// A y-up mapping over a control's client area, as the legend is drawn.
HDC ControlDc(HWND control, RECT* client) {
  GetClientRect(control, client);
  HDC dc = GetDC(control);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  // One logical unit is one pixel, with y turned over and the origin at the bottom: in a control
  // 100 high, y = 0 falls on pixel 100 and y = 100 on pixel 0. The caller releases the DC.
  SetViewportExtEx(dc, 1, -1, nullptr);
  SetViewportOrgEx(dc, 0, client->bottom, nullptr);
  return dc;
}

COLORREF BandColour(int band, BOOL rgb) {
  // Row 1 is for RGB and row 0 for its complements.
  static const COLORREF colours[2][3] = {{RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0)},
                                         {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}};
  return colours[rgb ? 1 : 0][band];
}

void Preview(HWND dlg, OptionsRun* run) {
  if (run->kind == 3) {
    HWND control = GetDlgItem(dlg, IDC_LT_PREVIEW);
    RECT r;
    HDC dc = ControlDc(control, &r);
    double u = r.bottom, s = 2 * u / std::sqrt(3.0);
    // The triangle is fitted by height first and by width if it is then too wide: a control of 100
    // by 100 gives a side of 115, which becomes 100 with a height of 86.6.
    if (s > r.right) s = r.right, u = s * std::sqrt(3.0) / 2;
    // Drawn from the copy with 10 rows, so the bottom title being edited takes effect here as
    // well. No window is passed, so the drawing isn't interrupted.
    LegendDrawTriangle(dc, (r.right - s) / 2, 0, s, u, 10, run->rgb ? 0 : 1, run->copy.bottomTitle);
    ReleaseDC(control, dc);
  } else if (run->kind == 2) {
    HWND control = GetDlgItem(dlg, IDC_LC_PREVIEW);
    RECT r;
    GetClientRect(control, &r);
    HDC dc = GetDC(control);
    ClrFillGradient(dc, r, BandColour(run->first, run->rgb), BandColour(run->second, run->rgb),
                    FALSE);
    ReleaseDC(control, dc);
  }
}

HBRUSH DiagramBrush(OptionsRun* run, HDC dc, HWND control) {
  int id = GetDlgCtrlID(control);
  auto solid = [](HBRUSH* b, COLORREF c) {
    // Each colour's brush is made once and shared by the later calls, as this runs whenever a
    // static control is painted.
    if (!*b) *b = CreateSolidBrush(c);
    return *b;
  };
  switch (id) {
    case 111:
    case 112:
    case 117: return solid(&run->yellow, RGB(255, 255, 0));
    case 114:
    case 115:
    case 134: return solid(&run->red, RGB(255, 0, 0));
    case 110:
    case 130: return solid(&run->white, RGB(255, 255, 255));
    case 113:
    case 116:
    case 135:
    case 136:
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkMode(dc, TRANSPARENT);
      return solid(&run->white, RGB(255, 255, 255));
  }
  if ((id >= 118 && id <= 125) || (id >= 131 && id <= 133)) {
    static const int stock[4] = {LTGRAY_BRUSH, BLACK_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH};
    // The low two bits of the id choose the shade: 118 gives grey, 119 dark grey, 120 light grey
    // and 121 black. Stock brushes are not kept in the run, so they are never deleted with it.
    return HBRUSH(GetStockObject(stock[id & 3]));
  }
  RECT r;
  GetClientRect(control, &r);
  // Controls without an id of their own are told apart by size: one at most 2 pixels wide or high
  // is painted black, as a line. Null for the rest leaves them their default colours.
  if (id == -1 || id == 0xFFFF)
    if (r.right <= 2 || r.bottom <= 2) return HBRUSH(GetStockObject(BLACK_BRUSH));
  return nullptr;
}

void OnInit(HWND dlg, OptionsRun* run) {
  for (const Field& f : run->fields) ShowField(dlg, f);
  // Any background but -1 counts as checked, white or not.
  CheckDlgButton(dlg, run->backgroundBox, run->copy.background != -1 ? BST_CHECKED : BST_UNCHECKED);
  if (run->kind == 3) {
    SetDlgItemText(dlg, IDC_LT_TOP_COLOUR, run->rgb ? "B" : "Y");
    SetDlgItemText(dlg, IDC_LT_BASE_COLOURS, run->rgb ? "R  G" : "C  M");
  } else if (run->kind == 2) {
    SetDlgItemText(dlg, IDC_LC_MODEL, run->rgb ? "RGB" : "CMY");
  }
  // A picture legend: only the background can change.
  if (run->picture)
    for (int id = 101; id <= 139; ++id)
      if (id != run->backgroundBox)
        if (HWND item = GetDlgItem(dlg, id)) EnableWindow(item, FALSE);
}

// White when checked, none (the window transparent) when cleared.
void ReadBackground(HWND dlg, OptionsRun* run) {
  bool white = IsDlgButtonChecked(dlg, run->backgroundBox) == BST_CHECKED;
  // Written only when the check box disagrees with the copy, so a background of another colour
  // survives as long as the box stays checked.
  if (white != (run->copy.background != -1))
    run->copy.background = white ? std::int32_t(RGB(255, 255, 255)) : -1;
}

INT_PTR OptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it. Some messages arrive before that, hence the tests of
  // run below.
  auto* run = reinterpret_cast<OptionsRun*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      OnInit(dlg, reinterpret_cast<OptionsRun*>(lParam));
      return TRUE;
    case WM_PAINT:
      // Returning FALSE leaves the dialog's own painting to the system, which also validates the
      // window; without that WM_PAINT would keep coming.
      if (run) Preview(dlg, run);
      return FALSE;
    case WM_CTLCOLORSTATIC:
      if (run && run->kind == 1)
        if (HBRUSH b = DiagramBrush(run, HDC(wParam), HWND(lParam))) return INT_PTR(b);
      return FALSE;
    case WM_COMMAND: {
      if (!run) return FALSE;
      int id = GET_WM_COMMAND_ID(wParam, lParam);
      WORD code = GET_WM_COMMAND_CMD(wParam, lParam);
      if (const Field* f = FindField(run, id)) {
        if (code == EN_KILLFOCUS) {
          ReadField(dlg, *f);
          // A text can change the preview, since the triangle's colours depend on the first letter
          // of the bottom title.
          if (f->text) InvalidateRect(dlg, nullptr, FALSE);
        }
        return TRUE;
      }
      if (id == run->backgroundBox) {
        ReadBackground(dlg, run);
        return TRUE;
      }
      if (id == run->hiddenDefault) {
        // Moving the focus makes the field that had it send EN_KILLFOCUS, so its value is read and
        // the dialog stays open.
        SetFocus(GetNextDlgTabItem(dlg, GetFocus(), FALSE));
        return TRUE;
      }
      switch (id) {
        case IDOK:
          // The field with the focus has not lost it yet.
          if (const Field* f = FindField(run, GetDlgCtrlID(GetFocus()))) ReadField(dlg, *f);
          // Taken again from the check box, so the copy agrees with it whatever came before.
          ReadBackground(dlg, run);
          EndDialog(dlg, 1);
          return TRUE;
        // The copy is dropped, with all that the fields have written to it.
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
        case IDC_LEGEND_HELP:
          ShellWinHelp(dlg, nullptr, HELP_CONTEXT, IDH_GRID_LEGEND);
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

bool Blank(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t') return false;
  return true;
}

// Compares member by member, because memcmp would also see padding and the bytes after a text's
// terminator. A member added to the layout must be added here too, or a change to it alone would
// be lost on OK.
bool SameLayout(const GridLegendLayout& a, const GridLegendLayout& b) {
  auto same = [](const char* x, const char* y) { return !std::strcmp(x, y); };
  return a.leftMargin == b.leftMargin && a.rightMargin == b.rightMargin &&
         a.topMargin == b.topMargin && a.bottomMargin == b.bottomMargin &&
         a.topTitleHeight == b.topTitleHeight && a.bottomTitleHeight == b.bottomTitleHeight &&
         a.spaceBelowTopTitle == b.spaceBelowTopTitle &&
         a.spaceAboveBottomTitle == b.spaceAboveBottomTitle && a.labelHeight == b.labelHeight &&
         a.decimalPlaces == b.decimalPlaces && a.tickLabelInterval == b.tickLabelInterval &&
         a.barWidth == b.barWidth && a.tickLength == b.tickLength &&
         a.tickLabelGap == b.tickLabelGap && same(a.topTitle, b.topTitle) &&
         same(a.bottomTitle, b.bottomTitle) && same(a.bandLabels[0], b.bandLabels[0]) &&
         same(a.bandLabels[1], b.bandLabels[1]) && same(a.bandLabels[2], b.bandLabels[2]) &&
         a.quickDraw == b.quickDraw && a.background == b.background;
}

}  // namespace

// TRUE tells the caller that the layout has changed; an unknown kind, a cancelled dialog and an OK
// without changes all give FALSE and leave it as it was.
BOOL GridLegendOptions(HWND legend, GridLegendLayout* layout, int kind, BOOL rgb, BOOL picture) {
  int templateId = kind == 1   ? IDD_LEGEND_COLOUR_BAR
                   : kind == 2 ? IDD_LEGEND_BINARY
                   : kind == 3 ? IDD_LEGEND_TERNARY
                               : 0;
  if (!templateId) return FALSE;
  OptionsRun run;
  run.copy = *layout;
  run.kind = kind;
  run.rgb = rgb;
  run.picture = picture;
  if (kind == 2) {
    int found[2] = {-1, -1}, n = 0;
    for (int i = 0; i < 3 && n < 2; ++i)
      if (!Blank(layout->bandLabels[i])) found[n++] = i;
    // Missing labels still need two different bands: with only the second label filled the bands
    // are 1 and 2, with only the third 2 and 0, and with none 0 and 1.
    run.first = found[0] < 0 ? 0 : found[0];
    run.second = found[1] < 0 ? (run.first + 1) % 3 : found[1];
  }
  Build(&run);
  // Returns only when the dialog has ended, so run can live on the stack.
  INT_PTR answer = DialogBoxParam(PlatformGetInstance(), MAKEINTRESOURCE(templateId), legend,
                                  OptionsProc, LPARAM(&run));
  // Deleted only now, as the dialog paints with them until it closes.
  for (HBRUSH b : {run.yellow, run.red, run.white})
    if (b) DeleteObject(b);
  // Anything but 1 covers both Cancel and a dialog that could not be opened.
  if (answer != 1 || SameLayout(run.copy, *layout)) return FALSE;
  *layout = run.copy;
  return TRUE;
}
