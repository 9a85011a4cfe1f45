// Ids of filters.rc: the profile filter dialog. Read by the resource compiler and by the code,
// so only #defines.
#pragma once

#define IDD_FILTERS 205
#define IDC_FILTER_PLOT_HEADING 101
#define IDC_FILTER_CLIP_HEADING 102
#define IDC_FILTER_LIST 103
#define IDC_FILTER_GROUP 104
#define IDC_FILTER_PASSES_LABEL 105
#define IDC_FILTER_PASSES 106
#define IDC_FILTER_SET 107
#define IDC_FILTER_TYPE_LABEL 108
#define IDC_FILTER_TYPE 109
#define IDC_FILTER_PLOT_LABEL 110
#define IDC_FILTER_PLOT 111
#define IDC_FILTER_CLIP_LABEL 112
#define IDC_FILTER_CLIP 113
#define IDC_FILTER_HELP 9014
#define IDC_FILTER_HIDDEN_DEFAULT 9999
