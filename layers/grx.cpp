// The grid layer's description: reading a ".grx" into a GridLayer, in the order its keys
// depend on one another, and releasing it with the offer to save changed colours.
#include "layers/grx.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/legends/grid_legend.h"
#include "app/map/mapdraw.h"
#include "app/startup/program.h"
#include "layers/grx_colours.h"
#include "layers/grx_private.h"
#include "library/bitmaps.h"
#include "library/files.h"
#include "library/ini.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/user.h"

using grx::Words;

namespace {

// Builds a GridLayer from a ".grx" and answers the layer list's questions about it: title, extent,
// cell and value at a point. GrxLoadLayer passes one Loader through a chain of steps that fill the
// same grid and stop at the first failure; later steps use fields set by earlier ones, so their
// order matters. The grid is attached to its FdlEntry only when the chain has succeeded, and from
// then on is reached through GrxLayerOf. GrxUnloadLayer offers to save changes and then frees it,
// and GrxRegisterLayerType hands these functions to the list.
constexpr const char* kGridFile = "GridFile";
constexpr const char* kMissing = "<<<entry is missing from file>>>";

// One load: the ".grx" path and what has been allocated so far.
struct Loader {
  HWND window = nullptr;
  // Borrowed from the entry's path string, so the entry's path must not change while the loader is
  // in use.
  LPCSTR path = nullptr;
  // The loader does not free this: GrxLoadLayer either attaches it to the entry or frees it.
  GridLayer* grid = nullptr;

  // The INI error box of a key; always FALSE.
  BOOL KeyError(LPCSTR section, LPCSTR key, LPCSTR message) const {
    IniReportError(path, section, key, message);
    return FALSE;
  }
  // The value of a key through "@" references; FALSE when absent or blank.
  BOOL Read(LPCSTR section, LPCSTR key, std::string* value) const {
    char buffer[1024] = {};
    if (!IniReadString(section, key, buffer, sizeof buffer, path)) {
      // Cleared so that a caller reusing one string for several keys, as ReadDescription does,
      // never carries over the previous key's text.
      value->clear();
      return FALSE;
    }
    *value = buffer;
    return !grx::IsBlank(buffer);
  }
  // Exactly n finite numbers; commas count as blanks. A key error when malformed.
  BOOL Numbers(LPCSTR section, LPCSTR key, const std::string& text, int n, double* out) const {
    if (!grx::ParseNumbers(text, n, out)) return KeyError(section, key, text.c_str());
    return TRUE;
  }
};

// "none" holds the place of a composite band that has no file: the band still counts in fileCount,
// but the checks on files pass over it.
BOOL IsGiven(const char* file) { return !grx::IsBlank(file) && !grx::IsNone(file); }

// The file whose line gave a key's value through the "@" references (the reader's own walk,
// quietly): a file name found there is relative to that file, not to the ".grx".
std::string ValueOrigin(LPCSTR section, LPCSTR key, LPCSTR grxPath) {
  std::string file = grxPath;
  // The limit ends a walk through files that refer to one another in a circle; the answer is then
  // the ".grx" itself.
  for (int step = 0; step < 64; ++step) {
    char value[MAX_PATH] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, file.c_str());
    // A literal value ends the walk. If "a.grx" has Palette=@common.ini and "common.ini" has
    // Palette=x.pal, the result is the path of "common.ini".
    if (value[0] && value[0] != '@') return file;
    if (!value[0]) {
      // A key that is absent here may be supplied by another file, named by "@" in the same
      // section or, failing that, in the section [@].
      GetPrivateProfileString(section, "@", "", value, sizeof value, file.c_str());
      if (!value[0]) GetPrivateProfileString("@", "@", "", value, sizeof value, file.c_str());
      // Nothing leads further, so the file reached last is the answer even though it does not hold
      // the key.
      if (!value[0]) return file;
    }
    char next[MAX_PATH];
    // The leading "@" is dropped if there is one; the fallback entries may name their file without
    // it.
    std::snprintf(next, sizeof next, "%s", value[0] == '@' ? value + 1 : value);
    // A relative reference is resolved against the file it was read from, which may already be
    // several steps away from the ".grx".
    PathMakeAbsolute(file.c_str(), next);
    file = next;
  }
  return grxPath;
}

