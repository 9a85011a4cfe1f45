// Ids of stp_print.rc: the stacked-profile order and background dialogs.
#pragma once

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
#define IDC_STB_NONE 101
#define IDC_STB_AXES 102
#define IDC_STB_BETWEEN 103
#define IDC_STB_BOTH 104
#define IDC_STB_FILL 105
#define IDC_STB_HELP 9026

#define IDS_STP_UNDER_CONSTRUCTION 3250
