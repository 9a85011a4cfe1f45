// Numeric and colour fields of dialogs, read when they lose the focus, and texts of controls
// and windows set from formats.
#pragma once

#include <cstdarg>

#include "platform/types.h"

// A validator accepts the scanned value (TRUE) or writes its own message of at most 100
// characters and refuses; it may change the value before it is stored.
using DlgIntValidator = BOOL (*)(SHORT* value, char* message);
using DlgFloatValidator = BOOL (*)(float* value, char* message);

// Each returns TRUE when the field held a good value, which is then stored; a bad entry beeps,
// keeps the stored value and shows its message in the status window when one is given. The
// field is always rewritten from the stored value. A number that does not fit the variable, and
// a float that is not finite, is bad like any unreadable text.
BOOL DlgReadIntField(HWND dialog, int id, LPCSTR fieldName, SHORT* value, DlgIntValidator validator,
                     HWND status);
BOOL DlgReadFloatField(HWND dialog, int id, LPCSTR fieldName, float* value,
                       DlgFloatValidator validator, HWND status);
// A blank field means no colour; the context is that of the colour parser (line or fill).
BOOL DlgReadColourField(HWND dialog, int id, COLORREF* colour, int context, HWND status);

// The shortest text that reads back to the same value (never a cut "%g").
void DlgSetFloatField(HWND dialog, int id, float value);
void DlgSetLongField(HWND dialog, int id, long value);
void DlgSetItemTextF(HWND dialog, int id, LPCSTR format, ...) __attribute__((format(printf, 3, 4)));
void WndSetTextF(HWND window, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
void vSetWindowText(HWND window, LPCSTR format, va_list args);

// The hidden default push button of the program's dialogs.
constexpr int kDlgHiddenDefaultId = 9999;
// Call for WM_COMMAND with that id: Enter then moves the focus to the next control instead of
// closing the dialog. TRUE when the command was that button's.
BOOL DlgHandleHiddenDefault(HWND dialog, WPARAM wParam);
