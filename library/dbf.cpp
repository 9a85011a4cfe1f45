// dBase tables: opening with the header checked against the file, closing, and the field
// and table facts.
#include "library/dbf.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "library/bytes.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/shell.h"
#include "library/strings.h"

namespace {

// "can't open" with the reason on a second line when the file is damaged or foreign.
BOOL ReportOpenFailure(DbfFile* table, LPCSTR path, const std::string& reason) {
  // Closing first puts the record back to its new state, so a failed open leaves nothing of the
  // file behind.
  DbfClose(table);
  if (reason.empty())
    MsgError(MsgGetProgramCaption(), "can't open %s", path);
  else
    MsgError(MsgGetProgramCaption(), "can't open %s\n%s", path, reason.c_str());
  return FALSE;
}

std::string Describe(LPCSTR format, long a, long b) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Fills the descriptors from the bytes after the 32-byte header; the reason when they do not fit.
std::string ReadDescriptors(DbfFile* table, const std::vector<unsigned char>& bytes) {
  // The header is 32 bytes, 32 per descriptor and an end byte: a length of 161 leaves room for
  // (161 - 33) / 32 = 4 fields.
  long count = (table->headerLength - 33) / 32;
  long offset = 0;
  ByteReader in(bytes.data(), bytes.size());
  for (long i = 0; i < count; ++i) {
    std::span<const std::uint8_t> name = in.Bytes(11, "a field descriptor");
    if (name.empty() || name[0] == 0x0D)
      break;  // some writers pad the header after the descriptors
    DbfFieldDesc field;
    int n = 0;
    while (n < kDbfMaxNameLength && name[size_t(n)]) ++n;
    std::memcpy(field.name, name.data(), size_t(n));
    field.type = char(in.U8());
    in.Skip(4);
    field.length = in.U8();
    field.decimals = in.U8();
    in.Skip(14);
    field.offset = int(offset);
    offset += field.length;
    // The 1 is the deletion flag in front of the fields, which field.offset leaves out. Lengths 10
    // and 5 need a record of 16 bytes.
    if (1 + offset > table->recordLength)
      return Describe("field %ld runs past the record length %ld", i + 1, table->recordLength);
    if (field.length > table->longestField) table->longestField = SHORT(field.length);
    if (n > table->longestName) table->longestName = SHORT(n);
    table->fields.push_back(field);
  }
  table->fieldCount = SHORT(table->fields.size());
  return {};
}

// Reads and checks the header; the reason when the file cannot be a table.
std::string ReadHeader(DbfFile* table, int* version) {
  long long size = FileGetStreamSize(table->stream);
  if (size < 32 || std::fread(table->header, 1, 32, table->stream) != 32)
    return "the file is too short for a table header";
  // The low three bits are taken as the version and the higher ones ignored, so 0x83 passes like
  // 0x03.
  int bits = table->header[0] & 7;
  if (bits != 3) {
    if (version) *version = bits >= 4 ? bits - 8 : bits;
    char text[64];
    std::snprintf(text, sizeof text, "unsupported table version byte 0x%02X", table->header[0]);
    return text;
  }
  ByteReader in(table->header, 32);
  in.Skip(4);  // version and date of the last update
  unsigned long count = in.U32();
  table->headerLength = in.U16();
  table->recordLength = in.U16();
  // 33 is the fixed part plus the end byte, and it keeps the size of bytes below at 1 or more.
  if (table->headerLength < 33 || table->headerLength > size)
    return Describe("header length %ld does not fit a file of %ld bytes", table->headerLength,
                    long(size));
  if (table->recordLength < 1) return "record length 0";
  // The sum is made in long long so that a damaged count cannot overflow it. With a header of 161
  // and 10 records of 50 bytes, the file needs at least 661 bytes.
  if (count > 0x7FFFFFFFul || table->headerLength + (long long)count * table->recordLength > size)
    return Describe("%ld records of %ld bytes do not fit the file", long(count),
                    table->recordLength);
  table->recordCount = LONG(count);
  std::vector<unsigned char> bytes(size_t(table->headerLength - 32));
  if (std::fread(bytes.data(), 1, bytes.size(), table->stream) != bytes.size())
    return "the field descriptors cannot be read";
  return ReadDescriptors(table, bytes);
}

// Tries read and write first unless the caller or FileIsReadOnly rules it out, then falls back to
// reading; table->readOnly ends up telling which mode was used.
FILE* OpenStream(DbfFile* table, LPCSTR path, BOOL readOnly) {
  table->readOnly = readOnly || FileIsReadOnly(path);
  FILE* stream = table->readOnly ? nullptr : FileOpen(path, "r+b");
  if (!stream) {
    // A file that is writable by its mode but not by us is read as read-only.
    table->readOnly = TRUE;
    stream = FileOpen(path, "rb");
  }
  if (stream) FileSetLargeBuffer(stream);
  return stream;
}

}  // namespace

