// Ids of pick.rc: the right-button pick options (220) and the pick's strings.
#pragma once

#define IDD_PICK_OPTIONS 220
#define IDC_PICK_FLIGHT 101
#define IDC_PICK_POINT 102
#define IDC_PICK_POLYLINE 103
#define IDC_PICK_POLYGON 104
#define IDC_PICK_FRACTION 105
#define IDC_PICK_POINT_TOL 106
#define IDC_PICK_LINE_TOL 107
#define IDC_PICK_STOP_FIRST 108
#define IDC_PICK_CHECK_ALL 109
#define IDC_PICK_HELP 9029
#define IDC_PICK_HIDDEN_DEFAULT 9999

#define IDS_PICK_POINT 1427
#define IDS_PICK_POLYGON 1429
#define IDS_PICK_LINE 1430
