// Object, contour and symbol files as layers of the display list: loading the header and the
// tables into the entry, releasing with the save question, writing styles and the header back,
// the information box, title and extent.
#include <cstring>
#include <new>

#include "app/startup/program.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "layers/shi.h"
#include "library/bytes.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/patterns.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/objects_ids.h"
#include "resources/strings_ids.h"

namespace {

// Null means an empty table or no memory. LoadTables calls this only for a count above zero, so it
// takes either case as a failed load. The array comes from new[], and BobFreeEntry releases it
// with delete[].
template <typename T>
T* CopyTable(const std::vector<T>& table) {
  if (table.empty()) return nullptr;
  T* out = new (std::nothrow) T[table.size()];
  if (out) std::copy(table.begin(), table.end(), out);
  return out;
}

void ReportReadError(HWND window, const FdlEntry* entry, const std::string& reason) {
  std::string text = StrLoadResource(IDS_OPEN_READ_ERROR);
  if (!reason.empty()) text += "\n\n" + reason;
  MessageBox(window, text.c_str(), entry->path.c_str(), MB_OK | MB_ICONERROR);
}

// The stored patterns into a table of the entry's own; FALSE when fewer are there.
BOOL ReadPatterns(BobStream& s, int count, FdlEntry* entry) {
  // The position moves on only after a successful read, because the symbol directory is read from
  // where the patterns end.
  std::vector<std::uint8_t> bytes;
  if (!s.source->Read(s.position, std::size_t(count) * kBobPatternSize, &bytes, "the patterns",
                      &s.error))
    return FALSE;
  s.position += bytes.size();
  auto* table = new (std::nothrow) PatternTable;
  if (!table) return s.error = "not enough memory for the patterns", FALSE;
  table->storage = std::move(bytes);
  // The records point into the table's own storage, so the bytes must be moved in first and the
  // storage must not be resized afterwards.
  table->records = table->storage.data();
  table->count = SHORT(count);
  entry->patterns = table;
  // Zero marks the table as the entry's own, so BobFreeEntry deletes it.
  entry->sharedPatterns = 0;
  return TRUE;
}

// Reads the tables in file order, each reader starting at the position the one before it left. A
// failure returns at once and leaves the tables loaded so far in the entry, where BobLoadHeader
// has BobFreeEntry release them.
BOOL LoadTables(BobStream& s, FdlEntry* entry, BobHeader* h) {
  BOOL ok = TRUE;
  if (h->polyStyles > 0) {
    auto table = BobReadPolyStyles(s, h->polyStyles, &ok);
    if (!ok || !(entry->firstTable = CopyTable(table))) return FALSE;
  }
  if (h->textStyles > 0) {
    auto table = BobReadTextStyles(s, h->textStyles, &ok);
    if (!ok || !(entry->secondTable = CopyTable(table))) return FALSE;
  }
  if (h->pointStyles > 0) {
    auto table = BobReadPointStyles(s, h->pointStyles, &ok);
    if (!ok || !(entry->thirdTable = CopyTable(table))) return FALSE;
  }
  if (h->patterns > 0) {
    if (!ReadPatterns(s, h->patterns, entry)) return FALSE;
  } else if (Program().patterns) {
    // A file without patterns borrows the program's table. The count in the loaded header then
    // describes the borrowed table, not the file, and BobRewriteHeader has to take it back to
    // zero.
    entry->patterns = Program().patterns;
    entry->sharedPatterns = 1;
    h->patterns = Program().patterns->count;
  }
  if (h->symbols > 0) {
    auto table = BobReadSymbolDirectory(s, h->symbols, &ok);
    if (!ok || !(entry->symbols = CopyTable(table))) return FALSE;
  }
  return TRUE;
}

}  // namespace