BOOL CopyText(char* out, int size, const std::string& text) {
  // Text that does not fit is cut to size - 1 characters and still terminated; the result is TRUE
  // even then.
  std::snprintf(out, std::size_t(size), "%s", text.c_str());
  return TRUE;
}

// A band file named by the key, resolved; blank and "none" are kept as they are.
void ResolveBandFile(const Loader& l, LPCSTR key, const std::string& name, char out[kGrxPathSize]) {
  CopyText(out, kGrxPathSize, name);
  if (IsGiven(out)) GrxResolveBandFile(out, ValueOrigin(kGridFile, key, l.path).c_str());
}

// Step 2: "FileName" or "Composite".
BOOL ReadFileKeys(const Loader& l) {
  GridLayer* g = l.grid;
  std::string fileName, composite;
  // Both keys are read before either is used, so a file that gives both is refused instead of one
  // silently winning.
  BOOL haveFile = l.Read(kGridFile, "FileName", &fileName);
  BOOL haveComposite = l.Read(kGridFile, "Composite", &composite);
  if (haveFile) {
    if (haveComposite)
      return l.KeyError(kGridFile, "FileName/Composite", "<<<conflicting entries in file>>>");
    g->fileCount = 1;
    // The name is taken whole after trimming, not split into words as "Composite" is.
    ResolveBandFile(l, "FileName", grx::Trimmed(fileName), g->bandFiles[0]);
    return TRUE;
  }
  if (!haveComposite) return l.KeyError(kGridFile, "FileName or Composite", kMissing);
  // Four words are required: the colour model and one file name, or "none", for each of the three
  // bands.
  std::vector<std::string> words = Words(composite, 0);
  if (words.size() != 4) return l.KeyError(kGridFile, "Composite", composite.c_str());
  std::string model = words[0];
  BOOL inverted = !model.empty() && model[0] == '-';
  if (inverted) model.erase(0, 1);
  int colourModel = grx::EqualNoCase(model, "rgb") ? 0 : grx::EqualNoCase(model, "cmy") ? 1 : -1;
  if (colourModel < 0) {
    char message[200];
    std::snprintf(message, sizeof message, "unrecognized colour model '%s'", words[0].c_str());
    return l.KeyError(kGridFile, "Composite", message);
  }
  g->fileCount = 3;
  g->colourModel = std::int16_t(colourModel);
  // A leading "-" gives the legend the other model: "-rgb" sets colourModel to 0 and legendModel
  // to 1.
  g->legendModel = std::int16_t(inverted ? 1 - colourModel : colourModel);
  for (int i = 0; i < 3; ++i)
    ResolveBandFile(l, "Composite", words[std::size_t(i) + 1], g->bandFiles[i]);
  return TRUE;
}

// Step 3: every given band file exists.
BOOL CheckBandFiles(const Loader& l) {
  GridLayer* g = l.grid;
  int last = -1;
  for (int i = 0; i < g->fileCount; ++i) {
    if (!IsGiven(g->bandFiles[i])) continue;
    // A result other than zero means the file cannot be used.
    if (FileCheckInput(g->bandFiles[i], "grid")) return FALSE;
    last = i;
  }
  // Reached when each name is blank or "none", which the loop above passes over without complaint.
  if (last < 0) {
    MsgError(l.path, "No band file is given.");
    return FALSE;
  }
  // An index, not a count: with the files "a.img none c.img" it is 2.
  g->lastBand = std::int16_t(last);
  return TRUE;
}

