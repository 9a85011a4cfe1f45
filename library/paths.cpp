// Splitting, joining and completing paths in either separator style.
#include "library/paths.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "library/shell.h"
#include "library/strings.h"

// Takes paths apart and puts them together as text, whichever of the two separators they use. Most
// functions split a path with PathSplit, change some of the parts, rejoin them with PathJoin and
// put the result back into the caller's buffer through Store. PathMakeAbsolute does the most: it
// completes a path from a reference or the current directory, brings its separators to one style
// and resolves its dot steps. Apart from the directory tests and the current directory, nothing
// here asks the file system.
bool PathIsSeparator(char c) { return c == '\\' || c == '/'; }

namespace {

// An empty path fails the letter test, so path[1] is not read past its end.
bool HasDriveLetter(LPCSTR path) {
  char c = StrUpper(path[0]);
  return c >= 'A' && c <= 'Z' && path[1] == ':';
}

// "\" for a text written in DOS form (a back-slash or a drive, no slash), else "/".
char SeparatorOf(const std::string& text) {
  if (text.find('/') != std::string::npos) return '/';
  if (text.find('\\') != std::string::npos) return '\\';
  return HasDriveLetter(text.c_str()) ? '\\' : '/';
}

std::string WithSeparators(std::string text, char separator) {
  for (char& c : text)
    if (PathIsSeparator(c)) c = separator;
  return text;
}

// The path must be a buffer of MAX_PATH bytes. Callers build the whole result in a separate string
// first, so the same buffer can be both input and output.
void Store(LPSTR path, const std::string& text) { StrCopyN(path, text.c_str(), MAX_PATH); }

bool SameNoCase(const std::string& a, const std::string& b) {
  return StrCompareNoCase(a.c_str(), b.c_str()) == 0;
}

std::string CurrentDirectory() {
  char buffer[MAX_PATH];
  // Fails also when the directory is too long for the buffer; the empty result then leaves the
  // path relative.
  if (!getcwd(buffer, sizeof buffer)) return "";
  std::string dir = buffer;
  if (dir.empty() || !PathIsSeparator(dir.back())) dir += '/';
  return dir;
}

// Resolves "." and ".." steps of a directory (ending in a separator); ".." never climbs above
// the root of an absolute directory, and stays in front of a relative one.
std::string Normalise(const std::string& directory, char separator) {
  bool absolute = !directory.empty() && PathIsSeparator(directory[0]);
  std::vector<std::string> steps;
  size_t i = 0;
  while (i < directory.size()) {
    size_t end = i;
    while (end < directory.size() && !PathIsSeparator(directory[end])) ++end;
    std::string step = directory.substr(i, end - i);
    i = end + 1;
    // Empty steps come from doubled separators, which thus collapse into one.
    if (step.empty() || step == ".") continue;
    // "/a/./b/../c/" gives "/a/c/" and "/../x/" gives "/x/". In a relative directory a ".." with
    // nothing left to remove is kept: "a/../../b/" gives "../b/".
    if (step == ".." && !steps.empty() && steps.back() != "..") {
      steps.pop_back();
    } else if (step != ".." || !absolute) {
      steps.push_back(step);
    }
  }
  std::string out = absolute ? std::string(1, separator) : "";
  for (const std::string& step : steps) out += step + separator;
  return out;
}

}  // namespace

// "c:\data\map.v2.grd" splits into "c:", "\data\", "map.v2" and ".grd"; joined in that order the
// parts give the text back. A null path gives four empty parts.
PathParts PathSplit(LPCSTR path) {
  PathParts parts;
  std::string text = path ? path : "";
  size_t start = 0;
  if (HasDriveLetter(text.c_str())) {
    parts.drive = text.substr(0, 2);
    start = 2;
  }
  size_t last = text.find_last_of("\\/");
  size_t nameStart = start;
  if (last != std::string::npos && last >= start) {
    parts.directory = text.substr(start, last + 1 - start);
    nameStart = last + 1;
  }
  std::string file = text.substr(nameStart);
  // Searched in the file name only, so a dot in a directory does not count. A name such as
  // ".profile" is all extension, with an empty name.
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    parts.name = file;
  } else {
    parts.name = file.substr(0, dot);
    parts.extension = file.substr(dot);
  }
  return parts;
}

