// Ids of fdl.rc: the File Display List dialog.
#pragma once

// Gives the dialog one number and its controls distinct ones, 101 to 113 in sequence, with the
// help id apart at 9012.
#define IDD_FILE_DISPLAY_LIST 202
#define IDC_FDL_STRIP 101
#define IDC_FDL_LIST 102
#define IDC_FDL_ADD 103
#define IDC_FDL_REMOVE 104
#define IDC_FDL_SHOW_HIDE 105
#define IDC_FDL_FILE_INFO 106
#define IDC_FDL_CLEAR 107
#define IDC_FDL_SAVE 108
#define IDC_FDL_UP 109
#define IDC_FDL_DOWN 110
#define IDC_FDL_DETAILS 111
#define IDC_FDL_DEBUG 112
#define IDC_FDL_ADJUST_VIEW 113
#define IDC_FDL_HELP 9012