// Step 4: "GridStore".
BOOL ReadStorage(const Loader& l) {
  std::string text;
  if (!l.Read(kGridFile, "GridStore", &text)) return l.KeyError(kGridFile, "GridStore", kMissing);
  std::vector<std::string> w = Words(text, 0);
  if (w.size() != 5) return l.KeyError(kGridFile, "GridStore", text.c_str());
  GridLayer* g = l.grid;
  long size = 0, header = 0;
  // The header length is kept in 16 bits, hence the upper limit.
  BOOL ok = grx::ParseLong(w[2], &size) && grx::ParseLong(w[4], &header) && header >= 0 &&
            header <= 32767;
  if (ok) {
    // The sign of the size carries the byte order: -2 gives motorola = 1 and valueBytes = 2. Sizes
    // other than 1, 2 and 4 of either sign are refused just below, after these assignments, and
    // the failed load then discards the grid.
    g->motorola = size < 0 ? 1 : 0;
    g->valueBytes = std::int16_t(size < 0 ? -size : size);
    g->headerBytes = std::int16_t(header);
    ok = (size == 1 || size == 2 || size == 4 || size == -1 || size == -2 || size == -4) &&
         GrxParseStorage(w[0].c_str(), w[1].c_str(), w[3].c_str(), g);
  }
  if (!ok) {
    MessageBox(l.window, "See on-line help for GRX file syntax", "Invalid Value for GridStore",
               MB_OK | MB_ICONERROR);
    return FALSE;
  }
  return TRUE;
}

// Step 5: "Band".
BOOL ReadBands(const Loader& l) {
  std::string text;
  // The key is optional; without it the band numbers a new GridLayer starts with are kept.
  if (!l.Read(kGridFile, "Band", &text)) return TRUE;
  GridLayer* g = l.grid;
  double v[6];
  // A composite may give one pair for each file or a single pair shared by all three, so six
  // numbers are tried before two.
  int pairs = g->fileCount == 3 && grx::ParseNumbers(text, 6, v) ? 3 : 1;
  if (pairs == 1 && !grx::ParseNumbers(text, 2, v))
    return l.KeyError(kGridFile, "Band", text.c_str());
  for (int i = 0; i < g->fileCount; ++i) {
    // Picks the file's own pair or the shared one: with three pairs, i = 2 reads v[4] and v[5];
    // with one pair every i reads v[0] and v[1].
    double band = v[(i % pairs) * 2], count = v[(i % pairs) * 2 + 1];
    // Bands are numbered from 1 up to the count. A band without a file is not held to this.
    if (IsGiven(g->bandFiles[i]) && !(count >= 1 && count <= 32767 && band >= 1 && band <= count &&
                                      band == std::floor(band) && count == std::floor(count)))
      return l.KeyError(kGridFile, "Band", text.c_str());
    g->band[i] = std::int16_t(band);
    g->bandCount[i] = std::int16_t(count);
  }
  return TRUE;
}

// Step 6: "GridSize" and the size of every band file.
BOOL ReadGridSize(const Loader& l) {
  std::string text;
  if (!l.Read(kGridFile, "GridSize", &text)) return l.KeyError(kGridFile, "GridSize", kMissing);
  double v[2];
  if (!l.Numbers(kGridFile, "GridSize", text, 2, v)) return FALSE;
  // Both must be whole numbers that fit the 16-bit fields they are stored in.
  if (v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]) || v[0] > 32767 || v[1] > 32767)
    return l.KeyError(kGridFile, "GridSize", text.c_str());
  GridLayer* g = l.grid;
  long columns = long(v[0]), rows = long(v[1]);
  for (int i = 0; i < g->fileCount; ++i) {
    if (!IsGiven(g->bandFiles[i])) continue;
    // Uses the value size, header length and band count, so "GridStore" and "Band" have to be read
    // before this step.
    if (!GrxCheckBandSize(l.window, g->bandFiles[i], g->bandCount[i], columns, rows, g->valueBytes,
                          g->headerBytes))
      return FALSE;
  }
  g->columns = std::int16_t(columns);
  g->rows = std::int16_t(rows);
  return TRUE;
}

