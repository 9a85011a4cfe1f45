// The data dictionary of a folder of dBase tables: the table catalogue, the links between
// tables, and field-description tables. Table names are kept without drive, so that the
// dictionaries still work when the data move to another drive.
#include "library/dbfcat.h"

#include <cstring>
#include <string>

#include "library/dbf.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/strings.h"

namespace {

// Names compare without regard to case or to the kind of separator.
bool SameName(const std::string& a, const std::string& b) {
  // Equal sizes are needed before the loop, which uses the positions of a to index b.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i], y = b[i];
    // Two separators match even when they differ, so DATA\CUST and data/cust are the same name.
    if (PathIsSeparator(x) && PathIsSeparator(y)) continue;
    if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y)))
      return false;
  }
  return true;
}

// strncasecmp stops at the end of text, so a word longer than what is left simply does not match.
// An empty text contains nothing.
bool ContainsNoCase(LPCSTR text, LPCSTR word) {
  const std::size_t n = std::strlen(word);
  for (LPCSTR p = text; *p; ++p)
    if (strncasecmp(p, word, n) == 0) return true;
  return false;
}

// Without drive; without any extension, or only without ".dbf".
std::string Strip(LPCSTR path, bool anyExtension, bool keepDrive = false) {
  // With anyExtension C:\DATA\CUST.DAT becomes \DATA\CUST; without it the .DAT stays and only a
  // .dbf in any case would go. Names are compared in this form, so both sides must be stripped
  // with the same settings.
  PathParts parts = PathSplit(path);
  if (!keepDrive) parts.drive.clear();
  if (anyExtension || StrCompareNoCase(parts.extension.c_str(), ".dbf") == 0)
    parts.extension.clear();
  return PathJoin(parts);
}

std::string Complete(LPCSTR reference, LPCSTR name) {
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s", name);
  PathMakeAbsolute(reference, path);
  return path;
}

// The dictionary beside path, unless path names it. Empty when there is none.
std::string Locate(LPCSTR path, LPCSTR name) {
  if (!path || !*path) return {};
  // A path that already contains the dictionary's name is taken as the dictionary itself;
  // otherwise the name is completed from path.
  std::string dictionary = ContainsNoCase(path, name) ? path : Complete(path, name);
  std::string found;
  return PathFindExisting(dictionary.c_str(), &found) ? dictionary : std::string();
}

// Reads a dictionary: FALSE, after one box naming it, when it is damaged or lacks a column.
class Dictionary {
 public:
  // The text behind kind is not copied and must outlive the object; the callers pass literals.
  Dictionary(const std::string& path, LPCSTR kind) : path_(path), kind_(kind) {}
  // Closing here covers the early returns of the readers, which leave in the middle of a walk when
  // a field is refused.
  ~Dictionary() { DbfClose(&dbf_); }
  // A copy would share the stream pointer, and both destructors would close it.
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  // Opens it and finds the columns (optional ones may be absent: -1).
  BOOL Open(std::initializer_list<LPCSTR> required, std::initializer_list<LPCSTR> optional) {
    if (!DbfOpen(&dbf_, path_.c_str(), nullptr, TRUE)) return FALSE;  // its own box
    // Columns are stored in the order asked for, required ones first, and Text and Has take that
    // position. In the catalogue 0 is Filename, 1 Descript, 2 FieldFile and 3 Content, so a change
    // to the lists must be carried into those calls.
    for (LPCSTR name : required) {
      columns_.push_back(DbfFindField(&dbf_, name));
      if (columns_.back() < 0) return Refuse(std::string("it has no column \"") + name + "\"");
    }
    for (LPCSTR name : optional) columns_.push_back(DbfFindField(&dbf_, name));
    // A dictionary without records is refused like a damaged one, whereas a missing file is
    // quietly accepted by the callers.
    if (DbfGetRecordCount(&dbf_) < 1) return Refuse("it has no records");
    return TRUE;
  }
  BOOL Next() { return DbfReadNext(&dbf_, TRUE); }
  // Column i's text; "" for an absent optional column.
  BOOL Text(int i, std::string* out, bool asName = false) {
    char text[kDbfTextSize] = "";
    const int column = columns_[std::size_t(i)];
    // An absent column skips the read and leaves the text empty. asName cuts the text to 10
    // characters, the longest name a table field can have.
    if (column >= 0 && !(asName ? DbfGetFieldTextAsName(&dbf_, column, text)
                                : DbfGetFieldText(&dbf_, column, text)))
      return Refuse("a field of record " + std::to_string(DbfGetRecordNumber(&dbf_) + 1) +
                    " cannot be read");
    *out = text;
    return TRUE;
  }
  bool Has(int i) const { return columns_[std::size_t(i)] >= 0; }
  DbfFile* File() { return &dbf_; }
  // Returns FALSE so that a caller can report and leave in one statement.
  BOOL Refuse(const std::string& why) {
    MsgError(MsgGetProgramCaption(), "The %s '%s' cannot be used: %s.", kind_, path_.c_str(),
             why.c_str());
    return FALSE;
  }
  // Every record was read.
  BOOL CheckCount(LONG read) {
    // DbfReadNext returns FALSE at the end and after a failed read alike; comparing the counts
    // tells the two apart.
    if (read == DbfGetRecordCount(&dbf_)) return TRUE;
    return Refuse(std::to_string(read) + " of its " + std::to_string(DbfGetRecordCount(&dbf_)) +
                  " records could be read");
  }

