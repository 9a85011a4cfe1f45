// Stand-ins for help until its module lands; the module deletes this file.
#include "app/desktop/help.h"

void HelpShowCommonDialogTopic(HWND, int) {}
void HelpQuitIfUsed(HWND) {}
BOOL HelpTutorialAvailable() { return TRUE; }
