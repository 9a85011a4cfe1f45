// The grid cell and value under the read-out's pointer.
#include "app/view/xy_readout_grid.h"

#include "app/map/mapwnd.h"
#include "layers/grx.h"

// Looks up the listed grid's cell and value under a world point. Unless a single-band grid is
// listed, the probe comes back with its defaults: listed false, column and row -1.
XyGridProbe MapXyProbeGrid(double easting, double northing) {
  XyGridProbe probe;
  const GridLayer* grid = GrxListedLayer();
  probe.listed = grid && MapGridIsSingleBand();
  if (!probe.listed) return probe;
  int column = -1, row = -1;
  float value = 0;
  BOOL undefined = FALSE;
  GrxGetValueAt(*grid, float(easting), float(northing), &column, &row, &value, &undefined);
  probe.column = column;
  probe.row = row;
  probe.defined = !undefined;
  probe.value = value;
  probe.units = grid->units;
  return probe;
}
