// A memory DC over a white bitmap of its own, for drawing tests that look at pixels: single
// pixels, whole rows as characters, every device pixel, and where the ink is.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi.h"

struct MemoryDc {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  int w, h;

  // A 32-bit bitmap, or with `mono` a 1-bit one.
  MemoryDc(int width, int height, bool mono = false) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    bm = CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
    old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~MemoryDc() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;

  void Fill(COLORREF c) const {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // A background where every pixel differs from its neighbours.
  void Noise() const {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        SetPixel(dc, x, y, RGB(x * 37 % 256, y * 53 % 256, (x * y * 11) % 256));
  }

  // The pixel at a logical point in the DC's present mapping.
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
  // The pixel at a device point, whatever the mapping.
  COLORREF DevicePixel(int x, int y) const {
    int saved = SaveDC(dc);
    ToDevice();
    COLORREF c = At(x, y);
    RestoreDC(dc, saved);
    return c;
  }
  // Every device pixel, row by row.
  std::vector<COLORREF> Pixels() const {
    int saved = SaveDC(dc);
    ToDevice();
    std::vector<COLORREF> v;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) v.push_back(At(x, y));
    RestoreDC(dc, saved);
    return v;
  }
  // One row as characters: '#' for `ink`, '.' for white, '?' for anything else.
  std::string Row(int y, COLORREF ink = RGB(0, 0, 0), int x0 = 0, int n = -1) const {
    std::string s;
    for (int x = x0; x < (n < 0 ? w : x0 + n); ++x) {
      COLORREF c = At(x, y);
      s += c == ink ? '#' : c == RGB(255, 255, 255) ? '.' : '?';
    }
    return s;
  }
  // The device pixels of another colour than the background.
  std::vector<POINT> InkPoints(COLORREF background = RGB(255, 255, 255)) const {
    std::vector<COLORREF> px = Pixels();
    std::vector<POINT> ink;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[size_t(y * w + x)] != background) ink.push_back({x, y});
    return ink;
  }
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
  };
  // Where the ink is: its bounding box in device pixels and how many pixels it has.
  Box Ink(COLORREF background = RGB(255, 255, 255)) const {
    Box b;
    for (const POINT& p : InkPoints(background)) {
      b.left = std::min(b.left, int(p.x)), b.right = std::max(b.right, int(p.x));
      b.top = std::min(b.top, int(p.y)), b.bottom = std::max(b.bottom, int(p.y));
      ++b.count;
    }
    return b;
  }

 private:
  void ToDevice() const {
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
  }
};
