// Input look-up, file facts (existence, size, date, read-only), data lines and whole texts, the
// standard wording of file errors, and outputs that replace an old file only once complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "library/datetime.h"
#include "platform/types.h"

// Looks for an input file: the name as given (a relative name with a reference is not tried
// against the current directory), then beside the reference file, then in the program's
// directory; each try also accepts the name in other letter cases and with back-slashes. 1 when
// found, out (MAX_PATH bytes) then holding the native path to open; else 0, out holding the name
// tried last.
int FileLocate(LPCSTR name, LPCSTR reference, LPSTR out);

// Opens a stored name: an existing file where PathFindExisting finds it; a new one (for
// writing) in its folder as found, under its own name. Null on failure, like fopen.
FILE* FileOpen(LPCSTR path, LPCSTR mode);

int FileIsMissing(LPCSTR path);   // 0 when the file or directory exists
int FileIsReadOnly(LPCSTR path);  // by the mode bits, so that it holds for the superuser too
BOOL FileMakeWritable(LPCSTR path);
long long FileGetSize(LPCSTR path);  // -1 when it cannot be examined
long long FileGetStreamSize(FILE* stream);
// 1 for a file of |recordSize| x count bytes; for a negative record size a larger whole multiple
// gives the multiple. A missing file or another size is reported and gives 0.
long FileCheckSize(LPCSTR path, long recordSize, long count);
int FileTruncate(LPCSTR path, long long length);
int FileTruncateHere(FILE* stream);
void FileSetUnbuffered(FILE* stream);
int FileSetLargeBuffer(FILE* stream);
// A new, empty temporary file, created so that no other can take its name; the allocated name,
// or null. FileDeleteTempName deletes the file and frees the name.
LPSTR FileMakeTempName(LPCSTR prefix);
void FileDeleteTempName(LPSTR name);
// The file's modification time in local time, seconds rounded down to even as stored on disks
// of the original system (hundredths = two-second count x 200).
int FileGetDateTime(LPCSTR path, DateTime* when);
LPCSTR TimeFormatDateTime(const DateTime& when);

// The next line without its line end ("\n", "\r\n"), skipping comment lines (unless size is
// negative) and blank lines (with skipBlank). The rest of a line longer than |size| - 1 bytes is
// dropped. Null at the end of the file, with the buffer emptied.
LPSTR FileReadDataLine(FILE* stream, LPSTR buffer, int size, LONG* lineCounter, BOOL skipBlank);
// The whole file as one text allocated with malloc (free it with MemFree); with reflow through
// StrReflowText. Null (after the missing-file box when it is missing) on failure.
LPSTR FileReadText(LPCSTR path, BOOL reflow);
// The first character is the line-break marker: markers become "\r\n" and line ends blanks.
LPSTR StrReflowText(LPSTR text);
int FilePrintToTwo(FILE* first, FILE* second, LPCSTR format, ...)
    __attribute__((format(printf, 3, 4)));

// File errors, each in the library's task-modal error box.
int FileCheckInput(LPCSTR path, LPCSTR kind);  // 0 when the input exists, else reported
void FileReportOpenError(LPCSTR path, LPCSTR kind);
// 0 when the output may be written: it does not exist, or the user agreed to replace it (a
// read-only file after a second question, and then made writable). 1 when it must not be
// written. The old file stays until the new one is complete (write through FileSafeWriter).
int FileConfirmOverwrite(LPCSTR path, LPCSTR kind);
BOOL FileReportExisting(LPCSTR path, LPCSTR kind);
FILE* FileClose(FILE* stream);
// "while reading ..." / "while writing ..." with the system's error text; they return 0 and
// leave it to the caller to stop.
int FileReportReadError(LPCSTR path, LPCSTR kind, long line, LPCSTR extra);
int FileReportWriteError(LPCSTR path, LPCSTR kind, long item);

// An output written beside its final name and renamed over it on Commit, so that a failed or
// cancelled write (and the destructor without Commit) leaves any old file as it was. With
// readWrite the stream is also open for reading back what was written (to patch it in place).
class FileSafeWriter {
 public:
  explicit FileSafeWriter(LPCSTR path, bool binary = true, bool readWrite = false);
  ~FileSafeWriter();
  FileSafeWriter(const FileSafeWriter&) = delete;
  FileSafeWriter& operator=(const FileSafeWriter&) = delete;

  FILE* stream() const { return stream_; }  // null when the file beside could not be made
  BOOL Commit();  // flushes, closes and renames; FALSE (old file kept) on any failure
  void Discard();

 private:
  std::string path_;
  std::string temporary_;
  FILE* stream_ = nullptr;
};

// Writes path through a FileSafeWriter: write gets the stream and returns FALSE to cancel.
BOOL FileReplaceSafely(LPCSTR path, const std::function<BOOL(FILE*)>& write, bool binary = true);
