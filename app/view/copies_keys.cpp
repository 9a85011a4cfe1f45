// The map window's keys: panning and zooming, identifiers sent to the other copies, and TAB's
// popup of all copies.
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "app/view/copies.h"
#include "app/view/mapview.h"
#include "app/view/view_zoom.h"
#include "library/menus.h"
#include "library/msg.h"
#include "library/wndutil.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"

namespace {

constexpr UINT kCopiesFirstId = 10000;

// The popup's windows, by item: its values are 32 bits, too few for a window handle.
std::vector<HWND> g_popupWindows;
PopupMenu g_popup;

bool IsCopyWindow(HWND w) {
  char name[64];
  return IsWindow(w) && GetClassName(w, name, sizeof name) > 0 && std::strcmp(name, kMapClass) == 0;
}

void FreePopup() {
  MenuPopupClear(&g_popup);
  g_popupWindows.clear();
  MapState().copiesPopup = nullptr;
}

}  // namespace

std::string MapKeyIdentifier(int vk) {
  if (vk >= VK_F1 && vk <= VK_F12) return "F" + std::to_string(vk - VK_F1 + 1);
  // Only the letter and digit keys: other codes read as characters (the numeric pad as 'a'-'i')
  // would send identifiers nobody typed.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(vk));
  return {};
}

BOOL MapKeyPanZoom(HWND window, WPARAM key) {
  int sx = 0, sy = 0;
  const MapKeyAction action = MapKeyStep(int(key), GetKeyState(VK_SHIFT) < 0, &sx, &sy);
  if (action == kKeyNone) return FALSE;
  MapViewState& v = MapView();
  WorldRect view = v.currentView;
  switch (action) {
    case kKeyFullExtent: view = v.fullExtent; break;
    case kKeyPan: ViewPanStep(sx, sy, &view); break;
    case kKeyZoomIn: ViewZoomAboutCentre(&view, 1, float(sx)); break;
    case kKeyZoomOut: ViewZoomAboutCentre(&view, -1, float(sx)); break;
    case kKeyNone: break;
  }
  // A view too small to draw was refused with a beep: the key is taken all the same.
  if (!MapSetViewFitted(window, view)) return FALSE;
  MapResetPickTolerances();
  MapSendViewToCopies(window, MapState().zoomAllCopies);
  return TRUE;
}

BOOL MapKeyForward(HWND window, int key) {
  if (key == VK_TAB) {
    MapShowCopiesMenu(window);
    return TRUE;
  }
  const std::string text = MapKeyIdentifier(key);
  if (text.empty()) return FALSE;
  WndBroadcastCopyData(window, kCopyIdentifier, text.c_str(), DWORD(text.size() + 1));
  return TRUE;
}

void MapForwardKey(HWND window, WPARAM key, LPARAM) { MapKeyForward(window, int(key)); }

std::string CopiesMenuItemText(LPCSTR caption, BOOL iconic, BOOL maximised) {
  std::string text = iconic ? "[-]" : maximised ? "[+]" : " ";
  text += "    ";
  text += caption ? caption : "";
  if (text.size() > 211) text.resize(211);
  return text;
}

void MapShowCopiesMenu(HWND window) {
  FreePopup();
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsCopyWindow(w)) continue;
    if (g_popupWindows.size() >= size_t(kPopupMaxValues)) break;
    if (g_popupWindows.empty()) {
      MenuPopupNew(&g_popup, kCopiesFirstId);
      MenuPopupBegin(&g_popup, "%s", "Copies of Kestrov");
      MenuPopupAddSeparator(&g_popup);
    }
    char caption[256] = {};
    GetWindowText(w, caption, sizeof caption);
    const std::string item = CopiesMenuItemText(caption, IsIconic(w), IsZoomed(w));
    // The caption holds layer titles from data files: an argument, never the format.
    MenuPopupAddItem(&g_popup, LONG(g_popupWindows.size()), w == window ? MF_CHECKED : 0, "%s",
                     item.c_str());
    g_popupWindows.push_back(w);
  }
  if (g_popupWindows.empty()) {
    MessageBeep(UINT(-1));
    return;
  }
  MapState().copiesPopup = g_popup.menu;
  RECT r;
  GetWindowRect(window, &r);
  CopiesHold(TRUE);
  TrackPopupMenu(g_popup.menu, TPM_CENTERALIGN | TPM_VCENTERALIGN, (r.left + r.right) / 2,
                 (r.top + r.bottom) / 2, 0, window, nullptr);
  CopiesHold(FALSE);
}

BOOL CopiesPopupCommand(HWND, UINT id) {
  if (id < kCopiesFirstId || id >= kCopiesFirstId + g_popupWindows.size()) return FALSE;
  const HWND target = g_popupWindows[id - kCopiesFirstId];
  FreePopup();
  // A copy that closed since the popup was made is not activated.
  if (IsCopyWindow(target)) MapActivateCopy(target);
  return TRUE;
}

void MapActivateCopy(HWND window) {
  if (IsIconic(window))
    ShowWindow(window, SW_RESTORE);
  else
    BringWindowToTop(window);
}