// Null when there is no entry or when its state is not an object header, so callers test the
// result before using the counts.
const BobHeader* BobHeaderOf(const FdlEntry* entry) {
  return entry && BobStateIsOwn(entry) ? static_cast<const BobHeader*>(entry->state) : nullptr;
}
BobHeader* BobHeaderOf(FdlEntry* entry) {
  return entry && BobStateIsOwn(entry) ? static_cast<BobHeader*>(entry->state) : nullptr;
}
PolyStyle* BobPolyStyles(const FdlEntry* entry) {
  return static_cast<PolyStyle*>(entry->firstTable);
}
TextStyle* BobTextStyles(const FdlEntry* entry) {
  return static_cast<TextStyle*>(entry->secondTable);
}
PointStyle* BobPointStyles(const FdlEntry* entry) {
  return static_cast<PointStyle*>(entry->thirdTable);
}
BobSymbolEntry* BobSymbols(const FdlEntry* entry) {
  return static_cast<BobSymbolEntry*>(entry->symbols);
}
BOOL BobIsGeographic(const FdlEntry* entry) {
  const BobHeader* h = BobHeaderOf(entry);
  return h && ProjIsGeographic(h->projection);
}

// Releases everything BobLoadHeader can put into the entry, including a half-finished load. The
// pointers are cleared as well, so a second call finds nothing to delete.
void BobFreeEntry(FdlEntry* entry) {
  if (!entry) return;
  delete BobHeaderOf(entry);
  entry->state = nullptr;
  delete[] BobPolyStyles(entry);
  delete[] BobTextStyles(entry);
  delete[] BobPointStyles(entry);
  delete[] BobSymbols(entry);
  entry->firstTable = entry->secondTable = entry->thirdTable = entry->symbols = nullptr;
  // A borrowed pattern table stays with the program; only the entry's own is deleted.
  if (!entry->sharedPatterns) delete entry->patterns;
  entry->patterns = nullptr;
  entry->sharedPatterns = 0;
  entry->firstChanged = entry->secondChanged = entry->thirdChanged = 0;
}

// Without a source the entry is only initialised, and that counts as success. On failure the entry
// holds no header or tables, and the reason is filled in when the caller asked for it.
BOOL BobLoadHeader(FdlEntry* entry, ByteSource* source, std::string* reason) {
  FdlInitEntry(entry);
  entry->sharedPatterns = 0;
  if (!source) return TRUE;
  BobStream s;
  s.source = source;
  auto* h = new (std::nothrow) BobHeader;
  std::string why;
  // The order matters: the version decides how the header is read, and the header is checked
  // against the source's size before its counts are used to load tables.
  BOOL ok = h && BobReadVersion(s, entry->version) && BobReadHeader(s, entry->version[0], h) &&
            BobCheckHeader(*h, source->Size(), &s.error);
  if (ok) {
    // From here the entry owns the header, and BobFreeEntry deletes it on failure. Before this
    // point it is deleted directly.
    entry->state = h;
    ok = LoadTables(s, entry, h);
  } else {
    delete h;
  }
  if (!ok) {
    // The failed allocations of the header and of the copied tables set no error text, so an empty
    // one is reported as lack of memory.
    if (reason) *reason = s.error.empty() ? "not enough memory" : s.error;
    BobFreeEntry(entry);
    return FALSE;
  }
  // After the last table the position stands at the first record.
  entry->dataOffset = std::int32_t(s.position);
  // A stored zero means that the records run to the end of the file.
  if (h->endOfRecords == 0) h->endOfRecords = std::int32_t(source->Size());
  entry->symbolBelowMin = entry->symbolAboveMax = 1;
  return TRUE;
}

