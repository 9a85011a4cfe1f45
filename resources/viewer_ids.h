// Ids of viewer.rc: the object description (221), the record viewer (223), its field
// descriptions (224), a memo (225) and everything reachable through the links (226). Read by
// the resource compiler and by the code, so only #defines.
#pragma once

#define IDD_OBJECT_DESCRIPTION 221
#define IDD_RECORD_VIEWER 223
#define IDD_FIELD_DESCRIPTIONS 224
#define IDD_MEMO_FIELD 225
#define IDD_ALL_DATA 226

// Dialog 221.
#define IDC_ODS_TEXT 101
#define IDC_ODS_FIXED 102
#define IDC_ODS_STYLE 103
#define IDC_ODS_X_LABEL 104
#define IDC_ODS_Y_LABEL 105
#define IDC_ODS_X_VALUE 106
#define IDC_ODS_Y_VALUE 107
#define IDC_ODS_COPY 108
#define IDC_ODS_APPEND 109
#define IDC_ODS_HELP 110

// Dialog 223.
#define IDC_RV_DESCRIPTION 101
#define IDC_RV_ALL_FIELDS 102
#define IDC_RV_RECORD 103
#define IDC_RV_SELECTED 104
#define IDC_RV_MODIFIED 105
#define IDC_RV_PREV 106
#define IDC_RV_NEXT 107
#define IDC_RV_MORE_INFO 108
#define IDC_RV_FIELDS 109
#define IDC_RV_EDIT 110
#define IDC_RV_EDIT_ALL 111
#define IDC_RV_COPY 112
#define IDC_RV_APPEND 113
#define IDC_RV_FIELD_DESC 114
#define IDC_RV_DESCRIBE_ALL 115
#define IDC_RV_SHOW_MEMO 116
#define IDC_RV_INFO 117
#define IDC_RV_EDITOR_GROUP 118
#define IDC_RV_EDITOR_NAME 119
#define IDC_RV_EDITOR_TYPE 120
#define IDC_RV_EDITOR_VALUE 121
#define IDC_RV_EASTING 122
#define IDC_RV_NORTHING 123
#define IDC_RV_LONGITUDE 124
#define IDC_RV_LATITUDE 125
#define IDC_RV_EDITOR_OK 126
#define IDC_RV_EDITOR_CANCEL 127
#define IDC_RV_LINK_GROUP 128
#define IDC_RV_LINKS 129
#define IDC_RV_DISPLAY 130
#define IDC_RV_LINK_ALL 131
#define IDC_RV_ACTION_FIRST 132
#define IDC_RV_HELP 9033

// Dialogs 224 and 225.
#define IDC_FDS_LIST 101
#define IDC_FDS_COPY 102
#define IDC_FDS_APPEND 103
#define IDC_MEMO_TEXT 101
#define IDC_MEMO_COPY 102
#define IDC_MEMO_APPEND 103
#define IDC_MEMO_FIXED 104

// Dialog 226.
#define IDC_ALD_LIST 101
#define IDC_ALD_COUNT 102
#define IDC_ALD_COPY 103
