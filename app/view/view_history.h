// The map's view history, behind the zoom, undo and previous-views commands: a bounded stack of
// views, the oldest dropped when a push finds it full.
#pragma once

#include <cstdint>

#include "library/geometry.h"

struct ViewHistory {
  std::int16_t capacity = 0;
  std::int16_t count = 0;
  WorldRect* views = nullptr;  // capacity of them; index 0 is the oldest
};

// Allocates the record when history is null; the array zeroed, count 0.
ViewHistory* ViewHistoryCreate(ViewHistory* history, int capacity);
// Frees the array, and the record too when bit 0 of flags is set.
void ViewHistoryDestroy(ViewHistory* history, int flags);
int ViewHistoryCount(const ViewHistory* history);
void ViewHistoryClear(ViewHistory* history);
// Full: the oldest is dropped. Clears the "-view=" view, which a change of view outdates.
int ViewHistoryPush(ViewHistory* history, const WorldRect& view);
int ViewHistoryPop(ViewHistory* history, WorldRect* view);                   // 0 when empty
int ViewHistoryGet(const ViewHistory* history, int index, WorldRect* view);  // 0 outside

// The map's own history, made at start-up.
void ViewHistoryCreate(int capacity);
ViewHistory* MapViewHistory();
int ViewHistoryCount();
void ViewHistoryClear();
