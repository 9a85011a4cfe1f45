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
