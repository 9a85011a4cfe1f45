// Window-level services shared by long operations, commands and dialogs: message pumps, key
// peeks, windows of one class across all running copies, messages to other copies, snapshots,
// list-box and colour helpers, and small geometry helpers.
#pragma once

#include "library/geometry.h"
#include "platform/types.h"

// Pumps pending messages (for the window, or any when null), passing each through
// IsDialogMessage for the dialog when one is given. FALSE when WM_QUIT is next (it stays
// queued); TRUE once nothing is pending.
BOOL WndPumpMessages(HWND window, HWND dialog);
// The same; after each dispatched message a stop callback that answers TRUE ends the pumping.
BOOL WndPumpMessagesUntil(HWND window, HWND dialog, BOOL (*stop)());
// A message loop that returns TRUE when a mouse button or key goes down (that message is taken
// and not dispatched), FALSE on WM_QUIT.
BOOL WndWaitForInput();
// Removes the first pending keyboard message of the window; TRUE when it was WM_KEYDOWN of vk.
BOOL WndPeekKeyDown(HWND window, int vk);
DWORD TimeBusyWait(DWORD milliseconds);

int WndSaveCaption(HWND window, BOOL save);
void WndCentre(HWND window);
void WndGetWorkArea(RECT* rect);
void WndPaintButtonFace(HWND window, int inset);
void WndSetSystemFont(HWND window, int id, BOOL fixed);
void WndSetLoMetric(HDC dc, HWND window);

// Windows of one class: tiles them (arrange) or only counts them.
int WndTileClass(HINSTANCE instance, HWND window, LPCSTR className, BOOL sideBySide, BOOL arrange);
// The pure arithmetic of tiling: the rectangle of the k-th of n windows on a screen.
RECT WndTileRect(int k, int n, int screenWidth, int screenHeight, BOOL sideBySide);
int WndSizeClass(HWND window, WorldRect* sizes, const SIZE* size);
int WndBroadcastCopyData(HWND sender, DWORD kind, const void* data, DWORD size);
LRESULT WndSendCopyData(HWND target, HWND sender, DWORD kind, const void* data, DWORD size);

BOOL WndIsFullyVisible(HWND window);
void WndMakeFullyVisible(HWND window);
HBITMAP WndSnapshotClient(HWND window);

void LbFitTabsAndExtent(HWND list);
// Modes: 0 contains, 1 starts with, 2 ends with (the first occurrence reaches the end).
int LbSelectMatching(HWND list, LPCSTR text, int mode, BOOL keep, BOOL invert, BOOL caseSensitive);
BOOL LbItemMatches(LPCSTR item, LPCSTR text, int mode, BOOL caseSensitive);

// The colour dialog started with the colour and the 16 fixed custom colours; TRUE on OK, with
// the chosen colour written back.
BOOL ClrChooseColour(HWND owner, COLORREF* colour);

// One of the eight pure colours (black, red, green, blue, white, cyan, magenta, yellow) at
// random. The generator is seeded from the tick count on first use.
COLORREF ClrRandomPure();
// Seeds the generator explicitly (tests and reproducible runs).
void ClrSeedRandom(unsigned seed);

void GeoMakeRectCorners(int x1, int x2, int y1, int y2, POINT corners[4]);
void GeoMakeBoxCorners(float xmin, float xmax, float ymin, float ymax, float corners[8]);
void GeoMakeBoxCornersXY(float xmin, float xmax, float ymin, float ymax, float x[4], float y[4]);
void GeoRotatePoints(long count, POINT* points, POINT centre, float angle);
// Replaces each value by its level index (thresholds ascending); returns the undefined marker.
float ClassifyValuesByLevels(long count, float* values, float dummy, int levelCount,
                             const float* thresholds);
