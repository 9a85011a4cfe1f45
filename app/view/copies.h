// Keyboard panning and zooming, and the running copies that follow each other's views, sizes,
// identifiers and closes over WM_COPYDATA.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "library/geometry.h"
#include "platform/types.h"

struct COPYDATASTRUCT;

// Codes of the copy messages.
constexpr DWORD kCopyView = 1;
constexpr DWORD kCopySize = 2;
constexpr DWORD kCopyIdentifier = 3;
constexpr DWORD kCopyClose = 4;
constexpr int kCopyIdentifierMax = 10;  // characters of "-id="

// The result of the window size dialog and the size message.
struct WindowSizeRequest {
  std::int16_t width = -1;  // pixels; <= 0 keeps
  std::int16_t height = -1;
  std::int16_t tile = 0;  // never used
  std::int16_t resizeAll = 0;
};

// The payloads, little-endian field by field.
std::array<BYTE, 16> CopiesEncodeView(const WorldRect& view);
std::array<BYTE, 8> CopiesEncodeSize(const WindowSizeRequest& request);
// FALSE when the byte count is not the code's, or (identifiers) no NUL ends the text within
// 1..11 bytes.
BOOL CopiesDecodeView(const void* data, DWORD size, WorldRect* view);
BOOL CopiesDecodeSize(const void* data, DWORD size, WindowSizeRequest* request);
BOOL CopiesDecodeIdentifier(const void* data, DWORD size, std::string* text);

// Views, sizes and closes from other copies wait while a hold is on (nested holds count): a
// modal loop that pumps messages (a drawing, a popup, a print job) holds them until it ends.
void CopiesHold(BOOL on);

// The receiver: TRUE when it acted; *redraw when the window must be drawn again.
BOOL MapOnCopyData(HWND window, HWND sender, const COPYDATASTRUCT* data, BOOL* redraw);
BOOL CopiesReceive(HWND window, HWND sender, const COPYDATASTRUCT* data);  // TRUE: redraw

// The identifier text a key sends ("F1".."F12", "A".."Z", "0".."9"); empty for other keys.
std::string MapKeyIdentifier(int vk);

BOOL MapKeyPanZoom(HWND window, WPARAM key);  // TRUE when the view moved
void MapForwardKey(HWND window, WPARAM key, LPARAM lParam);
BOOL MapKeyForward(HWND window, int key);  // TRUE when the key was taken
void MapSendViewToCopies(HWND window, BOOL on);

void MapSetWindowSize(HWND window, int width, int height);
void MapResizeWindows(HWND window, const WindowSizeRequest& request);
BOOL MapResizeWindowsDialog(HWND window, WindowSizeRequest* request);  // 308; TRUE on OK
void MapCloseAllCopies(HWND window);
void CopiesCloseAll(HWND window);

// The popup of all copies (TAB); a chosen item activates its copy when it still runs.
void MapShowCopiesMenu(HWND window);
BOOL CopiesPopupCommand(HWND window, UINT id);  // TRUE when id was an item of the copies popup
void MapActivateCopy(HWND window);
// The popup's item text for a copy's caption and state.
std::string CopiesMenuItemText(LPCSTR caption, BOOL iconic, BOOL maximised);

// Test hook for tests that start real copies, off unless the environment variable
// KESTROV_COPIES_PROBE names a file. The copy then rewrites that file after every copy message
// it receives and every held one it applies, in lines "received n", "applied n" (views and
// sizes taken), "printing 0|1", "printed n", "view xmin xmax ymin ymax" and "client w h".
// The identifier kCopiesProbePrint sent to it starts a one-page print job to "<file>.pdf"
// that polls the interrupt check until "<file>.stop" exists.
constexpr const char* kCopiesProbePrint = "probe:prn";
void CopiesProbeReceived(HWND window);
void CopiesProbeApplied(HWND window);
BOOL CopiesProbeRequest(HWND window, const std::string& text);  // TRUE: it was the probe's
