// What the shape layer's files share among themselves.
#pragma once

#include <string>
#include <vector>

#include "layers/asx.h"

struct DbfFile;

// Splits a value at blanks; commas outside quotes and parentheses count as blanks.
std::vector<std::string> AsxSplitWords(LPCSTR text);
// Releases one block: its table, legend rectangles and legend window.
void AsxReleaseThemeBlock(ThemeBlock* block);
