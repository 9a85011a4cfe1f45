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

// Cells of at most two device pixels each way, as a whole grid on the screen has: a line's
// cells are painted into a strip of device pixels in storage order, as one fill per cell
// would paint them, and each stretch of painted pixels is set by one DIB blit.
class PixelStrip {
 public:
  // Whether cells of these device spans along the line (lines along device x or y) suit a
  // strip on this DC: a screen or memory DC in colour; paper keeps its rectangles. A one-band
  // grid gives its colours, by palette index when the DC has the shared palette selected; a
  // composite none (its values are colours).
  bool Start(HDC dc, bool alongX, const std::vector<int>& dev0, const std::vector<int>& dev1,
             const std::int32_t* colours, int colourCount, bool paletteIndexes);
  // A line of this device thickness across is drawn through the strip.
  bool Suits(int across0, int across1) const { return on_ && across1 - across0 <= kMostAcross; }
  static constexpr int kMostAcross = 2;  // device pixels of a cell, each way
  void Clear();
  // The cells of a line in storage order: a colour number, a composite's colour with bit 40
  // set, or -1 for a cell left empty. The cells painted.
  long Paint(const std::int64_t* keys, std::size_t n);
  // Sets the painted pixels of a line covering [across0, across1) across; the blits made.
  long Emit(HDC dc, int across0, int across1);

 private:
  bool on_ = false, alongX_ = true, indexed_ = false, paletteIndexes_ = false;
  int first_ = 0;
  const std::vector<int>* dev0_ = nullptr;
  const std::vector<int>* dev1_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  std::vector<unsigned char> bits_, info_;
};

}  // namespace grx
