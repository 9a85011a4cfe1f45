// Ids of stp.rc: the stacked-profile window's strings. Read by the resource compiler and by the
// code, so only #defines.
#pragma once

#define IDS_STP_MEASURE_INFO 1320
#define IDS_STP_MEASURE_CAPTION 1321
#define IDS_STP_PROFILE_MAP_FILTERS 1322
#define IDS_STP_FILTERS 1323
#define IDS_STP_PICK_INFO 1324
#define IDS_STP_PICK_CAPTION 1325
