// The symbol viewer's dialog and its sample object text.
#include "layers/bob_symbol_viewer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/desktop/help.h"
#include "layers/aob.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/clipboard.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/shell.h"
#include "library/strings.h"
#include "platform/clipboard.h"
#include "platform/commdlg.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/objects_ids.h"

namespace {

// The state of one dialog. It lives on the stack of BobViewSymbolNames, which works because the
// dialog is modal, and the dialog keeps only a pointer to it. With symbolFile set the lines are
// names the file defines, otherwise they are whole references taken from point styles.
struct ViewRun {
  std::string path;
  std::string title;
  bool symbolFile = false;
  std::vector<std::string> lines;
  HWND dlg = nullptr;
};

// Null until InitDialog has stored the pointer, so the dialog procedure must allow for messages
// that arrive earlier.
ViewRun* RunOf(HWND dlg) { return reinterpret_cast<ViewRun*>(GetWindowLongPtr(dlg, DWLP_USER)); }

bool HasExtension(const std::string& path, LPCSTR ext) {
  return PathHasExtension(path.c_str(), ext);
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// The symbol file as the sample's folder sees it: relative when it fits the reference field.
std::string SampleReference(LPCSTR symbolFile, LPCSTR output, std::size_t nameLength) {
  namespace fs = std::filesystem;
  // Both paths are made absolute first, because a relative path can only be formed between two
  // paths of the same kind.
  fs::path from = fs::absolute(fs::path(output)).parent_path();
  std::string ref = fs::absolute(fs::path(symbolFile)).lexically_relative(from).string();
  // The 1 is the colon between file and name. With a name of 9 characters the path may have 39; a
  // longer one is replaced by the bare file name.
  if (ref.size() + 1 + nameLength <= 49) return ref;
  return PathGetFileName(symbolFile);
}

// Writes the n names starting at first as one complete object text. Every size and coordinate is a
// fraction of the cell, so the drawing keeps its proportions whatever the grid.
bool WriteOne(FILE* f, const std::vector<std::string>& names, std::size_t first, std::size_t n,
              LPCSTR symbolFile, const std::string& output) {
  BobSampleGrid g = BobSampleLayout(static_cast<int>(n));
  const double d = g.cell;
  std::fprintf(f, "#Title \"sample of all symbols from %s\"\n\n", symbolFile);
  std::fputs(
      "!Red & green colours are used to show which parts of the\n!symbols depend on external "
      "colours\n\n",
      f);
  std::fprintf(f,
               "#BeginStyleTable\n  #TextStyle label black -%g 0\n  #TextStyle title black -%g "
               "0\n  #PolyStyle lines 1 solid black none\n\n",
               0.1 * d, 0.3 * d);
  // Each symbol gets a point style bearing its own name, by which the #Point lines below refer to
  // it. The size is 0.7 of the cell, cut to a whole number: a cell of 28 gives 19.
  for (std::size_t i = first; i < first + n; ++i) {
    std::string ref = SampleReference(symbolFile, output.c_str(), names[i].size()) + ":" + names[i];
    std::fprintf(f, "  #PointStyle %-12s %s  0 red green   0 -%ld 0 0 0\n", Quote(names[i]).c_str(),
                 Quote(ref).c_str(), long(0.7 * d));
  }
  std::fputs("#EndStyleTable\n\n!this is just a dummy projection\n", f);
  std::fputs("#Projection proj=utm,ellps=clrk66,zone=1\n\n", f);
  for (std::size_t j = 0; j < n; ++j) {
    int column = static_cast<int>(j) % g.columns, row = static_cast<int>(j) / g.columns;
    // Rows fill from the top while y grows upwards. With 5 columns, 4 rows and a cell of 28,
    // symbol 7 falls in column 2 of row 1, at x = 2.5 * 28 = 70 and y = 112 - 42 = 70.
    double x = (column + 0.5) * d, y = g.rows * d - (row + 0.5) * d;
    if (column == 0) std::fprintf(f, "\n!Row %d\n", row + 1);
    const std::string name = Quote(names[first + j]);
    std::fprintf(f, "#Point %-12s %8g %8g 1\n", name.c_str(), x, y);
    // The label sits 0.48 of a cell below the centre, just above the cell's lower line.
    std::fprintf(f, "\t\t\t\t\t\t#Text label %g %g 1 %s\n\n", x, y - 0.48 * d, name.c_str());
  }
  std::fprintf(f, "#Text title %g %g 1 \"Symbols in %s\"\n", 0.5 * g.columns * d,
               g.rows * d + 0.05 * d, PathGetFileName(symbolFile));
  std::fputs("\n!horizontal lines\n", f);
  // One line more than there are rows, so that the grid is closed on both sides; the columns below
  // do the same.
  for (int i = 0; i <= g.rows; ++i)
    std::fprintf(f, "#BeginPolygon lines\n\t%g %g\n\t%g %g\n#EndPolygon\n", 0.0, i * d,
                 g.columns * d, i * d);
  std::fputs("\n!vertical lines\n", f);
  for (int i = 0; i <= g.columns; ++i)
    std::fprintf(f, "#BeginPolygon lines\n\t%g %g\n\t%g %g\n#EndPolygon\n", i * d, 0.0, i * d,
                 g.rows * d);
  // The stream's error flag stays set once a write has failed, so one test at the end covers the
  // prints above.
  return !std::ferror(f);
}

// Proposes the symbol file's path with the extension .aob, writes the sample and compiles each
// file written. Cancelling the file dialog ends it silently, and the first file that does not
// compile ends the loop.
void CreateSample(ViewRun* run) {
  char out[MAX_PATH];
  std::snprintf(out, sizeof out, "%s", run->path.c_str());
  PathChangeExtension(out, ".aob");
  if (!BobChooseSampleFile(run->dlg, out, MAX_PATH)) return;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  std::vector<std::string> written = BobWriteSymbolSample(out, run->lines, run->path.c_str());
  SetCursor(old);
  if (written.empty()) {
    FileReportWriteError(out, "AOB", 0);
    return;
  }
  for (const std::string& sample : written) {
    AobRearmAoiVerify();
    if (!AobCompile(run->dlg, sample.c_str(), nullptr, TRUE, FALSE)) return;
    MsgBoxF(run->dlg, AobOutputPath(sample.c_str(), nullptr).c_str(), MB_OK | MB_ICONINFORMATION,
            "Select this file to view the symbols");
  }
}

void Copy(ViewRun* run, BOOL append) {
  std::string header =
      "Symbols " + std::string(run->symbolFile ? "defined in" : "referenced by") + " " + run->path;
  ClipCopyListBoxText(run->dlg, GetDlgItem(run->dlg, IDC_VSYM_LIST), header.c_str(), 0, -1, append,
                      FALSE);
  // The copy may just have put text on the clipboard, so whether appending is possible is asked
  // again.
  EnableWindow(GetDlgItem(run->dlg, IDC_VSYM_APPEND), IsClipboardFormatAvailable(CF_TEXT));
}

BOOL InitDialog(HWND dlg, ViewRun* run) {
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
  run->dlg = dlg;
  SetWindowText(dlg, PathGetFileName(run->path.c_str()));
  SetDlgItemText(dlg, IDC_VSYM_TITLE, run->title.c_str());
  // Only a symbol file can be sampled: WriteOne puts the file's path in front of each line, and
  // the lines of an object file are already full references.
  EnableWindow(GetDlgItem(dlg, IDC_VSYM_SAMPLE), run->symbolFile);
  HWND list = GetDlgItem(dlg, IDC_VSYM_LIST);
  for (const std::string& line : run->lines)
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  char group[64];
  std::snprintf(group, sizeof group, run->symbolFile ? "%d Symbol Names" : "%d External Symbols",
                int(run->lines.size()));
  SetDlgItemText(dlg, IDC_VSYM_GROUP, group);
  EnableWindow(GetDlgItem(dlg, IDC_VSYM_APPEND), IsClipboardFormatAvailable(CF_TEXT));
  return TRUE;
}

INT_PTR DLGPROCVIEWSYMBOLS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The lParam of this message is the last argument of DialogBoxParam, the ViewRun of the caller.
  if (msg == WM_INITDIALOG) return InitDialog(dlg, reinterpret_cast<ViewRun*>(lParam));
  ViewRun* run = RunOf(dlg);
  if (!run || msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_VSYM_COPY: Copy(run, FALSE); return TRUE;
    case IDC_VSYM_APPEND: Copy(run, TRUE); return TRUE;
    case IDC_VSYM_SAMPLE: CreateSample(run); return TRUE;
    case IDC_VSYM_HELP: HelpShowCommonDialogTopic(dlg, IDC_VSYM_HELP); return TRUE;
    case IDOK:
    case IDCANCEL: EndDialog(dlg, 1); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Chooses columns so that the grid is roughly 11 to 8.5 in shape, then rounds the rows up. For 177
// symbols the root is 15.1, which gives 15 columns, 191 / 15 = 12 rows and a cell of 0.5 * 19 =
// 9.5. The cell is a multiple of one half and at least 1, and n = 0 still gives one cell.
BobSampleGrid BobSampleLayout(int n) {
  BobSampleGrid g;
  g.columns = std::max(1, static_cast<int>(std::sqrt(n * 11.0 / 8.5)));
  g.rows = std::max(1, (n + g.columns - 1) / g.columns);
  g.cell = std::max(1.0, 0.5 * std::round(279.4 / g.columns));
  return g;
}

std::vector<std::string> BobWriteSymbolSample(LPCSTR output, const std::vector<std::string>& names,
                                              LPCSTR symbolFile) {
  std::vector<std::string> written;
  // Rounds up: 200 names make 376 / 177 = 2 files, with 177 and 23 symbols. An empty list still
  // writes one file, holding just the empty grid and its title.
  std::size_t parts = (names.size() + kBobSampleMaxStyles - 1) / kBobSampleMaxStyles;
  for (std::size_t p = 0; p < std::max<std::size_t>(parts, 1); ++p) {
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s", output);
    if (p > 0) {
      std::string base = output;
      std::size_t dot = base.find_last_of('.');
      std::size_t slash = base.find_last_of("/\\");
      // A dot before the last slash belongs to a folder, so the number goes at the end:
      // "v1.2/sample" becomes "v1.2/sample-2", while "sample.aob" becomes "sample-2.aob".
      if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = base.size();
      std::snprintf(path, sizeof path, "%s-%zu%s", base.substr(0, dot).c_str(), p + 1,
                    base.substr(dot).c_str());
    }
    std::size_t first = p * kBobSampleMaxStyles;
    std::size_t n = std::min<std::size_t>(kBobSampleMaxStyles, names.size() - first);
    BOOL ok = FileReplaceSafely(
        path, [&](FILE* f) { return BOOL(WriteOne(f, names, first, n, symbolFile, path)); }, false);
    // A failure in any part gives the empty list, which CreateSample reports as a write error.
    if (!ok) return {};
    written.emplace_back(path);
  }
  return written;
}

BOOL BobChooseSymbolFile(HWND window, LPSTR buffer, int size) {
  OPENFILENAME ofn;
  ofn.hwndOwner = window;
  // The filter list must end with two null characters: the one written here and the one that
  // closes the literal.
  ofn.lpstrFilter = "Binary Symbol (*.bsy)\0*.bsy\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = DWORD(size);
  ofn.lpstrTitle = "Select .bsy Symbol File or .bob File to be Examined";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  return GetOpenFileName(&ofn);
}

BOOL BobChooseSampleFile(HWND window, LPSTR buffer, int size) {
  OPENFILENAME ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFilter = "ASCII Object (*.aob)\0*.aob\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = DWORD(size);
  // Added by the dialog when the user types a name without an extension.
  ofn.lpstrDefExt = "aob";
  ofn.lpstrTitle = "Specify Name of Output Sample .aob File";
  return GetSaveFileName(&ofn);
}

// Returns 0 when the choice is cancelled, the file cannot be loaded or an object file has no
// external symbols.
BOOL BobViewSymbolNames(HWND window, LPCSTR path) {
  // The file dialog takes the buffer's content as its first proposal, so it must start empty.
  char chosen[MAX_PATH] = {};
  if (path)
    std::snprintf(chosen, sizeof chosen, "%s", path);
  else if (!BobChooseSymbolFile(window, chosen, MAX_PATH))
    return 0;
  FdlEntry entry;
  FdlInitEntry(&entry);
  entry.type = kFileBob;
  entry.path = chosen;
  // No projection check: the file is only looked into and does not become a layer.
  if (!BobOpenHeader(window, &entry, FALSE)) return 0;
  ViewRun run;
  run.path = chosen;
  run.title = BobGetTitle(&entry);
  const BobHeader& h = *BobHeaderOf(&entry);
  // The extension alone decides what is listed. An object file gives one line per point style with
  // an external symbol, so a reference used by two styles appears twice; other files give their
  // symbol directory.
  if (HasExtension(run.path, ".bob")) {
    for (int i = 0; i < h.pointStyles; ++i)
      if (BobPointStyles(&entry)[i].symbol == kBobExternalSymbol)
        run.lines.emplace_back(BobPointStyles(&entry)[i].symbolRef);
  } else {
    run.symbolFile = true;
    for (int i = 0; i < h.symbols; ++i) run.lines.emplace_back(BobSymbols(&entry)[i].name);
  }
  // Title and lines are copies in the run by now. The header reference h must not be used after
  // this.
  BobFreeEntry(&entry);
  if (!run.symbolFile && run.lines.empty()) {
    MsgBoxF(window, chosen, MB_OK | MB_ICONWARNING,
            "This file does not reference any external symbols");
    return 0;
  }
  DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_VIEW_SYMBOLS), window, DLGPROCVIEWSYMBOLS,
                 reinterpret_cast<LPARAM>(&run));
  return 1;
}