 private:
  std::string path_;
  LPCSTR kind_;
  DbfFile dbf_;
  std::vector<int> columns_;
};

BOOL ReadCatalog(DbfCatalog* catalog, const std::string& path) {
  Dictionary d(path, "table catalogue");
  if (!d.Open({"Filename", "Descript"}, {"FieldFile", "Content"})) return FALSE;
  LONG read = 0;
  for (; d.Next(); ++read) {
    DbfCatalogEntry e;
    std::string name, field, content;
    if (!d.Text(0, &name) || !d.Text(1, &e.desc) || !d.Text(2, &field) || !d.Text(3, &content))
      return FALSE;
    // The name is completed from the dictionary's own path before the drive and extension go, so
    // that it can match the stripped path of a table in DbfCatalogFind.
    e.name = Strip(Complete(path.c_str(), name.c_str()).c_str(), true);
    if (d.Has(2) && !field.empty())
      e.fieldFile = Strip(Complete(path.c_str(), field.c_str()).c_str(), true);
    // Only P in either case gives 1. Another letter, a blank or an absent column gives 0, the
    // value DbfCatalogHasContentD looks for.
    e.content = StrCompareNoCase(content.c_str(), "p") == 0 ? 1 : 0;
    catalog->entries.push_back(std::move(e));
  }
  return d.CheckCount(read);
}

BOOL ReadLinks(DbfLinkTable* links, const std::string& path) {
  Dictionary d(path, "table links");
  if (!d.Open({"FromFile", "FromField", "ToFile", "ToField"}, {"Multiple"})) return FALSE;
  LONG read = 0;
  for (; d.Next(); ++read) {
    DbfLink link;
    std::string from, to;
    if (!d.Text(0, &from) || !d.Text(1, &link.fromField, true) || !d.Text(2, &to) ||
        !d.Text(3, &link.toField, true))
      return FALSE;
    link.fromFile = Strip(Complete(path.c_str(), from.c_str()).c_str(), false);
    // A target given with a drive keeps it and is not completed; one without is completed from the
    // dictionary's path and then loses its drive. toHasDrive records which form toFile has, and
    // DbfLinksFindByToFile relies on it.
    link.toHasDrive = PathSplit(to.c_str()).drive.empty() ? 0 : 1;
    link.toFile = link.toHasDrive ? Strip(to.c_str(), false, true)
                                  : Strip(Complete(path.c_str(), to.c_str()).c_str(), false);
    // Without the column a link counts as multiple, and so does a blank field, which
    // DbfGetFieldBool reads as TRUE.
    link.multiple = d.Has(4) ? SHORT(DbfGetFieldBool(d.File(), DbfFindField(d.File(), "Multiple")))
                             : SHORT(TRUE);
    links->links.push_back(std::move(link));
  }
  return d.CheckCount(read);
}

// The pointer goes into the entries and is good only until the catalogue is cleared or loaded
// again.
const DbfCatalogEntry* Entry(const DbfCatalog* catalog, LPCSTR table) {
  const int i = DbfCatalogFind(catalog, table);
  return i < 0 ? nullptr : &catalog->entries[std::size_t(i)];
}

}  // namespace