// Steps 7 and 8: "Origin", "CellSize", "Undefined", "Transform".
BOOL ReadPlacement(const Loader& l) {
  GridLayer* g = l.grid;
  std::string origin, cell, undefined, transform;
  if (!l.Read(kGridFile, "Origin", &origin) || !l.Read(kGridFile, "CellSize", &cell)) {
    MsgError(l.path, "\"Origin\" and \"CellSize\" of section [%s] are both required.", kGridFile);
    return FALSE;
  }
  double v[2];
  if (!l.Numbers(kGridFile, "Origin", origin, 2, v)) return FALSE;
  g->origin[0] = float(v[0]);
  g->origin[1] = float(v[1]);
  if (!l.Numbers(kGridFile, "CellSize", cell, 2, v)) return FALSE;
  // A cell of no size would divide by zero wherever a point is placed.
  if (!(v[0] > 0 && v[1] > 0 && float(v[0]) > 0 && float(v[1]) > 0))
    return l.KeyError(kGridFile, "CellSize", cell.c_str());
  // The test above also looks at the value as a float, because 1e-60 is above zero as a double but
  // becomes 0 when stored here.
  g->cellSize[0] = float(v[0]);
  g->cellSize[1] = float(v[1]);
  if (!l.Read(kGridFile, "Undefined", &undefined))
    return l.KeyError(kGridFile, "Undefined", kMissing);
  if (!l.Numbers(kGridFile, "Undefined", undefined, 1, v)) return FALSE;
  g->undefined = float(v[0]);
  // A scale of 1 and an offset of 0 leave values as stored, and GrxGetValueAt takes that pair to
  // mean no transform.
  g->transformScale = 1;
  g->transformOffset = 0;
  if (l.Read(kGridFile, "Transform", &transform)) {
    if (!l.Numbers(kGridFile, "Transform", transform, 2, v)) return FALSE;
    g->transformScale = float(v[0]);
    g->transformOffset = float(v[1]);
  }
  return TRUE;
}

// Step 9: "Range" of a one-band grid.
BOOL ReadRange(const Loader& l) {
  GridLayer* g = l.grid;
  std::string text;
  if (!l.Read(kGridFile, "Range", &text)) return TRUE;
  if (g->fileCount == 3) {
    GrxWarnIgnoredKey(l.window, kGridFile, "Range", l.path);
    return TRUE;
  }
  double v[2];
  if (!l.Numbers(kGridFile, "Range", text, 2, v)) return FALSE;
  // Equal ends are accepted, as for a grid that holds one value throughout; the FLT_MAX limits
  // keep both ends finite as floats.
  if (v[0] > v[1] || std::fabs(v[0]) > FLT_MAX || std::fabs(v[1]) > FLT_MAX)
    return l.KeyError(kGridFile, "Range", text.c_str());
  g->range[0] = float(v[0]);
  g->range[1] = float(v[1]);
  return TRUE;
}

// Steps 10 and 11: the projection.
BOOL ReadProjection(const Loader& l) {
  GridLayer* g = l.grid;
  std::string text;
  char projection[kGrxProjectionSize] = {};
  // "UTMZone" wins over "Projection", which is not even read when a zone is given.
  if (l.Read(kGridFile, "UTMZone", &text)) {
    double zone;
    // The zone is a whole number from 1 to 60 of either sign, and the sign is passed on.
    if (!grx::ParseNumbers(text, 1, &zone) || zone != std::floor(zone) || std::fabs(zone) < 1 ||
        std::fabs(zone) > 60)
      return l.KeyError(kGridFile, "UTMZone", text.c_str());
    ProjFormatUtm(int(zone), projection);
  } else {
    if (!l.Read(kGridFile, "Projection", &text))
      return l.KeyError(kGridFile, "Projection", kMissing);
    CopyText(projection, sizeof projection, text);
  }
  BOOL valid = ProjNormalizeText(projection);
  // Tested before valid is looked at, so geographic text gets its own message even when it could
  // not be normalized.
  if (ProjIsGeographic(projection)) {
    MsgError("Error in projection settings",
             "Geographic co-ordinates are not supported\nin %s files", ".grx");
    return FALSE;
  }
  if (!valid) return l.KeyError(kGridFile, "Projection", projection);
  std::memcpy(g->projection, projection, sizeof projection);
  // A grid in a different projection from the map's is refused. With no map projection set there
  // is nothing to compare.
  if (Program().projection && ProjCheckMismatch(Program().projection, g->projection)) return FALSE;
  return TRUE;
}

