// Ids of grids.rc: the grid colours dialog, the grid legend's options, grid registration, and
// the cursor read-out's formats.
#pragma once

// Read-out formats: system-menu ids of the read-out window and their strings.
#define IDM_XY_EN 1001
#define IDM_XY_LONLAT_SIGNED (-1003)
#define IDM_XY_LONLAT_NEWS 1003
#define IDM_XY_LONLAT_DMS 1002
#define IDM_XY_NTS 1004
#define IDM_XY_UTM 1005
#define IDM_XY_GRID_CELL 1006
#define IDM_XY_EN_GRID 1007
#define IDS_XY_EN 1021
#define IDS_XY_LONLAT_SIGNED 1022
#define IDS_XY_LONLAT_NEWS 1023
#define IDS_XY_LONLAT_DMS 1024
#define IDS_XY_NTS 1025
#define IDS_XY_UTM 1026
#define IDS_XY_GRID_CELL 1027
#define IDS_XY_EN_GRID 1028
