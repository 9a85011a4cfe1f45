// dBase memos: the ".dbt" beside a table, in blocks whose number the memo field holds.
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/bytes.h"
#include "library/dbf.h"
#include "library/files.h"
#include "library/paths.h"
#include "library/strings.h"

namespace {

constexpr long kDefaultBlockSize = 512;
constexpr char kEndOfText = 0x1A;

std::string MemoPath(LPCSTR tablePath) {
  std::string path = tablePath;
  size_t name = path.find_last_of("/\\:");
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && (name == std::string::npos || dot > name)) path.erase(dot);
  return path + ".dbt";
}

// Tables that chose another block size keep it in bytes 20-21 of the first block, a multiple
// of 512; elsewhere those bytes are zero.
long BlockSize(FILE* stream) {
  unsigned char first[22];
  if (fseeko(stream, 0, SEEK_SET) != 0 ||
      std::fread(first, 1, sizeof first, stream) != sizeof first)
    return kDefaultBlockSize;
  ByteReader in(first, sizeof first);
  in.Skip(20);
  long size = in.U16();
  return size > 0 && size % 512 == 0 ? size : kDefaultBlockSize;
}

// Where the memo's text starts and how long it is, checked against the file; false when the
// memo cannot be read.
bool LocateText(FILE* stream, long long* start, long long* length) {
  long long at = ftello(stream);
  long long size = FileGetStreamSize(stream);
  if (at < 0 || size < 0 || at >= size) return false;
  unsigned char head[8] = {};
  size_t got = std::fread(head, 1, sizeof head, stream);
  ByteReader in(head, got);
  if (got == sizeof head && in.U32() == 0x0008FFFFu) {
    unsigned long total = in.U32();
    if (total < 8 || at + (long long)total > size) return false;
    *start = at + 8;
    *length = (long long)total - 8;
    return true;
  }
  // Without a block header the text runs to the end mark.
  if (fseeko(stream, at, SEEK_SET) != 0) return false;
  long long n = 0;
  for (int c; (c = std::fgetc(stream)) != EOF && c != kEndOfText;) ++n;
  *start = at;
  *length = n;
  return true;
}

}  // namespace

FILE* DbfOpenMemo(DbfFile* table, int field, BOOL largeBuffer) {
  char text[kDbfTextSize];
  LONG block = 0;
  if (!DbfGetFieldText(table, field, text) || !StrParseLong(text, &block) || block < 1)
    return nullptr;
  FILE* stream = FileOpen(MemoPath(table->path.c_str()).c_str(), "rb");
  if (!stream) return nullptr;
  if (largeBuffer) FileSetLargeBuffer(stream);
  long long at = (long long)block * BlockSize(stream);
  if (at >= FileGetStreamSize(stream) || fseeko(stream, off_t(at), SEEK_SET) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

LONG DbfGetMemoLength(DbfFile* table, int field) {
  FILE* stream = DbfOpenMemo(table, field, FALSE);
  if (!stream) return -1;
  long long start = 0, length = 0;
  bool ok = LocateText(stream, &start, &length) && length <= 0x7FFFFFFF;
  std::fclose(stream);
  return ok ? LONG(length) : -1;
}

LPCSTR DbfReadMemo(DbfFile* table, int field, LPCSTR markers) {
  DbfFreeMemo(table);
  FILE* stream = DbfOpenMemo(table, field, TRUE);
  if (!stream) return nullptr;
  long long start = 0, length = 0;
  char* text = nullptr;
  if (LocateText(stream, &start, &length) && length < 0x7FFFFFFF &&
      fseeko(stream, off_t(start), SEEK_SET) == 0) {
    text = static_cast<char*>(std::malloc(size_t(length) + 1));
    if (text && std::fread(text, 1, size_t(length), stream) != size_t(length)) {
      std::free(text);
      text = nullptr;
    }
  }
  std::fclose(stream);
  if (!text) return nullptr;
  text[length] = '\0';
  if (markers && text[0] && std::strchr(markers, text[0])) text = StrReflowText(text);
  table->memo = text;
  return text;
}

void DbfFreeMemo(DbfFile* table) {
  std::free(table->memo);
  table->memo = nullptr;
}
