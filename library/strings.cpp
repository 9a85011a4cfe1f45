// Tests, searches and in-place edits of byte texts.
#include "library/strings.h"

#include <cstring>

bool StrIsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool StrIsDigit(char c) { return c >= '0' && c <= '9'; }

char StrUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

int StrCompareNoCase(LPCSTR a, LPCSTR b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(StrUpper(*a));
    unsigned char y = static_cast<unsigned char>(StrUpper(*b));
    if (x != y || !x) return int(x) - int(y);
  }
}

namespace {

bool IsNonAscii(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u >= 0x7F;
}

}  // namespace

BOOL StrIsBlank(LPCSTR text) {
  if (!text) return FALSE;
  return *StrSkipBlanks(text) == '\0';
}

BOOL StrIsComment(LPCSTR text) {
  if (!text) return FALSE;
  char c = *StrSkipBlanks(text);
  return c == '!' || c == ';';
}

LPCSTR StrSkipBlanks(LPCSTR text) {
  if (!text) return nullptr;
  while (StrIsWhite(*text)) ++text;
  return text;
}

LPSTR StrSkipBlanks(LPSTR text) {
  return const_cast<LPSTR>(StrSkipBlanks(static_cast<LPCSTR>(text)));
}

LPCSTR StrFindNoCase(LPCSTR text, LPCSTR pattern) {
  if (!text || !pattern) return nullptr;
  size_t n = std::strlen(pattern);
  for (LPCSTR p = text;; ++p) {
    size_t i = 0;
    while (i < n && p[i] && StrUpper(p[i]) == StrUpper(pattern[i])) ++i;
    if (i == n) return p;
    if (!*p) return nullptr;
  }
}

LPSTR StrFindNoCase(LPSTR text, LPCSTR pattern) {
  return const_cast<LPSTR>(StrFindNoCase(static_cast<LPCSTR>(text), pattern));
}

int StrCountChar(LPCSTR text, char c) {
  if (!text) return 0;
  int count = 0;
  for (; *text; ++text) count += *text == c;
  return count;
}

int StrIndexOfChar(LPCSTR text, char c) {
  if (!text) return 0;
  LPCSTR p = std::strchr(text, c);
  return int(p && c ? p - text : std::strlen(text));
}

BOOL StrIsPlainAscii(LPCSTR text, int n) { return text && StrCountNonAscii(text, n) == 0; }

int StrCountNonAscii(LPCSTR text, int n) {
  if (!text) return 0;
  int count = 0;
  for (int i = 0; i < n && text[i]; ++i) count += IsNonAscii(text[i]);
  return count;
}

BOOL StrIsInteger(LPCSTR text) {
  if (!text) return FALSE;
  LPCSTR p = StrSkipBlanks(text);
  if (*p == '+' || *p == '-') ++p;
  while (StrIsDigit(*p)) ++p;
  return StrIsBlank(p);
}

LPSTR StrReplaceChar(LPSTR text, char from, char to) {
  if (!text) return nullptr;
  for (LPSTR p = text; *p; ++p)
    if (*p == from) *p = to;
  return text;
}

LPSTR StrReplaceChars(LPSTR text, LPCSTR set, char to) {
  if (!text || !set) return text;
  for (LPSTR p = text; *p; ++p)
    if (std::strchr(set, *p)) *p = to;
  return text;
}

LPSTR StrCommasToBlanks(LPSTR text) {
  if (!text) return nullptr;
  bool quoted = false, bracketed = false;
  for (LPSTR p = text; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
    } else if (!quoted && *p == '(') {
      bracketed = true;
    } else if (!quoted && *p == ')') {
      bracketed = false;  // no nesting: the first ")" ends the protection
    } else if (*p == ',' && !quoted && !bracketed) {
      *p = ' ';
    }
  }
  return text;
}

LPSTR StrSqueezeToCommas(LPSTR text) {
  if (!text) return nullptr;
  LPSTR out = text;
  bool pending = false;
  for (LPCSTR p = text; *p; ++p) {
    if (StrIsWhite(*p) || *p == ',') {
      pending = out != text;
      continue;
    }
    if (pending) *out++ = ',';
    pending = false;
    *out++ = *p;
  }
  *out = '\0';
  return text;
}

LPSTR StrUnquote(LPSTR text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  if (n == 0 || (text[0] != '"' && text[0] != '\'')) return text;
  if (n == 1) {
    text[0] = '\0';
  } else if (text[n - 1] == text[0]) {
    std::memmove(text, text + 1, n - 2);
    text[n - 2] = '\0';
  }
  return text;
}

LPSTR StrPadRight(LPSTR text, int width) {
  if (!text) return nullptr;
  if (width < 0) width = 0;
  size_t n = std::strlen(text);
  for (; n < size_t(width); ++n) text[n] = ' ';
  text[width] = '\0';
  return text;
}

