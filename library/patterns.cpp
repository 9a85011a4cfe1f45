// PatternTable: construction, look-up, and the binary and text forms of the fill patterns.
#include "library/patterns.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <functional>

#include "library/bytes.h"
#include "library/files.h"
#include "library/strings.h"

namespace {

constexpr int kLineSize = 300;
// The count is kept in a SHORT, so 32767 is the most records a table can number.
constexpr int kMaxPatterns = 32767;
constexpr char kBegin[] = "#BeginPattern";
constexpr int kBeginLength = 13;
constexpr char kEnd[] = "#EndPattern";

// Has to run after each change of the storage size: growing the vector can move its bytes, which
// would leave records pointing at freed memory.
void UseStorage(PatternTable* table) {
  table->records = table->storage.empty() ? nullptr : table->storage.data();
  table->count = SHORT(table->storage.size() / kPatRecordSize);
}

// Adds one zeroed record and writes the eight row words into its first 16 bytes; the last 16 stay
// zero.
void AppendRecord(PatternTable* table, const WORD rows[kPatRows], const std::string* name) {
  size_t at = table->storage.size();
  table->storage.resize(at + kPatRecordSize, 0);
  ByteWriter w(table->storage.data() + at, kPatRecordSize);
  for (int r = 0; r < kPatRows; ++r) w.U16(rows[r]);
  int index = int(at / kPatRecordSize);
  if (name && !name->empty()) {
    // Names are kept in step with the records by padding with empty strings. If the third pattern
    // is the first with a name, the list grows from 0 to 3 and entries 0 and 1 are "".
    table->names.resize(index + 1);
    table->names[index] = *name;
  } else if (!table->names.empty()) {
    table->names.resize(index + 1);
  }
  UseStorage(table);
}

// Bytes left in a seekable stream from its position; -1 when it cannot tell.
long RemainingBytes(FILE* stream) {
  // Measures by seeking to the end and back, so the caller's read position is kept.
  long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(stream);
  std::fseek(stream, here, SEEK_SET);
  return end < here ? -1 : end - here;
}

// The text reader's state for the pattern being assembled.
struct TextPattern {
  WORD rows[kPatRows] = {};
  int rowCount = 0;
  std::string name;
};

// Handles one trimmed line; false when the reading has to end.
bool ReadTextLine(PatternTable* table, TextPattern* p, const char* line) {
  // Only the prefix is compared, because a name may follow it; the name is taken when white space
  // comes directly after the keyword.
  if (strncasecmp(line, kBegin, kBeginLength) == 0) {
    if (p->rowCount > 0) return false;
    p->name.clear();
    unsigned char after = static_cast<unsigned char>(line[kBeginLength]);
    if (after != '\0' && std::isspace(after)) {
      std::string rest(line + kBeginLength);
      p->name = StrTrim(rest.data());
    }
    return true;
  }
  if (strcasecmp(line, kEnd) == 0) {
    // The eighth row has already stored the pattern and reset the state, so a row count above 0
    // here means a pattern cut short.
    if (p->rowCount > 0) return false;
    p->name.clear();
    return true;
  }
  // Anything that is not a keyword is taken as a row. The index stays below 8 because the state is
  // reset as soon as the eighth row is in.
  SymPatternParseRow(line, &p->rows[p->rowCount++]);
  if (p->rowCount == kPatRows) {
    if (table->count >= kMaxPatterns) return false;
    AppendRecord(table, p->rows, &p->name);
    *p = TextPattern();
  }
  return true;
}

// Writes beside the file and renames over it, so that a failed write keeps the old file.
BOOL WriteFileSafely(LPCSTR path, bool binary, const std::function<BOOL(FILE*)>& write) {
  if (FileConfirmOverwrite(path, "resource") != 0) return FALSE;
  return FileReplaceSafely(path, write, binary);
}

}  // namespace

// A table passed in must already be constructed, since clearing it reads its resource handle.
PatternTable* SymPatternTableNew(PatternTable* table) {
  if (!table) return new PatternTable;
  SymPatternTableClear(table);
  return table;
}

// Bit 0 may be set only for a table made with new; without it the table is emptied and stays
// usable.
PatternTable* SymPatternTableDelete(PatternTable* table, int flags) {
  if (!table) return nullptr;
  SymPatternTableClear(table);
  if (flags & 1) delete table;
  return nullptr;
}

int SymPatternTableReadBinary(PatternTable* table, FILE* stream, int n) {
  SymPatternTableClear(table);
  if (!stream || n <= 0 || n > kMaxPatterns) return 0;
  long remaining = RemainingBytes(stream);
  // A count larger than the stream can supply is refused before any memory is taken: n = 3 needs
  // 96 bytes. When the size is unknown (-1), the fread result below decides instead.
  if (remaining >= 0 && remaining < long(n) * kPatRecordSize) return 0;
  table->storage.assign(size_t(n) * kPatRecordSize, 0);
  size_t got = std::fread(table->storage.data(), kPatRecordSize, size_t(n), stream);
  if (got != size_t(n)) {
    SymPatternTableClear(table);
    return 0;
  }
  UseStorage(table);
  return table->count;
}

