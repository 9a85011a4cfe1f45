// The words for point-symbol types and line styles, and the shared "invalid name" error box.
#include "library/linestyle.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "library/msg.h"

namespace {

// Translates between words and numbers for symbol types and line styles through two constant
// tables. Names are matched without regard to case, and look-ups by index or value answer with a
// fallback text when nothing fits. Bad names end in one shared error box, which SymParseLineStyle
// raises itself, while SymFindSymbolType stays silent and leaves the report to its caller.
struct NamedValue {
  LPCSTR name;
  int value;
};

// The external form must stay last, because the built-in loops stop just before it. Position is
// not value: "Arrow-Middle" is entry 7 but has value 11.
constexpr NamedValue kSymbolTypes[] = {
    {"Circle", kSymCircle},
    {"Square", kSymSquare},
    {"Triangle", kSymTriangle},
    {"Plus", kSymPlus},
    {"5-Star", kSymStar},
    {"Arrow-Tip", kSymArrowTip},
    {"Arrow-Tail", kSymArrowTail},
    {"Arrow-Middle", kSymArrowMiddle},
    {"Circle-plus", kSymCirclePlus},
    {"Circle-dot", kSymCircleDot},
    {"EllipseH", kSymEllipseH},
    {"EllipseV", kSymEllipseV},
    {"filename:symbolname", kSymExternal},
};
constexpr int kAllSymbolTypes = 13;
constexpr int kBuiltinSymbolTypes = 12;

// Here the position is the value, so reordering the words would change what SymParseLineStyle
// returns.
constexpr LPCSTR kLineStyles[] = {"Solid", "Dash", "Dot", "Dash-Dot", "Dash-Dot-Dot"};
constexpr int kLineStyleCount = 5;

}  // namespace

void SymReportInvalid(LPCSTR kind, LPCSTR text, const LPCSTR* names, int count, int start,
                      long line) {
  char caption[400];
  int n = std::snprintf(caption, sizeof caption, "Error: invalid %s '%s'", kind, text ? text : "");
  // snprintf returns the uncut length, so a name that overfills the caption fails this check and
  // the line number is dropped instead of being written past the end.
  if (line > 0 && n >= 0 && n < int(sizeof caption))
    std::snprintf(caption + n, sizeof caption - n, " on line %ld", line);
  std::string body = std::string("Valid ") + kind + "s are:\n";
  for (int i = 0; i < count; ++i) {
    // With start 0, a tab precedes the second name and a newline the third.
    if (i > 0) body += ((i - 1 + start) % 2) ? "\n" : "\t";
    body += names[i];
  }
  MsgError(caption, "%s", body.c_str());
}

int SymFindSymbolType(LPCSTR name) {
  if (!name) return -1;
  for (int i = 0; i < kBuiltinSymbolTypes; ++i)
    if (strcasecmp(name, kSymbolTypes[i].name) == 0) return kSymbolTypes[i].value;
  // This equals kSymExternal, so the result alone cannot tell an external symbol from an unknown
  // name.
  return -1;
}

void SymReportBadSymbolType(LPCSTR name, long line) {
  LPCSTR names[kAllSymbolTypes];
  for (int i = 0; i < kAllSymbolTypes; ++i) names[i] = kSymbolTypes[i].name;
  SymReportInvalid("symbol type", name, names, kAllSymbolTypes, 0, line);
}

int SymGetSymbolTypeCount() { return kBuiltinSymbolTypes; }

// Gives 12, for "Arrow-Middle", without the terminating zero; the longer external form is left
// out.
int SymGetLongestSymbolTypeName() {
  int longest = 0;
  for (int i = 0; i < kBuiltinSymbolTypes; ++i) {
    int n = int(std::strlen(kSymbolTypes[i].name));
    if (n > longest) longest = n;
  }
  return longest;
}

LPCSTR SymGetSymbolTypeName(int index) {
  return index >= 0 && index < kBuiltinSymbolTypes ? kSymbolTypes[index].name : "";
}

// Searches the external entry as well, so -1 gives "filename:symbolname" rather than "?".
LPCSTR SymGetSymbolTypeNameByValue(int value) {
  for (const NamedValue& t : kSymbolTypes)
    if (t.value == value) return t.name;
  return "?";
}

int SymParseLineStyle(LPCSTR name, long line) {
  for (int i = 0; i < kLineStyleCount; ++i)
    if (name && strcasecmp(name, kLineStyles[i]) == 0) return i;
  SymReportInvalid("line style", name, kLineStyles, kLineStyleCount, 0, line);
  return -1;
}

int SymGetLineStyleCount() { return kLineStyleCount; }

LPCSTR SymGetLineStyleName(int index) {
  return index >= 0 && index < kLineStyleCount ? kLineStyles[index] : "";
}

LPCSTR SymGetLineStyleNameByValue(int value) {
  return value >= 0 && value < kLineStyleCount ? kLineStyles[value] : "?";
}
