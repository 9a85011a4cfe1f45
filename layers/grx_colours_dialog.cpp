// "Colours & data levels for grid file": the grid's histogram against its colour classes, and
// the ways to change them (a palette, a levels file, equal-area levels, levels typed as text).
// The dialog works on a copy of the layer; OK commits the copy when it differs.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/desktop/help.h"
#include "app/startup/program.h"
#include "app/view/shared_palette.h"
#include "layers/fdl.h"
#include "layers/grid_levels.h"
#include "layers/grx.h"
#include "layers/grx_colours.h"
#include "library/dlgfield.h"
#include "library/msg.h"
#include "library/palette.h"
#include "library/paths.h"
#include "library/shell.h"
#include "platform/app.h"
#include "platform/commdlg.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/grids_ids.h"

namespace {

// The state of one run of the dialog, owned by EditGridColours and reached by the handlers through
// DWLP_USER. Edits go into the copy, so Cancel only has to drop it; the two flags tell
// EditGridColours what to mark as changed in the entry.
struct ColoursRun {
  GridLayer copy;
  BOOL paletteChanged = FALSE;
  // Set when the levels file is loaded, saved or dropped. Levels typed as text or computed as
  // equal-area are marked by copy.levelsEdited instead.
  BOOL levelsChanged = FALSE;
  float low = 0, high = 0;  // the histogram span
  // Refilled by DrawHistogram on each drawing, one share per colour class; the bar heights come
  // from it.
  double fractions[kGrxMaxColours] = {};
  int textMode = 0;         // 0, or the button that started it
  std::string lastText[2];  // interval, range
  // The class shown in the readout, or -1 with the mouse outside the histogram; the readout is
  // rewritten only when this changes.
  int cursorClass = -1;
  UINT helpTopic = IDH_GRID_COLOURS;
};

// Null until WM_INITDIALOG has stored the pointer. Windows sends some messages before that one, so
// the dialog procedure tests the result.
ColoursRun* RunOf(HWND dlg) {
  return reinterpret_cast<ColoursRun*>(GetWindowLongPtr(dlg, DWLP_USER));
}

// Returns a pointer into path, not a copy: "C:\grids\rain.img" gives "rain.img", and a path
// without a separator comes back whole.
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  return name;
}

// The number of defined cells, against which class shares are measured: 100 columns by 50 rows
// with 200 undefined values give 4800.
double Total(const GridLayer& g) { return double(g.columns) * g.rows - g.undefinedCount; }

// The view borrows the layer's bins, so it must not outlive g. Without a valid histogram it is
// returned as constructed, and ShowLabels uses its Valid() to disable the equal-area button.
GrxHistogramView View(const GridLayer& g) {
  GrxHistogramView v;
  if (!g.histogramValid) return v;
  v.bins = g.histogram;
  v.below = g.belowCount;
  v.above = g.aboveCount;
  v.low = g.histogramLow;
  v.high = g.histogramHigh;
  return v;
}

void ShowLabels(HWND dlg, ColoursRun* run) {
  const GridLayer& g = run->copy;
  DlgSetItemTextF(dlg, IDC_GC_PALETTE_COUNT, "(%ld colours)", long(g.colourCount));
  SetDlgItemText(dlg, IDC_GC_PALETTE_NAME, FileNamePart(g.paletteFile));
  SetDlgItemText(dlg, IDC_GC_LEVELS_NAME, FileNamePart(g.levelsFile));
  // Edited levels no longer match the named file, so its name is greyed and Save becomes
  // available; loading or saving a file reverses both.
  EnableWindow(GetDlgItem(dlg, IDC_GC_LEVELS_NAME), !g.levelsEdited);
  EnableWindow(GetDlgItem(dlg, IDC_GC_LEVELS_SAVE), g.levelsEdited != 0);
  EnableWindow(GetDlgItem(dlg, IDC_GC_EQUAL_AREA), View(g).Valid());
}

