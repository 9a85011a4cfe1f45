// PatternTable and the platform: the table held in a resource, and brushes made of patterns.
#include <algorithm>
#include <utility>

#include "library/patterns.h"
#include "platform/gdi.h"
#include "platform/resource.h"

// Moves, clears and loads pattern tables and turns single records into brushes. A table's records
// lie either in its own storage or in a locked resource, and a non-null resource handle tells
// which. Loading, moving and destruction go through SymPatternTableClear, so a resource held
// before is released first.
PatternTable::PatternTable(PatternTable&& other) noexcept { *this = std::move(other); }

PatternTable& PatternTable::operator=(PatternTable&& other) noexcept {
  if (this == &other) return *this;
  SymPatternTableClear(this);
  // Decided before the moves, because the pointer has to be taken from the new storage afterwards.
  bool inStorage = other.records && !other.resource;
  storage = std::move(other.storage);
  names = std::move(other.names);
  resource = other.resource;
  count = other.count;
  records = inStorage ? storage.data() : other.records;
  other.records = nullptr;
  // The source gives up the handle, or its destructor would free the resource a second time.
  other.resource = nullptr;
  other.storage.clear();
  other.names.clear();
  other.count = 0;
  return *this;
}

PatternTable::~PatternTable() { SymPatternTableClear(this); }

void SymPatternTableClear(PatternTable* table) {
  if (!table) return;
  if (table->resource) {
    UnlockResource(table->resource);
    FreeResource(table->resource);
  }
  table->resource = nullptr;
  table->records = nullptr;
  table->storage.clear();
  table->names.clear();
  table->count = 0;
}

int SymPatternTableLoadResource(PatternTable* table, HINSTANCE instance, int id, int type) {
  SymPatternTableClear(table);
  HRSRC found = FindResource(instance, MAKEINTRESOURCE(id), MAKEINTRESOURCE(type));
  if (!found) return 0;
  DWORD size = SizeofResource(instance, found);
  HGLOBAL loaded = LoadResource(instance, found);
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (!bytes || size < DWORD(kPatRecordSize)) {
    if (loaded) FreeResource(loaded);
    return 0;
  }
  table->resource = loaded;
  table->records = bytes;
  // A partial record at the end is ignored, so 100 bytes give 3 patterns; the cap keeps the count
  // within a SHORT.
  table->count = SHORT(std::min<DWORD>(size / kPatRecordSize, 32767));
  return table->count;
}

HBRUSH SymPatternTableCreateBrush(const PatternTable* table, int i) {
  if (!table || i < 0 || i >= table->count) return nullptr;
  // The 16 row bytes are an 8 x 8 monochrome bitmap with word-aligned rows.
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, table->records + i * kPatRecordSize);
  if (!bitmap) return nullptr;
  HBRUSH brush = CreatePatternBrush(bitmap);
  // A pattern brush does not depend on its bitmap once created, so the bitmap can go at once.
  DeleteObject(bitmap);
  return brush;
}
