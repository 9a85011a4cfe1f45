// The stacked-profile windows (class kStpClass): one per chosen flight line, or per grid line
// of merged pieces; the set of lines and the record range each shows, the profile X axis and
// its scale to paper, the polygon crossings behind the panels, and the drawing.
//
// Refusals: the crossing reader hands its reason to the caller (StpReadCrossings);
// StpBuildCrossings shows it once in a box naming the object file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/geometry.h"
#include "platform/types.h"
#include "survey_lines/sld.h"

class ByteSource;
struct DrawStyle;
struct FdlEntry;

// ---- The line set.

// One line of a window: its index in the survey file, the records shown (-1, -1: none) and
// the line's record.
struct StpLine {
  std::int16_t lineIndex = 0;
  std::int16_t firstRecord = 0;
  std::int16_t lastRecord = 0;
  SldLine line;
};

// The profile X transform to paper: 1:scale, the X values at the ends of the shown range, and
// the page margins (mm).
struct StpScale {
  float scale = 0;  // 0 or below: undefined
  float xOrigin = 0;
  float xEnd = 0;
  float leftMargin = 1.0f;
  float rightMargin = 1.0f;
  float bottomMargin = 1.0f;
  float topMargin = 1.0f;
};

// One polygon crossing: the list index of the object layer, the line index, the polygon number
// less 1, the polygon style index, and the first and last record of the crossing.
struct StpCrossing {
  std::int16_t layer = 0;
  std::int16_t lineIndex = 0;
  std::int16_t polygon = 0;
  std::int16_t style = 0;
  float firstRecord = 0;
  float lastRecord = 0;
};

// What a window keeps: its lines (the first is the one it was opened for), the survey layer
// they came from (by its entry id) and the scale it was last drawn at.
struct StpLineSet {
  std::vector<StpLine> nodes;
  std::int32_t layerId = 0;
  StpScale scale;
};

// The window options of the menu (all start off); the trace-colour switch of the Y axes is
// FlightOptions().traceColour.
struct StpOptions {
  BOOL autoRezoom = FALSE;
  BOOL labelDistance = FALSE;
  BOOL trueDistance = FALSE;
};
StpOptions& StpWindowOptions();

// The list for the line of the survey layer, with every other line of the same non-zero
// number when the map's merge option is on; null without a layer or when a line cannot be read.
StpLineSet* StpBuildLineList(int lineIndex);
void StpFreeLineList(StpLineSet* set);
// "Kestrov: stacked profiles (Line a/b, n points)".
std::string StpTitleText(const StpLineSet& set);
BOOL StpHasSubRange(const StpLineSet& set);
void StpResetRange(StpLineSet* set);
// Selects, for every line, the records whose paper X lies in the whole millimetres of the
// interval (paper mm of the profile area, left edge already taken off). Lines with fewer than
// 3 such records beep and are hidden. When no line would show anything, nothing changes and
// the result is FALSE (with a beep).
BOOL StpSelectPaperRange(StpLineSet* set, float t1, float t2);
// The range of profile X of the shown records; empty when nothing is shown.
void StpGetRangeExtent(const StpLineSet& set, FloatRange* out);

// The current transform ("stpscale"): each window's is made current before it is used.
void StpSetScale(const StpScale& scale);
StpScale StpGetScale();
// Profile X in place: with the true distance the signed distance travelled from the first
// point along the reference axis, else the co-ordinate along the survey azimuth. Undefined
// positions (dummy) are interpolated between defined neighbours first, held at the ends.
void StpComputeProfileX(std::int32_t n, float* x, float* y, float azimuth, BOOL trueDistance);
void StpFillUndefined(std::int32_t n, float* values, float dummy);
// Paper millimetres from the X origin at the current scale; an undefined scale is fatal.
void StpXToPaper(std::int32_t n, float* x);
// The denominator at which the current scale's X range fills the width; a range of zero width
// is widened by 1 m each side first.
void StpFitScale(float profileWidth);
// Reads the line's X and Y (projected when geographic) and turns X into paper profile X.
BOOL StpReadProfileX(SldStream& stream, BOOL geographic, const SldLine& line, const SldVariable* v,
                     float* x, float* y, BOOL trueDistance);