std::string PathJoin(const PathParts& parts) {
  std::string out = parts.drive + parts.directory;
  // A drive without a directory gets no separator: "c:" and "x" join to "c:x", which is not the
  // same place as "c:\x".
  if (!parts.directory.empty() && !PathIsSeparator(parts.directory.back()))
    out += SeparatorOf(parts.drive + parts.directory);
  out += parts.name;
  if (!parts.extension.empty() && parts.extension[0] != '.') out += '.';
  return out + parts.extension;
}

LPSTR PathToBackslashes(LPSTR path) { return StrReplaceChar(path, '/', '\\'); }
LPSTR PathToSlashes(LPSTR path) { return StrReplaceChar(path, '\\', '/'); }

LPCSTR PathGetFileName(LPCSTR path) {
  LPCSTR last = nullptr;
  for (LPCSTR p = path; *p; ++p)
    if (PathIsSeparator(*p)) last = p;
  // Without a separator the drive's colon ends the prefix: "c:x" gives "x". The result points into
  // path, not to a copy.
  if (!last) last = std::strrchr(path, ':');
  if (!last || last == path) return path;
  return last + 1;
}

// A drive alone counts, so "c:x" gives TRUE.
BOOL PathHasDirectory(LPCSTR path) { return std::strpbrk(path, "/:\\") != nullptr; }

// With the reference "c:\maps\a.map", the path "../grids/b.grd" becomes "\maps\..\grids\" plus its
// name, and ends as "c:\grids\b.grd".
LPSTR PathMakeAbsolute(LPCSTR reference, LPSTR path) {
  PathParts own = PathSplit(path);
  // A directory written without a trailing separator would have its last step taken for a file
  // name, so that step is moved into the directory part. The reference gets the same treatment
  // below.
  if (PathIsDirectory(path) && !(own.name + own.extension).empty()) {
    own.directory += own.name + own.extension;
    own.name.clear();
    own.extension.clear();
  }
  PathParts base = PathSplit(reference ? reference : "");
  if (reference && PathIsDirectory(reference) && !(base.name + base.extension).empty())
    base.directory += base.name + base.extension;
  std::string drive = own.drive.empty() ? base.drive : own.drive;
  std::string directory = own.directory;
  char separator = SeparatorOf(own.drive + own.directory);
  bool relative = directory.empty() || !PathIsSeparator(directory[0]);
  if (relative) {
    // A relative directory belongs under the reference's folder, not the current directory.
    std::string under = base.directory;
    // A reference with a drive but no directory does not fall back to the current directory, which
    // need not be on that drive.
    if (under.empty() && base.drive.empty()) under = CurrentDirectory();
    // The completed path takes the separator style of the folder it is put under.
    if (!under.empty()) separator = SeparatorOf(base.drive + under);
    if (!under.empty() && !PathIsSeparator(under.back())) under += separator;
    directory = under + directory;
  }
  directory = Normalise(WithSeparators(directory, separator), separator);
  Store(path, PathJoin({drive, directory, own.name, own.extension}));
  return path;
}

LPSTR PathMakeRelative(LPCSTR reference, LPSTR path) {
  PathParts own = PathSplit(path), base = PathSplit(reference);
  // A path without a drive, or on another drive, is returned unchanged.
  if (own.drive.empty() || !SameNoCase(own.drive, base.drive)) return path;
  own.drive.clear();
  // Only an equal directory is dropped; no ".." steps are made. With the reference
  // "c:\maps\a.map", "c:\maps\b.grd" gives "b.grd" but "c:\data\b.grd" gives "\data\b.grd".
  if (SameNoCase(own.directory, base.directory)) own.directory.clear();
  Store(path, PathJoin(own));
  return path;
}

LPSTR PathGetDirectory(LPSTR path) {
  PathParts parts = PathSplit(path);
  std::string dir = parts.drive + parts.directory;
  // The separator of a root stays: "c:\x" gives "c:\", while "c:\a\x" gives "c:\a".
  if (dir.size() > parts.drive.size() + 1 && PathIsSeparator(dir.back())) dir.pop_back();
  Store(path, dir);
  return path;
}

