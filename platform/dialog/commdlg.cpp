// Common dialogs over QFileDialog and QColorDialog.
#include "platform/commdlg.h"

#include <unistd.h>

#include <QColorDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialog/commdlg_hooks.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Function-local, so that a hook installed during static initialisation elsewhere stays.
struct Hooks {
  CommonFileHook file;
  CommonColourHook colour;
};
Hooks& H() {
  static Hooks hooks;
  return hooks;
}
// The file dialogs and ChooseColor both clear this before they start, and StoreResult sets it when
// the caller's buffer is too small. A FALSE with 0 left here is therefore a cancelled dialog or a
// file that failed the existence test.
DWORD g_lastError = 0;

// Windows patterns match without regard to case; Qt's are exact, so each is given twice.
std::string QtPatterns(const std::string& patterns) {
  // Takes a Windows list separated by semicolons and gives Qt's list separated by spaces: "*.txt"
  // becomes "*.txt *.TXT".
  std::string out;
  size_t start = 0;
  // The last pattern has no semicolon after it: end is then set to the length, and start becomes
  // length + 1, which stops the loop. Empty pieces, as in "*.a;;*.b", are skipped.
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(start, end - start);
    if (!p.empty()) {
      // On Windows "*.*" also matches names without a dot, which Qt's pattern would leave out.
      if (p == "*.*") p = "*";
      std::string lower = p, upper = p;
      // The cast matters: tolower and toupper are undefined for a negative char, as a UTF-8 byte
      // may be.
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      for (const std::string& v : {p, lower, upper})
        if (out.find(" " + v + " ") == std::string::npos && out.rfind(v, 0) != 0) out += v + " ";
    }
    start = end + 1;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// The filter is a run of zero-terminated strings in pairs, label then patterns, closed by an empty
// string. "Text\0*.txt\0" gives "Text (*.txt *.TXT)", and further pairs are joined with ";;". A
// null filter gives an empty string.
std::string QtFilter(LPCSTR filter, DWORD index, std::string* selected) {
  std::string out;
  int n = 0;
  for (const char* p = filter; p && *p;) {
    std::string label = p;
    p += label.size() + 1;
    std::string patterns = p;
    p += patterns.size() + 1;
    std::string entry = label + " (" + QtPatterns(patterns) + ")";
    if (!out.empty()) out += ";;";
    out += entry;
    ++n;
    // The index counts from 1, and 0 is taken as the first pair.
    if (DWORD(n) == (index ? index : 1)) *selected = entry;
  }
  return out;
}

std::string FromQt(const QString& s) { return s.toUtf8().toStdString(); }

// An installed hook answers first and no Qt dialog opens. Otherwise the chosen paths are appended
// to *paths, and false means that the user cancelled.
bool RunFileDialog(const CommonFileRequest& request, HWND owner, std::vector<std::string>* paths) {
  if (H().file) return H().file(request, paths);
  QWidget* parent = owner ? WndClientWidget(owner) : nullptr;
  QString dir = QString::fromStdString(request.directory);
  // Qt takes the starting directory and the suggested name as one path.
  if (!request.initialName.empty())
    dir = QString::fromStdString(
        (std::filesystem::path(request.directory) / request.initialName).string());
  QString filter = QString::fromStdString(request.filter);
  QString title = QString::fromStdString(request.title);
  if (request.save) {
    QString path = QFileDialog::getSaveFileName(
        parent, title, dir, filter, nullptr,
        request.confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return false;
    paths->push_back(FromQt(path));
    return true;
  }
  if (request.multiple) {
    QStringList chosen = QFileDialog::getOpenFileNames(parent, title, dir, filter);
    for (const QString& p : chosen) paths->push_back(FromQt(p));
    return !paths->empty();
  }
  QString path = QFileDialog::getOpenFileName(parent, title, dir, filter);
  if (path.isEmpty()) return false;
  paths->push_back(FromQt(path));
  return true;
}

// Writes the result into the caller's buffer in the documented forms.
bool StoreResult(LPOPENFILENAME ofn, const std::vector<std::string>& paths) {
  // One path is stored whole, as "/d/a.txt\0\0". Several are stored as their directory followed by
  // bare names, as "/d\0a.txt\0b.txt\0\0", with the directory taken from the first path. The list
  // must not be empty, which FileDialog checks.
  std::string out;
  if (paths.size() == 1) {
    out = paths[0];
    out.push_back('\0');
  } else {
    std::filesystem::path dir = std::filesystem::path(paths[0]).parent_path();
    out = dir.string();
    out.push_back('\0');
    for (const std::string& p : paths) {
      out += std::filesystem::path(p).filename().string();
      out.push_back('\0');
    }
  }
  out.push_back('\0');
  // The size counts both closing zeros. When it does not fit, the caller's buffer and the other
  // fields are left as they were.
  if (!ofn->lpstrFile || out.size() > ofn->nMaxFile) {
    g_lastError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::memcpy(ofn->lpstrFile, out.data(), out.size());
  std::filesystem::path first(paths[0]);
  // For "/d/a.txt" this is 8 - 5 = 3, the index of "a.txt". In the form for several files it is
  // the length of the directory plus its zero, which is where the first name starts.
  ofn->nFileOffset = WORD(paths.size() == 1 ? paths[0].size() - first.filename().string().size()
                                            : first.parent_path().string().size() + 1);
  std::string ext = first.extension().string();
  // Points just past the dot: for "/d/a.txt" it is 8 - 4 + 1 = 5. It is 0 for a name without an
  // extension and for several files.
  ofn->nFileExtension =
      WORD(paths.size() == 1 && !ext.empty() ? paths[0].size() - ext.size() + 1 : 0);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::string title = first.filename().string();
    // strncpy writes no zero when it cuts the title short, so the last byte is set by hand.
    std::strncpy(ofn->lpstrFileTitle, title.c_str(), ofn->nMaxFileTitle - 1);
    ofn->lpstrFileTitle[ofn->nMaxFileTitle - 1] = '\0';
  }
  // The whole process moves to the chosen directory unless the caller forbids it. A failed chdir
  // does not fail the dialog.
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) (void)!chdir(first.parent_path().string().c_str());
  return true;
}

BOOL FileDialog(LPOPENFILENAME ofn, bool save) {
  g_lastError = 0;
  CommonFileRequest request;
  request.save = save;
  request.multiple = !save && (ofn->Flags & OFN_ALLOWMULTISELECT);
  request.confirmOverwrite = save && (ofn->Flags & OFN_OVERWRITEPROMPT);
  request.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  std::string selected;
  request.filter = QtFilter(ofn->lpstrFilter, ofn->nFilterIndex, &selected);
  if (ofn->lpstrInitialDir) request.directory = ofn->lpstrInitialDir;
  // The same buffer carries the suggested name in and the result out. With "/d/a.txt" the name is
  // "a.txt", and "/d" becomes the directory only if lpstrInitialDir gave none.
  if (ofn->lpstrFile && ofn->lpstrFile[0]) {
    std::filesystem::path initial(ofn->lpstrFile);
    request.initialName = initial.filename().string();
    if (request.directory.empty() && initial.has_parent_path())
      request.directory = initial.parent_path().string();
  }
  std::vector<std::string> paths;
  if (!RunFileDialog(request, ofn->hwndOwner, &paths) || paths.empty()) return FALSE;
  // With "txt" as the default, "report" is returned as "report.txt", while a name that has an
  // extension is kept.
  if (save && ofn->lpstrDefExt && *ofn->lpstrDefExt &&
      std::filesystem::path(paths[0]).extension().empty())
    paths[0] += std::string(".") + ofn->lpstrDefExt;
  if ((ofn->Flags & OFN_FILEMUSTEXIST) && !save)
    for (const std::string& p : paths)
      if (!std::filesystem::exists(p)) return FALSE;
  return StoreResult(ofn, paths);
}

}  // namespace