// Gives a new heap record for null; a given one must already be constructed, since DbfClose looks
// at its stream before resetting it.
DbfFile* DbfNew(DbfFile* table) {
  if (!table) return new DbfFile;
  DbfClose(table);
  return table;
}

// Bit 0 of flags is for a record from the heap; without it the record is emptied but stays usable.
// The null returned can be assigned to the caller's pointer.
DbfFile* DbfDelete(DbfFile* table, int flags) {
  if (!table) return nullptr;
  DbfClose(table);
  if (flags & 1) delete table;
  return nullptr;
}

BOOL DbfOpen(DbfFile* table, LPCSTR path, int* version, BOOL readOnly) {
  DbfClose(table);
  if (version) *version = -1;
  if (!path || FileCheckInput(path, "DBF") != 0)
    return ReportOpenFailure(table, path ? path : "", {});
  table->stream = OpenStream(table, path, readOnly);
  if (!table->stream) return ReportOpenFailure(table, path, {});
  std::string reason = ReadHeader(table, version);
  if (!reason.empty()) return ReportOpenFailure(table, path, reason);
  // The path and the record buffer are set after the header has passed, because the buffer needs
  // the checked length; the rewind comes last, when the table is filled in.
  table->path = path;
  table->record.assign(size_t(table->recordLength), ' ');
  DbfRewind(table);
  return TRUE;
}

void DbfClose(DbfFile* table) {
  // The stream is closed before the assignment below overwrites its pointer; a table without one
  // skips this step.
  if (table->stream) std::fclose(table->stream);
  DbfFreeMemo(table);
  *table = DbfFile();
}

LPCSTR DbfGetPath(const DbfFile* table) { return table->path.c_str(); }
BOOL DbfIsReadOnly(const DbfFile* table) { return table->readOnly; }
int DbfGetFieldCount(const DbfFile* table) { return table->fieldCount; }
LONG DbfGetRecordCount(const DbfFile* table) { return table->recordCount; }
int DbfGetRecordLength(const DbfFile* table) { return int(table->recordLength); }
int DbfGetLongestNameLength(const DbfFile* table) { return table->longestName; }
int DbfGetLongestFieldLength(const DbfFile* table) { return table->longestField; }

int DbfFindField(const DbfFile* table, LPCSTR name) {
  if (!name) return -1;
  // With duplicate names the first field is found.
  for (int i = 0; i < table->fieldCount; ++i)
    if (strcasecmp(table->fields[size_t(i)].name, name) == 0) return i;
  return -1;
}

BOOL DbfHasField(const DbfFile* table, LPCSTR name) { return DbfFindField(table, name) != -1; }

LPCSTR DbfGetFieldName(const DbfFile* table, int field) {
  return field >= 0 && field < table->fieldCount ? table->fields[size_t(field)].name : "";
}

char DbfGetFieldType(const DbfFile* table, int field) {
  // 0 is not 'M', so DbfIsMemoField is false for an index out of range.
  return field >= 0 && field < table->fieldCount ? table->fields[size_t(field)].type : 0;
}

BOOL DbfIsMemoField(const DbfFile* table, int field) {
  return DbfGetFieldType(table, field) == 'M';
}

int DbfGetFieldLength(const DbfFile* table, int field) {
  // -1 keeps a bad index apart from a stored length of 0.
  return field >= 0 && field < table->fieldCount ? table->fields[size_t(field)].length : -1;
}