// ---- Crossings.

// The intersection table of one object file (bytes from `endOfRecords`), the records whose
// line is one of `lineIndices`, first word replaced by `layer`. Style indices must be below
// styleCount (no check when negative) and line indices below lineCount. FALSE with the reason
// when the table is damaged; a file without a table succeeds with nothing.
BOOL StpReadCrossings(ByteSource& source, std::uint64_t endOfRecords, int layer,
                      const std::vector<std::int16_t>& lineIndices, int lineCount, int styleCount,
                      std::vector<StpCrossing>* out, std::string* reason);
// Over the object layers of status 2 or 4; null when there is none. A damaged table is
// reported once, naming the file, and adds nothing.
std::vector<StpCrossing>* StpBuildCrossings(const StpLineSet& set);
void StpFreeCrossings(std::vector<StpCrossing>* crossings);
// The number of polygon styles of an object layer, for the check of the crossings (the object
// module answers; -1 while it does not).
int StpObjectStyleCount(const FdlEntry* entry);
// The polygon style of an object layer as a draw style for a band; FALSE when it has none.
BOOL StpBandStyle(const FdlEntry* entry, int style, DrawStyle* out);

// ---- Drawing.

// The page layout of one drawing (mm).
struct StpLayout {
  int plotted = 0;  // variables plotted
  int panels = 0;   // panels opened
  int lineCount = 0;
  float leftEdge = 0;
  float baseY = 0;
  float labelWidth = 0;
  float labelColumn = 0;
  float profileWidth = 0;
  float panelHeight = 0;
  float panelGapExtra = 0;
  float fontSize = 0;
  float fontSize2 = 0;
  float fontSize3 = 0;
};

// The slot order as the drawing walks it (the last slot lowest): the variable of each slot and
// whether it is superimposed on the panel above; slots naming no measured variable or an
// unplotted one are skipped.
struct StpSlot {
  int variable = 0;
  BOOL superimposed = FALSE;
};
std::vector<StpSlot> StpPanelOrder(const SldVariable* table, int variables);

// Layout for a page of width x height mm with the current scale's margins; FALSE when nothing
// is plotted.
BOOL StpComputeLayout(HDC dc, const SldVariable* table, int variables, float width, float height,
                      StpLayout* out);
// The plotted range of a variable over the shown data: its own, or the floating window.
FloatRange StpPlotRange(const SldVariable& v, const FloatRange& data);
// 20 km, 10 km, 5 km ... 1 m: the first whose paper length fits in longest mm.
void StpNiceBarLength(float scale, float longest, long* metres, float* mm);
// "N", "E", "NE" or "SE".
LPCSTR StpDirectionWord(int azimuth);

// The whole picture on dc (window null: printing); TRUE when it completed.
BOOL StpDrawAll(HWND window, HDC dc, const StpLineSet& set,
                const std::vector<StpCrossing>* crossings, LPCSTR title);
// The global of the background-polygon display: 0 none, 1 Y axes, 2 between, 3 both.
int& StpBackgroundDisplayType();

// ---- The window.

LRESULT WNDPROCSTP(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int StpOnCommand(HWND window, UINT command);
void StpInitMenu(HWND window, HMENU popup);
HWND StpCreateWindow(HWND owner, int lineIndex);
void StpSetMenuChecks(HWND window);
void StpDestroyAllWindows(HWND mapWindow);
void StpRebuildAllWindows(HWND mapWindow);
void StpSetDrawingDefaults();  // font weights and line widths before the options apply
void ShowMeasuringInfo(HWND window);
StpLineSet* StpGetLineSet(HWND window);
// x1, x2 in the window's logical units (0.1 mm): the records under the interval; FALSE when
// nothing changed.
BOOL StpSelectRange(HWND window, int x1, int x2);
BOOL StpZoomRubberBand(HWND window);
BOOL StpUnzoom(HWND window);
// The stacked-profile filters of each variable in dialog 205; 1 when changed.
int SldEditFilters(HWND window, FdlEntry* entry, BOOL profileMaps);
