// Stand-in for the File Display List dialog until its module lands; the module deletes this
// file.
#include "layers/fdl_dialog.h"

#include "app/map/mapwnd.h"
#include "resources/map_ids.h"

BOOL FdlRunListDialog(HWND window, BOOL* adjustView) {
  MapCommandNotAvailable(window, IDM_FILE_DISPLAY_LIST);
  *adjustView = FALSE;
  return FALSE;
}
