// The grid layer: stand-ins while the loader is written.
#include "layers/grx.h"

GridLayer* GrxLayerOf(const FdlEntry* entry) {
  return entry && entry->type == kFileGrx ? static_cast<GridLayer*>(entry->state) : nullptr;
}
GridLayer* GrxListedLayer() { return GrxLayerOf(FdlGetEntry(FdlFindGridLayer())); }
void GrxRegisterLayerType() {}
BOOL GrxLoadLayer(HWND, FdlEntry*, LPCSTR, BOOL) { return FALSE; }
void GrxUnloadLayer(HWND, FdlEntry* entry) { GrxFreeLayer(entry); }
void GrxFreeLayer(FdlEntry* entry) {
  if (!entry) return;
  delete static_cast<GridLayer*>(entry->state);
  entry->state = nullptr;
}
void GrxShowInfo(HWND, FdlEntry*, BOOL) {}
std::string GrxInfoText(const GridLayer&) { return std::string(); }
LPCSTR GrxGetTitle(const FdlEntry*) { return ""; }
BOOL GrxGetExtent(const FdlEntry*, WorldRect*) { return FALSE; }
void GrxGetGridExtent(const GridLayer&, WorldRect* extent) { *extent = WorldRect(); }
BOOL GrxWorldToCell(const GridLayer&, float, float, float* column, float* row) {
  *column = *row = -1;
  return FALSE;
}
BOOL GrxGetValueAt(const GridLayer&, float, float, int* column, int* row, float* value,
                   BOOL* undefined) {
  *column = *row = -1;
  *value = 0;
  *undefined = FALSE;
  return FALSE;
}
BOOL GrxHasThreeBands(const GridLayer&) { return FALSE; }
BOOL GrxIsUndefined(float, float) { return FALSE; }
FILE* GrxOpenBandFile(LPCSTR, const GridLayer&) { return nullptr; }
long GrxLineLength(const GridLayer&) { return 0; }
long GrxLineCount(const GridLayer&) { return 0; }
std::int64_t GrxValueOffset(const GridLayer&, int, long, long) { return 0; }
BOOL GrxReadValues(FILE*, long, float*, float, int, int, BOOL, BOOL, float, float) { return FALSE; }
void GrxConvertValues(int, BOOL, long, void*) {}
void GrxApplyTransform(long, float*, float, float, float) {}
BOOL GrxOriginKeys(LPCSTR, float*, float*, BOOL) { return FALSE; }
BOOL GrxRangeKey(LPCSTR, GridLayer*, BOOL) { return FALSE; }
BOOL GrxPairKey(LPCSTR, LPCSTR, LPCSTR, float*, BOOL) { return FALSE; }
BOOL GrxWriteDisplayKeys(const GridLayer&) { return FALSE; }
BOOL GrxHasKey(LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
void GrxWarnIgnoredKey(HWND, LPCSTR, LPCSTR, LPCSTR) {}
void GrxFormatFloat(char* out, int size, float) {
  if (size > 0) out[0] = 0;
}
void GrxLinearLevels(GridLayer*) {}
BOOL GrxParseStorage(LPCSTR, LPCSTR, LPCSTR, GridLayer*) { return FALSE; }
int GrxDrawLayer(HDC, HWND, FdlEntry*) { return 0; }
BOOL GrxVisibleCells(const GridLayer&, const WorldRect&, int*, int*, int*, int*) { return FALSE; }
BOOL GrxScanRange(GridLayer*, BOOL*) { return FALSE; }
BOOL GrxBuildHistogram(HWND, GridLayer*, float, float) { return FALSE; }
const GrxDrawCounts& GrxLastDrawCounts() {
  static GrxDrawCounts counts;
  return counts;
}