void ShowRange(HWND dlg, ColoursRun* run) {
  char text[40];
  GrxFormatFloat(text, sizeof text, run->low);
  SetDlgItemText(dlg, IDC_GC_MIN, text);
  GrxFormatFloat(text, sizeof text, run->high);
  SetDlgItemText(dlg, IDC_GC_MAX, text);
}

// Paints straight onto the control, outside that control's own painting, so it has to be called
// again after each change and each WM_PAINT of the dialog.
void DrawHistogram(HWND dlg, ColoursRun* run) {
  HWND control = GetDlgItem(dlg, IDC_GC_HISTOGRAM);
  if (!control) return;
  const GridLayer& g = run->copy;
  int n = g.colourCount;
  if (n < 1) return;
  GrxClassFractions(n, g.levels, View(g), Total(g), run->fractions);
  RECT r;
  GetClientRect(control, &r);
  // Leaves a margin of 2 pixels on each side. HistogramMouse passes the same width to
  // GrxClassGeometry, and the two must stay equal or the readout names the wrong class.
  int width = r.right - 4, height = r.bottom - 4;
  if (width <= 0 || height <= 0) return;
  HDC dc = GetDC(control);
  HBRUSH back = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &r, back);
  DeleteObject(back);
  // Keeps a twentieth of the height below the bars for the ticks. With height 200 the baseline is
  // 2 + 200 - 10 = 192 and 190 pixels are available, so a share of 0.25 gives a bar of 47 pixels.
  int baseline = 2 + height - height / 20;
  int available = baseline - 2;
  for (int i = 0; i < n; ++i) {
    int left, w;
    GrxClassGeometry(n, g.levels, width, i, &left, &w);
    int bar = int(available * run->fractions[i]);
    // Clears the top byte, which GDI would read as a palette flag instead of part of the colour.
    HBRUSH brush = CreateSolidBrush(COLORREF(g.colours[i]) & 0xFFFFFF);
    RECT cell{left, baseline - bar, left + w, baseline};
    FillRect(dc, &cell, brush);
    DeleteObject(brush);
    // Every tenth class, counted from the first, gets a tick of double length: 10 pixels against 5
    // at height 200.
    int tick = i % 10 == 0 ? height / 20 : height / 40;
    MoveToEx(dc, left, baseline, nullptr);
    LineTo(dc, left, baseline + tick);
  }
  MoveToEx(dc, 2, baseline, nullptr);
  LineTo(dc, 2 + width, baseline);
  ReleaseDC(control, dc);
}

void Redraw(HWND dlg, ColoursRun* run) {
  ShowLabels(dlg, run);
  DrawHistogram(dlg, run);
}

// Takes the point in dialog coordinates, finds the class under it and shows that class's limits.
void HistogramMouse(HWND dlg, ColoursRun* run, POINT point) {
  HWND control = GetDlgItem(dlg, IDC_GC_HISTOGRAM);
  MapWindowPoints(dlg, control, &point, 1);
  RECT r;
  GetClientRect(control, &r);
  if (point.x < 0 || point.y < 0 || point.x >= r.right || point.y >= r.bottom) {
    // Forgetting the class makes the readout appear afresh when the mouse comes back, even over
    // the same class.
    run->cursorClass = -1;
    return;
  }
  SetCursor(LoadCursor(nullptr, IDC_CROSS));
  const GridLayer& g = run->copy;
  // Starting from the last class gives it the points to the right of its edge, such as those in
  // the margin; the left margin falls to the first class.
  int n = g.colourCount, found = n - 1;
  for (int i = 0; i < n; ++i) {
    int left, w;
    GrxClassGeometry(n, g.levels, r.right - 4, i, &left, &w);
    if (point.x < left + w) {
      found = i;
      break;
    }
  }
  if (found == run->cursorClass) return;
  run->cursorClass = found;
  char lower[40] = "...", upper[40] = "...";
  // Class i lies between levels[i - 1] and levels[i]. The first class has no lower limit and the
  // last no upper one, so these keep the dots. Class 3 shows levels[2] and levels[3] and is
  // numbered 4.
  if (found > 0) std::snprintf(lower, sizeof lower, "%g", double(g.levels[found - 1]));
  if (found < n - 1) std::snprintf(upper, sizeof upper, "%g", double(g.levels[found]));
  DlgSetItemTextF(dlg, IDC_GC_READOUT, "Colour %3d,  Level=[%15.15s ,%15.15s ] (%s)", found + 1,
                  lower, upper, g.units);
}

