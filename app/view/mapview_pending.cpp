// Stand-ins for the map view until its module lands; the module deletes this file.
#include "app/view/mapview.h"

#include <string>

#include "app/map/mapdraw.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/strings.h"
#include "platform/user.h"

void UpdateMapView(HWND, BOOL) {}
void MapPaintFull(HWND, HDC, BOOL) {}
BOOL MapReplayCachedPicture(HWND, HDC) { return FALSE; }
void MapDropCachedPicture() {}
BOOL MapHasCachedPicture() { return FALSE; }

// The map title only: the layers' titles wait for the module.
void MapSetCaption(HWND window) {
  if (!window || FdlGetCount() == 0) return;
  std::string caption = kProgramCaption;
  LPCSTR title = ViewChooseLanguageText(Program().mapTitle, Program().mapTitleAlt);
  if (!StrIsBlank(title)) caption += std::string(": ") + title;
  SetWindowText(window, caption.c_str());
}
