// The colour picker: a small popup that shows the colours of one palette as a grid and posts
// the colour clicked to its owner. Its system menu switches palettes and the read-out.
#pragma once

#include "library/palette.h"
#include "library/tovwnd.h"

class ColourPicker : public CTovWindow {
 public:
  LRESULT handler(UINT msg, WPARAM wParam, LPARAM lParam) override;
  int columns = 1, rows = 0;
  ColourPalette* palette = nullptr;
  BOOL sizeJustSet = FALSE;
  int columnHint = -1;
  int command = -1;  // menu id of the palette shown
  int selected = -1;
  UINT notifyMessage = 0;
  HPALETTE logPalette = nullptr;
  BOOL rgbReadout = TRUE;
};

constexpr UINT kClrPickerReadout = 999;
constexpr UINT kClrPickerFirstPalette = 1000;
constexpr UINT kClrPickerExternal = 1009;

ColourPicker* ClrPickerNew(ColourPicker* picker);
// Deletes its palette, logical palette and window; bit 0 of flags frees the record.
void ClrPickerDelete(ColourPicker* picker, int flags);
BOOL ClrPickerCreate(ColourPicker* picker, HWND owner, const POINT* position, const SIZE* size,
                     UINT notifyMessage);
void ClrPickerShow(ColourPicker* picker, BOOL show);
LRESULT ClrPickerHandleMessage(ColourPicker* picker, UINT msg, WPARAM wParam, LPARAM lParam);
