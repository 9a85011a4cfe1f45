// Window-level services: pumps, key peeks, windows of one class, messages to other copies,
// snapshots, list-box helpers, random pure colours, corners, rotation and levels.
#include "library/wndutil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "library/msg.h"
#include "platform/commdlg.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

// Our own generator: the C library's rand() range differs between systems.
std::minstd_rand g_random;
// Stays false until ClrSeedRandom runs, so a seed given before the first draw is kept and not
// overwritten by the tick count.
bool g_seeded = false;

// ClrRandomPure draws an index from 0 to 7, so the size must stay in step with that range;
// reordering changes which colours a given seed yields.
constexpr COLORREF kPureColours[8] = {
    RGB(0, 0, 0),       RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
    RGB(255, 255, 255), RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0),
};

// One slot for the whole program: saving a second window's caption discards the first.
char* g_savedCaption = nullptr;
HWND g_savedCaptionWindow = nullptr;

// The comparison is exact and case-sensitive; a window whose class name can't be read matches
// nothing.
bool ClassIs(HWND window, LPCSTR className) {
  char name[256];
  return GetClassName(window, name, sizeof name) > 0 && std::string_view(name) == className;
}

HINSTANCE InstanceOf(HWND window) {
  return reinterpret_cast<HINSTANCE>(GetWindowLongPtr(window, GWL_HINSTANCE));
}

// Windows of a class, in z-order: the siblings of the given window, or the top-level windows.
std::vector<HWND> WindowsOfClass(HINSTANCE instance, HWND window, LPCSTR className,
                                 bool skipIconic) {
  // The handles are gathered before anything is done to them, because WndTileClass changes the
  // z-order that this walk follows.
  std::vector<HWND> found;
  HWND first = window ? GetWindow(window, GW_HWNDFIRST) : GetTopWindow(nullptr);
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!ClassIs(w, className)) continue;
    // A null instance accepts windows of every program instance.
    if (instance && InstanceOf(w) != instance) continue;
    if (skipIconic && IsIconic(w)) continue;
    found.push_back(w);
  }
  return found;
}

// Looks before removing, so that WM_QUIT stays queued for the main loop. False means either that
// nothing is pending or that the quit is next; WndPumpMessagesUntil tells the two apart with
// QuitIsNext.
bool PumpOne(HWND window, HWND dialog) {
  MSG msg;
  if (!PeekMessage(&msg, window, 0, 0, PM_NOREMOVE)) return false;
  if (msg.message == WM_QUIT) return false;
  if (!PeekMessage(&msg, window, 0, 0, PM_REMOVE)) return false;
  // A message the dialog has handled must not be translated or dispatched a second time.
  if (dialog && IsDialogMessage(dialog, &msg)) return true;
  TranslateMessage(&msg);
  DispatchMessage(&msg);
  return true;
}

