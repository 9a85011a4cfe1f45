// Selections of dBase records ("Name=smith", "Name==smith", "Name~mit", "#3", "#-1") and the
// record-number lists they give.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "library/dbf.h"
#include "library/strings.h"

namespace {

// Turns a selection text into a field, a value and a kind, then into a list of 0-based record
// indices. DbfSelectRecords parses a copy of the text; a field selection walks the table from the
// start and tests the records in turn, while a record number or #-1 gives a list of one entry
// without reading. The walk moves the table's read position and overwrites its buffer. This array
// is indexed by DbfSelectionKind, so its order must follow the first three values there.
constexpr LPCSTR kOperators[] = {"=", "==", "~"};

void LowerCase(LPSTR text) {
  for (; *text; ++text)
    if (*text >= 'A' && *text <= 'Z') *text = char(*text - 'A' + 'a');
}

// The contains test lowers text in place and expects the value lowered already, which
// SelectByField does once before its loop. An empty value is found in every text, so Name~ picks
// all records, while Name= picks those whose field is empty.
bool Matches(const DbfSelection& selection, LPSTR text) {
  if (selection.kind != kDbfSelectContains) return strcasecmp(text, selection.value.c_str()) == 0;
  LowerCase(text);
  return std::strstr(text, selection.value.c_str()) != nullptr;
}

// Every record in order, deleted ones too; null when a record cannot be read.
RecordNumberList* SelectByField(DbfFile* table, DbfSelection selection) {
  int field = DbfFindField(table, selection.field.c_str());
  if (field < 0) return nullptr;
  if (selection.kind == kDbfSelectContains) LowerCase(selection.value.data());
  auto* list = new RecordNumberList;
  char text[kDbfTextSize];
  DbfRewind(table);
  for (LONG i = 0; i < DbfGetRecordCount(table); ++i) {
    // A failed read drops the matches found so far, so the caller never gets a partial list; no
    // match at all gives an empty list, not null.
    if (!DbfReadNext(table, TRUE) || !DbfGetFieldText(table, field, text)) {
      RecListDelete(list, 1);
      return nullptr;
    }
    if (!Matches(selection, text)) continue;
    if (!RecListAppend(list, i)) {
      RecListDelete(list, 1);
      return nullptr;
    }
    if (selection.kind == kDbfSelectFirst) break;
  }
  return list;
}

}  // namespace

// Cuts text at the operator by writing a null byte there, which is why the callers here pass a
// copy.
BOOL DbfParseSelection(LPSTR text, DbfSelection* selection) {
  *selection = DbfSelection();
  if (!text) return FALSE;
  if (text[0] == '#') {
    long number = 0;
    if (std::sscanf(text + 1, "%ld", &number) != 1) return FALSE;
    if (number == -1)
      selection->kind = kDbfSelectNewRecord;
    else if (number >= 1 && number <= 0x7FFFFFFF)
      selection->kind = kDbfSelectNumber;
    else
      return FALSE;
    selection->number = LONG(number);
    return TRUE;
  }
  // The double sign is looked for first: a search for a single = in Name==smith would leave =smith
  // as the value.
  char* op = std::strstr(text, "==");
  size_t width = 2;
  selection->kind = kDbfSelectFirst;
  if (!op) {
    width = 1;
    selection->kind = (op = std::strchr(text, '=')) ? kDbfSelectEqual : kDbfSelectContains;
    if (!op) op = std::strchr(text, '~');
  }
  if (!op) {
    selection->kind = kDbfSelectEqual;
    return FALSE;
  }
  *op = '\0';
  selection->field = StrTrimRight(text);
  selection->value = StrSkipBlanks(op + width);
  return TRUE;
}

BOOL DbfIsValidSelection(LPCSTR text) {
  if (!text) return FALSE;
  std::string copy = text;
  DbfSelection selection;
  return DbfParseSelection(copy.data(), &selection);
}

BOOL DbfCheckSelection(const DbfFile* table, LPCSTR text) {
  if (!text) return FALSE;
  std::string copy = text;
  DbfSelection selection;
  if (!DbfParseSelection(copy.data(), &selection)) return FALSE;
  // The kinds after contains carry no field name, so there is nothing to look up in the table.
  return selection.kind > kDbfSelectContains || DbfHasField(table, selection.field.c_str());
}

void DbfFormatSelection(const DbfSelection* selection, std::string* text) {
  char number[24];
  if (selection->kind <= kDbfSelectContains) {
    *text = selection->field + kOperators[selection->kind] + selection->value;
  } else if (selection->kind == kDbfSelectNumber) {
    std::snprintf(number, sizeof number, "%c%ld", '#', long(selection->number));
    *text = number;
  } else {
    *text = "#-1";
  }
}

RecordNumberList* DbfSelectRecords(DbfFile* table, LPCSTR text) {
  if (!text || table->fieldCount < 0) return nullptr;
  std::string copy = text;
  DbfSelection selection;
  if (!DbfParseSelection(copy.data(), &selection)) return nullptr;
  if (selection.kind <= kDbfSelectContains) return SelectByField(table, selection);
  // Numbers in the text are 1-based: in a table of 3 records #3 gives index 2 and #4 gives null.
  if (selection.kind == kDbfSelectNumber && selection.number > DbfGetRecordCount(table))
    return nullptr;
  auto* list = new RecordNumberList;
  RecListAppend(list, selection.kind == kDbfSelectNewRecord ? -1 : selection.number - 1);
  return list;
}

void RecListDelete(RecordNumberList* list, int flags) {
  if (!list) return;
  if (flags & 1) {
    delete list;
    return;
  }
  *list = RecordNumberList();
}

BOOL RecListAppend(RecordNumberList* list, LONG index) {
  if (list->count >= kRecListMaxCount) return FALSE;
  if (list->count == list->capacity) {
    try {
      // The size of entries and capacity grow together. Steps of 20 reach 16400 for the limit of
      // 16382, which still fits a SHORT.
      list->entries.resize(size_t(list->capacity) + 20);
    } catch (const std::bad_alloc&) {
      return FALSE;
    }
    list->capacity = SHORT(list->capacity + 20);
  }
  list->entries[size_t(list->count++)] = index;
  return TRUE;
}

int RecListGetCount(const RecordNumberList* list) { return list->count; }
void RecListRewind(RecordNumberList* list) { list->cursor = -1; }

BOOL RecListNext(RecordNumberList* list) {
  if (list->cursor + 1 >= list->count) return FALSE;
  ++list->cursor;
  return TRUE;
}

BOOL RecListPrev(RecordNumberList* list) {
  if (list->cursor <= 0) return FALSE;
  --list->cursor;
  return TRUE;
}

BOOL RecListAtStart(const RecordNumberList* list) { return list->cursor <= 0; }
BOOL RecListAtEnd(const RecordNumberList* list) { return list->cursor + 1 >= list->count; }

// 0 is also a real index and -1 stands for a new record, so only the cursor tells whether there is
// a current entry.
LONG RecListGetCurrent(const RecordNumberList* list) {
  return list->cursor >= 0 && list->cursor < list->count ? list->entries[size_t(list->cursor)] : 0;
}

int RecListGetPosition(const RecordNumberList* list) { return list->cursor; }
