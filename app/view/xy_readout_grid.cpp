// The grid cell and value under the read-out's pointer.
#include "app/view/xy_readout_grid.h"

#include "app/map/mapwnd.h"

XyGridProbe MapXyProbeGrid(double, double) {
  XyGridProbe probe;
  probe.listed = MapGridIsSingleBand();
  return probe;
}
