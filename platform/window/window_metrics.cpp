// System metrics, system colours and the dialog base units.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <array>

#include "platform/gdi.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

std::array<COLORREF, COLOR_COUNT> g_colours = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 120, 215),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // 3-D dark shadow
    RGB(227, 227, 227),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
};
std::array<HBRUSH, COLOR_COUNT> g_brushes{};

QRect ScreenRect(bool work) {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* s = app->primaryScreen()) return work ? s->availableGeometry() : s->geometry();
  return QRect(0, 0, 1024, 768);
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED: return ScreenRect(false).width();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED: return ScreenRect(false).height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CMOUSEBUTTONS: return 3;
    default: return 0;
  }
}

BOOL SystemParametersInfo(UINT action, UINT, LPVOID pv, UINT) {
  if (action != SPI_GETWORKAREA || !pv) return FALSE;
  QRect r = ScreenRect(true);
  *static_cast<RECT*>(pv) = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return TRUE;
}

COLORREF GetSysColor(int index) {
  return index >= 0 && index < COLOR_COUNT ? g_colours[size_t(index)] : 0;
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= COLOR_COUNT) return nullptr;
  HBRUSH& b = g_brushes[size_t(index)];
  if (!b) b = CreateSolidBrush(g_colours[size_t(index)]);
  return b;
}

BOOL SetSysColors(int count, const int* indexes, const COLORREF* colours) {
  for (int i = 0; i < count; ++i) {
    int k = indexes[i];
    if (k < 0 || k >= COLOR_COUNT) continue;
    g_colours[size_t(k)] = colours[i];
    if (g_brushes[size_t(k)]) {
      // Brushes handed out stay valid: the old one is left alive, a new one made on demand.
      g_brushes[size_t(k)] = nullptr;
    }
  }
  for (HWND h : WndTopLevel()) SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }
