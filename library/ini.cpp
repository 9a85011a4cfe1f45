// INI description files read through the profile service, with the "@" references between
// them, configuration look-up, multi-value entries and error texts; and the small helpers.
#include "library/ini.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/shell.h"
#include "library/strings.h"
#include "platform/profile.h"

namespace {

// More files than any sane chain of description files; the list of files searched ends cycles.
const int kMaxChain = 64;

LONG g_nextUniqueId = 0;

// The name the profile service opens: a name with a directory is found as this system names it
// (drive mapped, letter case and separators as on disk); a bare name stays bare, for the
// configuration folder.
std::string ServiceName(LPCSTR file) {
  std::string found;
  if (PathHasDirectory(file) && PathFindExisting(file, &found)) return found;
  return file;
}

// The full name of a bare one, in the configuration folder.
std::string InConfigFolder(LPCSTR file) {
  char folder[MAX_PATH];
  UINT n = GetWindowsDirectory(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return file;
  return std::string(folder) + "/" + file;
}

// Two names of one file compare equal here, whatever their case, separators or links.
std::string Identity(const std::string& file) {
  std::string found;
  if (!PathFindExisting(file.c_str(), &found)) return file;
  char real[PATH_MAX];
  return realpath(found.c_str(), real) ? real : found;
}

void Read(LPCSTR section, LPCSTR key, std::vector<char>* value, const std::string& file) {
  GetPrivateProfileString(section, key, "", value->data(), DWORD(value->size()),
                          ServiceName(file.c_str()).c_str());
}

// The file named by an "@" reference of this one, or empty (with FALSE) when there is none.
bool Reference(LPCSTR section, LPCSTR key, bool literal, std::vector<char>* value,
               const std::string& file, std::string* next) {
  Read(section, key, value, file);
  if (value->at(0)) {
    if (literal || value->at(0) != '@') return false;
    *next = value->data() + 1;
    return true;
  }
  Read(section, "@", value, file);
  if (!value->at(0)) Read("@", "@", value, file);
  *next = value->data();
  return value->at(0) != '\0';
}

bool LocateConfig(LPCSTR name, std::string* file) {
  if (PathHasDirectory(name)) {
    *file = name;
    return FileCheckInput(name, "config") == 0;
  }
  std::string own = InConfigFolder(name);
  std::string beside = std::string(PathGetProgramDir()) + name;
  for (const std::string& candidate : {own, beside}) {
    if (!FileIsMissing(candidate.c_str())) {
      *file = candidate;
      return true;
    }
  }
  FileCheckInput(own.c_str(), "config");
  FileCheckInput(beside.c_str(), "config");
  return false;
}

}  // namespace

BOOL IniHasValue(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                 LPCSTR file) {
  if (!buffer || size <= 0 || !file) return FALSE;
  std::string fallback = defaultValue ? defaultValue : "";
  GetPrivateProfileString(section, key, fallback.c_str(), buffer, DWORD(size),
                          ServiceName(file).c_str());
  // A default longer than the buffer comes back cut.
  return fallback.compare(0, size_t(size - 1), buffer) != 0;
}

BOOL IniReadString(LPCSTR section, LPCSTR key, LPSTR buffer, int size, LPCSTR file) {
  bool literal = size < 0;
  int n = literal ? -size : size;
  if (!buffer || n <= 0 || !file) return FALSE;
  buffer[0] = '\0';
  // Read whole, so that a file name is never cut by a small result buffer.
  std::vector<char> value(size_t(n > MAX_PATH ? n : MAX_PATH));
  std::string searched = PathHasDirectory(file) ? file : InConfigFolder(file);
  std::vector<std::string> visited;
  for (int step = 0; step < kMaxChain; ++step) {
    std::string identity = Identity(searched);
    for (const std::string& seen : visited)
      if (seen == identity) return FALSE;
    visited.push_back(identity);
    std::string next;
    if (!Reference(section, key, literal, &value, searched, &next)) {
      if (!value[0]) return FALSE;
      StrCopyN(buffer, value.data(), n);
      return TRUE;
    }
    char path[MAX_PATH];
    StrCopyN(path, next.c_str(), MAX_PATH);
    PathMakeAbsolute(searched.c_str(), path);
    if (FileCheckInput(path, "parameter") != 0) return FALSE;
    searched = path;
  }
  return FALSE;
}

BOOL IniReadConfig(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                   LPCSTR file) {
  std::string found;
  if (!LocateConfig(file, &found)) MsgFatalExitF(nullptr);
  return IniHasValue(section, key, defaultValue, buffer, size, found.c_str());
}

BOOL IniReadValues(LPCSTR file, LPCSTR section, LPCSTR key, int count, LPCSTR format, ...) {
  char text[1024];
  IniReadConfig(section, key, "", text, sizeof text, file);
  if (StrIsBlank(text)) {
    MsgError(MsgGetProgramCaption(), "section '[%s]', entry '%s=' not found in '%s'\n", section,
             key, file);
    return FALSE;
  }
  char scanned[sizeof text];
  std::memcpy(scanned, text, sizeof text);
  StrCommasToBlanks(scanned);
  va_list args;
  va_start(args, format);
  int got = std::vsscanf(scanned, format, args);
  va_end(args);
  if (got == count) return TRUE;
  MsgError(MsgGetProgramCaption(),
           "while reading %d values associated with entry '%s=' in\n\tsection '[%s]' of '%s'\n"
           "\t%c%s%c\n",
           count, key, section, file, '"', text, '"');
  return FALSE;
}

BOOL IniReadRequired(LPCSTR section, LPCSTR key, LPSTR buffer, int size, LPCSTR file) {
  if (IniHasValue(section, key, "", buffer, size, file)) return TRUE;
  MsgError("Missing Entry", "[%s]\n%s=???\nin file %s", section, key, file);
  return FALSE;
}

int IniReportError(LPCSTR file, LPCSTR section, LPCSTR entry, LPCSTR message) {
  std::string caption = std::string("Error Reading File ") + file;
  return MsgError(caption.c_str(), "error occurred on entry '%s' of section [%s]:\n%s",
                  entry ? entry : "<<<all>>>", section, message);
}

void SwapShorts(SHORT* a, SHORT* b) {
  SHORT t = *a;
  *a = *b;
  *b = t;
}

void SwapFloats(float* a, float* b) {
  float t = *a;
  *a = *b;
  *b = t;
}

LPCSTR TimeFormatNow() {
  static char text[64];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d:%02d", local.tm_year, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

int DateDayOfWeek(LONG year, LONG month, LONG day) {
  static const int kCorrection[12] = {0, 1, -1, 0, 0, 1, 1, 2, 3, 3, 4, 4};
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0) return -1;
  // 64 bits and floored division: large years do not overflow, and year 0 (before which
  // y - 1 is negative) still gives its weekday.
  auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); };
  std::int64_t y = std::int64_t(year) - 1;
  std::int64_t n = 365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400);
  n += 30 * (month - 1) + kCorrection[month - 1] + day;
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (leap && month >= 3) n += 1;
  return int(((n % 7) + 7) % 7);
}

void SetNextUniqueId(LONG value) { g_nextUniqueId = value; }

LONG GetNextUniqueId() {
  LONG id = g_nextUniqueId;
  g_nextUniqueId = LONG(std::uint32_t(id) + 1u);
  return id;
}

IniKeyList* IniKeyListNew(IniKeyList* list) {
  if (!list) list = new IniKeyList;
  list->keys = nullptr;
  return list;
}

void IniKeyListClear(IniKeyList* list) { list->keys = MemFreeString(list->keys); }

void IniKeyListDelete(IniKeyList* list, int flags) {
  if (!list) return;
  IniKeyListClear(list);
  if (flags & 1) delete list;
}

LPSTR IniReadSectionKeys(IniKeyList* list, LPCSTR section, LPCSTR file) {
  IniKeyListClear(list);
  // The service answers size - 2 when the list was cut: grow and read again.
  for (DWORD size = 720;; size += 120) {
    list->keys = static_cast<char*>(MemRealloc(list->keys, long(size)));
    DWORD got = GetPrivateProfileString(section, nullptr, "", list->keys, size, file);
    if (got == 0) {
      list->keys[0] = list->keys[1] = '\0';
      break;
    }
    if (got != size - 2) break;
  }
  return list->keys;
}
