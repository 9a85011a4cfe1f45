// Stand-ins for the shared display palette until its module lands; the module deletes this
// file.
#include "app/view/shared_palette.h"

void PaletteRebuildShared(int) {}
void PaletteDeleteShared() {}
BOOL PaletteRealiseShared(HWND) { return FALSE; }