// Steps 12 and 13: the view subset and the description texts.
BOOL ReadDescription(const Loader& l) {
  GridLayer* g = l.grid;
  std::string text;
  if (l.Read("View", "subset", &text)) {
    double v[4];
    if (!l.Numbers("View", "subset", text, 4, v)) return FALSE;
    // The numbers follow WorldRect's order: lowest and highest x, then lowest and highest y, as
    // GrxGetGridExtent fills it.
    g->viewSubset = WorldRect{float(v[0]), float(v[1]), float(v[2]), float(v[3])};
  }
  // The results for the texts are ignored because they are optional: an absent key leaves an empty
  // string.
  l.Read("Description", "Title", &text);
  CopyText(g->title, kGrxTextSize, text);
  l.Read("Description", "Title2", &text);
  CopyText(g->title2, kGrxTextSize, text);
  // "Parameter" is consulted only when "Variable" is absent or blank.
  if (!l.Read("Description", "Variable", &text)) l.Read("Description", "Parameter", &text);
  CopyText(g->variable, kGrxTextSize, text);
  l.Read("Description", "Units", &text);
  CopyText(g->units, kGrxTextSize, text);
  if (g->fileCount == 3 && l.Read("Description", "CompositeLabels", &text)) {
    std::vector<std::string> labels = grx::SplitLabels(text);
    // Labels beyond the third are dropped, and missing ones leave their fields as they were.
    for (std::size_t i = 0; i < labels.size() && i < 3; ++i)
      CopyText(g->compositeLabels[i], kGrxTextSize, labels[i]);
  }
  return TRUE;
}

// Step 14: the palette and levels files.
BOOL ReadDisplayFiles(const Loader& l) {
  GridLayer* g = l.grid;
  std::string palette, levels;
  BOOL havePalette = l.Read("Display", "Palette", &palette);
  BOOL haveLevels = l.Read("Display", "Levels", &levels);
  if (g->fileCount == 3) {
    if (havePalette) GrxWarnIgnoredKey(l.window, "Display", "Palette", l.path);
    if (haveLevels) GrxWarnIgnoredKey(l.window, "Display", "Levels", l.path);
    // The bands of a composite supply its colours, so it has no palette entries.
    g->colourCount = 0;
    return TRUE;
  }
  if (!havePalette) return l.KeyError("Display", "Palette", kMissing);
  char found[MAX_PATH] = {};
  // FileLocate looks beside the ".grx", then in the program's folder.
  std::string name = grx::Trimmed(palette);
  CopyText(found, sizeof found, name);
  PathSetCdromDrive(found, 0);
  // The name is passed as a copy because found is also the last argument.
  if (!FileLocate(std::string(found).c_str(), ValueOrigin("Display", "Palette", l.path).c_str(),
                  found)) {
    // Called for its report on the missing file; the result is dropped, since the load fails
    // either way.
    FileCheckInput(found, "palette");
    return FALSE;
  }
  CopyText(g->paletteFile, kGrxPathSize, found);
  // Levels are optional: with levelsFile left empty, ReadColours spaces them linearly.
  if (haveLevels) {
    CopyText(found, sizeof found, grx::Trimmed(levels));
    PathSetCdromDrive(found, 0);
    PathMakeAbsolute(ValueOrigin("Display", "Levels", l.path).c_str(), found);
    if (FileCheckInput(found, "levels")) return FALSE;
    CopyText(g->levelsFile, kGrxPathSize, found);
  }
  return TRUE;
}

