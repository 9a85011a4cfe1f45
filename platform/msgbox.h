// Message boxes, the beep and the fatal application exit.
#pragma once

#include "platform/types.h"

// Buttons
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
// Icons
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// Default button
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
// Modality
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Results
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box and returns the id of the button pressed. Under the test driver the
// answer comes from its script; an unscripted box fails the running test with its text.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// The standard beep (any argument).
void MessageBeep(UINT type);

// Ends the application at once (exit code 3) with the text on standard error.
[[noreturn]] void FatalAppExit(UINT flags, LPCSTR text);

// The number of beeps since the program started (for tests).
int MessageBeepCount();

// The test driver answers boxes in place of the user: the hook returns the button pressed.
// Returns the hook it replaces. Without a hook, where nobody can press a button (offscreen),
// a box writes its text to standard error and gives the answer of Esc.
using MessageBoxHook = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
MessageBoxHook MessageBoxSetTestHook(MessageBoxHook hook);

// The box as Qt shows it, whatever the platform (the test driver checks boxes this way).
int MessageBoxShowQt(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
