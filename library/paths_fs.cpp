// The paths that meet the file system: directories, the current directory, the native form of
// a stored name and its look-up without regard to case.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "library/disks.h"
#include "library/paths.h"
#include "library/strings.h"
#include "platform/findfile.h"

namespace {

std::string g_savedDirectory;

}  // namespace

BOOL PathIsDirectory(LPCSTR path) {
  if (!path) return FALSE;
  if (!std::strcmp(path, "\\") || !std::strcmp(path, ".") || !std::strcmp(path, "..")) return TRUE;
  std::string found;
  struct stat info;
  return PathFindExisting(path, &found) && stat(found.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void PathSaveOrRestoreCwd(int save) {
  if (save) {
    char buffer[MAX_PATH];
    g_savedDirectory = getcwd(buffer, sizeof buffer) ? buffer : "";
  } else if (!g_savedDirectory.empty()) {
    if (chdir(g_savedDirectory.c_str()) != 0) return;
  }
}

BOOL PathChangeDirectory(LPCSTR path) {
  std::string found;
  return PathFindExisting(path, &found) && chdir(found.c_str()) == 0;
}

BOOL PathChangeToFileDirectory(LPCSTR file) {
  char dir[MAX_PATH];
  StrCopyN(dir, file, MAX_PATH);
  PathGetDirectory(dir);
  return PathChangeDirectory(*dir ? dir : ".");
}

LPSTR PathSetCdromDrive(LPSTR path, char letter) {
  if (path[0] != '*') return path;
  if (!letter) letter = FileFindCdromDrive();
  if (!letter) return path;
  std::string out(1, StrUpper(letter));
  out += ':';
  out += path + (path[1] == ':' ? 2 : 1);
  StrCopyN(path, out.c_str(), MAX_PATH);
  return path;
}

std::string PathToNative(LPCSTR path) {
  std::string text = path ? path : "";
  if (text.size() >= 2 && text[1] == ':' && StrUpper(text[0]) >= 'A' && StrUpper(text[0]) <= 'Z') {
    std::string rest = text.substr(2);
    if (!rest.empty() && PathIsSeparator(rest[0])) {
      // Letters that name no drive here stand for the root, like C.
      std::string root = DiskGetDriveRoot(StrUpper(text[0]));
      if (root.empty()) root = "/";
      while (!rest.empty() && PathIsSeparator(rest[0])) rest.erase(0, 1);
      if (!PathIsSeparator(root.back())) root += '/';
      text = root + rest;
    } else {
      text = rest;  // drive-relative: relative to the current directory
    }
  }
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

bool PathFindExisting(LPCSTR path, std::string* found) {
  return PlatformFindExisting(PathToNative(path), found);
}
