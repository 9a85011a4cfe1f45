// The object compiler as the map window, the display list and the symbol viewer start it:
// files chosen, the output confirmed, progress with Cancel, errors and warnings in boxes, the
// new file's information.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "layers/aob.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/progress.h"
#include "library/shell.h"
#include "library/strings.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"

namespace {

// Runs the compiler behind dialog boxes, for one file or a chosen list. AobCompile checks the
// paths, links a progress box and message boxes to the compiler through a sink, and shows the new
// file's details when asked to. AobCompileFiles calls it for each chosen file and sums up the
// outcome. The two globals carry the answer about .aoi references from one file to the next, so
// AobRearmAoiVerify must run before a new batch if the question is to come again.
BOOL g_verifyAoi = TRUE;
// While this is FALSE the next question opens a box; afterwards g_verifyAoi answers in its place.
BOOL g_aoiAsked = FALSE;

// An output that is a listed layer would leave that layer's loaded tables stale.
bool IsListedLayer(const std::string& path) {
  for (int i = 0; i < FdlGetCount(); ++i) {
    const FdlEntry* e = FdlGetEntry(i);
    if (e && !e->path.empty() && PathHasSameName(e->path.c_str(), path.c_str())) return true;
  }
  return false;
}

std::string FileNamePart(const std::string& path) { return PathGetFileName(path.c_str()); }

}  // namespace

void AobRearmAoiVerify() {
  g_verifyAoi = TRUE;
  g_aoiAsked = FALSE;
}

BOOL AobChooseFiles(HWND window, LPSTR buffer, int size) {
  OPENFILENAME ofn;
  ofn.hwndOwner = window;
  // The filter is a list of label and pattern pairs, each ended by a zero; the literal's own
  // closing zero ends the list.
  ofn.lpstrFilter =
      "ASCII Object (*.aob)\0*.aob\0ASCII Contour (*.alc)\0*.alc\0ASCII Symbol (*.asy)\0*.asy\0"
      "All Files (*.*)\0*.*\0";
  // The dialog reads this buffer as well as filling it, so it must hold a valid string on entry;
  // AobCompileFiles passes zeros, which preset no name.
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = DWORD(size);
  ofn.lpstrTitle = "Select Input Text File to Converted to Binary Object/Contour File";
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_SHOWHELP |
              OFN_HIDEREADONLY;
  return GetOpenFileName(&ofn);
}

