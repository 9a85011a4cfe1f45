// The listed grid under a world point, for the read-out's grid formats.
#pragma once

#include "app/view/xy_readout.h"

XyGridProbe MapXyProbeGrid(double easting, double northing);