// The entry's path must be set before the call. The file is open only during the call; the header
// and tables the entry keeps are copies in memory.
BOOL BobOpenHeader(HWND window, FdlEntry* entry, BOOL checkProjection) {
  FileByteSource file(entry->path.c_str());
  if (!file.IsOpen()) {
    FileReportOpenError(entry->path.c_str(), "BOB");
    FdlInitEntry(entry);
    return FALSE;
  }
  std::string reason;
  if (!BobLoadHeader(entry, &file, &reason)) {
    ReportReadError(window, entry, reason);
    return FALSE;
  }
  if (checkProjection && Program().projection &&
      ProjCheckMismatch(Program().projection, BobHeaderOf(entry)->projection)) {
    BobFreeEntry(entry);  // the user declined: no layer, no further word
    return FALSE;
  }
  return TRUE;
}

BOOL BobGetHeader(HWND window, FdlEntry* entry) { return BobOpenHeader(window, entry, TRUE); }

void BobRemoveFile(HWND, FdlEntry* entry) {
  if (!entry) return;
  // The question comes before the release, since BobWriteStyles takes the styles from the entry's
  // tables.
  if ((entry->firstChanged || entry->secondChanged || entry->thirdChanged) && BobHeaderOf(entry) &&
      MsgAskSaveChanges(GetFocus(), StrLoadResource(IDS_OBJECT_ATTRIBUTES_CHANGED),
                        entry->path.c_str()))
    BobWriteStyles(entry);
  FdlFreeEntry(entry);
}

// Overwrites the three style tables in place, in the order LoadTables reads them. The counts come
// from the loaded header, and "r+b" opens the existing file without cutting it off.
BOOL BobWriteStyles(FdlEntry* entry) {
  const BobHeader* h = BobHeaderOf(entry);
  if (!h) return FALSE;
  FILE* f = FileOpen(entry->path.c_str(), "r+b");
  if (!f) {
    FileReportOpenError(entry->path.c_str(), "BOB");
    return FALSE;
  }
  BOOL ok = std::fseek(f, kBobHeaderOffset + BobHeaderSize(entry->version[0]), SEEK_SET) == 0;
  ok = ok && BobWritePolyStyles(f, h->polyStyles, BobPolyStyles(entry));
  ok = ok && BobWriteTextStyles(f, h->textStyles, BobTextStyles(entry));
  ok = ok && BobWritePointStyles(f, h->pointStyles, BobPointStyles(entry));
  // The file is closed even after a failed write, and a failing close counts too, because buffered
  // data may reach the disk only then.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

BOOL BobRewriteHeader(FdlEntry* entry) {
  const BobHeader* h = BobHeaderOf(entry);
  // A version-1 header has another size: refused rather than written over the tables.
  if (!h || entry->version[0] == 1) return FALSE;
  FILE* f = FileOpen(entry->path.c_str(), "r+b");
  if (!f) {
    FileReportOpenError(entry->path.c_str(), "BOB");
    return FALSE;
  }
  // Works on a copy, so the header in memory keeps the borrowed pattern count. If a file without
  // patterns borrowed 20, the file still gets 0; with 20 the next load would look for patterns
  // that it does not hold.
  BobHeader stored = *h;
  if (entry->sharedPatterns) stored.patterns = 0;
  BOOL ok = std::fseek(f, kBobHeaderOffset, SEEK_SET) == 0 && BobWriteHeader(f, stored);
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// The text belongs to the header, so it must be copied before the entry is freed.
LPCSTR BobGetTitle(const FdlEntry* entry) {
  const BobHeader* h = BobHeaderOf(entry);
  return h ? h->title : nullptr;
}

BOOL BobGetExtent(const FdlEntry* entry, WorldRect* extent) {
  const BobHeader* h = BobHeaderOf(entry);
  if (!h || !extent) return FALSE;
  *extent = h->extent;
  // Geographic extents are converted in place to the program's projection; others are returned as
  // stored.
  if (ProjIsGeographic(h->projection) && Program().projection)
    ProjForwardBox(Program().projection, extent, FALSE);
  return TRUE;
}

// Styles, patterns and symbols do not count: a file that has only those is empty.
BOOL BobIsEmpty(const BobHeader& h) { return h.polygons == 0 && h.texts == 0 && h.points == 0; }
