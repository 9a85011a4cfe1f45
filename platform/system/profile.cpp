// The private-profile service over plain INI files: the file is read afresh on every call, so
// that a file edited by hand or by another copy is seen at once, and written whole beside the
// old one, which a rename then replaces.
#include "platform/profile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/findfile.h"

namespace {

// Reads and changes INI files as a list of lines, with Parse alone deciding what a line means. A
// read goes through LoadFile, FindSection and FindKey, and CopyText or CopyList fits the result to
// the caller's buffer. A write takes its target from WritePath, lets Edit touch only the lines
// concerned and hands the list to WriteLines. No file content is kept between calls. This constant
// marks "not found" for the searches and "to the end" for Trim.
const size_t kNone = size_t(-1);

// One line of the file with its own line end, so that a rewrite keeps every other line as it was.
struct Line {
  // Holds no line end, so joining text and end over all lines gives the file's bytes back.
  std::string text;
  std::string end;  // "\r\n", "\n" or empty (the last line of a file without a final line end)
};

// Blank lines, comments and lines without an equals sign are kOther; only kKey fills in the value.
struct Parsed {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string name;
  std::string value;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Works on the half-open range from..to; a range of blanks gives an empty string.
std::string Trim(const std::string& text, size_t from = 0, size_t to = kNone) {
  if (to == kNone) to = text.size();
  while (from < to && IsBlank(text[from])) ++from;
  while (to > from && IsBlank(text[to - 1])) --to;
  return text.substr(from, to - from);
}

bool SameName(const std::string& a, LPCSTR b) { return strcasecmp(a.c_str(), b) == 0; }

Parsed Parse(const std::string& text) {
  Parsed out;
  std::string line = Trim(text);
  // A semicolon starts a comment only at the beginning of a line: "a=1 ; x" has the value "1 ; x".
  if (line.empty() || line[0] == ';') return out;
  if (line[0] == '[') {
    size_t close = line.find(']');
    out.kind = Parsed::kSection;
    // Without a closing bracket the rest of the line is the name.
    out.name = Trim(line, 1, close == std::string::npos ? line.size() : close);
    return out;
  }
  // The first equals sign splits the line, so "a=b=c" is key "a" with value "b=c".
  size_t equals = line.find('=');
  if (equals == std::string::npos) return out;
  out.kind = Parsed::kKey;
  out.name = Trim(line, 0, equals);
  out.value = Trim(line, equals + 1);
  const std::string& v = out.value;
  // One pair of matching quotes is removed, after trimming, so blanks inside the quotes survive.
  // The size test keeps a lone quote from being taken for a pair.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
    out.value = v.substr(1, v.size() - 2);
  return out;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Relative values of either variable are passed over. An empty result means that bare file names
// have no place to live.
std::string ConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/kestrov";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/kestrov";
  return "";
}

bool IsBareName(LPCSTR file) { return !std::strchr(file, '/') && !std::strchr(file, '\\'); }

// The name as it must be opened; empty when there is no such place.
std::string ProfilePath(LPCSTR file) {
  if (!file || !*file) return "";
  if (!IsBareName(file)) return file;
  std::string folder = ConfigFolder();
  return folder.empty() ? "" : folder + "/" + file;
}

// Appends to the list and adds nothing when opening or reading fails.
bool ReadLines(const std::string& path, std::vector<Line>* lines) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  std::string text;
  char chunk[8192];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
  bool ok = !std::ferror(in);
  std::fclose(in);
  size_t start = 0;
  while (ok && start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines->push_back({text.substr(start), ""});
      break;
    }
    // The test against start keeps an empty line from looking at the line before it. "a\r\nb"
    // gives "a" with "\r\n" and "b" with no end.
    bool crlf = nl > start && text[nl - 1] == '\r';
    lines->push_back({text.substr(start, nl - start - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"});
    start = nl + 1;
  }
  return ok;
}

bool LoadFile(LPCSTR file, std::vector<Line>* lines) {
  std::string found;
  return PlatformFindExisting(ProfilePath(file), &found) && ReadLines(found, lines);
}

// The header line of the first section of that name, or kNone; the section ends at the next
// header.
size_t FindSection(const std::vector<Line>& lines, LPCSTR section, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    Parsed p = Parse(lines[i].text);
    if (p.kind == Parsed::kSection && SameName(p.name, section)) return i;
  }
  return kNone;
}

// Starts past the header itself; for the last section it gives the number of lines.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
  size_t i = header + 1;
  while (i < lines.size() && Parse(lines[i].text).kind != Parsed::kSection) ++i;
  return i;
}

// The first of several equal keys wins, and only the section under this header is searched.
size_t FindKey(const std::vector<Line>& lines, size_t header, LPCSTR key) {
  for (size_t i = header + 1, end = SectionEnd(lines, header); i < end; ++i) {
    Parsed p = Parse(lines[i].text);
    if (p.kind == Parsed::kKey && SameName(p.name, key)) return i;
  }
  return kNone;
}

// The size must be at least 1, or size - 1 would wrap; GetPrivateProfileString turns 0 away.
// "hello" with size 4 gives "hel" and returns 3.
DWORD CopyText(const std::string& text, LPSTR buffer, DWORD size) {
  DWORD n = DWORD(std::min<size_t>(text.size(), size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

// Names each ending in a zero byte, one more zero at the end; cut to fit, giving size - 2.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  // "a" and "bc" make 5 bytes and need a size of 6. With size 5, the first 3 bytes and two zeros
  // are stored, and 3 is returned.
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    // An empty list has no name to supply the first of the two closing zeros, so it is written
    // here.
    if (list.empty() && size >= 2) buffer[1] = '\0';
    return DWORD(list.size());
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = buffer[size - 1] = '\0';
  return size - 2;
}

// With a null section this lists the section names of the whole file, else the keys of the first
// section of that name. Repeated names are listed again.
std::vector<std::string> ListNames(const std::vector<Line>& lines, LPCSTR section) {
  std::vector<std::string> names;
  size_t header = section ? FindSection(lines, section) : kNone;
  if (section && header == kNone) return names;
  size_t from = section ? header + 1 : 0;
  size_t to = section ? SectionEnd(lines, header) : lines.size();
  Parsed::Kind wanted = section ? Parsed::kKey : Parsed::kSection;
  for (size_t i = from; i < to; ++i) {
    Parsed p = Parse(lines[i].text);
    if (p.kind == wanted) names.push_back(p.name);
  }
  return names;
}

bool HasLineBreak(LPCSTR text) { return text && std::strpbrk(text, "\r\n"); }

// New lines follow the style of the file's first line; an empty file, or a single line without an
// end, gets "\r\n".
std::string LineEndOf(const std::vector<Line>& lines) {
  return lines.empty() || lines[0].end.empty() ? "\r\n" : lines[0].end;
}

// Applies the change to the lines; false when nothing changed.
bool Edit(std::vector<Line>* lines, LPCSTR section, LPCSTR key, LPCSTR value) {
  std::vector<Line>& ls = *lines;
  size_t header = FindSection(ls, section);
  if (!key) {
    if (header == kNone) return false;
    // Removes every section of that name. After the erase, the same index holds the line that
    // followed the section, so the search goes on from there without skipping one.
    for (; header != kNone; header = FindSection(ls, section, header))
      ls.erase(ls.begin() + long(header), ls.begin() + long(SectionEnd(ls, header)));
    return true;
  }
  if (!value) {
    bool changed = false;
    // Removes each repeat of the key, but only in the first section of that name.
    for (size_t at; header != kNone && (at = FindKey(ls, header, key)) != kNone; changed = true)
      ls.erase(ls.begin() + long(at));
    return changed;
  }
  std::string end = LineEndOf(ls);
  if (header == kNone) {
    // Without an end on the last line, the new header would be joined to it.
    if (!ls.empty() && ls.back().end.empty()) ls.back().end = end;
    if (!ls.empty() && !Trim(ls.back().text).empty()) ls.push_back({"", end});
    ls.push_back({"[" + std::string(section) + "]", end});
    ls.push_back({std::string(key) + "=" + value, end});
    return true;
  }
  size_t at = FindKey(ls, header, key);
  if (at != kNone) {
    // Keeps the name as the file spells it but drops blanks around the equals sign: "Name = 1" set
    // to 2 becomes "Name=2". An identical line counts as no change, which spares the rewrite.
    std::string newText = Parse(ls[at].text).name + "=" + value;
    if (newText == ls[at].text) return false;
    ls[at].text = newText;
    return true;
  }
  // The new key goes behind the section's last key, or behind the header if it has none, so blank
  // lines and comments before the next section stay where they are.
  size_t after = header;
  for (size_t i = header + 1, stop = SectionEnd(ls, header); i < stop; ++i)
    if (Parse(ls[i].text).kind == Parsed::kKey) after = i;
  if (ls[after].end.empty()) ls[after].end = end;
  ls.insert(ls.begin() + long(after) + 1, Line{std::string(key) + "=" + value, end});
  return true;
}

// Where a write goes: the existing file (through any link), else the name in its folder as
// found; a bare name's folder is made when missing.
bool WritePath(LPCSTR file, std::string* path) {
  std::string name = ProfilePath(file), found;
  if (name.empty()) return false;
  if (PlatformFindExisting(name, &found)) {
    // Renaming onto a symbolic link would replace the link and leave its target as it was, so the
    // target's own path is used.
    char real[PATH_MAX];
    *path = realpath(found.c_str(), real) ? real : found;
    return true;
  }
  size_t slash = name.find_last_of(IsBareName(file) ? "/" : "/\\");
  std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
  // For "/x.ini" the part before the slash is empty, though the folder is the root.
  if (slash == 0) folder = "/";
  if (IsBareName(file)) {
    // The error is not looked at, because the search for the folder below fails if it could not be
    // made.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
  }
  if (!PlatformFindExisting(folder, &found)) return false;
  *path = found + (found.back() == '/' ? "" : "/") + name.substr(slash + 1);
  return true;
}

// mkstemp creates files that only their owner can use, so the old file's mode is carried over, or
// a new file gets what the umask allows: 0644 for a mask of 022.
mode_t ModeFor(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  // The mask can be read only by setting it, hence the second call that puts it back.
  mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteLines(const std::string& path, const std::vector<Line>& lines) {
  // The temporary file shares the target's folder because rename cannot cross file systems.
  // Readers see either the old file or the complete new one.
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  std::string text;
  for (const Line& line : lines) text += line.text + line.end;
  bool ok = fchmod(fd, ModeFor(path)) == 0;
  // write may take fewer bytes than asked, so it goes on from where the last call stopped.
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  // close stands first so that the descriptor is released even after a failed write.
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                              DWORD size, LPCSTR file) {
  if (!buffer || size == 0) return 0;
  std::vector<Line> lines;
  bool loaded = LoadFile(file, &lines);
  // A null section asks for the section names, whatever the key; a null key asks for the section's
  // keys.
  if (!section || !key)
    return CopyList(loaded ? ListNames(lines, section) : std::vector<std::string>{}, buffer, size);
  size_t header = loaded ? FindSection(lines, section) : kNone;
  size_t at = header == kNone ? kNone : FindKey(lines, header, key);
  // The default serves only a missing key; a key with an empty value gives an empty string.
  if (at == kNone) return CopyText(defaultValue ? defaultValue : "", buffer, size);
  return CopyText(Parse(lines[at].text).value, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
  char text[64];
  GetPrivateProfileString(section, key, "", text, sizeof text, file);
  // The empty default above makes a missing key look like an empty value, and both give
  // defaultValue. Text that does not start with a number gives 0, and "12abc" gives 12.
  if (!key || !*text) return UINT(defaultValue);
  long value = std::strtol(text, nullptr, 10);
  return UINT(value);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) return !key && !value;  // nothing is held back to be flushed
  // Such text would read back as something else: key "a=b" with value "c" would be stored as
  // "a=b=c", which is key "a" with value "b=c".
  if (!file || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      (key && std::strchr(key, '=')))
    return FALSE;
  std::string path;
  if (!WritePath(file, &path)) return FALSE;
  std::vector<Line> lines;
  bool exists = Exists(path);
  // Going on with no lines here would replace an existing file by the new key alone.
  if (exists && !ReadLines(path, &lines)) return FALSE;
  // Removing something from a file that does not exist succeeds without creating it.
  if (!exists && (!key || !value)) return TRUE;
  if (!Edit(&lines, section, key, value)) return TRUE;
  return WriteLines(path, lines);
}

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, "WIN.INI");
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
  std::string folder = ConfigFolder();
  if (folder.empty()) return 0;
  // Here the result counts the closing zero, but on success it does not. A folder of 20 characters
  // returns 20 for size 21, and 21 for size 20 with nothing stored.
  if (!buffer || folder.size() + 1 > size) return UINT(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return UINT(folder.size());
}
