// The map window's command dispatcher and the list-change path.
#include <cstdio>

#include "app/mapwnd.h"
#include "app/pending.h"
#include "app/program.h"
#include "library/msg.h"
#include "library/shell.h"
#include "library/wndutil.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

// Runs the map window's menu commands. MapOnCommand clears the redraw and repeat requests in the
// shared MapWindowState, lets Dispatch run the command and then carries out what it asked for. Ids
// that Dispatch does not finish go to PendingMapCommand and then to UnknownCommand, which tries
// the copies popup, theme legends and user menus before it reports the id. ListChangePath serves
// the commands that may alter the display list and suspends painting around the dialog.
void ToggleCheck(HWND window, UINT id, BOOL& flag) {
  flag = !flag;
  CheckMenuItem(GetMenu(window), id, MF_BYCOMMAND | (flag ? MF_CHECKED : MF_UNCHECKED));
}

// Commands 101, 202 and 107: the display list may have changed.
void ListChangePath(HWND window, UINT id) {
  MapWindowState& s = MapState();
  BOOL changed = FALSE;
  BOOL adjustView = FALSE;
  // Taken before the dialog, so that the comparison near the end can tell whether the grid layer
  // came, went or moved.
  int gridBefore = FdlFindGridLayer();
  if (id == 107) {
    changed = TRUE;
  } else {
    // Painting is suspended during any run of the dialog: a paint meanwhile would draw new
    // layers with a stale view.
    s.paintingSuspended = TRUE;
    s.legendPaintingSuspended = TRUE;
    FdlDialogRun(window, &changed, &adjustView);
  }
  // Does not depend on changed: a cached picture left over with an empty list is dropped in any
  // case.
  if (FdlGetCount() == 0 && MapHasCachedPicture()) {
    MapDropCachedPicture();
    s.redrawRequested = TRUE;
  }
  // Both flags are cleared before the refresh below, so that the paints it brings about are not
  // suspended.
  s.paintingSuspended = FALSE;
  s.legendPaintingSuspended = FALSE;
  if (changed) {
    s.redrawRequested = TRUE;
    MapRefreshAfterListChange(window, Program().adjustViewOnReturn || (id != 107 && adjustView));
    ThemeLegendBuildMenu(window);
  }
  // Posted rather than called, so that 314 runs as a command of its own after this one; a nested
  // MapOnCommand would clear redrawRequested before the redraw was done.
  if (FdlFindGridLayer() != gridBefore) PostMessage(window, WM_COMMAND, 314, 0);
  // A legend paint that fell into the suspended time was only noted, so the legends are
  // invalidated now to make up for it.
  if (s.legendPaintSkipped) {
    s.legendPaintSkipped = FALSE;
    MapInvalidateGridLegend();
    MapInvalidateThemeLegends();
  } else {
    ThemeLegendRefreshWindows();
  }
}

void UnknownCommand(HWND window, UINT id) {
  if (MapState().copiesPopup && CopiesPopupCommand(window, id)) return;
  if (id >= 318 && ThemeLegendCommand(window, id)) return;
  // A user menu command does not report whether it altered the list; comparing the signature
  // before and after it shows that.
  int signature = FdlChangeSignature();
  if (UserMenuCommand(window, id)) {
    if (FdlChangeSignature() != signature) {
      PaletteRebuildShared(-1);
      MapRefreshAfterListChange(window, TRUE);
      ThemeLegendBuildMenu(window);
      MapRedraw(window);
    }
    return;
  }
  MsgBoxF(window, "Unknown menu item!", MB_OK | MB_ICONWARNING, "%d", int(id));
}

void Dispatch(HWND window, UINT id) {
  MapWindowState& s = MapState();
  // A case that returns has finished its command; one that breaks goes on to PendingMapCommand
  // below.
  switch (id) {
    case 101:
    case 202:
    case 107:
      ListChangePath(window, id);
      return;
    case 103:
      PostMessage(window, WM_COMMAND, 10, 0);
      return;
    case 104:
      if (!ShellOpenDosPrompt())
        MsgError(kProgramCaption, "No terminal program could be started (tried %s).",
                 ShellTerminalNames().c_str());
      return;
    case 105:
      PostMessage(window, WM_CLOSE, 0, 0);
      return;
    case 106:
      if (MapConfirmCloseAll(window)) CopiesCloseAll(window);
      return;
    case 305:
      ToggleCheck(window, id, s.autoRezoom);
      return;
    case 306:
      ToggleCheck(window, id, s.zoomAllCopies);
      return;
    case 307:
      s.redrawRequested = TRUE;
      return;
    case 502:
      ToggleCheck(window, id, s.altLanguage);
      MapInvalidateGridLegend();
      MapInvalidateThemeLegends();
      SetWindowText(window, kProgramCaption);
      return;
    case 503:
      ToggleCheck(window, id, s.altColourTable);
      MapSetThemeColourSlots(s.altColourTable);
      PaletteRebuildShared(-1);
      s.redrawRequested = TRUE;
      return;
    case 602:
      ToggleCheck(window, id, s.pickMenuAtPoint);
      return;
    case 603:
      ShowMeasuringInfo(window);
      return;
    case 703:
      ToggleCheck(window, id, s.mergeSameGridLine);
      return;
    case 704:
    case 801:
    case 802:
    case 810:
    case 812:
      // The topic is set before the command's handler runs. For example, 802 stores 9903 and then
      // breaks to reach PendingMapCommand.
      s.helpTopicForCommonDialogs = id == 704   ? 9901
                                    : id == 801 ? 9902
                                    : id == 802 ? 9903
                                    : id == 810 ? 9905
                                                : 9906;
      break;
    case 309:
    case 310:
      WndTileClass(nullptr, nullptr, "KRmap", id == 309, TRUE);  // every copy's map window
      return;
    case 311:
    case 312:
      WndTileClass(GetAppInstance(), nullptr, "KRstp", id == 311, TRUE);  // this copy's profiles
      return;
    case 10:
      if (!ShellLaunchNewCopy(window, nullptr, nullptr))
        MsgError(kProgramCaption, "Another copy of %s could not be started.", kProductName);
      return;
  }
  if (!PendingMapCommand(window, id)) UnknownCommand(window, id);
}

}  // namespace

void MapOnCommand(HWND window, UINT id) {
  MapWindowState& s = MapState();
  s.redrawRequested = FALSE;
  s.repeatCommand = 0;
  Dispatch(window, id);
  if (s.redrawRequested) MapRedraw(window);
  if (s.repeatCommand) {
    // WM_PAINT is delivered only when no posted messages wait, so without this the repeated
    // command would run before the redraw was seen.
    if (s.redrawRequested) UpdateWindow(window);
    PostMessage(window, WM_COMMAND, s.repeatCommand, 0);
  }
}
