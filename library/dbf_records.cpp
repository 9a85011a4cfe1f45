// dBase tables: walking and seeking records, field texts, updating and appending records,
// and the debugging listings.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/bytes.h"
#include "library/dbf.h"
#include "library/strings.h"

namespace {

// Moves one record at a time between the table's stream and its single buffer, and turns stretches
// of that buffer into field texts and back. Two indices steer it: next is where reading goes on,
// current is the record the buffer was read from, or -1. A full read sets both, while a rewind or
// a seek clears current. Field texts come from whatever the buffer holds, so a record has to be
// read or blanked first, and a changed buffer reaches the file only through DbfWriteRecord.
bool IsOpen(const DbfFile* table) { return table->fieldCount >= 0 && table->stream; }

// The widening to off_t comes before the multiplication, so offsets in a large table do not
// overflow. With a header of 161 bytes and records of 50, record 3 starts at 161 + 150 = 311.
bool SeekTo(DbfFile* table, LONG index) {
  off_t at = off_t(table->headerLength) + off_t(index) * off_t(table->recordLength);
  return fseeko(table->stream, at, SEEK_SET) == 0;
}

// An N text without a point or exponent is left alone, so a code such as 007 keeps its zeros; in
// an F field it becomes 7.
bool IsNumericText(char type, LPCSTR text) {
  return type == 'F' || (type == 'N' && std::strpbrk(text, ".eE"));
}

// Trailing zeros go (12.50 reads 12.5), but never a digit: a text with more digits than 15
// significant ones, one that is no number, or one whose new form would not fit the field stays
// as it is.
void NormaliseNumber(LPSTR text, int length) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text) return;
  char form[40];
  std::snprintf(form, sizeof form, "%.15g", value);
  // In an N field 1e3 becomes 1000 when the field has 4 or more characters, but stays 1e3 in a
  // field of 3.
  if (std::strtod(form, nullptr) == value && int(std::strlen(form)) <= length)
    std::strcpy(text, form);
}

}  // namespace

void DbfRewind(DbfFile* table) {
  table->next = 0;
  table->current = -1;
}

// Every read seeks first, so writes between two reads do not disturb the walk. next moves on only
// after a successful read, so a failure leaves the position where it was.
BOOL DbfReadNext(DbfFile* table, BOOL read) {
  if (!IsOpen(table) || table->next >= table->recordCount || !SeekTo(table, table->next))
    return FALSE;
  if (read) {
    if (std::fread(table->record.data(), 1, table->record.size(), table->stream) !=
        table->record.size())
      return FALSE;
    table->deleted = table->record[0] == '*';
    table->current = table->next;
  } else {
    int mark = std::fgetc(table->stream);
    if (mark == EOF) return FALSE;
    table->deleted = mark == '*';
    table->current = -1;  // the buffer does not hold this record
  }
  ++table->next;
  return TRUE;
}

BOOL DbfReadRecord(DbfFile* table, LONG index, BOOL read) {
  if (!IsOpen(table)) return FALSE;
  if (index == -1) {
    DbfBlankRecord(table);
    table->deleted = FALSE;
    table->current = -1;
    return TRUE;
  }
  if (index < -1 || index >= table->recordCount) return FALSE;
  table->next = index;
  return DbfReadNext(table, read);
}

// In an empty table the index comes out as -1, which gives a blank buffer and TRUE.
BOOL DbfReadLast(DbfFile* table) { return DbfReadRecord(table, table->recordCount - 1, TRUE); }

BOOL DbfSeekRecord(DbfFile* table, LONG index) {
  if (!IsOpen(table) || index < -1 || index >= table->recordCount) return FALSE;
  table->next = index == -1 ? table->recordCount : index;
  table->current = -1;
  return TRUE;
}

LONG DbfGetRecordNumber(const DbfFile* table) { return table->next - 1; }
BOOL DbfIsDeleted(const DbfFile* table) { return table->deleted; }

BOOL DbfGetFieldText(DbfFile* table, int field, LPSTR text) {
  text[0] = '\0';
  if (field < 0 || field >= table->fieldCount) return FALSE;
  const DbfFieldDesc& desc = table->fields[size_t(field)];
  // The 1 skips the deletion byte, which desc.offset does not count.
  std::memcpy(text, table->record.data() + 1 + desc.offset, size_t(desc.length));
  text[desc.length] = '\0';
  StrTrim(text);
  if (IsNumericText(desc.type, text)) NormaliseNumber(text, desc.length);
  return TRUE;
}

