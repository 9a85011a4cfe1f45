// The flight-line display options and the choice of a line by name.
//
// One record for the whole program: which lines are shown, how they are drawn (plain, with
// tick marks, or fast from their end points), ticks and line labels, and the survey azimuth.
// The drawing, the line filter and the stacked profiles' X ticks read it.
#pragma once

#include <cstdint>

#include "platform/dialog.h"
#include "platform/types.h"

struct SldLine;
struct SldLineSwitches;

// Drawing modes.
enum : std::int16_t { kFlightNoTicks = 0, kFlightTicks = 1, kFlightFast = 2 };
// What a line label holds besides its date and time.
enum : std::int16_t { kFlightLabelNothing = 0, kFlightLabelName = 1, kFlightLabelNumber = 2 };

struct FlightLineOptions {
  std::int16_t forward = 1;   // lines of direction 1
  std::int16_t reverse = 1;   // lines of direction -1
  std::int16_t odd = 1;       // odd line numbers
  std::int16_t even = 1;      // even line numbers
  std::int16_t tie = 1;       // line type 2
  std::int16_t traverse = 1;  // line type 1
  std::int16_t other = 1;     // any other line type
  std::int16_t drawingMode = kFlightNoTicks;
  std::int16_t tickLabelType = 0;        // 0 fiducial numbers; the only type offered
  std::int16_t labelsPerpendicular = 0;  // 0 tick labels along the line; the only one offered
  float tickInterval = 100.0f;           // records between ticks, above 0
  float labelInterval = 100.0f;          // records between labelled ticks, a multiple of the above
  std::int16_t fastDrawing = 0;  // follows the fast mode; the map print turns it off meanwhile
  std::int16_t fixedLabelOrientation = 1;  // 1 along the survey azimuth, 0 each line's own
  std::int16_t labelContent = kFlightLabelName;
  std::int16_t labelDate = 0;
  std::int16_t labelTime = 0;
  float surveyAzimuth = -1.0f;  // from the layer's header when it is loaded
  std::int16_t lineLabels = 1;
  std::int16_t traceColour = 0;  // the stacked profiles' trace-colour switch, kept here

  bool operator==(const FlightLineOptions&) const = default;
};

// The program's record.
FlightLineOptions& FlightOptions();
void FlightLineOptionsSetDefaults();

// The line filter's switches as the options set them, and that filter over the program's
// record.
SldLineSwitches FlightLineSwitches(const FlightLineOptions& options);
BOOL FlightLineIsShown(const SldLine& line);

// Dialog 215 on a copy of the record; a copy that differs afterwards replaces it and the
// result is 1 (the caller redraws), else 0. Dialog 216 likewise for the tick marks.
int EditFlightLineOptions(HWND owner, FlightLineOptions* options);
int EditFlightLineTicks(HWND owner, FlightLineOptions* options);
INT_PTR CALLBACK DLGPROCFLIGHTOPTIONS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DLGPROCFLIGHTOPTIONSTICK(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Dialog 209 over the lines of the survey-line-data layer: the chosen line's index, or -1
// (also for a layer without measured variables, and when there is no layer or its lines
// cannot be listed).
int ChooseFlightLine(HWND owner);
INT_PTR CALLBACK DLGPROCCHOOSELINE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
