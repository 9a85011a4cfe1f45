// Kestrov's own pick commands: layers added or the list replaced once the pick has unwound
// (the pick, a legend's click or a viewer may still hold the layer), another copy started.
#include <vector>

#include "app/pick/pick_run.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/paths.h"
#include "library/strings.h"
#include "platform/launch.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/map_ids.h"

namespace {

struct ListChange {
  bool replace = false;
  std::string file;
};
std::vector<ListChange> g_pending;
int g_depth = 0;

int StartCopy(const std::vector<std::string>& words) {
  const std::string exe = PlatformExecutablePath();
  if (exe.empty()) return 0;
  std::vector<std::string> argv{exe};
  for (const std::string& w : words)
    if (!FdlIsDataRefusedOption(w.c_str())) argv.push_back(w);  // no association, no menus
  return PlatformLaunch(argv, "").kind == LaunchResult::kStarted;
}

}  // namespace

PickRunScope::PickRunScope() { ++g_depth; }

PickRunScope::~PickRunScope() {
  if (--g_depth == 0 && !g_pending.empty()) {
    if (HWND map = Program().mapWindow; map && IsWindow(map))
      PostMessage(map, WM_COMMAND, IDM_LIST_CHANGED, 0);
    else
      g_pending.clear();
  }
}

int PickRunOwnCommand(PickActionList* list, HWND, LPCSTR argument) {
  const std::string arg = argument ? argument : "";
  if (arg.empty()) return 0;
  if (arg[0] == '+' || arg[0] == '-') {
    std::string name = arg.substr(1);
    while (!name.empty() && name[0] == ' ') name.erase(0, 1);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
      name = name.substr(1, name.size() - 2);
    if (name.empty() || !Program().mapWindow) return 0;
    char path[MAX_PATH];
    StrCopyN(path, name.c_str(), sizeof path);
    if (list && !list->defaultFile.empty()) PathMakeAbsolute(list->defaultFile.c_str(), path);
    g_pending.push_back({arg[0] == '-', path});
    if (g_depth == 0) PostMessage(Program().mapWindow, WM_COMMAND, IDM_LIST_CHANGED, 0);
    return 1;
  }
  if (arg[0] == '#') return StartCopy(PickCommandWords(arg.c_str() + 1));
  return StartCopy({arg});
}

BOOL PickApplyPendingListChanges(HWND window) {
  if (g_pending.empty()) return FALSE;
  std::vector<ListChange> changes;
  changes.swap(g_pending);
  for (const ListChange& c : changes) {
    if (c.replace) FdlRemoveAll();
    FdlSetListOptionsLimited(TRUE);  // a list named by data changes no association or menu
    FdlAddFile(window, c.file.c_str(), "", FALSE, 0);
    FdlSetListOptionsLimited(FALSE);
  }
  return TRUE;
}
