// PatternTable: the table of named 8 x 8 monochrome fill patterns, read from the program's
// resource, from 32-byte binary records (as object files store them) or from the text form.
//
// A record is 8 rows, top row first, each a little-endian 16-bit word whose low byte holds the
// row's pixels (most significant bit leftmost), then 16 zero bytes. A set bit is a background
// pixel (fill colour), a clear bit a pattern pixel (pattern colour).
//
// Text form: "#BeginPattern [name]" starts a pattern (optional for unnamed ones), then 8 rows of
// characters where '.' and '0' are background pixels and anything else a pattern pixel, then an
// optional "#EndPattern". Blank lines and "!"/";" comments are skipped.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

constexpr int kPatRecordSize = 32;
constexpr int kPatRows = 8;
// Hatch codes from this value up select pattern (code - kPatCodeBase) of a table.
constexpr int kPatCodeBase = 100;
// The program's default table: custom resource type 1001, number 101.
constexpr int kPatResourceType = 1001;
constexpr int kPatResourceId = 101;

// Movable, not copyable: records may point into storage or into the resource it holds.
struct PatternTable {
  const BYTE* records = nullptr;   // count x 32 bytes: in storage or in a locked resource
  std::vector<BYTE> storage;       // the records when they were read or parsed
  std::vector<std::string> names;  // empty when no pattern has a name; "" is no name
  HGLOBAL resource = nullptr;      // the resource holding the records, if any
  SHORT count = 0;

  PatternTable() = default;
  PatternTable(const PatternTable&) = delete;
  PatternTable& operator=(const PatternTable&) = delete;
  PatternTable(PatternTable&& other) noexcept;
  PatternTable& operator=(PatternTable&& other) noexcept;
  ~PatternTable();  // frees the resource
};

PatternTable* SymPatternTableNew(PatternTable* table);                // null allocates
PatternTable* SymPatternTableDelete(PatternTable* table, int flags);  // bit 0 frees; null back
void SymPatternTableClear(PatternTable* table);

// Loads the records of a custom resource (they stay in the locked resource). Returns the
// count, 0 when the resource is missing.
int SymPatternTableLoadResource(PatternTable* table, HINSTANCE instance, int id, int type);

// Reads n records of 32 bytes. When fewer than n whole records are there the table is left
// empty. Returns the count.
int SymPatternTableReadBinary(PatternTable* table, FILE* stream, int n);
BOOL SymPatternTableWriteBinary(const PatternTable* table, FILE* stream);
// FALSE for an empty table or when the existing file is not to be replaced.
BOOL SymPatternTableWriteBinaryFile(const PatternTable* table, LPCSTR path);

// Reads the text form from the stream's position. With a start marker, every line up to and
// including the first line equal to it (any case) is skipped; a line equal to the stop marker
// ends the reading. A "#BeginPattern" inside a pattern, or an "#EndPattern" before its eighth
// row, ends the reading with the patterns completed before. Returns the count.
int SymPatternTableReadText(PatternTable* table, FILE* stream, LPCSTR start, LPCSTR stop);
// As above from a file; -1 when it cannot be opened.
int SymPatternTableReadTextFile(PatternTable* table, LPCSTR path, LPCSTR start, LPCSTR stop);
// Writes the text form, with optional header and trailer lines. Named patterns get
// "#BeginPattern name" ... "#EndPattern"; unnamed ones a comment "!pattern n" and bare rows.
BOOL SymPatternTableWriteText(const PatternTable* table, FILE* stream, LPCSTR header,
                              LPCSTR trailer);
BOOL SymPatternTableWriteTextFile(const PatternTable* table, LPCSTR path, LPCSTR header,
                                  LPCSTR trailer);
// Opens an output pattern file "wb" or "wt", after asking before replacing an existing one;
// null when it is not to be replaced or cannot be opened.
FILE* SymPatternOpenOutput(LPCSTR path, BOOL binary);

int SymPatternTableCount(const PatternTable* table);
LPCSTR SymPatternTableGetName(const PatternTable* table, int i);  // "" without a name
// Index of the first pattern named so (any case); a leading "!" is skipped and sets *inverted.
// An empty name finds the first pattern without a name. -1 when none.
int SymPatternTableFind(const PatternTable* table, LPCSTR name, BOOL* inverted);
// A pattern brush from record i (the caller deletes it); null outside the table.
HBRUSH SymPatternTableCreateBrush(const PatternTable* table, int i);

// One text row: each character shifts the word left and enters at bit 0, '0' and '.' as 1.
void SymPatternParseRow(LPCSTR text, WORD* row);