// The controls switched off while levels are typed as text. OK and Cancel are not among them,
// since they end that mode.
const int kModeControls[] = {IDC_GC_PALETTE_NEW,   IDC_GC_LEVELS_NEW, IDC_GC_LEVELS_SAVE,
                             IDC_GC_HISTOGRAM_NEW, IDC_GC_MIN,        IDC_GC_MAX,
                             IDC_GC_EQUAL_AREA,    IDC_GC_INDIVIDUAL, IDC_GC_INTERVAL,
                             IDC_GC_RANGE,         IDC_GRIDS_HELP};

// Mode is the id of the button that started the text, or 0 to go back to normal working.
void LevelTextMode(HWND dlg, ColoursRun* run, int mode) {
  run->textMode = mode;
  for (int id : kModeControls) EnableWindow(GetDlgItem(dlg, id), !mode);
  EnableWindow(GetDlgItem(dlg, IDC_GC_TEXT), mode != 0);
  if (mode) {
    SetFocus(GetDlgItem(dlg, IDC_GC_TEXT));
  } else {
    SetDlgItemText(dlg, IDC_GC_TEXT, "");
    // The loop above has enabled every listed control, so Save and equal-area must be set again
    // from the state of the copy.
    ShowLabels(dlg, run);
  }
}

// Individual levels start from the current thresholds. Interval and range groups start from the
// text last accepted for that kind, or from a template the first time.
void StartLevelText(HWND dlg, ColoursRun* run, int mode) {
  std::string text;
  if (mode == IDC_GC_INDIVIDUAL) {
    text = GrxIndividualText(run->copy.levels, run->copy.colourCount - 1);
  } else {
    bool range = mode == IDC_GC_RANGE;
    text = run->lastText[range].empty() ? GrxGroupTemplate(range) : run->lastText[range];
  }
  SetDlgItemText(dlg, IDC_GC_TEXT, text.c_str());
  LevelTextMode(dlg, run, mode);
}

// Checks the text whole, then stores it; an error keeps the text for correcting.
bool ApplyLevelText(HWND dlg, ColoursRun* run) {
  HWND edit = GetDlgItem(dlg, IDC_GC_TEXT);
  // One byte more than the length, for the terminator that GetWindowText writes; the resize below
  // then cuts the string to the text really received.
  std::string text(size_t(GetWindowTextLength(edit)) + 1, '\0');
  GetWindowText(edit, text.data(), int(text.size()));
  text.resize(std::strlen(text.c_str()));
  int n = run->copy.colourCount;
  GrxLevelError error;
  bool individual = run->textMode == IDC_GC_INDIVIDUAL;
  bool range = run->textMode == IDC_GC_RANGE;
  float levels[kGrxMaxLevels];
  // The first pass, with null for the levels, only checks the text; the second stores into the
  // local array. The copy is touched only after both succeed.
  bool ok = individual ? GrxParseIndividual(text.c_str(), n, nullptr, &error) &&
                             GrxParseIndividual(text.c_str(), n, levels, &error)
                       : GrxParseGroups(text.c_str(), n, nullptr, range, &error) &&
                             GrxParseGroups(text.c_str(), n, levels, range, &error);
  if (!ok) {
    MessageBox(dlg, error.text.c_str(), error.caption.c_str(), MB_OK | MB_ICONWARNING);
    return false;
  }
  std::memcpy(run->copy.levels, levels, sizeof(float) * size_t(n - 1));
  // Remembered only once accepted, so the next start of the same kind offers text that parsed.
  // Index 0 is interval, 1 is range.
  if (!individual) run->lastText[range] = text;
  run->copy.levelsEdited = 1;
  return true;
}