// Fills the given catalogue, or a new one when it is null, and returns it in either case. A failed
// load shows as an empty catalogue, so callers ask DbfCatalogIsLoaded.
DbfCatalog* DbfCatalogNew(DbfCatalog* catalog, LPCSTR path) {
  if (!catalog) catalog = new DbfCatalog;
  DbfCatalogClear(catalog);
  const std::string dictionary = Locate(path, "zfiles.dbf");
  if (dictionary.empty()) return catalog;  // none: quietly empty
  // Entries read before the failure are dropped, so a half-read catalogue is never used.
  if (!ReadCatalog(catalog, dictionary)) DbfCatalogClear(catalog);
  // count is a SHORT, so 40000 entries would be cut to 32767; the vector is cut with it to keep
  // both in step.
  catalog->count = SHORT(std::min<std::size_t>(catalog->entries.size(), 32767));
  catalog->entries.resize(std::size_t(catalog->count));
  return catalog;
}

DbfCatalog* DbfCatalogDelete(DbfCatalog* catalog, int flags) {
  if (!catalog) return nullptr;
  DbfCatalogClear(catalog);
  if (flags & 1) delete catalog;
  return nullptr;
}

void DbfCatalogClear(DbfCatalog* catalog) {
  catalog->entries.clear();
  catalog->count = 0;
}

BOOL DbfCatalogIsLoaded(const DbfCatalog* catalog) { return catalog && catalog->count > 0; }

// The table name is stripped but not completed, so it should come with its folder, as the stored
// names do. The first match wins.
int DbfCatalogFind(const DbfCatalog* catalog, LPCSTR table) {
  if (!catalog || !table) return -1;
  const std::string name = Strip(table, true);
  for (int i = 0; i < catalog->count; ++i)
    if (SameName(catalog->entries[std::size_t(i)].name, name)) return i;
  return -1;
}

// The text belongs to the catalogue and lasts until it is cleared. A table not listed gives the
// same empty text as a blank description.
LPCSTR DbfCatalogGetDescription(const DbfCatalog* catalog, LPCSTR table) {
  const DbfCatalogEntry* e = Entry(catalog, table);
  return e ? e->desc.c_str() : "";
}

LPSTR DbfCatalogGetFieldFile(const DbfCatalog* catalog, LPCSTR table, LPSTR out) {
  const DbfCatalogEntry* e = Entry(catalog, table);
  // out must hold MAX_PATH bytes. The .dbf is put back because ReadCatalog stripped the extension.
  std::snprintf(out, MAX_PATH, "%s",
                e && !e->fieldFile.empty() ? (e->fieldFile + ".dbf").c_str() : "");
  return out;
}

// A table that is not in the catalogue gives FALSE, not the default content.
BOOL DbfCatalogHasContentD(const DbfCatalog* catalog, LPCSTR table) {
  const DbfCatalogEntry* e = Entry(catalog, table);
  return e && e->content == 0;
}

DbfLinkTable* DbfLinksNew(DbfLinkTable* links, LPCSTR path) {
  if (!links) links = new DbfLinkTable;
  DbfLinksClear(links);
  const std::string dictionary = Locate(path, "zlinks.dbf");
  if (dictionary.empty()) return links;
  // As with the catalogue, a failed read leaves no links at all.
  if (!ReadLinks(links, dictionary)) DbfLinksClear(links);
  links->count = SHORT(std::min<std::size_t>(links->links.size(), 32767));
  links->links.resize(std::size_t(links->count));
  return links;
}

DbfLinkTable* DbfLinksDelete(DbfLinkTable* links, int flags) {
  if (!links) return nullptr;
  DbfLinksClear(links);
  if (flags & 1) delete links;
  return nullptr;
}

void DbfLinksClear(DbfLinkTable* links) {
  links->links.clear();
  links->count = 0;
}

BOOL DbfLinksIsLoaded(const DbfLinkTable* links) { return links && links->count > 0; }
int DbfLinksGetCount(const DbfLinkTable* links) { return links ? links->count : 0; }

const DbfLink* DbfLinksGetLink(const DbfLinkTable* links, int index) {
  if (!links || index < 0 || index >= links->count) return nullptr;
  return &links->links[std::size_t(index)];
}

// fromFile was stored without a drive, so the table's drive does not matter here.
BOOL DbfLinkMatchesFromFile(const DbfLink* link, LPCSTR table) {
  return link && table && SameName(Strip(table, false), link->fromFile);
}

