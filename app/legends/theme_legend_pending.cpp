// Stand-ins for the theme legends until their module lands; the module deletes this file.
#include "app/legends/theme_legend.h"
#include "platform/user.h"

LRESULT WNDPROCSHAPELEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
void ThemeLegendBuildMenu(HWND) {}
BOOL ThemeLegendCommand(HWND, UINT) { return FALSE; }
void ThemeLegendCheckItem(HMENU, UINT) {}
void ThemeLegendRefreshWindows() {}
void ThemeLegendInvalidateAll() {}
void ThemeLegendSelectTheme(HWND, int, int, int) {}
