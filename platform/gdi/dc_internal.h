// Device contexts over Qt images, for the window manager, the controls and the printer.
#pragma once

#include <functional>

#include "platform/gdi.h"

class QImage;
class QPainter;

namespace kp {

// Fixed figures that GetDeviceCaps reports for a DC.
struct DcDeviceCaps {
  int technology = DT_RASDISPLAY;
  int widthPixels = 1920;  // HORZRES, VERTRES: for the screen those of the primary screen
  int heightPixels = 1080;
  int dpiX = 96;  // LOGPIXELSX, LOGPIXELSY; HORZSIZE/VERTSIZE follow from these
  int dpiY = 96;
};

// A DC that draws into `target` (Format_RGB32 or ARGB32_Premultiplied), which must outlive
// it. `owner` is the window (or null) the DC belongs to. The DC starts in its default state:
// MM_TEXT, black pen, white brush, system font, no clip.
HDC DcCreateForImage(QImage* target, HWND owner);
// Frees a DC made by DcCreateForImage; objects selected into it stay alive.
void DcDestroyInternal(HDC dc);
// Drawing is written to the image at once; this is a hook for callers that show the image.
void DcFlush(HDC dc);
// The window a DC was made for (null for memory, screen and metafile DCs).
HWND DcGetOwner(HDC dc);
// The image a DC draws into (null for a metafile DC).
QImage* DcGetImage(HDC dc);
// Points the DC at another image of the same use (e.g. a window's back buffer was
// reallocated on resize); the DC state is kept.
void DcRetarget(HDC dc, QImage* target);
// The rectangle (in the DC's device units; null: none) the DC may draw into, e.g. a
// control's item area or a paint's update rectangle; drawing is clipped to it on top of
// SelectClipRgn, and GetClipBox reports it. Device (0,0) is the image's (0,0) unless an
// origin is given with DcSetDeviceOrigin.
void DcSetBaseClip(HDC dc, const RECT* rect);
// Moves device (0,0) to (x, y) of the image: a DC over a child area of a larger image.
void DcSetDeviceOrigin(HDC dc, int x, int y);
// What GetDeviceCaps reports (printers: the page at the printer's resolution).
void DcSetDeviceCaps(HDC dc, const DcDeviceCaps& caps);
DcDeviceCaps DcScreenCaps();  // every DC but printers': the screen at 96 dpi

// The screen DC ("DISPLAY") asks this for the visible windows, topmost first: each with its
// back buffer and its client rectangle in screen co-ordinates. By default it walks the
// window table; a test or the window manager may replace it.
struct DcScreenWindow {
  QImage* image = nullptr;
  RECT screenRect;
  HWND hwnd = nullptr;
  std::function<void()> drawn;  // called after the screen DC drew into the image
};
void DcSetScreenWindowsProvider(std::function<void(std::function<void(const DcScreenWindow&)>)> p);

// CreateDC with a driver other than "DISPLAY" calls this (the print module sets it); it
// returns a DC (typically DcCreateForImage over a page image with printer caps) or null.
void DcSetPrinterFactory(
    std::function<HDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devMode)> f);
// DeleteDC of a DC made by the printer factory calls this first (to emit the last page).
void DcSetPrinterDeleteHook(std::function<void(HDC)> f);
// A printer's page painter (device units; null: none): while it is set, every drawing call on
// the DC also lands on it as drawing operations, and the DC's image is the page's pixels that
// raster operations read.
void DcSetPage(HDC dc, QPainter* page);
// Marks a DC as a printer DC so DeleteDC goes through the hook.
void DcMarkPrinter(HDC dc, bool printer);

// The pixels of a bitmap (RGB32; a monochrome one holds black and white), or null; and a
// new colour bitmap holding a copy of an image (the clipboard, icons).
const QImage* DcBitmapImage(HBITMAP bitmap);
HBITMAP DcBitmapFromImage(const QImage& image);

// A solid brush that DeleteObject leaves alone, like a stock object (system colour brushes).
HBRUSH DcCreateLastingBrush(COLORREF colour);

// Resolves a COLORREF (plain, PALETTEINDEX or PALETTERGB) through the DC's palette.
COLORREF DcResolveColour(HDC dc, COLORREF c);
// Called after each drawing call on the DC (e.g. to schedule a repaint of the window that
// shows the image); an empty function removes it.
void DcSetDrawnHook(HDC dc, std::function<void()> hook);

}  // namespace kp
