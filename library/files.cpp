// Input look-up, file facts, data lines, whole texts and outputs replaced only once complete.
#include "library/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "library/msg.h"
#include "library/paths.h"
#include "library/shell.h"
#include "library/strings.h"

namespace {

// Resolves stored names to files on disk and answers questions about them: existence, mode bits,
// size, modification time. Functions that take a path look it up through Find first and then pass
// the found spelling to the system call, so a name stored in another letter case works alike in
// each. FileLocate adds a search over several folders on top of this, and FileOpen also handles
// files that do not exist yet. Failures come back as 0, FALSE, -1 or null; only FileCheckSize
// shows a message.
bool Find(LPCSTR path, std::string* found) { return path && PathFindExisting(path, found); }

// Also a drive-relative name ("d:a.grx"): its folder comes from the naming file.
bool IsRelative(LPCSTR name) { return !PathIsSeparator(name[PathHasDrive(name, nullptr) ? 2 : 0]); }

// Fills out on failure too, with the name unchanged, which is how FileLocate leaves its last
// attempt there for the caller's message.
bool Try(const std::string& name, LPSTR out) {
  std::string found;
  bool ok = Find(name.c_str(), &found);
  StrCopyN(out, (ok ? found : name).c_str(), MAX_PATH);
  return ok;
}

}  // namespace

int FileLocate(LPCSTR name, LPCSTR reference, LPSTR out) {
  bool relative = IsRelative(name);
  // A relative name inside a file means the file's folder, not wherever the program runs.
  if (!(reference && relative) && Try(name, out)) return 1;
  // An absolute name that was not found is cut to its file name, so a file moved together with its
  // reference file is still found. A relative name keeps its folders.
  if (reference) {
    char beside[MAX_PATH];
    StrCopyN(beside, relative ? name : PathGetFileName(name), MAX_PATH);
    PathMakeAbsolute(reference, beside);
    if (Try(beside, out)) return 1;
  }
  // Works on a copy because PathPutInProgramDir edits its argument in place.
  char program[MAX_PATH];
  StrCopyN(program, name, MAX_PATH);
  PathPutInProgramDir(program);
  return Try(program, out) ? 1 : 0;
}

FILE* FileOpen(LPCSTR path, LPCSTR mode) {
  std::string found;
  if (!path || !mode) return nullptr;
  if (Find(path, &found)) return std::fopen(found.c_str(), mode);
  // Reading modes, "r+" included, never create a file, so a missing one ends here.
  if (mode[0] == 'r') return nullptr;
  std::string native = PathToNative(path);
  // Only the folder part is looked up, since the file itself is new: "Data/New.grx" beside an
  // existing "data" becomes "data/New.grx". A slash at position 0 is left alone because the folder
  // before it would be an empty name.
  size_t slash = native.rfind('/');
  std::string folder;
  if (slash != std::string::npos && slash > 0 && Find(native.substr(0, slash).c_str(), &folder))
    native = folder + native.substr(slash);
  return std::fopen(native.c_str(), mode);
}

int FileIsMissing(LPCSTR path) {
  std::string found;
  return Find(path, &found) ? 0 : 1;
}

