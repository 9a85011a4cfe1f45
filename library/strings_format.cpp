// Number formatting and parsing, splitting, word wrapping and the list dump of the Str family.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/strings.h"

namespace {

// A 32-bit number with its separators, or an h:mm:ss text of the largest hours.
char g_numberText[32];
char g_timeText[40];

}  // namespace

LPCSTR StrFormatLongGrouped(std::int32_t value, char separator) {
  std::snprintf(g_numberText, sizeof g_numberText, "%ld", long(value));
  return StrInsertGroupSeparators(g_numberText, separator);
}

LPCSTR StrFormatULongGrouped(std::uint32_t value, char separator) {
  std::snprintf(g_numberText, sizeof g_numberText, "%lu", static_cast<unsigned long>(value));
  return StrInsertGroupSeparators(g_numberText, separator);
}

LPSTR StrFormatFloat(float value, LPSTR out) {
  if (std::isnan(value)) return std::strcpy(out, "nan");
  auto [end, error] = std::to_chars(out, out + 31, value);
  if (error != std::errc()) return std::strcpy(out, "0");
  *end = '\0';
  return out;
}

LPCSTR StrFormatSeconds(double seconds) {
  // Out-of-range doubles would make the conversions below undefined.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) seconds = 0;
  const char* sign = seconds < 0 ? "-" : "";
  seconds = std::fabs(seconds);
  long long hours = static_cast<long long>(seconds / 3600);
  double rest = seconds - double(hours) * 3600;
  int minutes = int(rest / 60);
  int whole = int(rest - minutes * 60);
  std::snprintf(g_timeText, sizeof g_timeText, "%s%lld:%02d:%02d", sign, hours, minutes, whole);
  return g_timeText;
}

namespace {

// The integer of a text that passed StrIsInteger, when it holds one within the bounds.
bool ParseBounded(LPCSTR text, long low, long high, long* value) {
  *value = 0;
  if (!StrIsInteger(text)) return false;
  LPCSTR start = StrSkipBlanks(text);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(start, &end, 10);
  if (end == start || errno == ERANGE || v < low || v > high) return false;
  *value = v;
  return true;
}

}  // namespace

BOOL StrParseShort(LPCSTR text, SHORT* value) {
  long v = 0;
  bool ok = ParseBounded(text, SHRT_MIN, SHRT_MAX, &v);
  *value = SHORT(v);
  return ok;
}

BOOL StrParseLong(LPCSTR text, LONG* value) {
  long v = 0;
  bool ok = ParseBounded(text, INT32_MIN, INT32_MAX, &v);
  *value = LONG(v);
  return ok;
}

BOOL StrParseDouble(LPCSTR text, double* value) {
  *value = 0;
  if (!text || std::sscanf(text, "%lf", value) != 1) {
    *value = 0;
    return FALSE;
  }
  return TRUE;
}

int StrParseFloats(LPSTR text, int n, const StrNamedValue* names, float* values) {
  if (!text) return 0;
  int count = 0;
  char* save = nullptr;
  for (char* token = strtok_r(text, " ,\t", &save); token && count < n;
       token = strtok_r(nullptr, " ,\t", &save)) {
    float v = 0;
    if (std::sscanf(token, "%g", &v) != 1) {
      if (!names || !names[count].name) break;
      if (*names[count].name) {
        if (StrCompareNoCase(token, names[count].name) != 0) break;
        v = names[count].value;
      } else {
        v = 0;
      }
    }
    values[count++] = v;
  }
  return count;
}

int StrSplitAt(LPCSTR text, char c, std::string* left, std::string* right) {
  LPCSTR at = c ? std::strchr(text, c) : nullptr;
  if (!at) {
    if (left) *left = text;
    if (right) right->clear();
    return 0;
  }
  if (left) left->assign(text, size_t(at - text));
  if (right) {
    std::string rest = at + 1;
    StrTrim(rest.data());
    right->assign(rest.c_str());
  }
  return 1;
}

LPSTR StrWordWrap(LPCSTR text, int width) {
  if (!text) return nullptr;
  std::string out;
  size_t lineStart = 0;
  long lastBlank = -1;
  for (LPCSTR p = text; *p; ++p) {
    out += *p;
    if (*p == '\n') {  // a break already there starts a new line
      lineStart = out.size();
      lastBlank = -1;
      continue;
    }
    if (*p == ' ') lastBlank = long(out.size() - 1);
    if (width <= 0 || out.size() - lineStart < size_t(width) || !p[1] || p[1] == '\n') continue;
    if (lastBlank >= 0) {
      out.insert(size_t(lastBlank + 1), "\r\n");
      lineStart = size_t(lastBlank + 3);
    } else {
      out += "\r\n";
      lineStart = out.size();
    }
    lastBlank = -1;
  }
  char* result = static_cast<char*>(std::malloc(out.size() + 11));
  if (result) std::memcpy(result, out.c_str(), out.size() + 1);
  return result;
}

LPCSTR StrDumpList(LPCSTR list, int n, FILE* stream) {
  if (!list) return nullptr;
  for (int i = 0; i < n; ++i) {
    if (!*list) return nullptr;
    std::fprintf(stream, "s=%s\n", list);
    list += std::strlen(list) + 1;
  }
  return *list ? list : nullptr;
}
