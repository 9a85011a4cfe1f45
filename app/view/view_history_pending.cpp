// Stand-ins for the view history until its module lands; the module deletes this file.
#include "app/view/view_history.h"

void ViewHistoryCreate(int) {}
int ViewHistoryCount() { return 0; }
void ViewHistoryClear() {}
