// The values of a shape layer's description: the option text of its list line, the Line, Fill
// and Pattern settings, the arrow, theme key fields.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "layers/asx.h"
#include "layers/asx_private.h"
#include "library/colour.h"
#include "library/strings.h"

// Turns the text values of a layer's description into typed settings. Values are cut into words
// here, and the attribute and arrow parsers then test the word count before reading any word by
// position. The option-text parser works differently: it cuts a copy in the caller's buffer and
// hands out pointers into it, so that buffer must outlive the values. Null text is treated as
// empty throughout. The parsers that can refuse return FALSE and show no message.
std::vector<std::string> AsxSplitWords(LPCSTR text) {
  // Commas inside quotes and parentheses stay: "rgb(1,2,3)" is one word.
  std::string copy = text ? text : "";
  std::vector<char> buffer(copy.begin(), copy.end());
  buffer.push_back(0);
  StrCommasToBlanks(buffer.data());
  std::vector<std::string> words;
  std::string word;
  for (const char* p = buffer.data();; ++p) {
    const char c = *p;
    if (c == 0 || StrIsWhite(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (c == 0) break;
    } else {
      word += c;
    }
  }
  return words;
}

void AsxParseOptionText(LPCSTR optionText, char* buffer, int size, AsxOptionValues* values) {
  *values = AsxOptionValues();
  // The values will point into this copy, so text beyond size is lost to them. A name that isn't
  // found leaves its default from the reset above.
  StrCopyN(buffer, optionText ? optionText : "", size);
  static const char* const names[4] = {"-Line=", "-Fill=", "-Pattern=", "-LEG="};
  const char** slots[4] = {&values->line, &values->fill, &values->pattern, &values->legend};
  char* starts[4] = {};
  for (int i = 0; i < 4; ++i) {
    char* found = buffer;
    // The name must begin a word of the option text.
    while ((found = StrFindNoCase(found, names[i])) != nullptr) {
      // A match inside a word, as in "x-Line=", is passed over and the search resumes one
      // character further on.
      if (found == buffer || found[-1] == ' ' || found[-1] == '\t') break;
      ++found;
    }
    if (found) starts[i] = found + std::strlen(names[i]);
  }
  // Values are terminated only after all four names have been located; a zero written earlier
  // would hide the names behind it from the search. "-Fill=red -LEG=hide" gives fill "red" and
  // legend "hide".
  for (int i = 0; i < 4; ++i) {
    if (!starts[i]) continue;
    char* end = starts[i];
    while (*end && *end != ' ' && *end != '\t') ++end;
    *end = 0;
    *slots[i] = starts[i];
  }
}

namespace {

int LegendModeOf(const std::string& word) {
  if (StrCompareNoCase(word.c_str(), "show") == 0) return 1;
  if (StrCompareNoCase(word.c_str(), "showall") == 0) return 2;
  if (StrCompareNoCase(word.c_str(), "hide") == 0) return 0;
  if (StrCompareNoCase(word.c_str(), "none") == 0) return -1;
  // Marks an unknown word; -1 can't serve because "none" already uses it.
  return -2;
}

}  // namespace

// Accepts either "@theme table [legend]" or "colour [style]". The output is reset first, so a
// refusal still overwrites what the caller had there.
BOOL AsxParseAttribute(LPCSTR value, AsxAttribute* out, LPCSTR legendWord) {
  *out = AsxAttribute();
  std::string text = value ? value : "";
  std::size_t first = text.find_first_not_of(" \t");
  if (first != std::string::npos && text[first] == '@') {
    std::vector<std::string> words = AsxSplitWords(text.c_str() + first + 1);
    if (words.size() < 2 || words.size() > 3) return FALSE;
    std::string legend = words.size() == 3 ? words[2] : "show";
    // A non-empty legendWord wins even over a third word in the value itself.
    if (legendWord && *legendWord) legend = legendWord;
    out->legendMode = LegendModeOf(legend);
    if (out->legendMode == -2) return FALSE;
    // Names that would not fit with their terminator are refused rather than cut short, since a
    // shortened name could match something else.
    if (words[0].size() >= sizeof out->theme || words[1].size() >= sizeof out->table) return FALSE;
    StrCopyN(out->theme, words[0].c_str(), sizeof out->theme);
    StrCopyN(out->table, words[1].c_str(), sizeof out->table);
    return TRUE;
  }
  std::vector<std::string> words = AsxSplitWords(text.c_str());
  if (words.empty() || words.size() > 2) return FALSE;
  COLORREF colour = kClrNone;
  if (!ClrParseColour(words[0].c_str(), kClrContextFill, &colour, 0)) return FALSE;
  out->colour = colour;
  if (words.size() == 2) {
    if (words[1].size() >= sizeof out->style) return FALSE;
    StrCopyN(out->style, words[1].c_str(), sizeof out->style);
  }
  return TRUE;
}

// Expects six words: position, pen colour, fill colour, head half angle, back angle, head length.
// "-end same same 20 60 3" gives position 1, reversed. The caller's arrow is written only on
// success.
BOOL AsxParseArrow(LPCSTR text, ArrowSpec* arrow) {
  std::vector<std::string> words = AsxSplitWords(text);
  if (words.size() != 6) return FALSE;
  ArrowSpec a;
  std::string position = words[0];
  if (!position.empty() && position[0] == '-') {
    a.reversed = 1;
    position.erase(0, 1);
  }
  // "none" still needs all six words, but the other five are not examined.
  if (StrCompareNoCase(position.c_str(), "none") == 0) {
    a.position = 0;
    *arrow = a;
    return TRUE;
  }
  if (StrCompareNoCase(position.c_str(), "end") == 0)
    a.position = 1;
  else if (StrCompareNoCase(position.c_str(), "mid") == 0)
    a.position = 2;
  else
    return FALSE;
  double numbers[3];
  for (int i = 0; i < 3; ++i)
    if (!StrParseDouble(words[3 + i].c_str(), &numbers[i]) || !std::isfinite(numbers[i]) ||
        std::fabs(numbers[i]) > 1e30)
      return FALSE;
  // The sign of the length is free; just a magnitude below 2^-23, zero included, is refused.
  if (std::fabs(numbers[2]) < 1.0 / (1 << 23)) return FALSE;
  std::int32_t* colours[2] = {&a.penColour, &a.fillColour};
  for (int i = 0; i < 2; ++i) {
    if (StrCompareNoCase(words[1 + i].c_str(), "same") == 0) {
      *colours[i] = std::int32_t(kClrDeferred);
      continue;
    }
    COLORREF c = kClrNone;
    if (!ClrParseColour(words[1 + i].c_str(), i == 0 ? kClrContextLine : kClrContextFill, &c, 0))
      return FALSE;
    *colours[i] = std::int32_t(c);
  }
  a.headHalfAngle = float(numbers[0]);
  a.backAngle = float(numbers[1]);
  a.headLength = float(numbers[2]);
  *arrow = a;
  return TRUE;
}

void AsxThemeKeyField(LPCSTR themeName, LPSTR keyField, int size) {
  // The cut to size comes before the colon search, so "roads:width" leaves "roads" when it fits.
  StrCopyN(keyField, themeName ? themeName : "", size);
  char* colon = std::strchr(keyField, ':');
  if (colon) *colon = 0;
}
