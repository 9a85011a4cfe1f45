// Basic types of the platform layer: integers, handles, points, rectangles, colours,
// and the packing helpers for message parameters.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using UCHAR = unsigned char;
using BOOL = int;
using BOOLEAN = BYTE;
using FLOAT = float;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPINT = int*;
using LPWORD = WORD*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are pointer-sized, opaque and never reused while the program runs.
// GDI objects convert to HGDIOBJ, as every handle converts to HANDLE.
using HANDLE = void*;
using HGDIOBJ = void*;
#define KESTROV_DECLARE_HANDLE(name) \
  struct name##__;                   \
  using name = name##__*
KESTROV_DECLARE_HANDLE(HWND);
KESTROV_DECLARE_HANDLE(HINSTANCE);
KESTROV_DECLARE_HANDLE(HMENU);
KESTROV_DECLARE_HANDLE(HACCEL);
KESTROV_DECLARE_HANDLE(HDC);
KESTROV_DECLARE_HANDLE(HPEN);
KESTROV_DECLARE_HANDLE(HBRUSH);
KESTROV_DECLARE_HANDLE(HFONT);
KESTROV_DECLARE_HANDLE(HBITMAP);
KESTROV_DECLARE_HANDLE(HRGN);
KESTROV_DECLARE_HANDLE(HPALETTE);
KESTROV_DECLARE_HANDLE(HICON);
KESTROV_DECLARE_HANDLE(HMETAFILE);
KESTROV_DECLARE_HANDLE(HRSRC);
KESTROV_DECLARE_HANDLE(HDROP);
KESTROV_DECLARE_HANDLE(HGLOBAL);
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using HTASK = HANDLE;
#undef KESTROV_DECLARE_HANDLE

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPSIZE = SIZE*;

// Colour value: red in the low byte, then green, then blue.
using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(std::uintptr_t v) { return BYTE((v >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) { return LONG(DWORD(lo) | (DWORD(hi) << 16)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(DWORD(lo) | (DWORD(hi) << 16)); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(DWORD(lo) | (DWORD(hi) << 16)); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return LRESULT(DWORD(lo) | (DWORD(hi) << 16)); }
// Signed co-ordinates packed into an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) { return int(SHORT(LOWORD(std::uintptr_t(lp)))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return int(SHORT(HIWORD(std::uintptr_t(lp)))); }

// Resources are named by number or by text; a number travels as a small pointer value.
inline LPCSTR MAKEINTRESOURCE(unsigned id) {
  return reinterpret_cast<LPCSTR>(std::uintptr_t(WORD(id)));
}
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

constexpr int MAX_PATH = 4096;
