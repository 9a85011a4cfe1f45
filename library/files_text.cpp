// Data lines, whole texts, the wording of file errors and outputs replaced once complete.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/shell.h"
#include "library/strings.h"

// Reads data lines and whole texts, reports file errors and writes outputs that replace an old
// file only at the end. For an output, FileConfirmOverwrite asks the user first, then
// FileSafeWriter writes to a temporary file in the same folder, and Commit renames it over the old
// one. Until that rename the old contents stay in place, and leaving by any other way deletes the
// temporary file. FileReplaceSafely wraps these steps around a callback.
LPSTR FileReadDataLine(FILE* stream, LPSTR buffer, int size, LONG* lineCounter, BOOL skipBlank) {
  int n = size < 0 ? -size : size;
  if (n < 2) n = 2;
  for (;;) {
    if (!stream || !std::fgets(buffer, n, stream)) {
      buffer[0] = '\0';
      return nullptr;
    }
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
      buffer[--length] = '\0';
    } else {
      // Too long for the buffer: the rest of the line goes, so the next call reads a new line.
      int c;
      while ((c = std::fgetc(stream)) != EOF && c != '\n') {
      }
    }
    if (length > 0 && buffer[length - 1] == '\r') buffer[--length] = '\0';
    // Counted before the skips below, so the counter stays the true line number in the file for
    // error messages.
    if (lineCounter) ++*lineCounter;
    if (skipBlank && StrIsBlank(buffer)) continue;
    if (size >= 0 && StrIsComment(buffer)) continue;
    return buffer;
  }
}

LPSTR FileReadText(LPCSTR path, BOOL reflow) {
  if (FileCheckInput(path, "text") != 0) return nullptr;
  std::string found;
  // Binary mode keeps the byte count equal to the file size, which the fread check below relies
  // on.
  FILE* stream = PathFindExisting(path, &found) ? std::fopen(found.c_str(), "rb") : nullptr;
  if (!stream) return nullptr;
  long long size = FileGetStreamSize(stream);
  char* text =
      size >= 0 && size < LLONG_MAX ? static_cast<char*>(std::malloc(size_t(size) + 1)) : nullptr;
  if (text && std::fread(text, 1, size_t(size), stream) != size_t(size)) {
    std::free(text);
    text = nullptr;
  }
  std::fclose(stream);
  if (!text) return nullptr;
  text[size] = '\0';
  return reflow ? StrReflowText(text) : text;
}

// Takes over a malloc'ed text and returns its replacement. With '|' as marker, "|ab\ncd|ef"
// becomes "ab cd\r\nef". An empty text, or one for which no memory is left, comes back as it was.
LPSTR StrReflowText(LPSTR text) {
  if (!text || !*text) return text;
  const char marker = text[0];
  std::string out;
  for (LPCSTR p = text + 1; *p; ++p) {
    bool lineEnd = (p[0] == '\r' && p[1] == '\n') || p[0] == '\n';
    if (lineEnd) {
      if (p[0] == '\r') ++p;
      // No blank is added at the start, after a blank or after a break, so "|ab|\ncd" gives
      // "ab\r\ncd" without a leading blank on the second line.
      bool afterBreak = out.empty() || out.back() == ' ' || out.back() == '\n';
      if (!afterBreak) out += ' ';
    } else if (*p == marker) {
      out += "\r\n";
    } else {
      out += *p;
    }
  }
  char* result = static_cast<char*>(std::malloc(out.size() + 1));
  if (!result) return text;
  std::memcpy(result, out.c_str(), out.size() + 1);
  std::free(text);
  return result;
}

int FileCheckInput(LPCSTR path, LPCSTR kind) {
  if (!FileIsMissing(path)) return 0;
  MsgError(MsgGetProgramCaption(), "can't find input %s file '%s'!\n", kind, path);
  return 1;
}

void FileReportOpenError(LPCSTR path, LPCSTR kind) {
  MsgError(MsgGetProgramCaption(), "can't open %s file '%s'!\n", kind, path);
}

