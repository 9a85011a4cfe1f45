// Everything that leaves the program for another program: documents, web pages, a terminal,
// another copy; the instance and the program's name and directory; the system's version; and
// the checks made before an output file is written.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

void SetAppInstance(HINSTANCE instance);
HINSTANCE GetAppInstance();

// The program file's base name (no directory, no extension): the caption of question boxes.
LPCSTR PathGetProgramName();
// The program's directory, with a trailing separator.
LPCSTR PathGetProgramDir();
void PathSplitProgramPath(LPSTR name, LPSTR directory);

// Launching. Every launch saves the current directory before and restores it after.
BOOL FileViewInNotepad(LPCSTR path);  // the desktop's text editor
BOOL ShellOpenDosPrompt();            // a terminal
// The terminals ShellOpenDosPrompt tries, in order, each an argument vector: $TERMINAL split
// into words, then x-terminal-emulator and xterm. Their names for a message.
std::vector<std::vector<std::string>> ShellTerminalCandidates();
std::string ShellTerminalNames();
// Words separated by blanks; quotes ('...', "...") and a back-slash keep blanks in a word. No
// other shell syntax: the words become an argument vector as they stand.
std::vector<std::string> ShellSplitArguments(LPCSTR text);
BOOL ShellOpenDocument(HWND window, LPCSTR pathOrUrl);
BOOL ShellStartViaCommand(HWND window, LPCSTR document);
void ShellShowOpenError(HWND window, long code, LPCSTR document);
BOOL ShellCanOpen(LPCSTR text);
BOOL ShellGetOpenCommand(LPCSTR extension, LPSTR command, int size);
// Another copy of this program with the two argument texts (either may be null), each one
// argument. TRUE only when the copy started.
BOOL ShellLaunchNewCopy(HWND window, LPCSTR arguments, LPCSTR moreArguments);
// WinHelp with the current directory saved before and restored after.
BOOL ShellWinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD_PTR data);
BOOL ShellExecuteOk(long code);
BOOL ShellWinExecOk(long code);

// The system's version: kind 0 Windows 3.x, 1 Windows NT, 2 Windows 95 in the stored sense;
// here the kind is 1 and the text names the Linux system and its version.
struct WinVersionInfo {
  char text[40] = "??";
  SHORT kind = 0;
  SHORT newShell = 0;
};
WinVersionInfo* WinVersion(WinVersionInfo* info);
int WinVerGetKind();
LPCSTR WinVerGetText();
BOOL WinVerGetNtVersion(WinVersionInfo* info, long* major, long* minor, long* build);
BOOL WinVerHasWebSupport();

// The optional 3-D controls: absent here, so the three modes are accepted and do nothing.
BOOL WndSetup3dControls(HINSTANCE instance, int mode);
void* WndFreeProcInstance(void* procedure);

// TRUE, after an error box captioned with the path, when the file is read-only or lies on a
// read-only device.
BOOL FileCheckReadOnly(HWND owner, LPCSTR path);
// Before writing an output file: TRUE when the caller must not write. An existing file is
// confirmed ("Over-write ?"); No offers a save dialog for another name (written into path, which
// has room for MAX_PATH characters). The old file is not deleted here: writers replace it only
// once the new file is complete.
BOOL FilePrepareOutput(HWND owner, LPSTR path);
// The label of a drive (1 = A); none here, so always empty.
LPSTR FileGetVolumeLabel(int drive, LPSTR label);
// Walks a multiple-selection result: a directory and file names each ended by a zero, the
// list ended by a second zero (or a single path). The first call, with a null path, starts
// the walk; each later call gives the next full path. FALSE when no name is left.
BOOL FileNextSelected(LPCSTR result, LPSTR path, int size);
// The next token of a text split at one separator character (the text on the first call,
// null afterwards); separators are overwritten with zeros. Null when nothing is left.
LPSTR StrNextToken(LPSTR text, char separator);