BOOL DbfGetRecordFieldText(DbfFile* table, LONG index, int field, LPSTR text) {
  text[0] = '\0';
  if (index == -1) return TRUE;
  return DbfReadRecord(table, index, TRUE) && DbfGetFieldText(table, field, text);
}

BOOL DbfGetFieldTextAsName(DbfFile* table, int field, LPSTR text) {
  char full[kDbfTextSize];
  BOOL ok = DbfGetFieldText(table, field, full);
  StrCopyN(text, full, kDbfMaxNameLength + 1);
  return ok;
}

BOOL DbfGetFieldBool(DbfFile* table, int field) {
  char text[kDbfTextSize];
  DbfGetFieldText(table, field, text);
  return StrIsBlank(text) || !*text || strcasecmp(text, "Y") == 0 || strcasecmp(text, "T") == 0 ||
         std::strcmp(text, "1") == 0;
}

BOOL DbfSetFieldText(DbfFile* table, int field, LPCSTR text) {
  if (field < 0 || field >= table->fieldCount) return FALSE;
  DbfPutFieldText(table->record.data(), table->fields[size_t(field)], text);
  return TRUE;
}

void DbfPutFieldText(char* record, const DbfFieldDesc& desc, LPCSTR text) {
  char* at = record + 1 + desc.offset;
  std::memset(at, ' ', size_t(desc.length));
  // A longer text is cut at the field's length, so it cannot run into the next field; a shorter
  // one keeps the blanks after it.
  size_t n = text ? strnlen(text, size_t(desc.length)) : 0;
  std::memcpy(at, text, n);
}

void DbfBlankRecord(DbfFile* table) { std::fill(table->record.begin(), table->record.end(), ' '); }

namespace {

bool PutHeaderCount(DbfFile* table, LONG count) {
  ByteWriter(table->header, sizeof table->header).Seek(4).U32(std::uint32_t(count));
  return fseeko(table->stream, 0, SEEK_SET) == 0 &&
         std::fwrite(table->header, 1, 32, table->stream) == 32;
}

bool WriteBuffer(DbfFile* table, LONG index) {
  return SeekTo(table, index) && std::fwrite(table->record.data(), 1, table->record.size(),
                                             table->stream) == table->record.size();
}

}  // namespace

BOOL DbfWriteRecord(DbfFile* table, BOOL append) {
  if (!IsOpen(table) || table->readOnly) return FALSE;
  if (!append) {
    // Only over a record really read: anywhere else the buffer would land on another
    // record or on the header.
    if (table->current < 0) return FALSE;
    return WriteBuffer(table, table->current) && std::fflush(table->stream) == 0;
  }
  LONG index = table->recordCount;
  // The record goes out before the count that includes it. If a step fails, the old count is
  // written again, and the fields in memory have not moved yet. With 10 records the new one gets
  // index 10 and the count becomes 11.
  if (index == 0x7FFFFFFF || !WriteBuffer(table, index) || !PutHeaderCount(table, index + 1) ||
      std::fflush(table->stream) != 0) {
    PutHeaderCount(table, index);
    std::fflush(table->stream);
    return FALSE;
  }
  table->recordCount = index + 1;
  table->next = index + 1;
  // The buffer now counts as read from the new record, so a later write without append goes over
  // it.
  table->current = index;
  table->deleted = table->record[0] == '*';
  return TRUE;
}

void DbfDumpFields(const DbfFile* table) {
  std::printf("Field\t\tType\tLength\tOffset\n");
  std::printf("--------------------------------\n");
  for (const DbfFieldDesc& f : table->fields)
    std::printf("%s\t\t%c\t%ld\t%ld\n", f.name, f.type, long(f.length), long(f.offset));
}

void DbfDumpRecord(DbfFile* table) {
  std::printf("\nRecord: %ld (status: %s)\n", long(DbfGetRecordNumber(table)),
              table->deleted ? "deleted" : "ok");
  char text[kDbfTextSize];
  for (int i = 0; i < table->fieldCount; ++i) {
    DbfGetFieldText(table, i, text);
    std::printf("%c %3d %*s:\t%s\n", table->fields[size_t(i)].type, i, table->longestName,
                table->fields[size_t(i)].name, text);
  }
}
