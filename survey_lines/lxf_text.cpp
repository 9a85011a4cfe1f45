// Reading flight-line text: lines, tokens and numbers.
#include "survey_lines/lxf_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Streams text through one fixed buffer and hands it out as lines or tokens, then turns such text
// into numbers. NextLine and NextToken share the read position and the newline count, so calls to
// them can be mixed, and both call Fill when the unread bytes do not suffice. Fill moves those
// bytes to the front of the buffer, so a pointer or view into it holds only until the next read.
constexpr std::size_t kBufferSize = 1 << 20;
// Bounds how far NextToken looks for the end of a token. A longer run comes out in pieces: 300
// characters give 128, 128 and 44.
constexpr std::size_t kLongestToken = 128;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && LxfIsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && LxfIsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool IsSeparator(char c) { return LxfIsSpace(c) || c == ','; }

// The next blank- or comma-separated field of text, removed from it.
std::string_view NextField(std::string_view* text) {
  std::size_t i = 0;
  while (i < text->size() && IsSeparator((*text)[i])) ++i;
  // A run of separators counts as one, so "1,,2" holds two fields, and an empty field means that
  // nothing is left.
  std::size_t start = i;
  while (i < text->size() && !IsSeparator((*text)[i])) ++i;
  std::string_view field = text->substr(start, i - start);
  text->remove_prefix(i);
  return field;
}

}  // namespace

LxfText::LxfText(FILE* stream) : stream_(stream), buffer_(kBufferSize) {}

bool LxfText::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    // Grows by what pos_ loses, so position() stays the same across the move.
    consumed_ += static_cast<long long>(pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  // With no room left fread would be asked for 0 bytes, and its 0 would be taken for the end of
  // the text.
  if (end_ == buffer_.size()) return false;
  std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, stream_);
  if (got == 0) {
    eof_ = true;
    if (std::ferror(stream_)) failed_ = true;
    return false;
  }
  end_ += got;
  return true;
}

BOOL LxfText::NextLine(BOOL keywordOnly, std::string* line) {
  tooLong_ = false;
  for (;;) {
    const char* found = nullptr;
    for (;;) {
      found = static_cast<const char*>(std::memchr(buffer_.data() + pos_, '\n', end_ - pos_));
      // Gives up once 302 unread bytes hold no newline: even without a CR at the end, 301 remain,
      // one over the limit.
      if (found || end_ - pos_ > kLxfLineLimit + 1) break;  // room for a CR
      if (!Fill()) break;
    }
    // A last line without a newline still counts; only an empty rest is the end.
    if (!found && pos_ == end_) return FALSE;
    std::size_t stop = found ? static_cast<std::size_t>(found - buffer_.data()) : end_;
    std::string_view raw(buffer_.data() + pos_, stop - pos_);
    line_ = newlines_ + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // Tested before trimming and before comments are skipped, so an overlong comment stops the
    // reading too. The position stays put, so a further call stops at the same line.
    if (raw.size() > kLxfLineLimit) {
      tooLong_ = true;
      return FALSE;
    }
    pos_ = found ? stop + 1 : stop;
    if (found) ++newlines_;
    std::string_view text = Trim(raw);
    if (text.empty() || text.front() == '!' || text.front() == ';') continue;
    if (keywordOnly && text.front() != '#') continue;
    line->assign(text);
    return TRUE;
  }
}

BOOL LxfText::NextToken(std::string_view* token) {
  for (;;) {
    while (pos_ < end_ && LxfIsSpace(buffer_[pos_])) {
      // Tokens run across line ends, so the newlines passed here keep line() right for both
      // readers.
      if (buffer_[pos_] == '\n') ++newlines_;
      ++pos_;
    }
    if (pos_ < end_) break;
    if (!Fill()) return FALSE;
  }
  std::size_t i = pos_;
  for (;;) {
    const std::size_t stop = std::min(end_, pos_ + kLongestToken);
    const char* data = buffer_.data();
    while (i < stop && !LxfIsSpace(data[i])) ++i;
    if (i < end_ || i - pos_ >= kLongestToken) break;
    std::size_t offset = i - pos_;
    if (!Fill()) break;
    i = pos_ + offset;
  }
  line_ = newlines_ + 1;
  *token = std::string_view(buffer_.data() + pos_, i - pos_);
  pos_ = i;
  return TRUE;
}

BOOL LxfParseLong(std::string_view text, long* out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return FALSE;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  // Both tests are needed: "12x" parses as 12 but leaves the x, and is refused although *out is
  // already set.
  return error == std::errc() && end == text.data() + text.size();
}

BOOL LxfParseFloat(std::string_view text, float* out) { return LxfParseValue(Trim(text), out); }

BOOL LxfParseValue(std::string_view text, float* out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return FALSE;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  // from_chars accepts "inf" and "nan"; isfinite keeps them out of the data.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(*out);
}

BOOL LxfParseLongs(std::string_view text, long* out, int count) {
  for (int i = 0; i < count; ++i)
    if (!LxfParseLong(NextField(&text), &out[i])) return FALSE;
  // Too few fields fail in the loop, where an empty field is no number; a field left over fails
  // here.
  return NextField(&text).empty();
}

BOOL LxfParseFloats(std::string_view text, float* out, int count) {
  for (int i = 0; i < count; ++i)
    if (!LxfParseFloat(NextField(&text), &out[i])) return FALSE;
  return NextField(&text).empty();
}

std::string_view LxfKeyword(std::string_view line) {
  line = Trim(line);
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
    line = Trim(line.substr(1, line.size() - 2));
  return line;
}
