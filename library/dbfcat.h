// The data dictionary of a folder of dBase tables: "zfiles.dbf" (descriptions of tables and
// their field-description tables), "zlinks.dbf" (a field of one table naming records of
// another), field-description tables, and field selections ("S,A-C", "N,Name1-Name2", "-" to
// exclude) that choose the fields a record viewer lists.
//
// A dictionary that is missing gives an empty result quietly; one that exists but cannot be
// used is reported in a box naming it, and gives an empty result.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct DbfFile;

constexpr int kDbfLinkDepthUnset = 32767;

struct DbfCatalogEntry {
  std::string name;  // completed, without drive and extension
  std::string desc;
  std::string fieldFile;  // completed, without extension; "" none
  SHORT content = 0;      // 0 "d", 1 "p"
};

struct DbfCatalog {
  SHORT count = 0;
  std::vector<DbfCatalogEntry> entries;
};

struct DbfLink {
  std::string fromFile;  // completed, without drive and ".dbf"
  std::string fromField;
  std::string toFile;  // without ".dbf"; completed and without drive unless it named one
  std::string toField;
  SHORT depth = 0;
  SHORT multiple = 0;
  SHORT toHasDrive = 0;
};

struct DbfLinkTable {
  SHORT count = 0;
  std::vector<DbfLink> links;
};

struct DbfFieldDescEntry {
  std::string name;
  std::string desc;
};

struct DbfFieldDescTable {
  SHORT count = 0;
  std::vector<DbfFieldDescEntry> entries;
  std::string dbfPath;
  std::string filePath;  // with ".dbf"
};

struct FieldSelection {
  SHORT count = 0;
  std::vector<SHORT> fields;  // column indices; -1 excluded
  SHORT exclude = 0;
  SHORT subset = 0;
};

DbfCatalog* DbfCatalogNew(DbfCatalog* catalog, LPCSTR path);
DbfCatalog* DbfCatalogDelete(DbfCatalog* catalog, int flags);  // bit 0 frees; null back
void DbfCatalogClear(DbfCatalog* catalog);
BOOL DbfCatalogIsLoaded(const DbfCatalog* catalog);
int DbfCatalogFind(const DbfCatalog* catalog, LPCSTR table);
LPCSTR DbfCatalogGetDescription(const DbfCatalog* catalog, LPCSTR table);
// out holds MAX_PATH bytes: the field-description path with ".dbf", or "".
LPSTR DbfCatalogGetFieldFile(const DbfCatalog* catalog, LPCSTR table, LPSTR out);
BOOL DbfCatalogHasContentD(const DbfCatalog* catalog, LPCSTR table);

DbfLinkTable* DbfLinksNew(DbfLinkTable* links, LPCSTR path);
DbfLinkTable* DbfLinksDelete(DbfLinkTable* links, int flags);
void DbfLinksClear(DbfLinkTable* links);
BOOL DbfLinksIsLoaded(const DbfLinkTable* links);
int DbfLinksGetCount(const DbfLinkTable* links);
const DbfLink* DbfLinksGetLink(const DbfLinkTable* links, int index);  // null out of range
BOOL DbfLinkMatchesFromFile(const DbfLink* link, LPCSTR table);
int DbfLinksFindByToFile(const DbfLinkTable* links, LPCSTR table);
void DbfLinksResetDepths(DbfLinkTable* links);
void DbfLinksSetDepth(DbfLinkTable* links, LPCSTR table, int depth);
int DbfLinksGetDepth(const DbfLinkTable* links, LPCSTR table);  // 0 when none

// TRUE also for a blank description path (an empty table).
BOOL DbfFieldDescNew(DbfFieldDescTable* table, LPCSTR dbfPath, LPCSTR descPath);
DbfFieldDescTable* DbfFieldDescDelete(DbfFieldDescTable* table, int flags);
void DbfFieldDescClear(DbfFieldDescTable* table);
int DbfFieldDescGetCount(const DbfFieldDescTable* table);
LPCSTR DbfFieldDescGetDbfPath(const DbfFieldDescTable* table);
LPCSTR DbfFieldDescGetFilePath(const DbfFieldDescTable* table);
LPCSTR DbfFieldDescGetName(const DbfFieldDescTable* table, int index);
LPCSTR DbfFieldDescLookup(const DbfFieldDescTable* table, LPCSTR field);

FieldSelection* FieldSelNew(FieldSelection* selection);
FieldSelection* FieldSelDelete(FieldSelection* selection, int flags);
void FieldSelClear(FieldSelection* selection);
// Parses text (squeezed in place; put back with commas on failure) against the table's fields.
BOOL FieldSelParse(FieldSelection* selection, LPSTR text, const DbfFile* table);
// Cuts token at the first separator; the text after it, or null.
LPSTR FieldSelSplitRange(LPSTR token, char separator);
int FieldSelColumnFromLetters(LPCSTR text);  // A = 0 ... AA = 26 ... ZZ = 701; -1
int FieldSelGetCount(const FieldSelection* selection);
BOOL FieldSelIsSubset(const FieldSelection* selection);
// Entry i, or i itself out of range; an entry may be -1 (excluded): callers check both.
int FieldSelGetField(const FieldSelection* selection, int i);
BOOL FieldSelContains(const FieldSelection* selection, int column);