int DbfLinksFindByToFile(const DbfLinkTable* links, LPCSTR table) {
  if (!links || !table) return -1;
  // Both forms are made once, and each link is compared with the one it was stored in: D:\X\CUST
  // matches just that drive, \X\CUST matches the table on any drive.
  const std::string withDrive = Strip(table, false, true), without = Strip(table, false);
  for (int i = 0; i < links->count; ++i) {
    const DbfLink& link = links->links[std::size_t(i)];
    if (SameName(link.toFile, link.toHasDrive ? withDrive : without)) return i;
  }
  return -1;
}

void DbfLinksResetDepths(DbfLinkTable* links) {
  for (DbfLink& link : links->links) link.depth = kDbfLinkDepthUnset;
}

// When several links lead to the table, only the first gets the depth. DbfLinksGetDepth finds the
// same one, so the two agree.
void DbfLinksSetDepth(DbfLinkTable* links, LPCSTR table, int depth) {
  const int i = DbfLinksFindByToFile(links, table);
  if (i >= 0) links->links[std::size_t(i)].depth = SHORT(depth);
}

int DbfLinksGetDepth(const DbfLinkTable* links, LPCSTR table) {
  const int i = DbfLinksFindByToFile(links, table);
  // 0 means that no link leads to the table; a link whose depth was reset gives
  // kDbfLinkDepthUnset.
  return i < 0 ? 0 : links->links[std::size_t(i)].depth;
}

// FALSE means that a description file exists but could not be used. A blank descPath or a missing
// file gives TRUE with no entries.
BOOL DbfFieldDescNew(DbfFieldDescTable* table, LPCSTR dbfPath, LPCSTR descPath) {
  DbfFieldDescClear(table);
  table->dbfPath = dbfPath ? dbfPath : "";
  if (!descPath || StrIsBlank(descPath)) return TRUE;
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s", descPath);
  PathChangeExtension(path, ".dbf");
  table->filePath = path;
  std::string found;
  if (!PathFindExisting(path, &found)) return TRUE;  // no descriptions for this table
  Dictionary d(path, "field descriptions");
  BOOL ok = d.Open({"FieldName", "Descript"}, {});
  LONG read = 0;
  // ok is tested before the next read, so a refused field ends the loop, and CheckCount is then
  // skipped so that no second box appears.
  for (; ok && d.Next(); ++read) {
    DbfFieldDescEntry e;
    ok = d.Text(0, &e.name, true) && d.Text(1, &e.desc);
    if (ok) table->entries.push_back(std::move(e));
  }
  if (ok) ok = d.CheckCount(read);
  if (!ok) {
    DbfFieldDescClear(table);
    return FALSE;
  }
  table->count = SHORT(std::min<std::size_t>(table->entries.size(), 32767));
  table->entries.resize(std::size_t(table->count));
  return TRUE;
}

DbfFieldDescTable* DbfFieldDescDelete(DbfFieldDescTable* table, int flags) {
  if (!table) return nullptr;
  DbfFieldDescClear(table);
  if (flags & 1) delete table;
  return nullptr;
}

// Only the entries go; dbfPath and filePath stay, so they can still be asked for after a failed
// load.
void DbfFieldDescClear(DbfFieldDescTable* table) {
  table->entries.clear();
  table->count = 0;
}

int DbfFieldDescGetCount(const DbfFieldDescTable* table) { return table ? table->count : 0; }
LPCSTR DbfFieldDescGetDbfPath(const DbfFieldDescTable* table) {
  return table ? table->dbfPath.c_str() : "";
}
LPCSTR DbfFieldDescGetFilePath(const DbfFieldDescTable* table) {
  return table ? table->filePath.c_str() : "";
}
LPCSTR DbfFieldDescGetName(const DbfFieldDescTable* table, int index) {
  if (!table || index < 0 || index >= table->count) return "";
  return table->entries[std::size_t(index)].name.c_str();
}
// Field names compare without regard to case, and the first match wins. An unknown field gives an
// empty text, never null.
LPCSTR DbfFieldDescLookup(const DbfFieldDescTable* table, LPCSTR field) {
  if (!table || !field) return "";
  for (const DbfFieldDescEntry& e : table->entries)
    if (StrCompareNoCase(e.name.c_str(), field) == 0) return e.desc.c_str();
  return "";
}
