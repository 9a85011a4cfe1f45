// The help service: topics by context number and keyword, shown by the program's help window.
#pragma once

#include "platform/types.h"

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_SETINDEX = 0x0005;
constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
constexpr UINT HELP_FORCEFILE = 0x0009;
constexpr UINT HELP_KEY = 0x0101;
constexpr UINT HELP_COMMAND = 0x0102;
constexpr UINT HELP_PARTIALKEY = 0x0105;

// A viewer for the topics: the help window installs itself here.
using HelpViewer = BOOL (*)(HWND owner, LPCSTR helpFile, UINT command, DWORD_PTR data);
void HelpSetViewer(HelpViewer viewer);

// HELP_QUIT always succeeds; any other request goes to the viewer, and without one it fails.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD_PTR data);