// Palettes are looked for first in the program's folder, levels beside the band file.
BOOL ChooseFile(HWND dlg, ColoursRun* run, bool palette, char path[MAX_PATH]) {
  const char* band = FileNamePart(run->copy.bandFiles[0]);
  std::string title = std::string("Select ") + (palette ? "Palette" : "Levels") + " for " + band;
  PathParts parts = PathSplit(run->copy.bandFiles[0]);
  std::string folder = palette ? std::string(PathGetProgramDir()) : parts.drive + parts.directory;
  path[0] = 0;
  OPENFILENAME ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = palette ? "RGB Palettes\0*.RGB\0CMY Palettes\0*.CMY\0All files\0*.*\0"
                            : "Level Files\0*.lvl\0All files\0*.*\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_SHOWHELP | OFN_HIDEREADONLY;
  // The chooser's Help button sends a message to this dialog while the chooser is open, and the
  // dialog procedure answers with this topic; it is put back once the chooser closes.
  run->helpTopic = palette ? IDH_CHOOSE_PALETTE : IDH_CHOOSE_LEVELS;
  BOOL chosen = GetOpenFileName(&ofn);
  run->helpTopic = IDH_GRID_COLOURS;
  return chosen;
}

// The layer keeps paths of kGrxPathSize - 1 bytes; a longer one is refused, not cut.
bool CopyPath(char* to, const char* from) {
  size_t n = std::strlen(from);
  if (n >= size_t(kGrxPathSize)) {
    MsgError(from, "The path is too long for a grid description (%d characters at most).",
             kGrxPathSize - 1);
    return false;
  }
  std::memcpy(to, from, n + 1);
  return true;
}

// Builds the result in a second layer, so a refused question, an overlong path or a failed load
// leaves the copy's colours and levels alone.
BOOL ChoosePalette(HWND dlg, ColoursRun* run) {
  char path[MAX_PATH];
  if (!ChooseFile(dlg, run, true, path)) return FALSE;
  LONG count = 0;
  // With null for the colours only the count is wanted here; the table itself is read by
  // GrxLoadPalette below.
  if (!PalReadPaletteFile(path, &count, nullptr)) return FALSE;
  GridLayer next = run->copy;
  if (count != next.colourCount) {
    std::string text = std::string("New palette ") + FileNamePart(path) + " has " +
                       std::to_string(count) + " colours\nCurrent palette " +
                       FileNamePart(next.paletteFile) + " has " + std::to_string(next.colourCount) +
                       " colours.\nUse of the new palette will force data levels\nto be set to "
                       "'linear'";
    if (MessageBox(dlg, text.c_str(), "Palette not same size as current",
                   MB_OKCANCEL | MB_ICONWARNING) != IDOK)
      return FALSE;
    // The old levels file no longer fits: drop it, so that the saved ".grx" loads again.
    next.colourCount = std::int16_t(count);
    // Needs the new colourCount set just before, because the spacing of the levels is the range
    // divided by it.
    GrxLinearLevels(&next);
    next.levelsFile[0] = 0;
    next.levelsEdited = 1;
    run->levelsChanged = TRUE;
  }
  if (!CopyPath(next.paletteFile, path) || !GrxLoadPalette(&next)) return FALSE;
  run->copy = next;
  // Shows the new colours while the dialog is still open. EditGridColours builds the layer's own
  // palette again if the choice is not kept.
  MapBuildPalette(&run->copy);
  return TRUE;
}

// The file is checked against the current colour count before the copy changes. The caller clears
// levelsEdited, as the thresholds then come from the file.
BOOL ChooseLevels(HWND dlg, ColoursRun* run) {
  char path[MAX_PATH];
  if (!ChooseFile(dlg, run, false, path)) return FALSE;
  if (!PalReadLevelsFile(path, run->copy.colourCount, nullptr)) return FALSE;
  GridLayer next = run->copy;
  if (!CopyPath(next.levelsFile, path) || !GrxLoadLevels(&next)) return FALSE;
  run->copy = next;
  return TRUE;
}

