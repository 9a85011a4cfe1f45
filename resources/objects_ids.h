// Ids of objects.rc: object layers, the object compiler and de-compiler, the symbol viewer and
// the point scale dialog. Read by the resource compiler and by the code, so only #defines.
#pragma once

#define IDS_OBJECT_ATTRIBUTES_CHANGED 1278
#define IDS_SLD_INTERSECTIONS_NONE 1286

// Dialog 230: the symbol viewer.
#define IDD_VIEW_SYMBOLS 230
#define IDC_VSYM_TITLE 101
#define IDC_VSYM_GROUP 102
#define IDC_VSYM_LIST 103
#define IDC_VSYM_COPY 104
#define IDC_VSYM_APPEND 105
#define IDC_VSYM_SAMPLE 106
#define IDC_VSYM_HELP 9037

#define IDS_NO_EXTERNAL_SYMBOLS 1379
#define IDS_SAMPLE_COLOURS 1380
#define IDS_SAMPLE_PROJECTION 1381
#define IDS_SAMPLE_SELECT 1382
#define IDS_DECOMPILE_TITLE 1407

// Dialog 206: point symbol scale factors.
#define IDD_POINT_SCALE 206
#define IDC_PSC_SMIN 101
#define IDC_PSC_SMAX 102
#define IDC_PSC_ZMIN 103
#define IDC_PSC_ZMAX 104
#define IDC_PSC_E 105
#define IDC_PSC_BELOW_SCALE 106
#define IDC_PSC_BELOW_CLIP 107
#define IDC_PSC_BELOW_HIDE 108
#define IDC_PSC_ABOVE_SCALE 109
#define IDC_PSC_ABOVE_CLIP 110
#define IDC_PSC_ABOVE_HIDE 111
#define IDC_PSC_FRAME 112
#define IDC_PSC_PLOT 113
#define IDC_PSC_N 116
#define IDC_PSC_RANGE 118
#define IDC_PSC_MEAN 120
#define IDC_PSC_DEVIATION 122
#define IDC_PSC_PERCENTILES 123
#define IDC_PSC_LOG 124
#define IDC_PSC_DOTS 125
#define IDC_PSC_COLOURS 126
#define IDC_PSC_Z 128
#define IDC_PSC_NQ 130
#define IDC_PSC_CP 132
#define IDC_PSC_HELP 9028
#define IDC_PSC_HIDDEN 9999

#define IDS_PSC_MIN_SIZE 1208
#define IDS_PSC_MAX_SIZE 1209
#define IDS_PSC_MIN_VALUE 1210
#define IDS_PSC_MAX_VALUE 1211
#define IDS_PSC_EXPONENT 1212
#define IDS_PSC_ZMIN_ZMAX 1213
#define IDS_PSC_E_ZMIN 1214
#define IDS_PSC_SIGNS 1215
#define IDS_SYMBOL_MAP_FOR 1294
