// Case-insensitive look-up of existing files, one path component at a time.
#include "platform/findfile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

// Turns a name into the path of something that exists, accepting backslashes and the wrong letter
// case. The name is tried exactly as given first. Failing that, PlatformFindExisting rebuilds it
// from the left, keeping each component that exists as spelled and otherwise asking
// FindEntryNoCase for a match in the folder resolved so far. The output string is written only on
// success.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return *a == *b;
}

// Several entries may differ only in case and readdir gives them in no fixed order, so the
// smallest in byte order is taken: README wins over Readme.
bool FindEntryNoCase(const std::string& directory, const std::string& step, std::string* entry) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return false;
  std::vector<std::string> matches;
  while (dirent* e = readdir(dir))
    if (EqualNoCase(e->d_name, step.c_str())) matches.push_back(e->d_name);
  closedir(dir);
  if (matches.empty()) return false;
  *entry = *std::min_element(matches.begin(), matches.end());
  return true;
}

}  // namespace

bool PlatformFindExisting(const std::string& name, std::string* found) {
  if (name.empty()) return false;
  if (Exists(name)) {
    *found = name;
    return true;
  }
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string out = path[0] == '/' ? "/" : "";
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string step = path.substr(i, end - i);
    // After the last component this is path.size() + 1, which ends the loop and keeps the code
    // below from adding a slash. For "Dir/File" it is 4, then 9, against a size of 8.
    i = end + 1;
    if (step.empty()) continue;
    std::string entry = step;
    if (step != "." && step != ".." && !Exists(out + step) && !FindEntryNoCase(out, step, &entry))
      return false;
    out += entry;
    if (i <= path.size()) out += '/';
  }
  if (out.size() > 1 && out.back() == '/' && path.back() != '/') out.pop_back();
  if (!Exists(out)) return false;
  *found = out;
  return true;
}
