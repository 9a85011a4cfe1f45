// What the object layers answer about their polygon styles for the crossings and their bands.
#include "layers/bob.h"
#include "library/drawstyle.h"
#include "survey_lines/stp.h"

int StpObjectStyleCount(const FdlEntry* entry) {
  const BobHeader* header = BobHeaderOf(entry);
  return header && BobPolyStyles(entry) ? header->polyStyles : -1;
}

BOOL StpBandStyle(const FdlEntry* entry, int style, DrawStyle* out) {
  const PolyStyle* styles = BobPolyStyles(entry);
  if (!styles || style < 0 || style >= StpObjectStyleCount(entry)) return FALSE;
  BobStyleToDrawStyle(styles[style], out);
  return TRUE;
}
