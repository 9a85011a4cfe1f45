// Stand-ins for point and vector entry until its module lands; the module deletes this file.
#include "tools/point_entry.h"

void PointEntryCreate(HWND) {}
void PointEntryDelete() {}
BOOL PointEntryIsActive() { return FALSE; }
void PointEntryFinish() {}
void PointEntryRedraw(HWND) {}
HCURSOR PointEntryCursor() { return nullptr; }
BOOL PointEntryKey(HWND, WPARAM) { return FALSE; }
void PointEntryAddPoint(HWND, POINT) {}
