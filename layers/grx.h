// The grid layer (type 1 of the display list): a ".grx" description over one raw band file, or
// three for a colour image; loading and releasing it, its information box, title and extent,
// the value at a world point, drawing it into the map picture, and the two scans over a whole
// band file (range and histogram).
//
// Errors are reported here, in boxes naming the ".grx" (and the key) or the band file; callers
// only test the results.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "layers/fdl.h"
#include "library/geometry.h"
#include "platform/types.h"

struct DibImage;

constexpr int kGrxMaxColours = 256;
constexpr int kGrxMaxLevels = 255;
constexpr int kGrxHistogramBins = 2000;
constexpr int kGrxPathSize = 261;
constexpr int kGrxTextSize = 101;
constexpr int kGrxProjectionSize = 500;
constexpr int kGrxLegendTextSize = 81;
// Within this of the undefined value a value counts as undefined (2^-23).
constexpr float kGrxUndefinedTolerance = 1.1920928955078125e-07f;

// Value types of `valueType`.
enum : std::int16_t {
  kGrxFloat = 0,
  kGrxU8 = 1,
  kGrxU16 = 2,
  kGrxU32 = 4,
  kGrxS8 = -1,
  kGrxS16 = -2,
  kGrxS32 = -4,
};

// The layout of the grid legend's figure; sizes are multiples of the legend's unit.
struct GridLegendLayout {
  float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;  // L0..L3
  float topTitleHeight = 0, bottomTitleHeight = 0;                         // L4, L5
  float spaceBelowTopTitle = 0, spaceAboveBottomTitle = 0;                 // L6, L7
  float labelHeight = 0;                                                   // L8
  std::int16_t decimalPlaces = 0;
  std::int16_t tickLabelInterval = 0;
  float barWidth = 0;      // L10
  float tickLength = 0;    // L11
  float tickLabelGap = 0;  // L12
  char topTitle[kGrxLegendTextSize] = {};
  char bottomTitle[kGrxLegendTextSize] = {};
  char bandLabels[3][kGrxLegendTextSize] = {};
  std::int16_t quickDraw = 0;
  std::int32_t background = 0;  // COLORREF; -1: transparent, no box
};

// The state of one grid layer, the `state` of its FdlEntry.
struct GridLayer {
  char projection[kGrxProjectionSize] = {};
  std::int16_t columns = 0, rows = 0;
  std::int16_t columnStored = 0;  // 1: a stored line is a column
  std::int16_t valueBytes = 0;    // 1, 2 or 4
  std::int16_t valueType = 0;     // kGrxFloat ... kGrxS32
  std::int16_t motorola = 0;      // integers stored most significant byte first
  std::int16_t headerBytes = 0;
  float undefined = 0;
  float cellSize[2] = {};
  float origin[2] = {};     // the outer corner of the corner cell named by "GridStore"
  float lowerLeft[2] = {};  // derived
  float transformScale = 1, transformOffset = 0;
  float range[2] = {};  // minimum, maximum of the transformed values
  std::int16_t directionX = 1, directionY = 1;
  std::int16_t mirroredX = 0, mirroredY = 0;
  std::int16_t colourCount = 0;  // 0 for a composite image
  std::int32_t colours[kGrxMaxColours] = {};
  float levels[kGrxMaxLevels] = {};  // colourCount - 1 thresholds
  std::int16_t levelsEdited = 0;
  std::int16_t fileCount = 1;    // 1 or 3
  std::int16_t colourModel = 0;  // composite: 0 RGB, 1 CMY
  std::int16_t legendModel = 0;
  std::int16_t lastBand = 0;
  std::int16_t band[3] = {1, 1, 1};
  std::int16_t bandCount[3] = {1, 1, 1};
  char bandFiles[3][kGrxPathSize] = {};
  char levelsFile[kGrxPathSize] = {};
  char paletteFile[kGrxPathSize] = {};
  char title[kGrxTextSize] = {};
  char title2[kGrxTextSize] = {};
  char variable[kGrxTextSize] = {};
  char units[kGrxTextSize] = {};
  char compositeLabels[3][kGrxTextSize] = {};
  std::int16_t histogramValid = 0;
  std::int32_t histogram[kGrxHistogramBins] = {};
  float histogramLow = 0, histogramHigh = 0;
  std::int32_t undefinedCount = 0, belowCount = 0, aboveCount = 0;
  WorldRect viewSubset;
  HWND legendWindow = nullptr;
  WorldRect legendPlace;
  GridLegendLayout legendLayout;
  std::int16_t legendMode = 1;  // 1 shown, 0 hidden, -1 no legend
  DibImage* legendPicture = nullptr;
  // Not in the file: the ".grx" path the layer was loaded from, for the writers.
  char grxPath[kGrxPathSize] = {};
};

// Registers the row of type 1 with the display list; at start-up.
void GrxRegisterLayerType();

// The grid layer of an entry (null for another type or none).
GridLayer* GrxLayerOf(const FdlEntry* entry);
// The listed grid layer, or null.
GridLayer* GrxListedLayer();

