// Field selections: "S,A-C" (spreadsheet column letters) or "N,Name1-Name2" (field names),
// with a leading "-" to exclude the fields named instead.
#include <cctype>
#include <cstring>
#include <string>

#include "library/dbf.h"
#include "library/dbfcat.h"
#include "library/strings.h"

// Turns a typed selection into a list of column indices for one table. FieldSelParse clears the
// selection, hands Parse a copy of the squeezed text and clears again on refusal, so a failed
// parse leaves an empty selection and not a half-filled one. Parse cuts its copy at commas and
// then at dashes with FieldSelSplitRange, and resolves range ends through Column. An including
// selection lists columns in the order typed; an excluding one keeps a slot for each column of the
// table, with -1 in those left out.
FieldSelection* FieldSelNew(FieldSelection* selection) {
  if (!selection) return new FieldSelection;
  FieldSelClear(selection);
  return selection;
}

FieldSelection* FieldSelDelete(FieldSelection* selection, int flags) {
  if (!selection) return nullptr;
  FieldSelClear(selection);
  if (flags & 1) delete selection;
  return nullptr;
}

void FieldSelClear(FieldSelection* s) {
  s->fields.clear();
  s->count = 0;
  s->exclude = 0;
  s->subset = 0;
}

LPSTR FieldSelSplitRange(LPSTR token, char separator) {
  LPSTR at = token ? std::strchr(token, separator) : nullptr;
  if (!at) return nullptr;
  *at = '\0';
  return at + 1;
}

int FieldSelColumnFromLetters(LPCSTR text) {
  if (!text) return -1;
  const std::size_t n = std::strlen(text);
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  auto up = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
  if (n == 1 && letter(text[0])) return up(text[0]) - 'A';
  // 1729 is 27 * 65 - 26: it takes out both character codes and puts AA right after Z. AB is 26 *
  // 65 + 66 - 1729 = 27.
  if (n == 2 && letter(text[0]) && letter(text[1])) return 26 * up(text[0]) + up(text[1]) - 1729;
  return -1;
}

namespace {

// A column of the table from one end of a range, or -1.
int Column(const char* text, bool letters, const DbfFile* table, int n) {
  // Letters know nothing of the table's width, so the bound refuses "Z" (25) on a table of ten
  // fields.
  const int c = letters ? FieldSelColumnFromLetters(text) : DbfFindField(table, text);
  return c >= 0 && c < n ? c : -1;
}

bool Parse(FieldSelection* s, std::string text, const DbfFile* table) {
  const int n = table ? DbfGetFieldCount(table) : 0;
  std::vector<char*> tokens;
  // A trailing comma ends the loop; two commas in a row leave an empty token.
  for (char* p = text.data(); p && *p;) {
    tokens.push_back(p);
    p = FieldSelSplitRange(p, ',');
  }
  if (tokens.empty()) return false;
  const char* kind = tokens[0];
  s->exclude = *kind == '-' ? 1 : 0;
  kind += s->exclude;
  if (std::strlen(kind) != 1) return false;
  const char k = char(std::toupper(static_cast<unsigned char>(*kind)));
  if (k != 'S' && k != 'N') return false;
  // Excluding starts from the full list so that slot c can be overwritten below. "-S,B" on three
  // columns ends as 0, -1, 2, with count 3 and subset set.
  if (s->exclude)
    for (int c = 0; c < n; ++c) s->fields.push_back(SHORT(c));
  for (std::size_t t = 1; t < tokens.size(); ++t) {
    char* low = tokens[t];
    char* high = FieldSelSplitRange(low, '-');
    const int a = Column(low, k == 'S', table, n);
    const int b = high ? Column(high, k == 'S', table, n) : a;
    if (a < 0 || b < 0) return false;
    // A range typed backwards, such as C-A, contributes nothing.
    for (int c = a; c <= b; ++c) {
      if (s->exclude)
        s->fields[std::size_t(c)] = -1;
      else
        s->fields.push_back(SHORT(c));
    }
  }
  if (s->exclude) {
    int kept = 0;
    for (SHORT f : s->fields) kept += f >= 0 ? 1 : 0;
    if (kept == 0) return false;
    s->subset = kept < n ? 1 : 0;
  } else {
    if (s->fields.empty()) return false;
    s->subset = int(s->fields.size()) != n ? 1 : 0;
  }
  // The count is a SHORT, so the list is cut to the same length and the two stay equal.
  s->count = SHORT(std::min<std::size_t>(s->fields.size(), 32767));
  s->fields.resize(std::size_t(s->count));
  return true;
}

}  // namespace

// The text is squeezed in place and parsed from a copy, so that it reads the same afterwards,
// to be shown again when it was refused.
BOOL FieldSelParse(FieldSelection* s, LPSTR text, const DbfFile* table) {
  FieldSelClear(s);
  if (!text) return FALSE;
  StrSqueezeToCommas(text);
  if (Parse(s, text, table)) return TRUE;
  FieldSelClear(s);
  return FALSE;
}

int FieldSelGetCount(const FieldSelection* s) { return s ? s->count : 0; }
BOOL FieldSelIsSubset(const FieldSelection* s) { return s && s->subset; }

int FieldSelGetField(const FieldSelection* s, int i) {
  if (!s || i < 0 || i >= s->count) return i;
  return s->fields[std::size_t(i)];
}

BOOL FieldSelContains(const FieldSelection* s, int column) {
  if (!s) return FALSE;
  // An excluded slot holds -1, so its column is not found.
  for (SHORT f : s->fields)
    if (f == column) return TRUE;
  return FALSE;
}
