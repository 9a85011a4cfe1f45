// Stand-ins for the user file menu until its module lands; the module deletes this file.
#include "app/desktop/user_menu.h"

void UserMenuInstall(HWND) {}
BOOL UserMenuCommand(HWND, UINT) { return FALSE; }
