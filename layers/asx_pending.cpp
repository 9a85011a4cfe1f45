// Stand-ins until the dBase dictionary lands on this branch: the record viewer's field
// selections. Deleted when it merges.
#include "library/dbfcat.h"

FieldSelection* FieldSelNew(FieldSelection* selection) {
  return selection ? selection : new FieldSelection;
}
FieldSelection* FieldSelDelete(FieldSelection* selection, int flags) {
  if (selection && (flags & 1)) delete selection;
  return nullptr;
}
BOOL FieldSelParse(FieldSelection*, LPSTR, const DbfFile*) { return TRUE; }
