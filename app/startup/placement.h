// Where the map window stands: margin, alignment, aspect and show command set by "-ws=",
// "-wa=" and "-aws=", and the window rectangle computed from them over the screen's work area.
#pragma once

#include "platform/types.h"

struct WindowPlacement {
  SHORT margin = 6;        // percent of the work area left free on each side
  float alignX = 0.5f;     // 0 left, 0.5 centre, 1 right
  float alignY = 0.5f;     // 0 top, 0.5 middle, 1 bottom
  SHORT showCommand = 1;   // SW_SHOWNORMAL or SW_SHOWMAXIMIZED
  SHORT explicitRect = 0;  // 1 after a valid "-aws="
  SHORT rect[4] = {};      // left, top, right, bottom in screen pixels, edges inclusive
  float aspect = 0;        // height / width; 0 for none
  SHORT pending = 0;       // 1 after a valid "-ws=" not yet applied
};

// The program's placement.
WindowPlacement& Placement();

// Fills the record with the defaults; with null allocates one (MemFree it).
WindowPlacement* PlacementInit(WindowPlacement* placement);

// "-aws=" left:top:right:bottom (16-bit integers, not inverted); "-ws=" [-]size[HV] (H one of
// L C R, V one of T M B, either order); "-wa=" height/width (0 for none, else within the
// limits below). FALSE, with the placement unchanged, for a text of another form.
BOOL PlacementParseRect(WindowPlacement* placement, LPCSTR text);
BOOL PlacementParseSize(WindowPlacement* placement, LPCSTR text);
BOOL PlacementParseAspect(WindowPlacement* placement, LPCSTR text);
constexpr double kPlacementMinAspect = 0.01;
constexpr double kPlacementMaxAspect = 100;

// The desktop's work area, else the whole screen.
RECT PlacementGetWorkArea();
// Position and size from margin, aspect and alignment over the work area (the desktop's when
// null). A window taller than the work area is made smaller, keeping its aspect.
void ComputePlacementRect(const WindowPlacement* placement, POINT* position, SIZE* size,
                          const RECT* workArea = nullptr);
// The map window's first rectangle and show command; clears the pending flag.
void GetInitialWindowRect(WindowPlacement* placement, POINT* position, SIZE* size, int* showCommand,
                          const RECT* workArea = nullptr);
// Moves and sizes the window when a "-ws=" is pending; the SetWindowPos result, else 0.
BOOL ApplyPendingPlacement(WindowPlacement* placement, HWND window);
