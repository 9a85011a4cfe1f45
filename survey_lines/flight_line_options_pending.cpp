// Stand-in for the flight-line display options until their module lands; the module deletes
// this file.
#include "survey_lines/flight_line_options.h"

void FlightLineOptionsSetDefaults() {}