LPSTR PathAppendName(LPSTR directory, LPCSTR name) {
  std::string out = directory;
  // No separator goes after a bare drive, since that would turn a drive-relative path into one
  // from the root.
  if (!out.empty() && !PathIsSeparator(out.back()) && !(out.size() == 2 && out[1] == ':'))
    out += SeparatorOf(out);
  Store(directory, out + name);
  return directory;
}

BOOL PathHasExtension(LPCSTR path, LPCSTR extension) {
  std::string own = PathSplit(path).extension;
  // A lone dot, as in "map.", does not count as an extension.
  if (!extension) return own.size() > 1;
  if (own.empty()) return FALSE;
  LPCSTR wanted = extension[0] == '.' ? extension + 1 : extension;
  return StrCompareNoCase(own.c_str() + 1, wanted) == 0;
}

BOOL PathHasDrive(LPCSTR path, LPCSTR drive) {
  std::string own = PathSplit(path).drive;
  if (own.empty()) return FALSE;
  if (!drive) return TRUE;
  // Only the first letter is compared, so "c" and "C:" are equal here.
  return StrUpper(own[0]) == StrUpper(drive[0]);
}

BOOL PathNameStartsWith(LPCSTR path, LPCSTR prefix) {
  LPCSTR name = PathGetFileName(path);
  size_t n = std::strlen(prefix);
  // Keeps the copy of n characters below from reading past the end of the name.
  if (std::strlen(name) < n) return FALSE;
  return StrCompareNoCase(std::string(name, n).c_str(), prefix) == 0;
}

LPSTR PathChangeExtension(LPSTR path, LPCSTR extension) {
  PathParts parts = PathSplit(path);
  // Null or an empty text removes the extension; PathJoin adds a missing dot. "a.tar.gz" with
  // "bak" becomes "a.tar.bak".
  parts.extension = extension ? extension : "";
  Store(path, PathJoin(parts));
  return path;
}

LPSTR PathSetDrive(LPSTR path, LPCSTR drive) {
  PathParts parts = PathSplit(path);
  // The drive must bring its colon, because PathJoin does not add one.
  parts.drive = drive ? drive : "";
  Store(path, PathJoin(parts));
  return path;
}

BOOL PathHasSameName(LPCSTR a, LPCSTR b) {
  // Directories and extensions play no part: "a\x.grd" and "b/X.tab" match.
  return SameNoCase(PathSplit(a).name, PathSplit(b).name);
}

BOOL PathHasSameDirectory(LPCSTR a, LPCSTR b) {
  PathParts x = PathSplit(a), y = PathSplit(b);
  // Separators are made equal before comparing, but dot steps are not resolved.
  return SameNoCase(WithSeparators(x.drive + x.directory, '/'),
                    WithSeparators(y.drive + y.directory, '/'));
}

LPSTR PathGetBaseName(LPCSTR path, LPSTR buffer) {
  Store(buffer, PathSplit(path).name);
  return buffer;
}

LPSTR PathStripTrailingSlash(LPSTR path) {
  size_t n = std::strlen(path);
  // Takes off one separator only, and a path of just "/" becomes empty.
  if (n > 0 && PathIsSeparator(path[n - 1])) path[n - 1] = '\0';
  return path;
}

LPSTR PathPutInProgramDir(LPSTR path) {
  // The name must be copied out first: PathGetFileName points into path, which Store then
  // overwrites.
  std::string name = PathGetFileName(path);
  std::string dir = PathGetProgramDir();
  Store(path, dir);
  return PathAppendName(path, name.c_str());
}

LPSTR PathStripProgramDir(LPSTR path) {
  PathParts parts = PathSplit(path);
  // PathSplit takes as directory only what ends in a separator, so the program's directory must
  // end in one to match.
  PathParts program = PathSplit(PathGetProgramDir());
  if (SameNoCase(WithSeparators(parts.drive + parts.directory, '/'),
                 WithSeparators(program.drive + program.directory, '/')))
    Store(path, std::string(PathGetFileName(path)));
  return path;
}