bool QuitIsNext() {
  MSG msg;
  return PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT;
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

BOOL WndPumpMessages(HWND window, HWND dialog) {
  return WndPumpMessagesUntil(window, dialog, nullptr);
}

// The stop callback is asked only after a message was handled, so with an empty queue it is never
// called and the answer is TRUE. TRUE therefore doesn't tell whether the callback or the empty
// queue ended the pumping.
BOOL WndPumpMessagesUntil(HWND window, HWND dialog, BOOL (*stop)()) {
  for (;;) {
    if (QuitIsNext()) return FALSE;
    if (!PumpOne(window, dialog)) return QuitIsNext() ? FALSE : TRUE;
    if (stop && stop()) return TRUE;
  }
}

BOOL WndWaitForInput() {
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    switch (msg.message) {
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_KEYDOWN: return TRUE;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  PostQuitMessage(int(msg.wParam));  // leave the quit for the main loop
  return FALSE;
}

// Takes at most one message per call, whether or not it fits: with a key-up queued ahead of the
// wanted key-down, the first call answers FALSE and the second TRUE.
BOOL WndPeekKeyDown(HWND window, int vk) {
  MSG msg;
  if (!PeekMessage(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return FALSE;
  return msg.message == WM_KEYDOWN && int(msg.wParam) == vk;
}

// Holds the thread without pumping messages and returns the last tick read. The unsigned
// difference survives the counter's wrap: from 0xFFFFFFF0 to 0x00000010 it is 32.
DWORD TimeBusyWait(DWORD milliseconds) {
  DWORD start = GetTickCount();
  DWORD now = start;
  while (now - start < milliseconds) now = GetTickCount();
  return now;
}

int WndSaveCaption(HWND window, BOOL save) {
  if (save) {
    g_savedCaption = MemFreeString(g_savedCaption);
    g_savedCaptionWindow = nullptr;
    int length = GetWindowTextLength(window);
    // An empty caption is not stored, so a later restore leaves the window's text as it is.
    if (length <= 0) return 0;
    g_savedCaption = static_cast<char*>(MemAlloc(length + 1));
    GetWindowText(window, g_savedCaption, length + 1);
    g_savedCaptionWindow = window;
    return length;
  }
  // Restores only to the window the caption came from, and only once, since the slot is emptied
  // afterwards.
  if (g_savedCaptionWindow == window && g_savedCaption) {
    SetWindowText(window, g_savedCaption);
    g_savedCaption = MemFreeString(g_savedCaption);
    g_savedCaptionWindow = nullptr;
  }
  return 0;
}

void WndCentre(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  // Clamped at 0 so that a window larger than the screen keeps its top left corner in view: 1000
  // wide on a screen of 800 would give -100.
  int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
  int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WndGetWorkArea(RECT* rect) {
  if (!SystemParametersInfo(SPI_GETWORKAREA, 0, rect, 0))
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// A negative inset leaves a border unpainted: -4 on a client area of 100 by 50 fills 4..96 by
// 4..46. A positive one reaches past the client area, where the DC clips it.
void WndPaintButtonFace(HWND window, int inset) {
  RECT r;
  GetClientRect(window, &r);
  r.left -= inset;
  r.top -= inset;
  r.right += inset;
  r.bottom += inset;
  HDC dc = GetDC(window);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  ReleaseDC(window, dc);
}

void WndSetSystemFont(HWND window, int id, BOOL fixed) {
  // An id of 0 or less means the window itself, not one of its controls.
  HWND target = id > 0 ? GetDlgItem(window, id) : window;
  SendMessage(target, WM_SETFONT,
              reinterpret_cast<WPARAM>(GetStockObject(fixed ? SYSTEM_FIXED_FONT : SYSTEM_FONT)),
              TRUE);
}

// In this mode a unit is 0.1 mm and y grows upwards, so the origin moves to the bottom left
// corner; otherwise positive y would lie above the client area.
void WndSetLoMetric(HDC dc, HWND window) {
  RECT client;
  GetClientRect(window, &client);
  SetMapMode(dc, MM_LOMETRIC);
  SetViewportOrgEx(dc, 0, client.bottom, nullptr);
}

// The position is rounded to nearest while the size is cut, so rounding errors don't add up across
// the tiles: three on a width of 1000 start at 0, 333 and 667, each 333 wide, and the last ends
// exactly at 1000. n must not be 0.
RECT WndTileRect(int k, int n, int screenWidth, int screenHeight, BOOL sideBySide) {
  if (sideBySide) {
    int x = MulDiv(k, screenWidth, n);
    return RECT{x, 0, x + screenWidth / n, screenHeight};
  }
  int y = MulDiv(k, screenHeight, n);
  return RECT{0, y, screenWidth, y + screenHeight / n};
}

int WndTileClass(HINSTANCE instance, HWND window, LPCSTR className, BOOL sideBySide, BOOL arrange) {
  std::vector<HWND> windows = WindowsOfClass(instance, window, className, true);
  int n = int(windows.size());
  if (n == 0 || !arrange) return n;
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  for (int k = 0; k < n; ++k) {
    RECT r = WndTileRect(k, n, width, height, sideBySide);
    // A maximised window is restored first so that it doesn't keep its maximised state at the
    // tile's size.
    if (IsZoomed(windows[size_t(k)])) ShowWindow(windows[size_t(k)], SW_RESTORE);
    // Each window is raised above the one before it, so the last tile ends up on top.
    SetWindowPos(windows[size_t(k)], HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 0);
  }
  return n;
}

// Has two uses, with sizes taking precedence. Given sizes, it enters every window's width and
// height as a point and resizes nothing; otherwise it applies size. With both null it only counts.
// Minimised windows are left out of all three.
int WndSizeClass(HWND window, WorldRect* sizes, const SIZE* size) {
  char className[256];
  if (GetClassName(window, className, sizeof className) <= 0) return 0;
  std::vector<HWND> windows = WindowsOfClass(nullptr, nullptr, className, true);
  if (sizes) WorldRectSetEmpty(sizes);
  for (HWND w : windows) {
    RECT r;
    GetWindowRect(w, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (sizes) {
      WorldRectIncludePoint(sizes, float(width), float(height));
    } else if (size) {
      // A component of 0 or less keeps the window's own: {640, 0} turns 800 by 600 into 640 by
      // 600.
      if (size->cx > 0) width = size->cx;
      if (size->cy > 0) height = size->cy;
      SetWindowPos(w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return int(windows.size());
}

// SendMessage returns only once the receiver has handled the message, so the record can live on
// the stack and the data need only last for the call.
LRESULT WndSendCopyData(HWND target, HWND sender, DWORD kind, const void* data, DWORD size) {
  COPYDATASTRUCT record{};
  record.dwData = kind;
  record.cbData = size;
  record.lpData = const_cast<void*>(data);
  return SendMessage(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                     reinterpret_cast<LPARAM>(&record));
}

// Minimised windows get the message too. The result counts the windows sent to, not their replies.
int WndBroadcastCopyData(HWND sender, DWORD kind, const void* data, DWORD size) {
  char className[256];
  if (GetClassName(sender, className, sizeof className) <= 0) return 0;
  int sent = 0;
  for (HWND w : WindowsOfClass(nullptr, nullptr, className, false)) {
    if (w == sender) continue;
    WndSendCopyData(w, sender, kind, data, size);
    ++sent;
  }
  return sent;
}

BOOL WndIsFullyVisible(HWND window) {
  HDC dc = GetDC(window);
  RECT clip, client;
  int kind = GetClipBox(dc, &clip);
  ReleaseDC(window, dc);
  GetClientRect(window, &client);
  // Both tests are needed: a window covered along its right edge still has a single clip
  // rectangle, but a narrower one, such as 150 of 200 pixels.
  return kind == SIMPLEREGION && EqualRect(&clip, &client);
}

void WndMakeFullyVisible(HWND window) {
  if (WndIsFullyVisible(window)) return;
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  UpdateWindow(window);
  // Pumps for all windows, so handlers of the program may run before this returns.
  WndPumpMessages(nullptr, nullptr);
}

// The caller owns the returned bitmap and frees it with DeleteObject; null means failure.
HBITMAP WndSnapshotClient(HWND window) {
  // The pixels are copied from the screen, so a covering window would otherwise end up in the
  // picture.
  WndMakeFullyVisible(window);
  HDC dc = GetDC(window);
  if (!dc) return nullptr;
  RECT client;
  GetClientRect(window, &client);
  // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HDC memory = bitmap ? CreateCompatibleDC(dc) : nullptr;
  if (memory) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before it is handed out, as it can't be selected into two DCs
    // at once.
    SelectObject(memory, old);
    DeleteDC(memory);
  } else if (bitmap) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  ReleaseDC(window, dc);
  return bitmap;
}

// Works in two passes: the first finds the widest text before a tab and sets the single tab stop
// behind it, the second measures whole lines with that stop to get the scroll width.
void LbFitTabsAndExtent(HWND list) {
  int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  HDC dc = GetDC(list);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0));
  // A null font means the list uses the system font, which a fresh DC already has.
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  std::vector<std::string> items;
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    int length = int(SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0));
    // One byte more for the terminator that LB_GETTEXT writes; a failed length of -1 still leaves
    // room for it.
    std::string text(size_t(std::max(length, 0)) + 1, '\0');
    SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    size_t tab = text.find('\t');
    SIZE extent{};
    GetTextExtentPoint(dc, text.c_str(), int(tab == std::string::npos ? text.size() : tab),
                       &extent);
    widest = std::max(widest, int(extent.cx));
    items.push_back(std::move(text));
  }
  std::vector<int> tabStops;
  if (widest > 0) {
    // A list box counts its tab stops in quarters of its own font's average character width
    // (measured over the alphabet, as dialog units are), not the system font's: converted by
    // GetDialogBaseUnits, the stop fell short of the names when the list's font is smaller.
    SIZE alphabet{};
    GetTextExtentPoint(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
    const int unit = alphabet.cx > 0 ? int(alphabet.cx) : 52 * LOWORD(GetDialogBaseUnits());
    const int pixels = widest + 2 * metrics.tmAveCharWidth;
    // With 94 pixels and an alphabet 364 wide, 94 * 4 * 52 / 364 is 53.7, so the stop becomes 54
    // quarters.
    int stop = int((std::int64_t(pixels) * 4 * 52 + unit - 1) / unit);  // rounded up
    SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    // Kept in pixels, because GetTabbedTextExtent measures in the DC's units and not in quarters
    // of a character.
    tabStops.push_back(pixels);
  }
  int widestTabbed = 0;
  for (const std::string& text : items) {
    DWORD extent = GetTabbedTextExtent(dc, text.c_str(), int(text.size()), int(tabStops.size()),
                                       tabStops.empty() ? nullptr : tabStops.data());
    widestTabbed = std::max(widestTabbed, int(LOWORD(extent)));
  }
  SendMessage(list, LB_SETHORIZONTALEXTENT, WPARAM(widestTabbed + 10 * metrics.tmAveCharWidth), 0);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(list, dc);
  InvalidateRect(list, nullptr, TRUE);
}

// Only the first occurrence counts, so "ab" doesn't match "abab" in mode 2. An empty text matches
// every item in modes 0 and 1, but only an empty item in mode 2.
BOOL LbItemMatches(LPCSTR item, LPCSTR text, int mode, BOOL caseSensitive) {
  std::string haystack = caseSensitive ? std::string(item) : Lower(item);
  std::string needle = caseSensitive ? std::string(text) : Lower(text);
  size_t at = haystack.find(needle);
  if (at == std::string::npos) return FALSE;
  switch (mode) {
    case 1: return at == 0;
    case 2: return at + needle.size() == haystack.size();
    default: return TRUE;
  }
}

// Needs a multiple-selection list, as LB_SETSEL works on no other. With keep, earlier selections
// stay but are not counted in the result.
int LbSelectMatching(HWND list, LPCSTR text, int mode, BOOL keep, BOOL invert, BOOL caseSensitive) {
  if (!keep) SendMessage(list, LB_SETSEL, FALSE, -1);
  int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  int selected = 0;
  for (int i = 0; i < count; ++i) {
    int length = int(SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0));
    std::string item(size_t(std::max(length, 0)) + 1, '\0');
    SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item.data()));
    // Both sides become bool first, so that any nonzero invert counts as TRUE.
    if (bool(LbItemMatches(item.c_str(), text, mode, caseSensitive)) != bool(invert)) {
      SendMessage(list, LB_SETSEL, TRUE, i);
      ++selected;
    }
  }
  return selected;
}

BOOL ClrChooseColour(HWND owner, COLORREF* colour) {
  // A fresh copy each time: the dialog may change the custom colours.
  COLORREF custom[16] = {
      RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),     RGB(0, 255, 255),
      RGB(255, 0, 255), RGB(255, 255, 0), RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(127, 0, 0),   RGB(0, 127, 0),   RGB(0, 0, 127),     RGB(0, 127, 127),
      RGB(127, 0, 127), RGB(127, 127, 0), RGB(127, 127, 127), RGB(191, 191, 191)};
  CHOOSECOLOR cc;
  cc.hwndOwner = owner;
  cc.rgbResult = *colour;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;
  // On cancel the caller's colour is left untouched.
  if (!ChooseColor(&cc)) return FALSE;
  *colour = cc.rgbResult;
  return TRUE;
}

void ClrSeedRandom(unsigned seed) {
  // Seeds 0 and 1 give the same sequence.
  g_random.seed(seed ? seed : 1);
  g_seeded = true;
}

COLORREF ClrRandomPure() {
  if (!g_seeded) ClrSeedRandom(GetTickCount());
  return kPureColours[std::uniform_int_distribution<int>(0, 7)(g_random)];
}

// The corners run round the outline, so joining them in order and closing draws the rectangle
// without crossing lines. The two box variants keep the same order.
void GeoMakeRectCorners(int x1, int x2, int y1, int y2, POINT corners[4]) {
  corners[0] = {x1, y1};
  corners[1] = {x2, y1};
  corners[2] = {x2, y2};
  corners[3] = {x1, y2};
}

// Stored as x, y pairs.
void GeoMakeBoxCorners(float xmin, float xmax, float ymin, float ymax, float c[8]) {
  const float values[8] = {xmin, ymin, xmax, ymin, xmax, ymax, xmin, ymax};
  std::copy(values, values + 8, c);
}

void GeoMakeBoxCornersXY(float xmin, float xmax, float ymin, float ymax, float x[4], float y[4]) {
  x[0] = xmin, y[0] = ymin;
  x[1] = xmax, y[1] = ymin;
  x[2] = xmax, y[2] = ymax;
  x[3] = xmin, y[3] = ymax;
}

// The angle is in degrees and turns the x axis towards the y axis, which looks clockwise where y
// grows downwards: (20, 10) about (10, 10) by 90 becomes (10, 20).
void GeoRotatePoints(long count, POINT* points, POINT centre, float angle) {
  const double a = double(angle) * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  // floor(v + 0.5): the integer part of v + 0.5 would move negative results one unit inwards.
  for (long i = 0; i < count; ++i) {
    // Both differences are taken before x is overwritten, since the new y needs the old x.
    double dx = points[i].x - centre.x, dy = points[i].y - centre.y;
    points[i].x = LONG(std::floor(centre.x + (dx * c - dy * s) + 0.5));
    points[i].y = LONG(std::floor(centre.y + (dx * s + dy * c) + 0.5));
  }
}

float ClassifyValuesByLevels(long count, float* values, float dummy, int levelCount,
                             const float* t) {
  // Results run from 0 to levelCount, so a dummy inside that range would be mistaken for a level
  // and is replaced. With 5 levels, -1 stays the marker but 0 does not.
  const float marker = (dummy < 0 || dummy > float(levelCount)) ? dummy : -3.4028235e38f;
  for (long i = 0; i < count; ++i) {
    float v = values[i];
    // Must come before the level search, which would otherwise give undefined values a level. For
    // thresholds 10, 20, 30 the search turns 5 into 0, 20 into 2 and 35 into 3.
    if (std::fabs(v - dummy) <= 1.1920929e-7f) {
      values[i] = marker;
      continue;
    }
    // The number of thresholds <= v.
    values[i] = float(std::upper_bound(t, t + levelCount, v) - t);
  }
  return marker;
}
