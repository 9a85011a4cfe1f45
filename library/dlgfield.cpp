// Dialog field helpers.
#include "library/dlgfield.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/colour.h"
#include "library/msg.h"
#include "library/strings.h"
#include "platform/dialog.h"
#include "platform/user.h"

namespace {

// Moves values between dialog controls and the caller's variables. The numeric readers share
// ReadNumberField, which scans the text into a candidate, lets the validator judge it and stores
// it only when accepted; the wrappers then write the stored value back into the control. Colours
// follow the same path through the colour parser. Formatted texts end in vSetWindowText, whose
// buffer has the size set here.
constexpr int kTextBufferSize = 3001;

void ReportBad(HWND status, const char* message) {
  MessageBeep(UINT(-1));
  if (status) SetWindowText(status, message);
}

void ReportGood(HWND status) {
  if (status) SetWindowText(status, "");
}

}  // namespace

namespace {

// The scanners read what "%d" and "%g" read (a number leading the text), but refuse a value
// that the caller's variable cannot hold instead of wrapping it, and the words "nan" and "inf".
bool ScanNumber(const char* text, SHORT* value) {
  char* end = nullptr;
  // strtol sets errno only on failure, so a value left from an earlier call would make a good
  // number look out of range.
  errno = 0;
  long scanned = std::strtol(text, &end, 10);
  // end == text means no digits were found. Text after the number is ignored: "12abc" gives 12,
  // while "40000" is refused as too large for a SHORT.
  if (end == text || errno == ERANGE || scanned < SHRT_MIN || scanned > SHRT_MAX) return false;
  *value = SHORT(scanned);
  return true;
}

bool ScanNumber(const char* text, float* value) {
  double scanned = 0;
  // Scanning into a double lets "1e39" be compared with FLT_MAX before it is narrowed to a float.
  if (std::sscanf(text, "%lg", &scanned) != 1 || !std::isfinite(scanned) ||
      std::fabs(scanned) > double(FLT_MAX))
    return false;
  *value = float(scanned);
  return true;
}

// The body of the numeric readers.
template <typename Value>
BOOL ReadNumberField(HWND dialog, int id, LPCSTR fieldName, Value* value,
                     BOOL (*validator)(Value*, char*), HWND status) {
  char text[30];
  GetDlgItemText(dialog, id, text, sizeof text);
  // An emptied field counts as zero, which the validator may still refuse.
  if (StrIsBlank(text)) std::strcpy(text, "0");
  // Room for the 100 characters a validator may write, plus the terminator.
  char message[101] = {};
  Value candidate{};
  BOOL good = FALSE;
  if (ScanNumber(text, &candidate)) {
    // The validator works on the candidate, so a change it makes before refusing does not reach
    // the caller's variable.
    good = validator ? validator(&candidate, message) : TRUE;
    if (good) *value = candidate;
  } else {
    std::snprintf(message, sizeof message, "Invalid numeric value for '%s'", fieldName);
  }
  if (good)
    ReportGood(status);
  else
    ReportBad(status, message);
  return good;
}

}  // namespace

BOOL DlgReadIntField(HWND dialog, int id, LPCSTR fieldName, SHORT* value, DlgIntValidator validator,
                     HWND status) {
  BOOL good = ReadNumberField(dialog, id, fieldName, value, validator, status);
  // Must follow the read: after "12abc" the field shows 12, and after a refused "40000" it shows
  // the old number again.
  DlgSetLongField(dialog, id, long(*value));
  return good;
}

BOOL DlgReadFloatField(HWND dialog, int id, LPCSTR fieldName, float* value,
                       DlgFloatValidator validator, HWND status) {
  BOOL good = ReadNumberField(dialog, id, fieldName, value, validator, status);
  DlgSetFloatField(dialog, id, *value);
  return good;
}

BOOL DlgReadColourField(HWND dialog, int id, COLORREF* colour, int context, HWND status) {
  char text[20];
  GetDlgItemText(dialog, id, text, sizeof text);
  BOOL good = TRUE;
  COLORREF parsed = kClrNone;
  if (!StrIsBlank(text)) {
    // The field reports only by its beep and status line, so the silent parser is used.
    bool deferredAllowed = context < 0;
    // A negative context is the same context with "deferred" allowed as well; its sign is dropped
    // before the comparison with the fill context.
    int kind = context < 0 ? -context : context;
    if (deferredAllowed && StrCompareNoCase(StrTrim(text), "deferred") == 0)
      parsed = kClrDeferred;
    else
      good = ClrFindNamedColour(text, kind == kClrContextFill, &parsed);
  }
  if (good) {
    *colour = parsed;
    ReportGood(status);
  } else {
    ReportBad(status, "Invalid colour");
  }
  char formatted[kClrTextSize];
  // After a refusal *colour is still the old one, so the bad text is replaced by the colour in
  // force.
  SetDlgItemText(dialog, id, ClrFormatColour(*colour, formatted, TRUE));
  return good;
}

void DlgSetFloatField(HWND dialog, int id, float value) {
  char text[32];
  SetDlgItemText(dialog, id, StrFormatFloat(value, text));
}

void DlgSetLongField(HWND dialog, int id, long value) { DlgSetItemTextF(dialog, id, "%ld", value); }

void DlgSetItemTextF(HWND dialog, int id, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  vSetWindowText(GetDlgItem(dialog, id), format, args);
  va_end(args);
}

void WndSetTextF(HWND window, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  vSetWindowText(window, format, args);
  va_end(args);
}

void vSetWindowText(HWND window, LPCSTR format, va_list args) {
  char* buffer = static_cast<char*>(MemAlloc(kTextBufferSize));
  // Longer results are cut to 3000 characters and still terminated.
  std::vsnprintf(buffer, kTextBufferSize, format, args);
  SetWindowText(window, buffer);
  MemFree(buffer);
}

BOOL DlgHandleHiddenDefault(HWND dialog, WPARAM wParam) {
  if (LOWORD(wParam) != kDlgHiddenDefaultId) return FALSE;
  // With FALSE as the last argument, the 0 is a direction, the next control in tab order, and not
  // a window handle.
  SendMessage(dialog, WM_NEXTDLGCTL, 0, FALSE);
  return TRUE;
}
