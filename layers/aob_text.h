// Object text (.aob, .alc, .asy) as its writers emit it and the compiler reads it: the lines of
// a file and of the files it includes, their tokens, and the positions in the co-ordinate form
// that "#Projection" chose, through the current "#Transform".
//
// Refusals: the reader hands every failure to its caller as a text; it shows no box.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

constexpr int kAobLineLimit = 299;    // characters of a line, its end not counted
constexpr int kAobIncludeDepth = 16;  // files open at once, the first one counted
constexpr int kAobTokenLimit = 256;   // characters of a text or id token

// How positions are written, from the argument of "#Projection".
struct AobCoordForm {
  bool geographic = false;  // positions in degrees (stored as radians)
  bool latFirst = false;    // latitude written first (stored exchanged)
  bool dms = false;         // six numbers: degrees, minutes, seconds twice
  int Numbers() const { return dms ? 6 : 2; }
};

// x' = sx x + dx, y' = sy y + dy, after the geographic conversion.
struct AobTransform {
  float sx = 1, sy = 1, dx = 0, dy = 0;
};

// The form of a "#Projection" argument; FALSE when it names no geographic form (then a
// projection text).
BOOL AobGeographicForm(std::string_view argument, AobCoordForm* form);

// Splits a line into tokens. Blanks separate; a double-quoted token may hold blanks and commas
// and loses its quotes; with commas, commas outside quotes and parentheses separate too.
// FALSE when a quote is not closed.
BOOL AobSplit(std::string_view line, bool commas, std::vector<std::string>* tokens);

// The tokens of a data line as views into it, blanks and commas separating; FALSE when the line
// holds a quote or a parenthesis (then AobSplit reads it).
BOOL AobSplitPlain(std::string_view line, std::vector<std::string_view>* tokens);
std::vector<std::string_view> AobViews(const std::vector<std::string>& tokens);

// A whole token as a number, in the C locale ("+1", "1e3" and ".5" too).
BOOL AobParseFloat(std::string_view token, float* value);
BOOL AobParseInt(std::string_view token, int* value);
// Positions and steps are read in double, so that a text written from a stored float (or its
// degrees) reads back to that float.
BOOL AobParseDouble(std::string_view token, double* value);

// One position from tokens[at...]: 2 or 6 numbers by the form, converted to radians (and
// exchanged for latitude first) when geographic, then transformed. FALSE when a number is
// missing or unreadable.
BOOL AobReadPosition(const std::vector<std::string_view>& tokens, std::size_t at,
                     const AobCoordForm& form, const AobTransform& transform, float* x, float* y);
BOOL AobReadPosition(const std::vector<std::string>& tokens, std::size_t at,
                     const AobCoordForm& form, const AobTransform& transform, float* x, float* y);

// The lines of an object text and the files it includes ("#Include" is the caller's to see;
// Include opens the file beside the including one). Blank and comment lines are skipped, CR LF
// accepted, leading blanks dropped.
class AobLines {
 public:
  AobLines();
  ~AobLines();
  AobLines(const AobLines&) = delete;
  AobLines& operator=(const AobLines&) = delete;

  BOOL Open(LPCSTR path, std::string* error);
  // 1 with the next line, 0 at the end of all input, -1 with error set (a line too long or
  // holding binary bytes; the reader then stands on that line).
  int Next(std::string_view* line, std::string* error);  // valid until the next call
  // Opens the named file (the rest of an "#Include" line, trimmed and unquoted) and reads on
  // in it. Looked for as given when absolute, else beside the including file (any case);
  // refused past the depth limit and for a file already open.
  BOOL Include(std::string_view name, std::string* error);

  const std::string& file() const;          // the file of the line last read
  long line() const;                        // its line number in that file
  long total() const { return total_; }     // lines read from all files
  long long position() const;               // bytes read of the first file
  long long size() const { return size_; }  // of the first file
  int depth() const { return static_cast<int>(files_.size()); }
  FILE* stream() const;  // of the file being read, for readers of embedded sections

 private:
  struct File;
  std::vector<std::unique_ptr<File>> files_;
  std::vector<std::unique_ptr<File>> retired_;  // ended files: the last line may point into one
  std::string lastFile_;
  long lastLine_ = 0;
  long total_ = 0;
  long long size_ = 0;
};
