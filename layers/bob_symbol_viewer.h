// The symbol viewer: the symbols a symbol file (.bsy) defines, or the external symbols an object
// file's point styles refer to, listed in dialog 230, copied to the clipboard, and for a symbol
// file laid out in a sample object text that is compiled so that the symbols can be looked at.
//
// Refusals: the loader's box (BobOpenHeader); a file without references gets a warning box.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

constexpr int kBobSampleMaxStyles = 177;  // point styles of one compiled file

// Menu command 813 and the display list's offer for a ".bsy": 1 when the dialog was shown.
BOOL BobViewSymbolNames(HWND window, LPCSTR path);
BOOL BobChooseSymbolFile(HWND window, LPSTR buffer, int size);
BOOL BobChooseSampleFile(HWND window, LPSTR buffer, int size);

// The grid of a sample of n symbols: columns, rows and the cell size in ground units.
struct BobSampleGrid {
  int columns = 1, rows = 1;
  double cell = 1;
};
BobSampleGrid BobSampleLayout(int n);

// Writes the sample text of the symbols (names in directory order) of symbolFile to output;
// more symbols than one file's point styles go to further files named output-2.aob, ...
// The paths written; empty on a write failure.
std::vector<std::string> BobWriteSymbolSample(LPCSTR output, const std::vector<std::string>& names,
                                              LPCSTR symbolFile);
