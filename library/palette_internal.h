// Line parsing shared by the two palette-file readers.
#pragma once

#include <string>

constexpr int kPalLineSize = 300;

// A path whose extension is ".cmy", without regard to case.
bool PalIsCmyPath(const std::string& path);
// Three integers 0-255 separated by blanks or commas; anything after the third is ignored.
bool PalParseTriple(const char* line, int values[3]);
