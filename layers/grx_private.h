// What the grid layer's sources share: word and number parsing of ".grx" values, the band
// reader's seek, and the list's queries hook.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "layers/fdl.h"

namespace grx {

BOOL IsBlank(const char* text);
BOOL IsNone(const char* text);
BOOL EqualNoCase(const std::string& a, const char* b);
std::string Trimmed(const std::string& text);
// Words split at blanks and commas; double quotes group a word ("" is an empty word). With
// max > 0 at most that many words.
std::vector<std::string> Words(const std::string& text, int max);
// Exactly n finite numbers, commas counting as blanks.
BOOL ParseNumbers(const std::string& text, int n, double* out);
BOOL ParseLong(const std::string& text, long* out);
// The three labels of "CompositeLabels", also after the profile took off an outer pair of
// quotes.
std::vector<std::string> SplitLabels(const std::string& text);
// A 64-bit seek from the start of the file.
BOOL Seek(FILE* f, std::int64_t offset);
// Sizes with blanks between groups of three digits.
std::string Grouped(long long value);
std::int64_t Ask(FdlEntry* entry, FdlAsk what, long arg);

}  // namespace grx
