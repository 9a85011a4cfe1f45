// Ids of grids.rc: the grid colours dialog, the grid legend's options, grid registration, and
// the cursor read-out's formats.
#pragma once

// Read-out formats: system-menu ids of the read-out window and their strings.
#define IDM_XY_EN 1001
// Only the sign tells this id from IDM_XY_LONLAT_NEWS. Cut to an unsigned 16-bit word it reads
// 64533, which does not compare equal to -1003.
#define IDM_XY_LONLAT_SIGNED (-1003)
#define IDM_XY_LONLAT_NEWS 1003
#define IDM_XY_LONLAT_DMS 1002
#define IDM_XY_NTS 1004
#define IDM_XY_UTM 1005
#define IDM_XY_GRID_CELL 1006
#define IDM_XY_EN_GRID 1007
// The string ids follow the order of the lines above, not the menu values, so no fixed offset
// links the two sets: 1001 pairs with 1021, but 1002 with 1024.
#define IDS_XY_EN 1021
#define IDS_XY_LONLAT_SIGNED 1022
#define IDS_XY_LONLAT_NEWS 1023
#define IDS_XY_LONLAT_DMS 1024
#define IDS_XY_NTS 1025
#define IDS_XY_UTM 1026
#define IDS_XY_GRID_CELL 1027
#define IDS_XY_EN_GRID 1028

#define IDD_GRID_COLOURS 218
#define IDD_LEGEND_COLOUR_BAR 231
#define IDD_LEGEND_TERNARY 232
#define IDD_LEGEND_BINARY 233
#define IDD_REGISTER_POINT 244
#define IDD_REGISTER_CONFIRM 245

// Shared by the dialogs.
#define IDC_GRIDS_HELP 9025
// Same number as IDH_GRID_REGISTER; the colours and legend pairs match too, at 9025 and 9038.
#define IDC_REG_HELP 9041
#define IDC_LEGEND_HELP 9038
#define IDC_GRIDS_HIDDEN_DEFAULT 9999

// Dialog 244.
#define IDC_REG_GEOGRAPHIC 101
#define IDC_REG_PROJECTION 102
#define IDC_REG_PROJECTION_TEXT 103
#define IDC_REG_LABEL_X 104
#define IDC_REG_LABEL_Y 105
#define IDC_REG_X 106
#define IDC_REG_Y 107

// Dialog 245.
#define IDC_REGC_CORNER 101
// Control ids restart at 101 in each dialog, so 102 is also IDC_REG_PROJECTION and IDC_GC_READOUT:
// an id means something only together with its dialog.
#define IDC_REGC_EASTING 102
#define IDC_REGC_NORTHING 103
#define IDC_REGC_NEW_EASTING 104
#define IDC_REGC_NEW_NORTHING 105
#define IDC_REGC_CELL_X 106
#define IDC_REGC_CELL_Y 107
#define IDC_REGC_NEW_CELL_X 108
#define IDC_REGC_NEW_CELL_Y 109

// Help topics.
#define IDH_GRID_COLOURS 9025
#define IDH_GRID_LEGEND 9038
#define IDH_GRID_REGISTER 9041
#define IDH_CHOOSE_PALETTE 9910
#define IDH_CHOOSE_LEVELS 9911

// Dialog 218.
#define IDC_GC_HISTOGRAM 101
#define IDC_GC_READOUT 102
#define IDC_GC_PALETTE_NEW 103
#define IDC_GC_PALETTE_COUNT 104
#define IDC_GC_PALETTE_NAME 105
#define IDC_GC_LEVELS_NEW 106
#define IDC_GC_LEVELS_SAVE 107
#define IDC_GC_LEVELS_NAME 108
#define IDC_GC_HISTOGRAM_NEW 109
#define IDC_GC_MIN 110
#define IDC_GC_MAX 111
#define IDC_GC_UNITS 112
#define IDC_GC_EQUAL_AREA 113
#define IDC_GC_INDIVIDUAL 114
#define IDC_GC_INTERVAL 115
#define IDC_GC_RANGE 116
#define IDC_GC_TEXT 117
