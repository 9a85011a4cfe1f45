// The application instance, the program's own name and directory, and the checks made
// before an output file is written.
#pragma once

#include "platform/types.h"

void SetAppInstance(HINSTANCE instance);
HINSTANCE GetAppInstance();

// The program file's base name (no directory, no extension): the caption of question boxes.
LPCSTR PathGetProgramName();
// The program's directory, with a trailing separator.
LPCSTR PathGetProgramDir();
void PathSplitProgramPath(LPSTR name, LPSTR directory);

// TRUE, after an error box captioned with the path, when the file is read-only or lies on a
// read-only device.
BOOL FileCheckReadOnly(HWND owner, LPCSTR path);

// The optional 3-D controls: absent here, so every mode is accepted and does nothing.
BOOL WndSetup3dControls(HINSTANCE instance, int mode);
