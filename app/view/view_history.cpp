// The view history.
#include "app/view/view_history.h"

#include <algorithm>

#include "app/startup/options.h"

// Keeps a bounded stack of map views in one array allocated at creation, so a push never
// allocates. Push writes at count, pop takes from that end, and a read by index leaves the stack
// as it is. The overloads without a history argument work on the single g_map, which has capacity
// 0 until it is created; a push before then stores nothing but still returns 1.
ViewHistory* ViewHistoryCreate(ViewHistory* history, int capacity) {
  if (!history) history = new ViewHistory;
  capacity = std::clamp(capacity, 1, 1000);
  history->capacity = std::int16_t(capacity);
  history->count = 0;
  history->views = new WorldRect[std::size_t(capacity)]();
  return history;
}

void ViewHistoryDestroy(ViewHistory* history, int flags) {
  if (!history) return;
  delete[] history->views;
  history->views = nullptr;
  history->count = history->capacity = 0;
  if (flags & 1) delete history;
}

int ViewHistoryCount(const ViewHistory* history) { return history ? history->count : 0; }

void ViewHistoryClear(ViewHistory* history) {
  if (history) history->count = 0;
}

int ViewHistoryPush(ViewHistory* history, const WorldRect& view) {
  Options().forcedViewSet = FALSE;
  if (!history || history->capacity <= 0) return 1;
  if (history->count >= history->capacity) {
    // With capacity 3, the views A B C become B C here, count drops to 2 and the new view lands at
    // index 2.
    std::copy(history->views + 1, history->views + history->count, history->views);
    history->count = std::int16_t(history->capacity - 1);
  }
  history->views[history->count++] = view;
  return 1;
}

int ViewHistoryPop(ViewHistory* history, WorldRect* view) {
  if (!history || history->count <= 0) return 0;
  *view = history->views[--history->count];
  return 1;
}

int ViewHistoryGet(const ViewHistory* history, int index, WorldRect* view) {
  if (!history || index < 0 || index >= history->count) return 0;
  *view = history->views[index];
  return 1;
}

namespace {
ViewHistory g_map;
}

void ViewHistoryCreate(int capacity) {
  // Creation overwrites the views pointer, so the old array must be freed first; flags 0 because
  // g_map is static and must not be deleted.
  ViewHistoryDestroy(&g_map, 0);
  ViewHistoryCreate(&g_map, capacity);
}
ViewHistory* MapViewHistory() { return &g_map; }
int ViewHistoryCount() { return ViewHistoryCount(&g_map); }
void ViewHistoryClear() { ViewHistoryClear(&g_map); }