int FileConfirmOverwrite(LPCSTR path, LPCSTR kind) {
  if (FileIsMissing(path)) return 0;
  if (!MsgAskYesNoF("Shall I over-write it", "Output %s file '%s' already exists!\n\t", kind, path))
    return 1;
  if (!FileIsReadOnly(path)) return 0;
  if (!MsgAskYesNo("The file is read-only, are you sure")) return 1;
  // The new mode matters beyond this call: FileSafeWriter copies the old file's mode to its
  // replacement.
  return FileMakeWritable(path) ? 0 : 1;
}

BOOL FileReportExisting(LPCSTR path, LPCSTR kind) {
  if (FileIsMissing(path)) return FALSE;
  MsgError(MsgGetProgramCaption(), "output %s file '%s' already exists!\n", kind, path);
  return TRUE;
}

FILE* FileClose(FILE* stream) {
  if (stream) std::fclose(stream);
  return nullptr;
}

namespace {

std::string SystemErrorTail(int error) {
  return error ? std::string("\n\t") + std::strerror(error) : std::string();
}

}  // namespace

int FileReportReadError(LPCSTR path, LPCSTR kind, long line, LPCSTR extra) {
  // errno is turned into text first, before another call can change it. When it is 0 the message
  // has no system text.
  std::string tail = SystemErrorTail(errno);
  // A line of 0 or less means no line is known; extra is then left out too.
  if (line <= 0) return MsgError(path, "while reading %s file '%s'%s", kind, path, tail.c_str());
  return MsgError(path, "while reading line %ld of %s file '%s'%s%s%s", line, kind, path,
                  extra ? "\n\t" : "", extra ? extra : "", tail.c_str());
}

int FileReportWriteError(LPCSTR path, LPCSTR kind, long item) {
  std::string tail = SystemErrorTail(errno);
  return MsgError(path, "while writing item %ld of %s file '%s'%s", item, kind, path, tail.c_str());
}

FileSafeWriter::FileSafeWriter(LPCSTR path, bool binary, bool readWrite)
    : path_(PathToNative(path)) {
  // Replacing a link must replace what it points to, not the link.
  if (char* target = realpath(path_.c_str(), nullptr)) {
    path_ = target;
    std::free(target);
  }
  // The mask can only be read by setting it, so it is put back at once. With mask 022 a new file
  // gets 0644; an existing file passes on its own mode.
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = 0666 & ~mask;
  struct stat old;
  if (stat(path_.c_str(), &old) == 0) mode = old.st_mode & 07777;
  // Kept in the target's folder because rename works only within one file system.
  temporary_ = path_ + ".XXXXXX";
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    // Cleared so that Discard does not unlink a name this object never created.
    temporary_.clear();
    return;
  }
  // mkstemp creates the file for its owner alone, so the intended mode is set here.
  fchmod(fd, mode);
  stream_ = fdopen(fd, readWrite ? (binary ? "w+b" : "w+") : (binary ? "wb" : "w"));
  if (!stream_) {
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

FileSafeWriter::~FileSafeWriter() { Discard(); }

BOOL FileSafeWriter::Commit() {
  if (!stream_) return FALSE;
  // ferror catches an earlier failed write that the callback did not notice. fsync puts the data
  // on disk before the rename makes it the real file.
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && fsync(fileno(stream_)) == 0;
  // fclose stands first so that it runs even when ok is already false.
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  ok = ok && std::rename(temporary_.c_str(), path_.c_str()) == 0;
  if (!ok) unlink(temporary_.c_str());
  // With the name and stream cleared, the destructor's Discard does nothing and a second Commit
  // returns FALSE.
  temporary_.clear();
  return ok;
}

void FileSafeWriter::Discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

BOOL FileReplaceSafely(LPCSTR path, const std::function<BOOL(FILE*)>& write, bool binary) {
  FileSafeWriter writer(path, binary);
  if (!writer.stream()) return FALSE;
  // The writer's destructor discards the temporary file on this return.
  if (!write(writer.stream())) return FALSE;
  return writer.Commit();
}
