// The File Display List: the layers of the map, in drawing order, and what the map window
// asks of them.
#pragma once

#include "platform/types.h"

int FdlGetCount();
// Entry 0, the reference grid, which every non-empty list begins with; 1 on success.
BOOL FdlAddRefGridEntry();
// Removes every entry; 1 when anything was removed.
BOOL FdlRemoveAll();
// Releases every entry at the program's end, offering to save changed drawing attributes.
void DestroyFileList();

BOOL FdlHasSurveyLines();
int FdlFindGridLayer();           // display-list index of the grid layer, or -1
BOOL FdlGridHasVisibleLegend();   // the grid layer's legend window is shown
int FdlGridLegendMode();          // -1 when the grid layer has no legend
BOOL FdlGridIsSingleBand();
BOOL FdlHasNamedPointStyle();     // some object layer has a named point style
BOOL FdlAnyThemeHasColour2();
void FdlSetThemeColourSlots(BOOL alternate);  // every theme takes its alternate or primary colours
int FdlCountThemeLegends();
int FdlChangeSignature();         // changes whenever the list does

// What the pick-mode rules count over the display list.
struct PickableCounts {
  int surveyLineLayers = 0;
  int shapePolygonLayers = 0;
  int shapeLineLayers = 0;
  int objectPointLayers = 0;
  int objectPolygonStyles = 0;
  int objectLineStyles = 0;
};
PickableCounts FdlCountPickable();

// The program's arguments, applied while the main window is created: a negative result ends
// the program before the window exists, otherwise the number of list entries.
int FdlLoadCommandLine();
int FdlAddDroppedFiles(HWND window, HDROP drop);  // number of files added
