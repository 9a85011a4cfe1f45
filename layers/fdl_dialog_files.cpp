// The File Display List dialog's files: adding through the open dialog, saving the list as a
// .fdl file, and files dropped on the dialog.
#include <string>
#include <vector>

#include "layers/fdl_dialog_internal.h"
#include "library/shell.h"
#include "platform/commdlg.h"
#include "platform/user.h"

namespace {

constexpr int kHelpTopicAdd = 9909;
constexpr int kHelpTopicSave = 9913;
constexpr DWORD kChoiceSize = 32768;  // room for many names chosen at once

// The filter index stays for the next time the dialog opens.
DWORD g_filterIndex = 0;

const char kAddFilters[] =
    "Line Data (*.sld)\0*.sld\0"
    "Grid (*.grx)\0*.grx\0"
    "Arc/Info Shape(*.asx)\0*.asx\0"
    "Object (*.bob)\0*.bob\0"
    "Contour (*.blc)\0*.blc\0"
    "File Display List (*.fdl)\0*.fdl\0"
    "Kestrov (all known types)\0*.sld;*.grx;*.asx;*.bob;*.blc;*.fdl\0";

class HourglassCursor {
 public:
  HourglassCursor() : old_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~HourglassCursor() { SetCursor(old_); }

 private:
  HCURSOR old_;
};

}  // namespace

std::vector<std::string> FdlDlgChooseFiles() {
  FdlDialogRun* run = FdlDlgRun();
  std::vector<char> choice(kChoiceSize, '\0');
  OPENFILENAME ofn;
  ofn.hwndOwner = run->dlg;
  ofn.lpstrFilter = kAddFilters;
  ofn.nFilterIndex = g_filterIndex;
  ofn.lpstrFile = choice.data();
  ofn.nMaxFile = kChoiceSize;
  ofn.lpstrTitle = "Select data file for map display";
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_SHOWHELP |
              OFN_HIDEREADONLY;
  run->helpTopic = kHelpTopicAdd;
  std::vector<std::string> paths;
  if (!GetOpenFileName(&ofn)) return paths;
  g_filterIndex = ofn.nFilterIndex;
  char path[kChoiceSize];
  if (!FileNextSelected(choice.data(), nullptr, 0)) return paths;
  while (FileNextSelected(choice.data(), path, int(sizeof path))) paths.push_back(path);
  return paths;
}

// Paths keep their case: the list compares them without it.
void FdlDlgAddFiles() {
  FdlDialogRun* run = FdlDlgRun();
  std::vector<std::string> paths;
  for (;;) {
    paths = FdlDlgChooseFiles();
    // A single file of another kind has had its tool offered: the user chooses again.
    if (paths.size() == 1 && FdlGetFileType(paths[0].c_str(), TRUE) == kFileNone) continue;
    break;
  }
  if (paths.empty()) return;
  {
    HourglassCursor wait;
    for (const std::string& path : paths) {
      if (FdlGetFileType(path.c_str(), FALSE) == kFileNone) continue;
      if (FdlAddFile(run->window, path.c_str(), "", FALSE, 0)) run->changed = TRUE;
    }
  }
  FdlDlgFillList();
}

BOOL FdlDlgChooseListFile(std::string* path) {
  FdlDialogRun* run = FdlDlgRun();
  char name[MAX_PATH] = "";
  OPENFILENAME ofn;
  ofn.hwndOwner = run->dlg;
  ofn.lpstrFilter = "FDL (*.fdl)\0*.fdl\0";
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrTitle = "Specify Name of New .fdl File";
  ofn.lpstrDefExt = "fdl";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_SHOWHELP | OFN_HIDEREADONLY;
  run->helpTopic = kHelpTopicSave;
  if (!GetSaveFileName(&ofn)) return FALSE;
  *path = name;
  return TRUE;
}

// The list reports a failed write itself.
void FdlDlgSaveList() {
  std::string path;
  if (FdlDlgChooseListFile(&path)) FdlWriteListFile(path.c_str());
}

// As on the map window, but a window placement of a dropped list waits for the dialog's end.
void FdlDlgDropFiles(HDROP drop) {
  FdlDialogRun* run = FdlDlgRun();
  if (FdlAddDroppedFiles(run->window, drop, FALSE) > 0) {
    run->changed = TRUE;
    FdlDlgFillList();
    FdlDlgUpdateButtons();
  }
}