// Writes the bare records without a count or names, so whoever reads them back has to know n from
// elsewhere.
BOOL SymPatternTableWriteBinary(const PatternTable* table, FILE* stream) {
  if (!stream) return FALSE;
  if (table->count == 0) return TRUE;
  size_t n = size_t(table->count);
  return std::fwrite(table->records, kPatRecordSize, n, stream) == n;
}

BOOL SymPatternTableWriteBinaryFile(const PatternTable* table, LPCSTR path) {
  // Refused before the overwrite question, so an empty table leaves an existing file as it is.
  if (table->count == 0) return FALSE;
  return WriteFileSafely(path, true, [&](FILE* f) { return SymPatternTableWriteBinary(table, f); });
}

// A pattern enters the table only with its eighth row, so rows left over at the end of the reading
// are dropped. If the start marker is not found, the count is 0.
int SymPatternTableReadText(PatternTable* table, FILE* stream, LPCSTR start, LPCSTR stop) {
  SymPatternTableClear(table);
  if (!stream) return 0;
  char line[kLineSize + 1];
  bool started = !start;
  TextPattern pattern;
  while (FileReadDataLine(stream, line, kLineSize, nullptr, TRUE)) {
    StrTrim(line);
    if (!started) {
      started = strcasecmp(line, start) == 0;
      continue;
    }
    // Tested before the line is parsed, because the marker would otherwise be taken as a row of
    // pixels.
    if (stop && strcasecmp(line, stop) == 0) break;
    if (!ReadTextLine(table, &pattern, line)) break;
  }
  return table->count;
}

int SymPatternTableReadTextFile(PatternTable* table, LPCSTR path, LPCSTR start, LPCSTR stop) {
  SymPatternTableClear(table);
  FILE* stream = std::fopen(path, "rt");
  if (!stream) return -1;
  int count = SymPatternTableReadText(table, stream, start, stop);
  std::fclose(stream);
  return count;
}

BOOL SymPatternTableWriteText(const PatternTable* table, FILE* stream, LPCSTR header,
                              LPCSTR trailer) {
  if (!stream) return FALSE;
  std::fputs("\n", stream);
  if (header) std::fprintf(stream, "%s\n", header);
  for (int i = 0; i < table->count; ++i) {
    LPCSTR name = SymPatternTableGetName(table, i);
    if (*name)
      std::fprintf(stream, "\n%s %s\n", kBegin, name);
    else
      std::fprintf(stream, "\n\t!pattern %d\n", i + 1);
    for (int r = 0; r < kPatRows; ++r) {
      // Takes the low byte of the row word, which comes first in little-endian order: row 3 of
      // record 2 is at 2 * 32 + 6 = 70.
      BYTE bits = table->records[i * kPatRecordSize + 2 * r];
      char row[kPatRows + 1];
      // Runs from the leftmost pixel, so 0xF0 becomes "....XXXX", which SymPatternParseRow turns
      // back into 0xF0.
      for (int x = 0; x < kPatRows; ++x) row[x] = (bits & (0x80 >> x)) ? '.' : 'X';
      row[kPatRows] = '\0';
      std::fprintf(stream, "\t%s\n", row);
    }
    if (*name) std::fprintf(stream, "%s\n", kEnd);
  }
  if (trailer) std::fprintf(stream, "%s\n", trailer);
  // The stream's error flag is sticky, so one test at the end covers the writes above.
  return !std::ferror(stream);
}

BOOL SymPatternTableWriteTextFile(const PatternTable* table, LPCSTR path, LPCSTR header,
                                  LPCSTR trailer) {
  if (table->count == 0) return FALSE;
  return WriteFileSafely(
      path, false, [&](FILE* f) { return SymPatternTableWriteText(table, f, header, trailer); });
}

// Opening empties an existing file at once, unlike the writers above, which go through a
// replacement. The caller closes the stream.
FILE* SymPatternOpenOutput(LPCSTR path, BOOL binary) {
  if (FileConfirmOverwrite(path, "resource") != 0) return nullptr;
  return std::fopen(path, binary ? "wb" : "wt");
}

int SymPatternTableCount(const PatternTable* table) { return table ? table->count : 0; }

// The names list may be shorter than the record count, hence its own bound. The text belongs to
// the table and is valid until the table is changed or deleted.
LPCSTR SymPatternTableGetName(const PatternTable* table, int i) {
  if (!table || i < 0 || i >= table->count || size_t(i) >= table->names.size()) return "";
  return table->names[i].c_str();
}

// "!Dots" looks for "Dots" and sets the flag, which stays TRUE even when nothing is found.
int SymPatternTableFind(const PatternTable* table, LPCSTR name, BOOL* inverted) {
  if (inverted) *inverted = FALSE;
  if (!table || !name) return -1;
  if (*name == '!') {
    if (inverted) *inverted = TRUE;
    ++name;
  }
  for (int i = 0; i < table->count; ++i)
    if (strcasecmp(SymPatternTableGetName(table, i), name) == 0) return i;
  return -1;
}

// "X.X.X.X." gives 0x55. The text is not cut at eight characters: bits shifted past 16 are lost,
// and the last eight characters end up in the low byte that holds the pixels.
void SymPatternParseRow(LPCSTR text, WORD* row) {
  WORD word = 0;
  for (const char* p = text; *p; ++p) word = WORD((word << 1) | ((*p == '0' || *p == '.') ? 1 : 0));
  *row = word;
}
