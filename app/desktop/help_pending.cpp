// Stand-ins for help until its module lands; the module deletes this file.
#include "app/desktop/help.h"

void HelpShowCommonDialogTopic(HWND, int) {}
namespace {
BOOL g_used = FALSE;
}

void HelpQuitIfUsed(HWND) {}
void HelpNoteUsed() { g_used = TRUE; }
BOOL HelpWasUsed() { return g_used; }
BOOL HelpTutorialAvailable() { return TRUE; }
