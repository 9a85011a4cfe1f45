// dBase tables (".dbf") with their memo files (".dbt"): reading, walking, updating and
// appending records, selecting records by a small expression into a RecordNumberList, and
// creating new tables with DbfWriter.
// A table that cannot be opened is refused in a box naming the file, with the reason.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

constexpr int kDbfMaxFieldLength = 255;
// A field text buffer of this size always suffices (DbfGetFieldText, DbfGetRecordFieldText).
constexpr int kDbfTextSize = kDbfMaxFieldLength + 1;
constexpr int kDbfMaxNameLength = 10;
constexpr int kRecListMaxCount = 16382;

struct DbfFieldDesc {
  char name[kDbfMaxNameLength + 1] = {};
  char type = 0;
  int offset = 0;  // within the record, after the deletion byte
  int length = 0;
  int decimals = 0;
};

struct DbfFile {
  std::string path;
  FILE* stream = nullptr;
  BOOL readOnly = FALSE;
  unsigned char header[32] = {};
  SHORT fieldCount = -1;  // -1 while closed
  std::vector<DbfFieldDesc> fields;
  SHORT longestField = 0;
  SHORT longestName = 0;
  std::vector<char> record;
  BOOL deleted = FALSE;
  char* memo = nullptr;  // malloc'd; freed on the next memo read or on close
  // From the header, checked against the file at open.
  LONG recordCount = 0;
  long headerLength = 0;
  long recordLength = 0;
  LONG next = 0;      // the record at the read position
  LONG current = -1;  // the record the buffer was read from; -1 when none
};

DbfFile* DbfNew(DbfFile* table);
// Closes; bit 0 of flags frees the object. Returns null.
DbfFile* DbfDelete(DbfFile* table, int flags);

// Opens path (closing the table first). A table that cannot be written is opened read-only.
// version, when given, is -1 unless the version byte is not one this program reads: then its
// low three bits as a signed number. A missing, damaged or foreign file is reported in a box
// naming it, and gives FALSE.
BOOL DbfOpen(DbfFile* table, LPCSTR path, int* version, BOOL readOnly);
void DbfClose(DbfFile* table);

LPCSTR DbfGetPath(const DbfFile* table);
BOOL DbfIsReadOnly(const DbfFile* table);
int DbfGetFieldCount(const DbfFile* table);
LONG DbfGetRecordCount(const DbfFile* table);
int DbfGetRecordLength(const DbfFile* table);
int DbfGetLongestNameLength(const DbfFile* table);
int DbfGetLongestFieldLength(const DbfFile* table);

int DbfFindField(const DbfFile* table, LPCSTR name);  // ignoring case; -1 when none
BOOL DbfHasField(const DbfFile* table, LPCSTR name);
LPCSTR DbfGetFieldName(const DbfFile* table, int field);  // "" out of range
char DbfGetFieldType(const DbfFile* table, int field);    // 0 out of range
BOOL DbfIsMemoField(const DbfFile* table, int field);
int DbfGetFieldLength(const DbfFile* table, int field);  // -1 out of range

void DbfRewind(DbfFile* table);
// Reads the record at the position into the buffer (without read, only its deletion mark);
// FALSE at the end.
BOOL DbfReadNext(DbfFile* table, BOOL read);
// Index -1 blanks the buffer (a new record); FALSE outside -1 to count - 1.
BOOL DbfReadRecord(DbfFile* table, LONG index, BOOL read);
BOOL DbfReadLast(DbfFile* table);
// Index -1 is the append position; FALSE outside -1 to count - 1.
BOOL DbfSeekRecord(DbfFile* table, LONG index);
LONG DbfGetRecordNumber(const DbfFile* table);  // the record just read, -1 before the first
BOOL DbfIsDeleted(const DbfFile* table);

// The field's text trimmed, one pair of quotes removed. F numbers, and N numbers with a
// fraction or exponent, lose trailing zeros (12.50 gives 12.5) when the shorter form reads back
// to the same value and fits the field; no digit is ever lost. text holds kDbfTextSize bytes.
// FALSE (text empty) for a bad index.
BOOL DbfGetFieldText(DbfFile* table, int field, LPSTR text);
// Index -1 gives the empty text and TRUE; otherwise reads that record first.
BOOL DbfGetRecordFieldText(DbfFile* table, LONG index, int field, LPSTR text);
// The text cut to 10 characters; text holds 11 bytes.
BOOL DbfGetFieldTextAsName(DbfFile* table, int field, LPSTR text);
// TRUE for an empty or blank text and for "Y", "T" or "1" in any case.
BOOL DbfGetFieldBool(DbfFile* table, int field);

