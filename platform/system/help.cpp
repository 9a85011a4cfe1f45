// The help service's entry: requests go to the installed help window.
#include "platform/help.h"

namespace {
HelpViewer g_viewer = nullptr;
}

void HelpSetViewer(HelpViewer viewer) { g_viewer = viewer; }

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD_PTR data) {
  if (g_viewer) return g_viewer(owner, helpFile, command, data);
  return command == HELP_QUIT;
}