// Checks come before the progress box opens: the input must exist, the output must be cleared for
// writing and must not be a listed layer. TRUE means that the file was compiled, even if its
// header cannot be opened for the information box.
BOOL AobCompile(HWND window, LPCSTR input, LPCSTR suffix, BOOL report, BOOL geochemistry) {
  char out[MAX_PATH] = {};
  std::snprintf(out, sizeof out, "%s", AobOutputPath(input, nullptr).c_str());
  if (FileIsMissing(input)) {
    MsgBoxF(window, "Error: can't open input file", MB_OK | MB_ICONSTOP, "%s", input);
    return FALSE;
  }
  if (FilePrepareOutput(window, out)) return FALSE;
  if (IsListedLayer(out)) {
    MsgBoxF(window, "Error: can't open output file", MB_OK | MB_ICONSTOP,
            "%s\nis listed as a layer: remove it from the File Display List first", out);
    return FALSE;
  }
  ProgressDialog* progress = ProgNew(nullptr);
  long long size = FileGetSize(input);
  // An empty file still gets a range of 1, so the progress scale is not zero.
  ProgStart(progress, window, float(size > 0 ? size : 1), TRUE, FALSE);
  std::string name = FileNamePart(input);
  if (suffix)
    ProgSetText(progress, 0, "Compiling %s (%s) ...", name.c_str(), suffix);
  else
    ProgSetText(progress, 0, "Compiling %s ...", name.c_str());

  std::string editPath;
  AobSink sink;
  // The answer goes back to the compiler, which drops the polygon on IDCANCEL. The file to edit
  // may be an included one, so its name is taken from the error; it is opened after the progress
  // box is gone.
  sink.error = [&](const AobError& e) {
    UINT buttons = e.tooFewPoints ? MB_YESNOCANCEL : MB_YESNO;
    int answer = MsgBoxF(window, ("Error while compiling " + e.file).c_str(), buttons | MB_ICONSTOP,
                         "%s%sLine %ld: %s\nDo you want to edit the file%s ?\n", e.text.c_str(),
                         e.text.empty() ? "" : "\n", e.line, e.lineText.c_str(),
                         e.tooFewPoints ? " (Cancel discards polygon)" : "");
    if (answer == IDYES) editPath = e.file;
    return answer;
  };
  sink.box = [window](LPCSTR caption, const std::string& text) {
    MsgBoxF(window, caption, MB_OK | MB_ICONSTOP, "%s", text.c_str());
  };
  sink.warn = [window](LPCSTR caption, const std::string& text) {
    MsgBoxF(window, caption, MB_OK | MB_ICONWARNING, "%s", text.c_str());
  };
  sink.ask = [window](LPCSTR caption, const std::string& text) {
    // Recognised by its caption, which must stay the same as the one CheckAoi passes; otherwise
    // the question would come up for each file.
    if (std::string(caption) == "Verify .aoi References") {
      if (g_aoiAsked) return g_verifyAoi;
      g_aoiAsked = TRUE;
      g_verifyAoi =
          MsgBoxF(window, caption, MB_YESNO | MB_ICONQUESTION, "%s", text.c_str()) == IDYES;
      return g_verifyAoi;
    }
    return BOOL(MsgBoxF(window, caption, MB_YESNO | MB_ICONQUESTION, "%s", text.c_str()) == IDYES);
  };
  sink.show = [progress](int line, const std::string& text) {
    ProgSetText(progress, line, "%s", text.c_str());
  };
  sink.poll = [progress](long long position) {
    ProgSetPosition(progress, float(position));
    // The compiler stops on FALSE, so the cancel state is turned round.
    return !ProgCheckCancel(progress);
  };
  AobOptions options;
  options.report = report;
  options.geochemistry = geochemistry;
  // After an earlier No this is FALSE, and CheckAoi returns before it asks.
  options.verifyAoi = g_verifyAoi;
  AobResult result;
  BOOL made = AobCompileCore(input, out, sink, options, &result);
  ProgFinish(progress);
  ProgDelete(progress, 1);
  // Runs before the test of made, because an edit is asked for when a compile has failed.
  if (!editPath.empty()) FileViewInNotepad(editPath.c_str());
  if (!made) return FALSE;
  if (report) {
    FdlEntry entry;
    FdlInitEntry(&entry);
    entry.type = kFileBob;
    entry.path = out;
    if (BobOpenHeader(window, &entry, FALSE)) BobShowFileInfo(window, &entry);
    BobFreeEntry(&entry);
  }
  return TRUE;
}

BOOL AobCompileFiles(HWND window) {
  std::vector<char> buffer(32767, '\0');
  AobRearmAoiVerify();
  if (!AobChooseFiles(window, buffer.data(), static_cast<int>(buffer.size()))) return FALSE;
  std::vector<std::string> files;
  char path[MAX_PATH];
  if (FileNextSelected(buffer.data(), nullptr, 0))
    while (FileNextSelected(buffer.data(), path, MAX_PATH)) files.emplace_back(path);
  auto start = std::chrono::steady_clock::now();
  int done = 0;
  int n = static_cast<int>(files.size());
  for (int i = 0; i < n; ++i) {
    std::string suffix = std::to_string(i + 1) + " of " + std::to_string(n);
    // A failed file does not end the batch. Warnings and the information box are left to a single
    // file; in a batch the caption gets a suffix such as "2 of 5".
    if (AobCompile(window, files[i].c_str(), n > 1 ? suffix.c_str() : nullptr, n == 1, TRUE))
      ++done;
  }
  if (n <= 1) return done > 0;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  MsgBoxF(
      window, "AOB -> BOB Compilation Results", MB_OK | MB_ICONINFORMATION,
      "No. of files selected: %d\nNo. of files compiled successfully: %d\nTotal elapsed time: %s",
      n, done, StrFormatSeconds(seconds));
  // TRUE when at least one file was compiled, even if others failed.
  return done > 0;
}
