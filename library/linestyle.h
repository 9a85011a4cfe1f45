// The words for point-symbol types and line styles, and the shared "invalid name" error box
// that lists the valid words.
#pragma once

#include "platform/types.h"

// Symbol type values, as stored in files.
constexpr int kSymCircle = 0;
constexpr int kSymSquare = 1;
constexpr int kSymTriangle = 2;
constexpr int kSymPlus = 3;
constexpr int kSymStar = 4;
constexpr int kSymArrowTip = 5;
constexpr int kSymArrowTail = 6;
constexpr int kSymCirclePlus = 7;
constexpr int kSymCircleDot = 8;
constexpr int kSymEllipseH = 9;
constexpr int kSymEllipseV = 10;
constexpr int kSymArrowMiddle = 11;
constexpr int kSymExternal = -1;  // "filename:symbolname"

// The value of the built-in symbol type with that name (any case); -1 when none. The external
// form "filename:symbolname" is not matched here.
int SymFindSymbolType(LPCSTR name);
// The "invalid symbol type" box listing all thirteen forms.
void SymReportBadSymbolType(LPCSTR name, long line);
int SymGetSymbolTypeCount();  // 12, the built-in types
int SymGetLongestSymbolTypeName();
// Name of table entry 0-11 (table order, not values: entry 7 is "Arrow-Middle"); "" otherwise.
LPCSTR SymGetSymbolTypeName(int index);
LPCSTR SymGetSymbolTypeNameByValue(int value);  // "?" for an unknown value

// Line styles 0 "Solid" to 4 "Dash-Dot-Dot" (the pen styles of the same numbers).
// The style of the name (any case); otherwise the "invalid line style" box and -1.
int SymParseLineStyle(LPCSTR name, long line);
int SymGetLineStyleCount();                    // 5
LPCSTR SymGetLineStyleName(int index);         // "" outside 0-4
LPCSTR SymGetLineStyleNameByValue(int value);  // "?" for an unknown value

// The error box captioned "Error: invalid <kind> '<text>'" (and " on line <n>" for a positive
// line) whose body lists the count names, two to a line counting from start (0 or 1; with 1
// the first name stands alone).
void SymReportInvalid(LPCSTR kind, LPCSTR text, const LPCSTR* names, int count, int start,
                      long line);
