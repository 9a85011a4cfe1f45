// Ids of stp_print.rc: the stacked-profile print, order and background dialogs.
#pragma once

// Numbers the resources and controls of three dialogs. Control numbers start again at 101 in each
// dialog, so a value has a meaning only together with its dialog.
#define IDD_STP_PRINT 208

// Dialog 208.
#define IDC_STP_PREVIEW 101
#define IDC_STP_FIT 102
#define IDC_STP_SCALE 103
#define IDC_STP_LEFT 104
#define IDC_STP_RIGHT 105
#define IDC_STP_TOP 106
#define IDC_STP_BOTTOM 107
#define IDC_STP_COPIES 108
#define IDC_STP_SETUP 109
#define IDC_STP_PRINTER 110
#define IDC_STP_PORT 111
#define IDC_STP_PAGE 112
#define IDC_STP_BACKGROUND 113
#define IDC_STP_PRINT_SCALE 114
#define IDC_STP_HELP 9016

#define IDD_STP_BACKGROUND 217
#define IDD_STP_ORDER 250

// Dialog 250.
#define IDC_STO_LIST 101
#define IDC_STO_SUPERIMPOSE 102
#define IDC_STO_UP 103
#define IDC_STO_DOWN 104
#define IDC_STO_HELP 9046

// Dialog 217: radio 101 + type.
#define IDC_STB_FIRST 101
// Equals IDC_STB_FIRST, so it stands for type 0, and type 3 gives 101 + 3 = 104, IDC_STB_BOTH. The
// radios must stay consecutive.
#define IDC_STB_NONE 101
#define IDC_STB_AXES 102
#define IDC_STB_BETWEEN 103
#define IDC_STB_BOTH 104
#define IDC_STB_FILL 105
#define IDC_STB_HELP 9026

#define IDS_STP_UNDER_CONSTRUCTION 3250