// Step 15: a one-band grid without a range is scanned; only a complete, non-empty range is
// written back, so that a cancel or an empty band never leaves a range for good.
BOOL FindRange(const Loader& l) {
  GridLayer* g = l.grid;
  // A range of 0 to 0 stands for "not known", so a file that says exactly that is scanned as well.
  if (g->fileCount != 1 || g->range[0] != 0 || g->range[1] != 0) return TRUE;
  BOOL complete = FALSE;
  // A scan that was cut short but met some values still lets the grid load with the range found so
  // far; it is just not written to the file.
  BOOL scanned = GrxScanRange(g, &complete);
  // Written with ! so that a NaN at either end also counts as empty.
  BOOL empty = !(g->range[0] <= g->range[1]);
  if (scanned && complete && !empty) {
    float found[2] = {g->range[0], g->range[1]};
    // The key is written, then handled again with TRUE, and the grid's range is compared with what
    // the scan found; any difference counts as a failed write.
    if (!GrxRangeKey(l.path, g, FALSE) || !GrxRangeKey(l.path, g, TRUE) ||
        g->range[0] != found[0] || g->range[1] != found[1]) {
      // The calls above work on the grid itself, so the scanned range is put back before going on.
      g->range[0] = found[0];
      g->range[1] = found[1];
      MsgWarning(l.path,
                 "The [min,max] range [%g , %g] could not be written into this file;\n"
                 "it is kept for this session only.",
                 double(found[0]), double(found[1]));
    }
  }
  if (empty) {
    g->range[0] = g->range[1] = 0;
    MsgError(g->bandFiles[0], "couldn't get [min,max] range");
    return FALSE;
  }
  return TRUE;
}

// Step 16: colours and levels.
BOOL ReadColours(const Loader& l) {
  GridLayer* g = l.grid;
  if (g->fileCount != 1) return TRUE;
  if (!GrxLoadPalette(g)) return FALSE;
  if (g->levelsFile[0]) {
    if (!GrxLoadLevels(g)) return FALSE;
  } else {
    GrxLinearLevels(g);
  }
  // Levels that have just been loaded are not edits, so GrxUnloadLayer has no reason to save them.
  g->levelsEdited = 0;
  g->histogramValid = 0;
  return TRUE;
}

// Step 17: "Legend".
void ReadLegend(const Loader& l, BOOL shown) {
  GridLayer* g = l.grid;
  std::string text;
  l.Read("Display", "Legend", &text);
  std::string word = grx::Trimmed(text);
  // Stands when the key is absent, and also when it names a picture that cannot be loaded.
  g->legendMode = 1;
  if (grx::EqualNoCase(word, "show")) {
    // "show" still follows the entry: a layer that is hidden starts with its legend hidden.
    g->legendMode = shown ? 1 : 0;
  } else if (grx::EqualNoCase(word, "hide")) {
    g->legendMode = 0;
  } else if (grx::EqualNoCase(word, "none")) {
    g->legendMode = -1;
  } else if (!word.empty()) {
    // Any other word is taken as the name of a picture file, relative to the file the key came
    // from.
    char found[MAX_PATH] = {};
    CopyText(found, sizeof found, word);
    PathSetCdromDrive(found, 0);
    PathMakeAbsolute(ValueOrigin("Display", "Legend", l.path).c_str(), found);
    DibImage* picture = DibNew(nullptr);
    // Without a window the picture is loaded but no bitmap is made for it.
    if (DibLoadFile(picture, found, RGB(255, 255, 255)) &&
        (!l.window || DibCreateBitmap(picture, l.window, FALSE))) {
      g->legendPicture = picture;
    } else {
      // A picture that fails is released here and does not fail the load.
      DibDelete(picture, 1);
    }
  }
}

void FreeGrid(GridLayer* grid) {
  if (!grid) return;
  if (grid->legendPicture) DibDelete(grid->legendPicture, 1);
  // The legend window may already have been destroyed, hence IsWindow. It goes before the grid
  // does, so messages sent while it closes still find the grid alive.
  if (grid->legendWindow && IsWindow(grid->legendWindow)) DestroyWindow(grid->legendWindow);
  delete grid;
}

}  // namespace