// Replaces both hooks together. An empty function brings the real dialog back for its kind.
void kp::CommonDialogSetHooks(CommonFileHook file, CommonColourHook colour) {
  H().file = std::move(file);
  H().colour = std::move(colour);
}

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return FileDialog(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return FileDialog(ofn, true); }

BOOL ChooseColor(CHOOSECOLOR* cc) {
  g_lastError = 0;
  // Without CC_RGBINIT the dialog starts from black, whatever rgbResult holds.
  COLORREF initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
  COLORREF chosen = initial;
  bool ok;
  if (H().colour) {
    ok = H().colour(initial, &chosen);
  } else {
    // A non-null lpCustColors must point to 16 colours.
    if (cc->lpCustColors)
      for (int i = 0; i < 16; ++i) {
        COLORREF c = cc->lpCustColors[i];
        QColorDialog::setCustomColor(i, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
      }
    QColor picked =
        QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)),
                               cc->hwndOwner ? WndClientWidget(cc->hwndOwner) : nullptr);
    // Qt answers an invalid colour on Cancel, and rgbResult then keeps its old value.
    ok = picked.isValid();
    if (ok) chosen = RGB(BYTE(picked.red()), BYTE(picked.green()), BYTE(picked.blue()));
  }
  if (ok) cc->rgbResult = chosen;
  return ok;
}

DWORD CommDlgExtendedError() { return g_lastError; }
