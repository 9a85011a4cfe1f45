// The map's view history, behind the zoom, undo and previous-views commands.
#pragma once

void ViewHistoryCreate(int capacity);
int ViewHistoryCount();
void ViewHistoryClear();