GridLayer* GrxLayerOf(const FdlEntry* entry) {
  // The state is an untyped pointer, so the cast is valid only if GrxLoadLayer put it there; any
  // other entry, or a null one, gives null.
  return entry && entry->type == kFileGrx && FdlStateIsFrom(entry, GrxLoadLayer)
             ? static_cast<GridLayer*>(entry->state)
             : nullptr;
}

GridLayer* GrxListedLayer() { return GrxLayerOf(FdlGetEntry(FdlFindGridLayer())); }

BOOL GrxLoadLayer(HWND window, FdlEntry* entry, LPCSTR, BOOL) {
  FdlInitEntry(entry);
  Loader l;
  l.window = window;
  l.path = entry->path.c_str();
  l.grid = new (std::nothrow) GridLayer;
  if (!l.grid) {
    MsgError(l.path, "Not enough memory.");
    return FALSE;
  }
  CopyText(l.grid->grxPath, kGrxPathSize, entry->path);
  // Each && stops the chain at the first failure, so later steps can rely on the earlier fields:
  // sizes need the storage, and the scan needs files, storage and grid size.
  BOOL ok = ReadFileKeys(l) && CheckBandFiles(l) && ReadStorage(l) && ReadBands(l) &&
            ReadGridSize(l) && ReadPlacement(l) && ReadRange(l) && ReadProjection(l) &&
            ReadDescription(l) && ReadDisplayFiles(l) && FindRange(l) && ReadColours(l);
  if (!ok) {
    MessageBox(window, "Please check the GRX file format", "Error in GRX description file",
               MB_OK | MB_ICONERROR);
    FreeGrid(l.grid);
    return FALSE;
  }
  // Kept out of the chain because a bad legend does not stop a grid from loading.
  ReadLegend(l, entry->shown);
  GridLayer* g = l.grid;
  g->mirroredX = g->directionX < 0 ? 1 : 0;
  g->mirroredY = g->directionY < 0 ? 1 : 0;
  // The origin is the corner where storage begins. With directionX -1, origin 5000 and 200 columns
  // of 10, the left edge is at 3000.
  g->lowerLeft[0] = g->mirroredX ? g->origin[0] - g->columns * g->cellSize[0] : g->origin[0];
  g->lowerLeft[1] = g->mirroredY ? g->origin[1] - g->rows * g->cellSize[1] : g->origin[1];
  LegendInitGridLayout(g);
  // A hidden layer hides its legend too, but -1 ("none") must survive.
  if (!entry->shown && g->legendMode != -1) g->legendMode = 0;
  // Set only now, so a load that failed never leaves the entry pointing at a freed grid.
  entry->state = g;
  return TRUE;
}

void GrxFreeLayer(FdlEntry* entry) {
  if (!entry) return;
  if (entry->type == kFileGrx || entry->type == kFileNone) FreeGrid(GrxLayerOf(entry));
  // Clearing the state makes a second call find no grid to free.
  entry->state = nullptr;
  entry->firstChanged = entry->secondChanged = entry->thirdChanged = 0;
}

void GrxUnloadLayer(HWND window, FdlEntry* entry) {
  GridLayer* g = GrxLayerOf(entry);
  if (g && (entry->firstChanged || entry->secondChanged) &&
      MsgAskSaveChanges(window, "Grid settings have changed", entry->path.c_str())) {
    BOOL levelsKept = TRUE;
    // Levels are saved only if they were edited and the entry is marked as changed.
    if (entry->secondChanged && g->levelsEdited) levelsKept = GrxSaveLevels(window, g);
    if (levelsKept) {
      GrxWriteDisplayKeys(*g, entry->secondChanged != 0);
    } else {
      // When the levels were not saved, the other display keys are still written, but without the
      // part that secondChanged stands for.
      GrxWriteDisplayKeys(*g, FALSE);
    }
  }
  // Runs whatever the answer was, and must come last because saving reads the grid.
  GrxFreeLayer(entry);
}

LPCSTR GrxGetTitle(const FdlEntry* entry) {
  const GridLayer* g = GrxLayerOf(entry);
  return g ? ViewChooseLanguageText(g->title, g->title2) : "";
}

