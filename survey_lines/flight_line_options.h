// The flight-line display options and the choice of a line by name.
#pragma once

void FlightLineOptionsSetDefaults();
