// The record viewer's edits: which fields may be edited, checking a typed value against its
// field, and saving. Only the fields that were edited are written; every other byte of the
// record is the one read from the file, so a display text (trimmed, unquoted, numbers
// shortened) never replaces what was stored.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/pick/record_viewer_internal.h"
#include "library/strings.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "resources/viewer_ids.h"

namespace {

// Strips spaces and tabs at both ends; null and all-blank texts both give an empty string, which
// callers use as the test for blank.
std::string Trimmed(LPCSTR text) {
  std::string s = text ? text : "";
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Accepts an optional sign, digits with at most one point, and an exponent if allowed. "12.", ".5"
// and "-3" pass; "." fails for lack of a digit.
bool IsNumber(const std::string& s, bool exponent) {
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
    if (i == start) return false;
  }
  // Anything left over, as in "12x", fails here. The strtod test refuses well-formed values too
  // big for a double, such as "1e999".
  return i == s.size() && std::isfinite(std::strtod(s.c_str(), nullptr));
}

// The size and digit tests come first, so the atoi calls below see only plain digits.
bool IsDate(const std::string& s) {
  if (s.size() != 8) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  int year = std::atoi(s.substr(0, 4).c_str());
  int month = std::atoi(s.substr(4, 2).c_str());
  int day = std::atoi(s.substr(6, 2).c_str());
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  // Gregorian rule: 20240229 and 20000229 are dates, 19000229 and 20230229 are not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

// Always returns FALSE, so a check can report and leave in one statement. The value is cut to 255
// characters in the message; error must not be null.
BOOL Refuse(const DbfFieldDesc& field, const std::string& value, LPCSTR what, std::string* error) {
  char text[400];
  std::snprintf(text, sizeof text, "Field %s: '%.255s' %s", field.name, value.c_str(), what);
  *error = text;
  return FALSE;
}

// Shows the reason over the viewer and returns FALSE for the caller to pass on.
BOOL Fail(RecordViewer* rv, LPCSTR what) {
  MessageBox(rv->dlg, what, "Error: can't update", MB_OK | MB_ICONHAND);
  return FALSE;
}

}  // namespace

BOOL RecordViewerFormatValue(const DbfFieldDesc& field, LPCSTR text, std::string* stored,
                             std::string* error) {
  // Character fields keep the blanks as typed, and these count toward the length; other types are
  // trimmed first.
  const std::string value = field.type == 'C' ? std::string(text ? text : "") : Trimmed(text);
  const size_t length = size_t(field.length);
  // Comes before the type checks, so a blank number, date or logical is stored as spaces instead
  // of being refused.
  if (Trimmed(value.c_str()).empty()) {
    stored->assign(length, ' ');
    return TRUE;
  }
  // Must stay ahead of the padding below: length - value.size() is unsigned and would wrap to a
  // huge count for a longer value. With it, "12.5" in an N field of 8 becomes four spaces and
  // "12.5".
  if (value.size() > length) {
    char what[80];
    std::snprintf(what, sizeof what, "is longer than the field (%d characters)", field.length);
    return Refuse(field, value, what, error);
  }
  switch (field.type) {
    case 'N':
    case 'F':
      if (!IsNumber(value, field.type == 'F'))
        return Refuse(field, value, "is not a number", error);
      *stored = std::string(length - value.size(), ' ') + value;  // numbers are right-aligned
      return TRUE;
    case 'D':
      if (!IsDate(value)) return Refuse(field, value, "is not a date (YYYYMMDD)", error);
      break;
    case 'L':
      if (value.size() != 1 || !std::strchr("YyNnTtFf?", value[0]))
        return Refuse(field, value, "is not a logical value (Y, N, T, F or ?)", error);
      break;
    default: break;
  }
  *stored = value + std::string(length - value.size(), ' ');
  return TRUE;
}

// A field is locked by a read-only viewer, by being a memo, or by the protect selection; a null
// protect locks nothing.
BOOL RecordViewerCanEditField(const RecordViewer* rv, int field) {
  if (rv->readOnly || field < 0) return FALSE;
  if (DbfIsMemoField(&rv->table, field)) return FALSE;
  if (rv->protect && FieldSelContains(rv->protect, field)) return FALSE;
  return TRUE;
}

// Writes the collected edits to the file as one record. On failure before the end, the edits and
// the modified mark stay, so the user can try again.
BOOL RecordViewerSave(RecordViewer* rv) {
  // The viewing table is open read-only; the update has a handle of its own for the write.
  DbfFile update;
  if (rv->readOnly || !DbfOpen(&update, rv->path.c_str(), nullptr, FALSE) ||
      DbfIsReadOnly(&update)) {
    DbfClose(&update);
    return Fail(rv, "record write failed");
  }
  // -1 stands for a new record, which has no number yet.
  LONG record = rv->newRecord ? -1 : RecListGetCurrent(rv->selection);
  // The record has to be read before fields are set, since the write puts out the whole record and
  // unedited fields must carry their old bytes.
  if (!DbfReadRecord(&update, record, TRUE)) {
    DbfClose(&update);
    return Fail(rv, "record write failed");
  }
  // A refused field leaves before DbfWriteRecord is reached, so edits set earlier in the loop are
  // not written on their own.
  for (const auto& [field, text] : rv->edits) {
    if (!DbfSetFieldText(&update, field, text.c_str())) {
      DbfClose(&update);
      return Fail(rv, "field update failed");
    }
  }
  BOOL written = DbfWriteRecord(&update, rv->newRecord ? TRUE : FALSE);
  // Closed before the result is looked at, so the write handle is released on success and failure
  // alike.
  DbfClose(&update);
  if (!written) return Fail(rv, "record write failed");
  // Read the table again, so what is shown is what the file now holds.
  DbfOpen(&rv->table, rv->path.c_str(), nullptr, TRUE);
  DbfReadRecord(&rv->table, record, TRUE);
  if (rv->newRecord) rv->newSaved = true;
  rv->edits.clear();
  rv->modified = false;
  SetDlgItemText(rv->dlg, IDC_RV_MODIFIED, "");
  return TRUE;
}
