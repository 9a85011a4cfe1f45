// Ids of view.rc: the map view's dialogs (previous views, zoom by numbers, window size).
// Read by the resource compiler and by the code, so only #defines.
#pragma once

#define IDD_ZOOM_BY_NUMBERS 211
#define IDD_WINDOW_SIZE 212
#define IDD_PREVIOUS_VIEWS 213

// Dialog 213.
#define IDC_PV_PICTURE 101
#define IDC_PV_CYCLE 102
#define IDC_PV_XMIN 103
#define IDC_PV_XMAX 104
#define IDC_PV_YMIN 105
#define IDC_PV_YMAX 106
#define IDC_PV_HELP 107
#define HELP_PREVIOUS_VIEWS 9019

// Dialog 211.
#define IDC_ZN_LOCATION 101
#define IDC_ZN_X_LABEL 102
#define IDC_ZN_Y_LABEL 103
#define IDC_ZN_X 104
#define IDC_ZN_Y 105
#define IDC_ZN_UNIT 106
#define IDC_ZN_PROJECTED 108
#define IDC_ZN_GEOGRAPHIC 109
#define IDC_ZN_PROJECTION 110
// The 3 x 3 reference grid, row by row from the top left; 118 is the centre.
#define IDC_ZN_REF_FIRST 114
#define IDC_ZN_REF_CENTRE 118
#define IDC_ZN_REF_LAST 122
#define IDC_ZN_EXTENT 123
#define IDC_ZN_WIDTH 126
#define IDC_ZN_HEIGHT 127
#define IDC_ZN_ALL_COPIES 130
#define IDC_ZN_COPIES 131
#define IDC_ZN_HELP 132
#define HELP_ZOOM_BY_NUMBERS 9020

// Dialog 212: per axis "no change", "shrink to smallest", "grow to largest", "this Kestrov",
// "pixels", then the pixels field.
#define IDC_WS_WIDTH_FIRST 101
#define IDC_WS_WIDTH_PIXELS 106
#define IDC_WS_HEIGHT_FIRST 107
#define IDC_WS_HEIGHT_PIXELS 112
#define IDC_WS_COPIES 113
#define IDC_WS_RESIZE_ALL 114
#define IDC_WS_TILE_ALL 115