LPSTR StrTrimLeft(LPSTR text) {
  if (!text) return nullptr;
  LPSTR start = StrSkipBlanks(text);
  if (start != text) std::memmove(text, start, std::strlen(start) + 1);
  return text;
}

LPSTR StrTrimRight(LPSTR text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  while (n > 0 && StrIsWhite(text[n - 1])) --n;
  text[n] = '\0';
  return text;
}

LPSTR StrTrim(LPSTR text) {
  StrTrimLeft(StrTrimRight(text));
  StrUnquote(text);
  return StrTrimLeft(StrTrimRight(text));
}

LPSTR StrReplaceNonAscii(LPSTR text, int n) {
  if (!text) return nullptr;
  for (int i = 0; i < n && text[i]; ++i)
    if (IsNonAscii(text[i])) text[i] = '?';
  return text;
}

LPSTR StrCopyN(LPSTR destination, LPCSTR source, int n) {
  if (!destination || n <= 0) return destination;
  std::strncpy(destination, source ? source : "", size_t(n));
  destination[n - 1] = '\0';
  return destination;
}

LPSTR StrAppendChar(LPSTR text, char c) {
  size_t n = std::strlen(text);
  text[n] = c;
  text[n + 1] = '\0';
  return text;
}

LPSTR StrTruncate(LPSTR text, int position) {
  if (text && position >= 0 && std::strlen(text) > size_t(position)) text[position] = '\0';
  return text;
}

LPSTR StrDropLastChar(LPSTR text) {
  size_t n = std::strlen(text);
  if (n > 0) text[n - 1] = '\0';
  return text;
}

LPSTR StrCutAtNewline(LPSTR text) {
  if (LPSTR p = std::strchr(text, '\n')) *p = '\0';
  return text;
}

LPSTR StrProtectQuoted(LPSTR text) {
  LPSTR out = text;
  bool quoted = false;
  for (LPCSTR p = text; *p; ++p) {
    char c = *p;
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted && c == ' ') c = kStrProtectedBlank;
    if (quoted && c == '\t') c = kStrProtectedTab;
    if (quoted && c == ',') c = kStrProtectedComma;
    *out++ = c;
  }
  *out = '\0';
  return text;
}

LPSTR StrRestoreProtected(LPSTR text) {
  for (LPSTR p = text; *p; ++p) {
    if (*p == kStrProtectedBlank) *p = ' ';
    if (*p == kStrProtectedTab) *p = '\t';
    if (*p == kStrProtectedComma) *p = ',';
  }
  return text;
}

LPSTR StrInsertGroupSeparators(LPSTR text, char separator) {
  if (!text || !separator) return text;
  LPSTR digits = *text == '-' ? text + 1 : text;
  int count = int(std::strlen(digits));
  if (count < 2) return text;
  int added = (count - 1) / 3;
  digits[count + added] = '\0';
  // From the end towards the start, a separator after every third digit.
  for (int from = count - 1, to = count + added - 1, run = 0; from >= 0; --from) {
    digits[to--] = digits[from];
    if (++run == 3 && from > 0) {
      digits[to--] = separator;
      run = 0;
    }
  }
  return text;
}

BOOL StrReplaceAll(std::string& text, LPCSTR pattern, LPCSTR replacement, BOOL ignoreCase) {
  if (!pattern || !*pattern) return FALSE;
  const std::string with = replacement ? replacement : "";
  const size_t n = std::strlen(pattern);
  BOOL replaced = FALSE;
  for (size_t at = 0; at <= text.size();) {
    size_t found;
    if (ignoreCase) {
      LPCSTR p = StrFindNoCase(text.c_str() + at, pattern);
      found = p ? size_t(p - text.c_str()) : std::string::npos;
    } else {
      found = text.find(pattern, at);
    }
    if (found == std::string::npos) break;
    text.replace(found, n, with);
    at = found + with.size();
    replaced = TRUE;
  }
  return replaced;
}

BOOL StrReplaceAll(LPSTR text, int size, LPCSTR pattern, LPCSTR replacement, BOOL ignoreCase) {
  if (!text) return FALSE;
  std::string work = text;
  if (!StrReplaceAll(work, pattern, replacement, ignoreCase)) return FALSE;
  if (work.size() + 1 > size_t(size)) return FALSE;
  std::memcpy(text, work.c_str(), work.size() + 1);
  return TRUE;
}

std::vector<std::string> StrSplitTokens(LPCSTR line) {
  std::vector<std::string> tokens;
  if (!line) return tokens;
  std::string work = line;
  StrProtectQuoted(StrCommasToBlanks(work.data()));
  work.resize(std::strlen(work.c_str()));
  size_t i = 0;
  while (i < work.size()) {
    while (i < work.size() && StrIsWhite(work[i])) ++i;
    size_t start = i;
    while (i < work.size() && !StrIsWhite(work[i])) ++i;
    if (i > start) {
      std::string token = work.substr(start, i - start);
      StrRestoreProtected(token.data());
      tokens.push_back(token);
    }
  }
  return tokens;
}
