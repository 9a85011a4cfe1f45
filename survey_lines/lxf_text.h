// The compiler's view of flight-line text: keyword and value lines (blank and comment lines
// skipped, CR LF accepted, at most 300 characters) and the white-space separated numbers of the
// data values, read through one large buffer so that a survey of any size streams past.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

constexpr std::size_t kLxfLineLimit = 300;

class LxfText {
 public:
  explicit LxfText(FILE* stream);

  // The next line that is neither blank nor a comment (with keywordOnly, also one that begins
  // with "#"), without its end and surrounding blanks. FALSE at the end of the text or at a
  // line longer than the limit (tooLong() tells which).
  BOOL NextLine(BOOL keywordOnly, std::string* line);
  // The next white-space separated token; FALSE at the end of the text.
  BOOL NextToken(std::string_view* token);

  long line() const { return line_; }  // the line last read from (1 for the first)
  long long position() const { return consumed_ + static_cast<long long>(pos_); }
  bool tooLong() const { return tooLong_; }
  bool failed() const { return failed_; }  // a read error, not the end

 private:
  bool Fill();  // keeps the unread bytes, appends more; false when nothing more came

  FILE* stream_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  long long consumed_ = 0;  // bytes dropped from the buffer's front so far
  long newlines_ = 0;       // newlines passed
  long line_ = 0;
  bool eof_ = false;
  bool tooLong_ = false;
  bool failed_ = false;
};

// Numbers of the text: the whole text (blanks around it allowed) must be the number.
BOOL LxfParseLong(std::string_view text, long* out);
BOOL LxfParseFloat(std::string_view text, float* out);
// Exactly count integers or numbers separated by blanks or commas.
BOOL LxfParseLongs(std::string_view text, long* out, int count);
BOOL LxfParseFloats(std::string_view text, float* out, int count);
// The keyword of a line: blanks and one pair of surrounding quotes trimmed.
std::string_view LxfKeyword(std::string_view line);
// Numbers of the data values: the token as it stands.
BOOL LxfParseValue(std::string_view token, float* out);

struct LxfSpaceTable {
  bool space[256] = {};
  constexpr LxfSpaceTable() {
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) space[static_cast<unsigned char>(c)] = true;
  }
};
inline constexpr LxfSpaceTable kLxfSpaces;
inline bool LxfIsSpace(char c) { return kLxfSpaces.space[static_cast<unsigned char>(c)]; }
