// Ids of strings.rc, the string table shared by the library and the layers. Read by the
// resource compiler and by the code, so only #defines.
#pragma once

#define IDS_OPEN_READ_ERROR 1279
#define IDS_LONGITUDE 1280
#define IDS_LATITUDE 1281
#define IDS_DEGREES 1282
#define IDS_EASTING 1283
#define IDS_NORTHING 1284
#define IDS_METRES 1285
#define IDS_FLIGHT_LINES 1290
#define IDS_LINE_OF 1291
#define IDS_FLIGHT_LINE_LABELS 1292
#define IDS_PROFILE_MAP_FOR 1293