void NewHistogram(HWND dlg, ColoursRun* run) {
  // Written as a negation so that a NaN in either field is refused too, along with an empty or
  // reversed span.
  if (!(run->low < run->high)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  GrxBuildHistogram(dlg, &run->copy, run->low, run->high);
  Redraw(dlg, run);
}

// Fills the fields only; the histogram is first drawn by WM_PAINT.
void OnInit(HWND dlg, ColoursRun* run) {
  char caption[400];
  std::snprintf(caption, sizeof caption, "%s %s", "Colours & data levels for grid file ",
                FileNamePart(run->copy.bandFiles[0]));
  SetWindowText(dlg, caption);
  SetDlgItemText(dlg, IDC_GC_UNITS, run->copy.units);
  ShowRange(dlg, run);
  ShowLabels(dlg, run);
  EnableWindow(GetDlgItem(dlg, IDC_GC_TEXT), FALSE);
}

void Command(HWND dlg, ColoursRun* run, int id, WORD code) {
  // While text is being typed only OK, Cancel and the hidden button get through; notifications
  // from the other controls are dropped.
  if (run->textMode && id != IDOK && id != IDCANCEL && id != IDC_GRIDS_HIDDEN_DEFAULT) return;
  switch (id) {
    case IDOK:
      // In text mode OK accepts the text and returns to the dialog, and a second OK closes it.
      // Text with an error keeps the mode on.
      if (!run->textMode) {
        EndDialog(dlg, 1);
      } else if (ApplyLevelText(dlg, run)) {
        LevelTextMode(dlg, run, 0);
        Redraw(dlg, run);
      }
      return;
    case IDCANCEL:
      // In text mode Cancel gives up the typed text only; the levels and the dialog stay.
      if (run->textMode)
        LevelTextMode(dlg, run, 0);
      else
        EndDialog(dlg, 0);
      return;
    case IDC_GC_PALETTE_NEW:
      if (ChoosePalette(dlg, run)) {
        run->paletteChanged = TRUE;
        Redraw(dlg, run);
      }
      return;
    case IDC_GC_LEVELS_NEW:
    case IDC_GC_LEVELS_SAVE:
      // After a load as after a save, thresholds and levels file agree, so both share the steps
      // below. levelsEdited must be cleared before Redraw, which sets the Save button from it.
      if (id == IDC_GC_LEVELS_NEW ? ChooseLevels(dlg, run) : GrxSaveLevels(dlg, &run->copy)) {
        run->copy.levelsEdited = 0;
        run->levelsChanged = TRUE;
        Redraw(dlg, run);
      }
      return;
    case IDC_GC_HISTOGRAM_NEW: NewHistogram(dlg, run); return;
    case IDC_GC_MIN:
    case IDC_GC_MAX:
      // Read when the field loses the focus, not at each keystroke. The values are used by the
      // next new histogram and do not alter the layer's range.
      if (code == EN_KILLFOCUS)
        DlgReadFloatField(dlg, id, id == IDC_GC_MIN ? "Min level" : "Max level",
                          id == IDC_GC_MIN ? &run->low : &run->high, nullptr, nullptr);
      return;
    case IDC_GC_EQUAL_AREA:
      if (GrxEqualAreaLevels(run->copy.colourCount, run->copy.levels, View(run->copy),
                             Total(run->copy))) {
        run->copy.levelsEdited = 1;
        Redraw(dlg, run);
      }
      return;
    case IDC_GC_INDIVIDUAL:
    case IDC_GC_INTERVAL:
    case IDC_GC_RANGE: StartLevelText(dlg, run, id); return;
    case IDC_GRIDS_HELP: ShellWinHelp(dlg, nullptr, HELP_CONTEXT, IDH_GRID_COLOURS); return;
    case IDC_GRIDS_HIDDEN_DEFAULT:
      // Moving the focus on from Min or Max also raises EN_KILLFOCUS there, and so reads the
      // field.
      if (!run->textMode) SetFocus(GetNextDlgTabItem(dlg, GetFocus(), FALSE));
      return;
  }
}

// Compares the file names as well as the tables, so choosing another file with the same colours
// counts as a change. The histogram is left out: a new count alone does not.
bool SameColours(const GridLayer& a, const GridLayer& b) {
  return a.colourCount == b.colourCount && a.levelsEdited == b.levelsEdited &&
         !std::memcmp(a.colours, b.colours, sizeof a.colours) &&
         !std::memcmp(a.levels, b.levels, sizeof a.levels) &&
         !std::strcmp(a.paletteFile, b.paletteFile) && !std::strcmp(a.levelsFile, b.levelsFile);
}

}  // namespace

