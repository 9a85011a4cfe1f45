// New dBase tables: the header from the caller's field list, records appended one by one, and
// the file put in place of any old one only when it is complete.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "library/bytes.h"
#include "library/datetime.h"
#include "library/dbf.h"
#include "library/files.h"

namespace {

// Builds a new table in order: DbfWriterCreate checks the field list and fills the header in
// memory, DbfWriterSetField fills one record buffer, DbfWriterAppend writes it, and DbfWriterClose
// puts in the final record count and commits. The first append creates the output. A failed write
// sets failed, which stops further appends and keeps DbfWriterClose from committing. These letters
// are the field types accepted.
constexpr char kFieldTypes[] = "CDFGLMNP";

void PutRecordCount(DbfWriter* writer) {
  ByteWriter(writer->header, sizeof writer->header).Seek(4).U32(std::uint32_t(writer->recordCount));
}

// A descriptor is 32 bytes, zeroed first, with the name from byte 0, the type at 11 and the length
// at 16; one 0x0D ends the list.
bool WriteDescriptors(DbfWriter* writer, FILE* out) {
  for (const DbfFieldDesc& f : writer->fields) {
    unsigned char d[32] = {};
    ByteWriter(d, sizeof d)
        .Bytes(f.name, std::strlen(f.name))
        .Seek(11)
        .U8(std::uint8_t(f.type))
        .Seek(16)
        .U8(std::uint8_t(f.length));
    if (std::fwrite(d, 1, sizeof d, out) != sizeof d) return false;
  }
  return std::fputc(0x0D, out) != EOF;
}

bool AddField(DbfWriter* writer, const DbfFieldSpec& spec, long* offset) {
  if (!spec.name || std::strlen(spec.name) > size_t(kDbfMaxNameLength)) return false;
  if (spec.length < 0 || spec.length > kDbfMaxFieldLength) return false;
  // strchr also finds the terminating null, so an empty type is ruled out first.
  if (!spec.type || !std::strchr(kFieldTypes, spec.type)) return false;
  DbfFieldDesc field;
  std::strcpy(field.name, spec.name);
  field.type = spec.type;
  field.length = spec.length;
  field.offset = int(*offset);
  *offset += spec.length;
  writer->fields.push_back(field);
  return true;
}

}  // namespace

DbfWriter* DbfWriterNew(DbfWriter* writer) {
  if (!writer) return new DbfWriter;
  DbfWriterClose(writer);
  return writer;
}

DbfWriter* DbfWriterDelete(DbfWriter* writer, int flags) {
  if (!writer) return nullptr;
  DbfWriterClose(writer);
  if (flags & 1) delete writer;
  return nullptr;
}

BOOL DbfWriterCreate(DbfWriter* writer, LPCSTR path, int n, const DbfFieldSpec* specs) {
  // A table still in progress is completed and committed here, unless it failed, before the new
  // one begins.
  DbfWriterClose(writer);
  // With 2046 fields the header takes 32 * 2046 + 33 = 65505 bytes; one more field would give
  // 65537, too much for 16 bits.
  if (!path || n < 1 || n > 2046 || !specs || FileConfirmOverwrite(path, "DBF") != 0) return FALSE;
  long offset = 0;
  for (int i = 0; i < n; ++i) {
    // The header holds the record length in 16 bits.
    if (!AddField(writer, specs[i], &offset) || offset + 1 > 0xFFFF) {
      DbfWriterClose(writer);
      return FALSE;
    }
  }
  writer->path = path;
  writer->fieldCount = SHORT(n);
  DateTime now;
  DateTimeNow(&now);
  // The year counts from 1900, so 2024 gives 124. The header length is 32 bytes, 32 more per field
  // and 1 for the end mark: 129 for 3 fields. The record length adds the deletion byte to the
  // fields.
  ByteWriter(writer->header, sizeof writer->header)
      .U8(3)
      .U8(std::uint8_t(now.date.year - 1900))
      .U8(std::uint8_t(now.date.month))
      .U8(std::uint8_t(now.date.day))
      .Seek(8)
      .U16(std::uint16_t(32 * n + 33))
      .U16(std::uint16_t(offset + 1));
  writer->record.assign(size_t(offset + 1), ' ');
  return TRUE;
}

void DbfWriterBlankRecord(DbfWriter* writer) {
  std::fill(writer->record.begin(), writer->record.end(), ' ');
}

BOOL DbfWriterSetField(DbfWriter* writer, int field, LPCSTR text) {
  if (field < 0 || field >= writer->fieldCount) return FALSE;
  DbfPutFieldText(writer->record.data(), writer->fields[size_t(field)], text);
  return TRUE;
}

BOOL DbfWriterWriteHeader(DbfWriter* writer) {
  if (writer->fieldCount < 1 || writer->failed) return FALSE;
  delete writer->output;
  writer->output = new FileSafeWriter(writer->path.c_str());
  FILE* out = writer->output->stream();
  if (out) FileSetLargeBuffer(out);
  PutRecordCount(writer);
  bool ok = out && std::fwrite(writer->header, 1, 32, out) == 32 && WriteDescriptors(writer, out);
  if (!ok) writer->failed = TRUE;
  return ok;
}

BOOL DbfWriterAppend(DbfWriter* writer) {
  if (writer->fieldCount < 1 || writer->failed || writer->recordCount == 0x7FFFFFFF) return FALSE;
  if (!writer->output && !DbfWriterWriteHeader(writer)) return FALSE;
  FILE* out = writer->output->stream();
  if (std::fwrite(writer->record.data(), 1, writer->record.size(), out) != writer->record.size()) {
    writer->failed = TRUE;
    return FALSE;
  }
  ++writer->recordCount;
  // Otherwise a field not set for the next record would repeat this record's text.
  DbfWriterBlankRecord(writer);
  return TRUE;
}

BOOL DbfWriterClose(DbfWriter* writer) {
  BOOL ok = !writer->failed;
  if (writer->output) {
    FILE* out = writer->output->stream();
    PutRecordCount(writer);
    // Just the first 32 bytes are written again, now with the final count; the descriptors and
    // records behind them stay.
    ok = ok && out && std::fseek(out, 0, SEEK_SET) == 0 &&
         std::fwrite(writer->header, 1, 32, out) == 32 && writer->output->Commit();
    delete writer->output;  // discards the file beside when it was not committed
  }
  *writer = DbfWriter();
  return ok;
}
