// Message boxes formatted like printf, the fatal exits, the memory wrappers and the
// string-table loader: the most basic services of the whole program.
#pragma once

#include <cstdarg>

#include "platform/types.h"

// Formatted boxes. A box without an owner is task-modal.
int MsgBoxV(HWND owner, LPCSTR caption, UINT style, LPCSTR format, va_list args);
int MsgBoxF(HWND owner, LPCSTR caption, UINT style, LPCSTR format, ...)
    __attribute__((format(printf, 4, 5)));

// Task-modal OK boxes; each returns 0 so that a caller can report and fail in one statement.
int MsgInfo(LPCSTR caption, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
int MsgWarning(LPCSTR caption, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
int MsgError(LPCSTR caption, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));

// The caption of the library's own boxes (errors of files, tables and INI files, questions):
// the program's name as the program sets it at start, else the program file's base name.
void MsgSetProgramCaption(LPCSTR caption);
LPCSTR MsgGetProgramCaption();

// Yes/No questions captioned with the program's name; TRUE on Yes.
BOOL MsgAskYesNo(LPCSTR question);
BOOL MsgAskYesNoF(LPCSTR question, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
// "Save changes to %s ?" for the file-name part of path; TRUE only when the answer is Yes and
// the file is missing or writable (a read-only file has been reported).
BOOL MsgAskSaveChanges(HWND owner, LPCSTR caption, LPCSTR path);
void MsgBeep();

// The fixed text handed to the platform when the program ends fatally.
extern const char* const kMsgFarewellText;

// An error box owned by the focus window, then the end of the program.
[[noreturn]] void MsgFatalExit(LPCSTR caption, LPCSTR text);
// A box captioned "Abort" with the formatted text (none for a null format), then the end.
[[noreturn]] void MsgFatalExitF(LPCSTR format, ...) __attribute__((format(printf, 1, 2)));

// Memory wrappers: they never return null; running out of memory ends the program with
// "Insufficient memory for %s (%ld)".
void* MemAlloc(long size);
void* MemCalloc(long count, long size);
void* MemRealloc(void* block, long size);
void* MemReallocArray(void* block, long count, long size);
char* MemStrDup(LPCSTR text);
// Free a block (null is ignored) and return null, so callers clear their pointer with the result.
void* MemFree(void* block);
char* MemFreeString(char* text);
// TRUE, after an error box "too many %s (%ld) (max=%ld)", when count exceeds maximum.
BOOL MemCheckLimit(LPCSTR caption, LPCSTR noun, long count, long maximum);

// The text of string-table entry id, continuations ("&" at the end) joined. The text lives in
// a ring of 8 buffers of 766 bytes: it stays valid through the next seven calls. A negative
// id frees the ring.
LPSTR StrLoadResource(int id);
