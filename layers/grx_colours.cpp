// A one-band grid's palette and levels files, read into its layer and saved from it.
#include "layers/grx_colours.h"

#include <cstring>

#include "layers/grx.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/palette.h"
#include "library/paths.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"

namespace {

// Beside the ".grx", then in the program's folder.
bool Locate(LPCSTR name, const GridLayer& grid, char found[MAX_PATH]) {
  // An empty name fails at once, so a blank palette or levels entry is reported by the caller as a
  // file that can't be opened.
  return name[0] && FileLocate(name, grid.grxPath[0] ? grid.grxPath : nullptr, found);
}

}  // namespace

// Changes the layer only after the file has been found and read whole; on failure the old colour
// count and table stay in use.
BOOL GrxLoadPalette(GridLayer* grid) {
  char found[MAX_PATH];
  if (!Locate(grid->paletteFile, *grid, found)) {
    MsgError(grid->paletteFile, "Can't open palette file\n");
    return FALSE;
  }
  LONG count = 0;
  COLORREF colours[kGrxMaxColours];
  if (!PalReadPaletteFile(found, &count, colours)) return FALSE;
  grid->colourCount = std::int16_t(count);
  for (LONG i = 0; i < count; ++i) grid->colours[i] = std::int32_t(colours[i]);
  return TRUE;
}

// Needs colourCount set first, so the palette has to be loaded before the levels: n colours are
// parted by n - 1 thresholds, and 16 colours take 15 levels from the file.
BOOL GrxLoadLevels(GridLayer* grid) {
  char found[MAX_PATH];
  if (!Locate(grid->levelsFile, *grid, found)) {
    MsgError(grid->levelsFile, "Can't open levels file");
    return FALSE;
  }
  float levels[kGrxMaxLevels];
  if (!PalReadLevelsFile(found, grid->colourCount, levels)) return FALSE;
  std::memcpy(grid->levels, levels, sizeof(float) * size_t(grid->colourCount - 1));
  return TRUE;
}

// Leaves levelsEdited as it was; the dialog clears it when this returns TRUE. A cancelled chooser
// or a failed write keeps the old levelsFile.
BOOL GrxSaveLevels(HWND window, GridLayer* grid) {
  PathParts band = PathSplit(grid->bandFiles[0]);
  std::string folder = band.drive + band.directory;
  char name[MAX_PATH] = "";
  OPENFILENAME ofn;
  ofn.hwndOwner = window;
  // The list ends with two zero bytes, the written one and the literal's own, as the file chooser
  // requires.
  ofn.lpstrFilter = "Level Files\0*.lvl\0All files\0*.*\0";
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = "Specify .lvl File in Which to Save Data Levels";
  ofn.lpstrDefExt = "lvl";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_SHOWHELP | OFN_HIDEREADONLY;
  if (!GetSaveFileName(&ofn)) return FALSE;
  if (!PalWriteLevelsFile(name, grid->colourCount, grid->levels, grid->bandFiles[0])) return FALSE;
  MessageBox(window, name, "Data levels saved to...", MB_OK | MB_ICONINFORMATION);
  std::strncpy(grid->levelsFile, name, kGrxPathSize - 1);
  grid->levelsFile[kGrxPathSize - 1] = 0;
  return TRUE;
}
