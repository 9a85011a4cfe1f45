// The survey-line-data layer of the display list (type 0): loading, releasing with the offer to
// save changed drawing attributes, information, title and extents, and the line list of the
// dialogs. Routines without an entry act on the list's survey layer.
#pragma once

#include "layers/fdl.h"
#include "library/geometry.h"
#include "platform/types.h"
#include "survey_lines/sld.h"

// Registers the row of type 0 with the display list; at start-up.
void SldRegisterLayerType();

BOOL SldLoadLayer(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly);
// Offers to save the entry's changed attributes into its own file, then frees it.
void SldUnloadLayer(HWND window, FdlEntry* entry);
void SldFreeLayer(FdlEntry* entry);
// The draw hook: flight lines, ticks, profile maps and line labels of the lines the options
// select; 1 when ESC or the print's Cancel stopped it.
int SldDrawLayer(HDC dc, HWND window, FdlEntry* entry);
void SldShowInfo(HWND window, FdlEntry* entry, BOOL quickView);
LPCSTR SldGetTitle(const FdlEntry* entry);
// X and Y data ranges as stored (radians for a geographic file).
void SldGetStoredExtent(const FdlEntry* entry, WorldRect* out);
// The stored extent, in degrees for a geographic file.
void SldGetGeoExtent(const FdlEntry* entry, WorldRect* out);
// In map co-ordinates: a geographic file's box projected by the map projection.
BOOL SldGetExtent(const FdlEntry* entry, WorldRect* out);
// 1 with the box in degrees (longitude positive west) when the survey is geographic.
int SldGetGeographic(const FdlEntry* entry, WorldRect* box);

// Writes the attributes of the entry (of the list's survey layer without one) into its file,
// refused with a box when the file is no longer the one loaded.
BOOL SldSaveEntryAttributes(FdlEntry* entry);
BOOL SldSaveAttributes();

void SldSetDefaultAttributes(const SldHeader& header, SldVariable* table);
void SldDefaultProfileScale(float* scale, float* level, const FloatRange& range);
// The symbol styles of a layer, one per variable record, and the entry's range modes.
PointStyle* SldNewSymbolStyles(FdlEntry* entry, int count, const SldVariable* table);
// The default symbol style of a variable: hidden, red circles from 0 to 8 mm over its range.
void SldDefaultSymbolStyle(const SldVariable& variable, PointStyle* style);

// The survey's azimuth in degrees, as the layer loaded last holds it (fixed-orientation labels).
float SldSurveyAzimuth();

// One row per line into the dialog's combo box, the first selected, in the fixed font; TRUE
// when every line was listed.
BOOL SldFillLineList(HWND dialog, int controlId, const FdlEntry* entry);
