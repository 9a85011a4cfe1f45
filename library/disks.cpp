// Drive letters over the mount table, optical discs, free space and the temporary drive.
#include "library/disks.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "library/strings.h"

namespace {

// Maps drive letters to directories and measures the space there. OpticalMounts rereads the table
// named by g_mountTable on each call, so the letters from D on follow the discs mounted at that
// moment and can shift when one goes away. The space functions turn a number into a letter, the
// letter into a directory, and ask statvfs about it.
std::string g_mountTable = "/proc/self/mounts";

// Mount points are written with octal escapes for blanks and the like.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && StrIsDigit(text[i + 1])) {
      // Three octal digits make one byte: "\040" becomes 32, a blank. The loop's own step passes
      // the fourth character.
      out += char(std::strtol(text.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The mount points of optical discs, in mount order.
std::vector<std::string> OpticalMounts() {
  std::vector<std::string> mounts;
  std::ifstream table(g_mountTable);
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    if (type == "iso9660" || type == "udf") mounts.push_back(Unescape(point));
  }
  return mounts;
}

std::string DriveDirectory(int drive) {
  if (drive <= 0) return ".";
  if (drive > 26) return "";
  return DiskGetDriveRoot(char('A' + drive - 1));
}

}  // namespace

void DiskUseMountTable(LPCSTR path) { g_mountTable = path ? path : "/proc/self/mounts"; }

std::string DiskGetDriveRoot(char letter) {
  letter = StrUpper(letter);
  if (letter == 'C') return "/";
  if (letter < 'D' || letter > 'Z') return "";
  std::vector<std::string> mounts = OpticalMounts();
  // E gives index 1, the second disc.
  size_t index = size_t(letter - 'D');
  return index < mounts.size() ? mounts[index] : "";
}

BOOL FileIsCdromDrive(int drive) {
  // Counting from 0 = A, D is 3, so drive 4 needs at least two discs.
  return drive >= 3 && drive < 26 && size_t(drive - 3) < OpticalMounts().size();
}

char FileFindCdromDrive() { return OpticalMounts().empty() ? 0 : 'D'; }

int FileGetDiskFree(int drive, std::int64_t* freeBytes, SHORT* percent) {
  if (freeBytes) *freeBytes = 0;
  if (percent) *percent = 0;
  std::string dir = DriveDirectory(drive);
  struct statvfs fs;
  // A, B, letters without a disc and numbers above 26 have no directory and leave here, with the
  // outputs already zero.
  if (dir.empty() || statvfs(dir.c_str(), &fs) != 0) return 0;
  if (freeBytes) *freeBytes = std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
  // Rounded down: 1 block available of 3 gives 33. The test avoids dividing by zero when no blocks
  // are reported.
  if (percent) *percent = fs.f_blocks ? SHORT(fs.f_bavail * 100 / fs.f_blocks) : 0;
  return 1;
}

int FileGetTempDrive() {
  for (const char* name : {"temp", "tmp", "TEMP", "TMP"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    char letter = StrUpper(value[0]);
    if (letter >= 'A' && letter <= 'Z' && value[1] == ':') return letter - 'A' + 1;
    // The first variable that is not empty decides: "D:\tmp" gives 4, while "/tmp" ends the search
    // and gives drive C.
    break;
  }
  return kDiskRootDrive;
}

int FileGetTempDiskFree(int* drive, std::int64_t* freeBytes, SHORT* percent) {
  int d = FileGetTempDrive();
  if (drive) *drive = d;
  return FileGetDiskFree(d, freeBytes, percent);
}