void GrxGetGridExtent(const GridLayer& g, WorldRect* extent) {
  // With direction -1 the far edge has the smaller co-ordinate, so the ends are sorted below: a y
  // origin of 1000 with 50 rows of 20 running down gives 0 to 1000.
  float x0 = g.origin[0], x1 = g.origin[0] + g.columns * g.cellSize[0] * g.directionX;
  float y0 = g.origin[1], y1 = g.origin[1] + g.rows * g.cellSize[1] * g.directionY;
  *extent = WorldRect{std::fmin(x0, x1), std::fmax(x0, x1), std::fmin(y0, y1), std::fmax(y0, y1)};
}

BOOL GrxGetExtent(const FdlEntry* entry, WorldRect* extent) {
  const GridLayer* g = GrxLayerOf(entry);
  if (!g) return FALSE;
  GrxGetGridExtent(*g, extent);
  return TRUE;
}

BOOL GrxHasThreeBands(const GridLayer& g) {
  return g.fileCount == 3 && IsGiven(g.bandFiles[0]) && IsGiven(g.bandFiles[1]) &&
         IsGiven(g.bandFiles[2]);
}

// Gives fractional positions counted from the lower left corner, whatever order the file is stored
// in: with the left edge at 1000 and cells of 25, x = 1060 gives column 2.4. A point outside gives
// -1 for both.
BOOL GrxWorldToCell(const GridLayer& g, float x, float y, float* column, float* row) {
  *column = (x - g.lowerLeft[0]) / g.cellSize[0];
  *row = (y - g.lowerLeft[1]) / g.cellSize[1];
  // Half-open cells: the east and north edges belong to no cell of this grid.
  if (!(*column >= 0 && *column < g.columns && *row >= 0 && *row < g.rows)) {
    *column = *row = -1;
    return FALSE;
  }
  return TRUE;
}

BOOL GrxGetValueAt(const GridLayer& g, float x, float y, int* column, int* row, float* value,
                   BOOL* undefined) {
  *undefined = FALSE;
  *column = *row = -1;
  *value = 0;
  float fc, fr;
  if (!GrxWorldToCell(g, x, y, &fc, &fr)) return FALSE;
  // These count from the lower left and are what the caller receives; sc and sr below are the
  // places in the file.
  long c = std::min(long(fc), long(g.columns) - 1), r = std::min(long(fr), long(g.rows) - 1);
  // On a mirrored axis the file runs the other way: column 3 of 10 is stored as column 6.
  long sc = g.mirroredX ? g.columns - c - 1 : c;
  long sr = g.mirroredY ? g.rows - r - 1 : r;
  FILE* f = GrxOpenBandFile(g.bandFiles[0], g);
  if (!f) return FALSE;
  // A file stored by columns has a column as its line, so the two indices change places.
  long line = g.columnStored ? sc : sr, element = g.columnStored ? sr : sc;
  float v = 0;
  // Reads a single value from the first band; the transform is requested only if it would change
  // something.
  BOOL ok = grx::Seek(f, GrxValueOffset(g, 0, line, element)) &&
            GrxReadValues(f, 1, &v, g.undefined, g.valueBytes, g.valueType, g.motorola,
                          g.transformScale != 1 || g.transformOffset != 0, g.transformScale,
                          g.transformOffset);
  // Closed before the result is looked at, so a failed read does not leave the file open.
  std::fclose(f);
  if (!ok) return FALSE;
  *column = int(c);
  *row = int(r);
  *value = v;
  *undefined = GrxIsUndefined(v, g.undefined);
  return TRUE;
}

void GrxRegisterLayerType() {
  FdlLayerType row;
  row.type = kFileGrx;
  row.load = GrxLoadLayer;
  // release may ask the user and save, whereas free, set next, discards the grid without a
  // question.
  row.release = GrxUnloadLayer;
  row.free = GrxFreeLayer;
  row.info = GrxShowInfo;
  row.title = GrxGetTitle;
  row.extent = GrxGetExtent;
  row.draw = GrxDrawLayer;
  row.ask = grx::Ask;
  FdlRegisterLayerType(row);
}
