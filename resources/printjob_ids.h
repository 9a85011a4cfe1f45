// Ids of printjob.rc: the cancel dialog of a running print job.
#pragma once

#define IDD_PRINTING 301
#define IDC_PRINT_PRINTER 101
#define IDC_PRINT_PORT 102
#define IDC_PRINT_PAGE 103
#define IDC_PRINT_STATUS1 104
#define IDC_PRINT_STATUS2 105
#define IDC_PRINT_STATUS3 106