// Loading and releasing (the GetHeader and RemoveFile of type 1).
BOOL GrxLoadLayer(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly);
// Offers to save a changed palette or levels into the ".grx", then frees the entry.
void GrxUnloadLayer(HWND window, FdlEntry* entry);
void GrxFreeLayer(FdlEntry* entry);
void GrxShowInfo(HWND window, FdlEntry* entry, BOOL quickView);
// The information box's text (the box shows it captioned with the ".grx" path).
std::string GrxInfoText(const GridLayer& grid);
LPCSTR GrxGetTitle(const FdlEntry* entry);
BOOL GrxGetExtent(const FdlEntry* entry, WorldRect* extent);
void GrxGetGridExtent(const GridLayer& grid, WorldRect* extent);

// Fractional column and row from the lower-left corner; cells are half-open, so a point on the
// east or north edge is outside. FALSE (both -1) outside.
BOOL GrxWorldToCell(const GridLayer& grid, float x, float y, float* column, float* row);
// The value of the first band file at a world point: cell (-1, -1) and value 0 outside or when
// the value cannot be read. TRUE when a value was read.
BOOL GrxGetValueAt(const GridLayer& grid, float x, float y, int* column, int* row, float* value,
                   BOOL* undefined);
BOOL GrxHasThreeBands(const GridLayer& grid);
inline BOOL GrxIsUndefined(float value, float undefined) {
  return std::fabs(double(value) - double(undefined)) <= double(kGrxUndefinedTolerance);
}

// Band files.
// Opens for reading, positioned after the header; reports a failure ("grid" files).
FILE* GrxOpenBandFile(LPCSTR path, const GridLayer& grid);
// Values per stored line and the number of lines.
long GrxLineLength(const GridLayer& grid);
long GrxLineCount(const GridLayer& grid);
// Byte offset of value element of line (0-based) of band file i.
std::int64_t GrxValueOffset(const GridLayer& grid, int file, long line, long element);
// Reads n stored values into buffer (room for n floats), converted and transformed.
BOOL GrxReadValues(FILE* stream, long n, float* buffer, float undefined, int valueBytes,
                   int valueType, BOOL motorola, BOOL transform, float scale, float offset);
// In place: n stored values at the start of buffer become floats (written from the end back).
void GrxConvertValues(int valueType, BOOL motorola, long n, void* buffer);
void GrxApplyTransform(long n, float* buffer, float undefined, float scale, float offset);

// The ".grx" keys the other grid modules read and write. Writes replace the file whole and keep
// its other lines; numbers are written so that they read back to the same float.
// "Origin" and "CellSize" of the file (null: the listed grid's); read 1 reads them.
BOOL GrxOriginKeys(LPCSTR grxPath, float origin[2], float cellSize[2], BOOL read);
BOOL GrxRangeKey(LPCSTR grxPath, GridLayer* grid, BOOL read);
BOOL GrxPairKey(LPCSTR grxPath, LPCSTR section, LPCSTR key, float pair[2], BOOL read);
// Writes "Palette" of section "Display" from the layer (without the program's folder) and, with
// levels, "Levels" (its file-name part when it lies beside the ".grx"; blank for linear levels).
BOOL GrxWriteDisplayKeys(const GridLayer& grid, BOOL levels);
// A band file name of the ".grx" made a path: the CD-ROM drive, then relative to the ".grx".
void GrxResolveBandFile(char bandFile[kGrxPathSize], LPCSTR grxPath);
// The size check of a band file; FALSE when the load must stop (reported).
BOOL GrxCheckBandSize(HWND window, LPCSTR bandFile, long bandCount, long columns, long rows,
                      long valueBytes, long headerBytes);
BOOL GrxHasKey(LPCSTR section, LPCSTR key, LPCSTR file);
void GrxWarnIgnoredKey(HWND window, LPCSTR section, LPCSTR key, LPCSTR file);
// Round-trip text of a float ("%.9g").
void GrxFormatFloat(char* out, int size, float value);
// Linear levels over the range: level i = min + i (max - min) / colourCount.
void GrxLinearLevels(GridLayer* grid);
BOOL GrxParseStorage(LPCSTR corner, LPCSTR order, LPCSTR typeLetter, GridLayer* grid);

// Drawing and scans.
// The type-1 drawer; 1 when ESC or a cancelled print stopped it.
int GrxDrawLayer(HDC dc, HWND window, FdlEntry* entry);
BOOL GrxVisibleCells(const GridLayer& grid, const WorldRect& view, int* firstColumn,
                     int* lastColumn, int* firstRow, int* lastRow);
// Finds the range of the defined values of the first band file. 1 when the scan ran to its end
// or was cancelled (complete says which), 0 when the file cannot be opened or read.
BOOL GrxScanRange(GridLayer* grid, BOOL* complete = nullptr);
// Counts the values into 2000 bins over [low, high] (high in the last bin). 1 when the count
// ran to its end or was cancelled; refused (0) unless low < high, both finite.
BOOL GrxBuildHistogram(HWND window, GridLayer* grid, float low, float high);

// What the drawer did on its last call (tests and benchmarks): values read, seeks, cells filled.
struct GrxDrawCounts {
  long long valuesRead = 0;
  long long seeks = 0;
  long long cellsFilled = 0;
  long long fills = 0;  // PatBlt calls: neighbours of one colour are filled at once
  long linesDrawn = 0;
};
const GrxDrawCounts& GrxLastDrawCounts();
// On (the default), neighbours of one colour are filled at once and cells or lines that the
// next one paints over are not filled; off, every defined cell gets its own fill (the same
// picture, for tests and benchmarks).
void GrxSetDrawShortcuts(BOOL on);
