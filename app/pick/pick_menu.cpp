// The picked feature handed on: its choice line in a menu, and its actions, one at once or
// several from a menu shown until the user closes it.
#include "app/pick/pick_menu.h"

#include <algorithm>
#include <cstdio>

#include "app/pick/pick.h"
#include "app/pick/pick_run.h"
#include "app/startup/options.h"
#include "library/colour.h"
#include "library/strings.h"
#include "platform/menu.h"
#include "platform/user.h"

namespace {

// A colour's text; none for "none".
std::string ColourText(COLORREF colour) {
  // An empty result makes PickFormatChoiceLine leave the colour out.
  char text[kClrTextSize];
  ClrFormatColour(colour, text, TRUE);
  if (StrCompareNoCase(text, "none") == 0) return "";
  return text;
}

}  // namespace

// The order is fixed: map x and y, then longitude and latitude. Only the first four values are
// filled here; kind tells a reader which layout applies.
PickedPlace PickPlaceOfPoint(const FloatPoint& map, const FloatPoint& longLat) {
  PickedPlace p;
  p.kind = kPlacePoint;
  p.values[0] = map.x, p.values[1] = map.y, p.values[2] = longLat.x, p.values[3] = longLat.y;
  return p;
}

// Eight values, map metres first, each extent as both x limits and then both y limits, not as
// corner points.
PickedPlace PickPlaceOfExtent(const WorldRect& map, const WorldRect& ll) {
  PickedPlace p;
  p.kind = kPlaceExtent;
  const float v[8] = {map.xmin, map.xmax, map.ymin, map.ymax, ll.xmin, ll.xmax, ll.ymin, ll.ymax};
  for (int i = 0; i < 8; ++i) p.values[i] = v[i];
  return p;
}

// Number 3, id A7, style Wells and two colours without text give "  3: id=A7 (Wells)". A null or
// empty id or style drops its part, so no empty brackets appear.
std::string PickFormatChoiceLine(int number, LPCSTR id, LPCSTR style, COLORREF colour1,
                                 COLORREF colour2) {
  std::string line = "  " + std::to_string(number) + ":";
  if (id && id[0]) line += std::string(" id=") + id;
  if (style && style[0]) line += std::string(" (") + style + ")";
  const std::string c1 = ColourText(colour1), c2 = ColourText(colour2);
  if (!c1.empty() || !c2.empty()) {
    line += " [" + c1;
    if (!c2.empty()) line += " && " + c2;
    line += "]";
  }
  return line;
}

int PickRunActionMenu(HWND window, LONG layerId, LPCSTR text, LPCSTR defaultFile,
                      LPCSTR catalogueFolder, LPCSTR linkFolder, LPCSTR style, LPCSTR title,
                      POINT clickPoint, const PickedPlace* place, float value) {
  // Held until the function returns, so it spans the menu and the actions run from it.
  PickRunScope scope;
  PickActionList list;
  if (PickActionsParse(&list, defaultFile, text) <= 0) return 0;
  // Captures by reference, which holds because the lambda is used only while this call is active.
  auto run = [&](int index) {
    return PickRunAction(&list, window, layerId, index, catalogueFolder, linkFolder, style, title,
                         place, value);
  };
  // A single action needs no menu, so this path returns before one is built.
  if (list.count == 1) return run(0);
  PickActionsBuildMenu(&list, "Choices are:", kPickActionMenuFirstId);
  const POINT at = Options().pickMenuAtPoint ? clickPoint : POINT{0, 0};
  int ran = 0;
  // An action may have closed the window, so it is tested before each showing. After a choice the
  // menu comes up again.
  while (IsWindow(window)) {
    BOOL focusLost = FALSE;
    // The 2 accounts for the title and separator, so chosen is 0 for the first action.
    const int chosen = PickTrackMenu(window, at.x, at.y, list.menu, 2, &focusLost);
    if (chosen >= 0 && chosen < list.count) {
      // Once set, ran stays 1 even if a later action fails.
      if (run(chosen)) ran = 1;
    } else if (!focusLost) {
      break;  // closed without a choice: shown again only when the focus went elsewhere
    }
  }
  PickActionsDestroyMenu(&list);
  return ran;
}

namespace {

// A negative parse result counts as no actions.
int ViewerCount(LPCSTR text, LPCSTR defaultFile) {
  PickActionList list;
  return std::max(0, PickActionsParse(&list, defaultFile, text));
}

// Unlike PickRunActionMenu, this shows the menu at most once and runs at most one action.
void ViewerRun(HWND dlg, LPCSTR text, LPCSTR defaultFile, const PickedPlace* place, POINT at,
               BOOL alwaysShowMenu, LPCSTR caption) {
  PickRunScope scope;
  PickActionList list;
  if (PickActionsParse(&list, defaultFile, text) <= 0) return;
  LPCSTR title = caption && caption[0] ? caption : "Record";
  // Without a menu, index 0 stands and the only action runs.
  int chosen = 0;
  if (list.count > 1 || alwaysShowMenu) {
    // There is no title here, but the base still allows two ids for it: 130 + 2 puts the first
    // action at 132.
    PickActionsBuildMenu(&list, nullptr, kViewerActionFirstId - 2);
    POINT client = at;
    // The viewer passes a screen position, while the menu is placed in client co-ordinates.
    ScreenToClient(dlg, &client);
    chosen = PickTrackMenu(dlg, client.x, client.y, list.menu, 0, nullptr);
  }
  // A menu closed without a choice fails this test. Layer 0 means no layer.
  if (chosen >= 0 && chosen < list.count)
    PickRunAction(&list, dlg, 0, chosen, "", "", "", title, place, 0);
  PickActionsDestroyMenu(&list);
}

}  // namespace

// Both callbacks parse the same text in the same way, so the count the viewer gets agrees with
// what a run offers.
void PickActionsServeRecordViewer() {
  RecordViewerActions actions;
  actions.count = ViewerCount;
  actions.run = ViewerRun;
  RecordViewerSetActions(actions);
}
