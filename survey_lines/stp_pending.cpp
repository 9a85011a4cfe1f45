// Stand-ins for what the object layers will answer about their polygon styles; the object
// module replaces them.
#include "survey_lines/stp.h"

int StpObjectStyleCount(const FdlEntry*) { return -1; }
BOOL StpBandStyle(const FdlEntry*, int, DrawStyle*) { return FALSE; }
