// New dBase tables: the header from the caller's field list, records appended one by one, and
// the file put in place of any old one only when it is complete.
#include "library/dbf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "library/datetime.h"
#include "library/files.h"

namespace {

constexpr char kFieldTypes[] = "CDFGLMNP";

void PutLe16(unsigned char* p, unsigned v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
}

void PutLe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

bool WriteDescriptors(DbfWriter* writer, FILE* out) {
  for (const DbfFieldDesc& f : writer->fields) {
    unsigned char d[32] = {};
    std::memcpy(d, f.name, std::strlen(f.name));
    d[11] = (unsigned char)f.type;
    d[16] = (unsigned char)f.length;
    if (std::fwrite(d, 1, sizeof d, out) != sizeof d) return false;
  }
  return std::fputc(0x0D, out) != EOF;
}

bool AddField(DbfWriter* writer, const DbfFieldSpec& spec, long* offset) {
  if (!spec.name || std::strlen(spec.name) > size_t(kDbfMaxNameLength)) return false;
  if (spec.length < 0 || spec.length > kDbfMaxFieldLength) return false;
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
  DbfWriterClose(writer);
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
  writer->header[0] = 3;
  writer->header[1] = (unsigned char)(now.date.year - 1900);
  writer->header[2] = (unsigned char)now.date.month;
  writer->header[3] = (unsigned char)now.date.day;
  PutLe16(writer->header + 8, unsigned(32 * n + 33));
  PutLe16(writer->header + 10, unsigned(offset + 1));
  writer->record.assign(size_t(offset + 1), ' ');
  return TRUE;
}

void DbfWriterBlankRecord(DbfWriter* writer) {
  std::fill(writer->record.begin(), writer->record.end(), ' ');
}

BOOL DbfWriterSetField(DbfWriter* writer, int field, LPCSTR text) {
  if (field < 0 || field >= writer->fieldCount) return FALSE;
  const DbfFieldDesc& desc = writer->fields[size_t(field)];
  char* at = writer->record.data() + 1 + desc.offset;
  std::memset(at, ' ', size_t(desc.length));
  size_t n = text ? strnlen(text, size_t(desc.length)) : 0;
  std::memcpy(at, text, n);
  return TRUE;
}

BOOL DbfWriterWriteHeader(DbfWriter* writer) {
  if (writer->fieldCount < 1 || writer->failed) return FALSE;
  delete writer->output;
  writer->output = new FileSafeWriter(writer->path.c_str());
  FILE* out = writer->output->stream();
  if (out) FileSetLargeBuffer(out);
  PutLe32(writer->header + 4, std::uint32_t(writer->recordCount));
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
  DbfWriterBlankRecord(writer);
  return TRUE;
}

BOOL DbfWriterClose(DbfWriter* writer) {
  BOOL ok = !writer->failed;
  if (writer->output) {
    FILE* out = writer->output->stream();
    PutLe32(writer->header + 4, std::uint32_t(writer->recordCount));
    ok = ok && out && std::fseek(out, 0, SEEK_SET) == 0 &&
         std::fwrite(writer->header, 1, 32, out) == 32 && writer->output->Commit();
    delete writer->output;  // discards the file beside when it was not committed
  }
  *writer = DbfWriter();
  return ok;
}