// Handles the messages of the dialog; those that need the run are skipped while its pointer is
// still null.
INT_PTR DLGPROCGRIDOPTIONS(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  ColoursRun* run = RunOf(dlg);
  // Help pressed in the palette or levels chooser this dialog owns.
  if (message != 0 && message == Program().commdlgHelpMessage && run) {
    HelpShowCommonDialogTopic(dlg, int(run->helpTopic));
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      // Stored before OnInit, because filling the edit fields sends notifications back to this
      // procedure, which looks the run up.
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      OnInit(dlg, reinterpret_cast<ColoursRun*>(lParam));
      return TRUE;
    case WM_PAINT:
      if (run) DrawHistogram(dlg, run);
      // FALSE lets the default dialog procedure carry on with the painting and validate the
      // window.
      return FALSE;
    case WM_MOUSEMOVE:
      // The signed macros keep coordinates left of or above the window negative, so the bounds
      // test can reject them.
      if (run) HistogramMouse(dlg, run, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return TRUE;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      if (MapRealisePalette(dlg) && run) DrawHistogram(dlg, run);
      return TRUE;
    case WM_COMMAND:
      if (run)
        Command(dlg, run, GET_WM_COMMAND_ID(wParam, lParam), GET_WM_COMMAND_CMD(wParam, lParam));
      return TRUE;
  }
  return FALSE;
}

// Returns TRUE only when OK was pressed and the colours, levels or their files differ. A dialog
// that fails to open is treated like Cancel.
BOOL EditGridColours(HWND window, FdlEntry* entry) {
  GridLayer* grid = GrxLayerOf(entry);
  if (!grid) return FALSE;
  // A composite image takes its colours from three bands and has no colour table or levels to
  // edit.
  if (grid->fileCount != 1) {
    MsgError(FileNamePart(entry->path.c_str()), "Grid attributes do not apply to composite images");
    return FALSE;
  }
  auto run = std::make_unique<ColoursRun>();
  run->copy = *grid;
  // The histogram span starts as the layer's range; Min and Max change it for this run only.
  run->low = grid->range[0];
  run->high = grid->range[1];
  INT_PTR answer = DialogBoxParam(PlatformGetInstance(), MAKEINTRESOURCE(IDD_GRID_COLOURS), window,
                                  DLGPROCGRIDOPTIONS, LPARAM(run.get()));
  if (answer == 1 && !SameColours(run->copy, *grid)) {
    *grid = run->copy;
    if (run->paletteChanged) entry->firstChanged = 1;
    // levelsEdited covers levels that were typed or computed and not yet saved to a file, for
    // which levelsChanged may be unset.
    if (run->levelsChanged || grid->levelsEdited) entry->secondChanged = 1;
    MapBuildPalette(grid);
    return TRUE;
  }
  // Kept: a histogram the dialog counted, when the layer had none.
  if (!grid->histogramValid && run->copy.histogramValid) {
    std::memcpy(grid->histogram, run->copy.histogram, sizeof grid->histogram);
    // The span goes with the bins, which mean nothing without it: from 0 to 100, each of the 2000
    // bins covers 0.05.
    grid->histogramLow = run->copy.histogramLow;
    grid->histogramHigh = run->copy.histogramHigh;
    grid->belowCount = run->copy.belowCount;
    grid->aboveCount = run->copy.aboveCount;
    grid->histogramValid = 1;
  }
  // The dialog had built the map palette from its copy. Build it from the unchanged layer again
  // and have the window realise it.
  if (run->paletteChanged) {
    MapBuildPalette(grid);
    PostMessage(window, WM_QUERYNEWPALETTE, 0, 0);
  }
  return FALSE;
}
