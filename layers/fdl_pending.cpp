// Stand-ins for the File Display List until its module lands; the module deletes this file.
// The list holds nothing but the reference-grid entry, so that the map window's empty and
// non-empty states can be reached.
#include "layers/fdl.h"

#include <string>
#include <vector>

#include "app/map/mapwnd.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "platform/user.h"

namespace {
int g_count = 0;
}

int FdlGetCount() { return g_count; }
BOOL FdlAddRefGridEntry() {
  g_count = 1;
  return TRUE;
}
BOOL FdlRemoveAll() {
  BOOL removed = g_count > 0;
  g_count = 0;
  return removed;
}
void DestroyFileList() { g_count = 0; }

BOOL FdlHasSurveyLines() { return FALSE; }
int FdlFindGridLayer() { return -1; }
BOOL FdlGridHasVisibleLegend() { return FALSE; }
int FdlGridLegendMode() { return -1; }
BOOL FdlGridIsSingleBand() { return FALSE; }
BOOL FdlHasNamedPointStyle() { return FALSE; }
BOOL FdlAnyThemeHasColour2() { return FALSE; }
void FdlSetThemeColourSlots(BOOL) {}
int FdlCountThemeLegends() { return 0; }
int FdlChangeSignature() { return 0; }
PickableCounts FdlCountPickable() { return {}; }

// Options are applied now; files wait for the display list.
int FdlLoadCommandLine() {
  const std::vector<std::string>& args = ProgramArguments();
  BOOL endProgram = FALSE;
  int files = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    int ending = 0, quickView = 0;
    if (ApplyOption(nullptr, args[i].c_str(), nullptr, &ending, &quickView)) {
      if (ending) endProgram = TRUE;
      if (quickView) {
        MapShowNotAvailable(nullptr, "QuickView");
        return -1;
      }
      continue;
    }
    ++files;
  }
  if (files > 0) MapShowNotAvailable(nullptr, "Opening files");
  return endProgram ? -1 : 0;
}

int FdlAddDroppedFiles(HWND window, HDROP drop) {
  DragFinish(drop);
  MapShowNotAvailable(window, "Opening dropped files");
  return 0;
}