int FileIsReadOnly(LPCSTR path) {
  std::string found;
  struct stat info;
  if (!Find(path, &found) || stat(found.c_str(), &info) != 0) return 0;
  // One write bit of the three is enough to count as writable: 0444 gives 1, 0464 gives 0. A
  // missing file also gives 0.
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

BOOL FileMakeWritable(LPCSTR path) {
  std::string found;
  struct stat info;
  if (!Find(path, &found) || stat(found.c_str(), &info) != 0) return FALSE;
  // Adds the owner's write bit alone, so 0444 becomes 0644.
  return chmod(found.c_str(), info.st_mode | S_IWUSR) == 0;
}

long long FileGetSize(LPCSTR path) {
  std::string found;
  struct stat info;
  if (!Find(path, &found) || stat(found.c_str(), &info) != 0) return -1;
  return info.st_size;
}

// Measures by seeking to the end and then returns to the old position, so a caller can ask in the
// middle of reading. A stream that cannot seek gives -1.
long long FileGetStreamSize(FILE* stream) {
  off_t here = ftello(stream);
  if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
  off_t size = ftello(stream);
  fseeko(stream, here, SEEK_SET);
  return size;
}

long FileCheckSize(LPCSTR path, long recordSize, long count) {
  if (FileCheckInput(path, "") != 0) return 0;
  long long actual = FileGetSize(path);
  long long expected = (long long)(recordSize < 0 ? -recordSize : recordSize) * count;
  if (actual == expected) return 1;
  // With recordSize -100 and count 10, 3000 bytes give 3 and 2500 bytes are reported. Testing
  // expected > 0 first keeps the remainder from dividing by zero.
  if (recordSize < 0 && expected > 0 && actual > expected && actual % expected == 0)
    return long(actual / expected);
  MsgError(MsgGetProgramCaption(), "size of file '%s' (%lld) does not match expected size (%lld)\n",
           path, actual, expected);
  return 0;
}

int FileTruncate(LPCSTR path, long long length) {
  std::string found;
  if (!Find(path, &found) || length < 0) return 0;
  // Opened without O_CREAT, so it never makes a file. A length beyond the present end extends the
  // file with zeros.
  int fd = open(found.c_str(), O_RDWR);
  if (fd < 0) return 0;
  int ok = ftruncate(fd, off_t(length)) == 0;
  close(fd);
  return ok;
}

int FileTruncateHere(FILE* stream) {
  // Buffered output must reach the file before the cut, or a later flush could write it after the
  // new end.
  if (!stream || std::fflush(stream) != 0) return 0;
  off_t here = ftello(stream);
  return here >= 0 && ftruncate(fileno(stream), here) == 0;
}

// Like FileSetLargeBuffer, to be called after opening and before the first read or write, as
// setvbuf requires.
void FileSetUnbuffered(FILE* stream) { std::setvbuf(stream, nullptr, _IONBF, 0); }

int FileSetLargeBuffer(FILE* stream) {
  for (size_t kb = 31; kb >= 1; --kb)
    if (std::setvbuf(stream, nullptr, _IOFBF, kb * 1024) == 0) return 1;
  return 0;
}

LPSTR FileMakeTempName(LPCSTR prefix) {
  std::string dir = "/tmp";
  // The first variable that names an existing directory wins; /tmp serves when none does.
  for (const char* name : {"tmp", "temp", "TMPDIR", "TMP", "TEMP"}) {
    std::string found;
    const char* value = std::getenv(name);
    if (value && *value && PathIsDirectory(value) && PathFindExisting(value, &found)) {
      dir = found;
      break;
    }
  }
  std::string pattern = dir + (dir.back() == '/' ? "" : "/") +
                        std::string(prefix ? prefix : "").substr(0, 5) + "XXXXXX";
  // mkstemp fills in the X's and creates the file in one step. The descriptor is closed at once,
  // so callers reopen the file by name.
  int fd = mkstemp(pattern.data());
  if (fd < 0) return nullptr;
  close(fd);
  return strdup(pattern.c_str());
}

void FileDeleteTempName(LPSTR name) {
  if (!name) return;
  unlink(name);
  std::free(name);
}

int FileGetDateTime(LPCSTR path, DateTime* when) {
  std::string found;
  struct stat info;
  if (!Find(path, &found)) return 0;
  FILE* stream = std::fopen(found.c_str(), "rb");
  if (!stream) return 0;
  int ok = fstat(fileno(stream), &info) == 0;
  std::fclose(stream);
  struct tm local;
  if (!ok || !localtime_r(&info.st_mtime, &local)) return 0;
  when->date.year = std::int16_t(local.tm_year + 1900);
  when->date.month = std::int16_t(local.tm_mon + 1);
  when->date.day = std::int16_t(local.tm_mday);
  when->time.hour = std::int16_t(local.tm_hour);
  when->time.minute = std::int16_t(local.tm_min);
  // 37 seconds become 18 * 200 = 3600, which TimeFormatDateTime divides by 100 and prints as 36.
  when->time.hundredths = std::int16_t(local.tm_sec / 2 * 200);
  return 1;
}

LPCSTR TimeFormatDateTime(const DateTime& when) {
  // The buffer is shared by all calls: copy the text before formatting a second time.
  static char text[64];
  std::snprintf(text, sizeof text, "%02ld.%02ld.%02ld %02ld:%02ld:%02ld", long(when.date.year),
                long(when.date.month), long(when.date.day), long(when.time.hour),
                long(when.time.minute), long(when.time.hundredths / 100));
  return text;
}

// The argument list is started afresh for each stream because vfprintf uses it up. With both
// streams given, the result is that of the second.
int FilePrintToTwo(FILE* first, FILE* second, LPCSTR format, ...) {
  int result = 0;
  va_list args;
  if (first) {
    va_start(args, format);
    result = std::vfprintf(first, format, args);
    va_end(args);
  }
  if (second) {
    va_start(args, format);
    result = std::vfprintf(second, format, args);
    va_end(args);
  }
  return result;
}
