// Small operations on zero-terminated byte texts, carrying the conventions of every text format:
// white space, comment lines, double quotes that group a token, commas outside quotes and
// parentheses that count as blanks; strict number parsers and a few formatters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

// White space is blank, tab, line feed, vertical tab, form feed and carriage return; bytes above
// 0x7F are neither white space nor digits. Case folding is ASCII only.
bool StrIsWhite(char c);
bool StrIsDigit(char c);
char StrUpper(char c);
// Compares ignoring ASCII case, like strcmp.
int StrCompareNoCase(LPCSTR a, LPCSTR b);

// Codes that stand for a blank, a tab and a comma inside quotes while a line is split.
constexpr char kStrProtectedBlank = 1;
constexpr char kStrProtectedTab = 2;
constexpr char kStrProtectedComma = 3;

// Tests and searches. Null texts give FALSE, 0 or null.
BOOL StrIsBlank(LPCSTR text);
BOOL StrIsComment(LPCSTR text);  // first non-white character "!" or ";"
LPCSTR StrSkipBlanks(LPCSTR text);
LPSTR StrSkipBlanks(LPSTR text);
LPCSTR StrFindNoCase(LPCSTR text, LPCSTR pattern);
LPSTR StrFindNoCase(LPSTR text, LPCSTR pattern);
int StrCountChar(LPCSTR text, char c);
int StrIndexOfChar(LPCSTR text, char c);  // the length when absent
// Bytes below 0x20, 0x7F and above 0x7F among the first n; the scan stops at the terminator.
BOOL StrIsPlainAscii(LPCSTR text, int n);
int StrCountNonAscii(LPCSTR text, int n);
// An optional sign and digits between optional white space (an empty remainder passes).
BOOL StrIsInteger(LPCSTR text);

// Edits in place; each returns the text (null for a null text). Edits that lengthen the text
// need room in the caller's buffer, as noted.
LPSTR StrReplaceChar(LPSTR text, char from, char to);
LPSTR StrReplaceChars(LPSTR text, LPCSTR set, char to);
LPSTR StrCommasToBlanks(LPSTR text);       // keeps commas inside "..." and (...)
LPSTR StrSqueezeToCommas(LPSTR text);      // runs of white space and commas become one comma
LPSTR StrUnquote(LPSTR text);              // a lone quote mark becomes the empty text
LPSTR StrPadRight(LPSTR text, int width);  // needs width + 1 bytes
LPSTR StrTrimLeft(LPSTR text);
LPSTR StrTrimRight(LPSTR text);
LPSTR StrTrim(LPSTR text);  // trim, unquote, trim again
LPSTR StrReplaceNonAscii(LPSTR text, int n);
// Copies at most n - 1 bytes, zero-fills the rest of the n bytes; the last is always 0.
LPSTR StrCopyN(LPSTR destination, LPCSTR source, int n);
LPSTR StrAppendChar(LPSTR text, char c);  // needs one more byte
LPSTR StrTruncate(LPSTR text, int position);
LPSTR StrDropLastChar(LPSTR text);
LPSTR StrCutAtNewline(LPSTR text);
LPSTR StrProtectQuoted(LPSTR text);
LPSTR StrRestoreProtected(LPSTR text);
// Needs room for (digits - 1) / 3 more bytes. A separator of 0 changes nothing.
LPSTR StrInsertGroupSeparators(LPSTR text, char separator);
// Replaces every occurrence; the search goes on after each inserted replacement. TRUE when
// something was replaced. The buffer version changes nothing and returns FALSE when the result
// would not fit in size bytes.
BOOL StrReplaceAll(std::string& text, LPCSTR pattern, LPCSTR replacement, BOOL ignoreCase);
BOOL StrReplaceAll(LPSTR text, int size, LPCSTR pattern, LPCSTR replacement, BOOL ignoreCase);

// Formatting into static buffers that the next call of the same kind overwrites.
LPCSTR StrFormatLongGrouped(std::int32_t value, char separator);
LPCSTR StrFormatULongGrouped(std::uint32_t value, char separator);
LPCSTR StrFormatSeconds(double seconds);  // h:mm:ss
// The shortest text that reads back to the same float ("5234567", "0.1", "1e-07"); out holds
// at least 32 bytes.
LPSTR StrFormatFloat(float value, LPSTR out);

// Parsers: on failure the out value is 0 and the result FALSE. Integers must pass
// StrIsInteger and fit their type; the double parser reads a leading number only.
BOOL StrParseShort(LPCSTR text, SHORT* value);
BOOL StrParseLong(LPCSTR text, LONG* value);
BOOL StrParseDouble(LPCSTR text, double* value);

// The value a non-numeric token may stand for at one position: a null name stops parsing, the
// empty name takes any word as 0, any other name must match ignoring case.
struct StrNamedValue {
  LPCSTR name;
  float value;
};
// Splits the text (which it changes) at blanks, commas and tabs and reads up to n floats;
// names may stand for values through the table (one entry per position, or null). Returns the
// number of values stored.
int StrParseFloats(LPSTR text, int n, const StrNamedValue* names, float* values);

// Splits at the first c: the part before goes untrimmed to left, the part after to right
// through StrTrim. Without c the whole text is left and right is empty. Non-zero when found.
int StrSplitAt(LPCSTR text, char c, std::string* left, std::string* right);

// The text with "\r\n" breaks so that no line is longer than width; allocated with malloc (free
// it with MemFree), null when memory runs out.
LPSTR StrWordWrap(LPCSTR text, int width);

// Prints up to n members of a list of zero-ended texts (ended by an empty member) as "s=%s\n";
// the first member not printed, or null when the list ended.
LPCSTR StrDumpList(LPCSTR list, int n, FILE* stream = stdout);

// A line split into tokens by the shared conventions: commas outside quotes and parentheses are
// blanks, double quotes group a token that holds blanks (and are removed).
std::vector<std::string> StrSplitTokens(LPCSTR line);