// Memos: the field holds the number of the memo's first block in the ".dbt" beside the table.
// Both memo styles are read: a block that starts with FF FF 08 00 holds the length of the
// memo with its 8-byte header; any other memo runs to the first 0x1A or the end of the file.
LONG DbfGetMemoLength(DbfFile* table, int field);  // -1 when it cannot be read
// The memo text (owned by the table), reflowed with StrReflowText when its first character
// is one of markers; null when it cannot be read.
LPCSTR DbfReadMemo(DbfFile* table, int field, LPCSTR markers);
// A stream on the memo file at the field's block; null for a block number below 1, a block
// outside the file, or a memo file that cannot be opened. The caller closes it.
FILE* DbfOpenMemo(DbfFile* table, int field, BOOL largeBuffer);
void DbfFreeMemo(DbfFile* table);

void DbfDumpFields(const DbfFile* table);
void DbfDumpRecord(DbfFile* table);

// Blank-fills the field in the buffer and copies at most its length of text, left-aligned.
BOOL DbfSetFieldText(DbfFile* table, int field, LPCSTR text);
// The same on a record buffer (deletion byte first), for open tables and new ones alike.
void DbfPutFieldText(char* record, const DbfFieldDesc& desc, LPCSTR text);
void DbfBlankRecord(DbfFile* table);
// Without append, writes the buffer over the record last read (FALSE when none was: after a
// rewind, a seek or DbfReadRecord(-1)); with append, after the last record, and the header's
// count follows. FALSE for a read-only table or a failed write.
BOOL DbfWriteRecord(DbfFile* table, BOOL append);

enum DbfSelectionKind : SHORT {
  kDbfSelectEqual = 0,      // "=": every match, ignoring case
  kDbfSelectFirst = 1,      // "==": the first match, ignoring case
  kDbfSelectContains = 2,   // "~": the value inside the field, ignoring case
  kDbfSelectNumber = 3,     // "#n": record n (1-based)
  kDbfSelectNewRecord = 4,  // "#-1": no record
};

struct DbfSelection {
  std::string field;
  std::string value;
  LONG number = 0;
  SHORT kind = kDbfSelectEqual;
};

BOOL DbfParseSelection(LPSTR text, DbfSelection* selection);
BOOL DbfIsValidSelection(LPCSTR text);
BOOL DbfCheckSelection(const DbfFile* table, LPCSTR text);
void DbfFormatSelection(const DbfSelection* selection, std::string* text);

struct RecordNumberList;
// A new list (free it with RecListDelete(list, 1)), or null: a bad text, a missing field, a
// record that cannot be read, or more matches than a list holds.
RecordNumberList* DbfSelectRecords(DbfFile* table, LPCSTR text);

// Record indices (0-based), at most kRecListMaxCount, with a cursor (-1 before the first).
struct RecordNumberList {
  SHORT count = 0;
  SHORT capacity = 0;
  SHORT cursor = -1;
  std::vector<LONG> entries;
};

void RecListDelete(RecordNumberList* list, int flags);  // bit 0 frees the object
BOOL RecListAppend(RecordNumberList* list, LONG index);
int RecListGetCount(const RecordNumberList* list);
void RecListRewind(RecordNumberList* list);
BOOL RecListNext(RecordNumberList* list);
BOOL RecListPrev(RecordNumberList* list);
BOOL RecListAtStart(const RecordNumberList* list);
BOOL RecListAtEnd(const RecordNumberList* list);
LONG RecListGetCurrent(const RecordNumberList* list);  // 0 when the cursor is outside
int RecListGetPosition(const RecordNumberList* list);

struct DbfFieldSpec {
  char type;     // "C", "D", "F", "G", "L", "M", "N" or "P"
  LPCSTR name;   // at most 10 characters
  SHORT length;  // at most 255
};

class FileSafeWriter;

struct DbfWriter {
  std::string path;
  FileSafeWriter* output = nullptr;  // made at the first append
  unsigned char header[32] = {};
  SHORT fieldCount = 0;
  std::vector<DbfFieldDesc> fields;
  std::vector<char> record;
  LONG recordCount = 0;
  BOOL failed = FALSE;
};

DbfWriter* DbfWriterNew(DbfWriter* writer);
DbfWriter* DbfWriterDelete(DbfWriter* writer, int flags);  // closes; bit 0 frees; null back
// Prepares a table of n fields at path (asking before an existing file is replaced); nothing
// is written before the first append. FALSE for a bad spec or a refused replacement.
BOOL DbfWriterCreate(DbfWriter* writer, LPCSTR path, int n, const DbfFieldSpec* specs);
void DbfWriterBlankRecord(DbfWriter* writer);
BOOL DbfWriterSetField(DbfWriter* writer, int field, LPCSTR text);
BOOL DbfWriterAppend(DbfWriter* writer);
BOOL DbfWriterWriteHeader(DbfWriter* writer);
// Completes the header and puts the table in place of any old file. Without records nothing
// is created. FALSE when the table could not be written (any old file is kept).
BOOL DbfWriterClose(DbfWriter* writer);
