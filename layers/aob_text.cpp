// Lines, tokens and positions of object text.
#include "layers/aob_text.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/files.h"
#include "library/projection/proj_engine.h"
#include "library/strings.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Next uses this set too: these control characters may stand in a line, while other bytes below 32
// make it refuse the line as binary.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool EqualNoCase(std::string_view a, LPCSTR b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (StrUpper(a[i]) != StrUpper(b[i])) return false;
  return true;
}

// Resolves links and dots, so two spellings of one file compare equal in Include's cycle check. A
// path that can't be resolved stands as given.
std::string Canonical(const std::string& path) {
  std::string out = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    out = real;
    std::free(real);
  }
  return out;
}

}  // namespace

BOOL AobGeographicForm(std::string_view argument, AobCoordForm* form) {
  struct Row {
    LPCSTR name;
    bool latFirst, dms;
  };
  static const Row kRows[] = {{"#LongLatDegrees", false, false}, {"#LatLongDegrees", true, false},
                              {"#LongLat", false, true},         {"#LongLatDMS", false, true},
                              {"#LatLong", true, true},          {"#LatLongDMS", true, true}};
  // The form is written only on a match; after FALSE it still holds what the caller had in it.
  for (const Row& row : kRows) {
    if (!EqualNoCase(argument, row.name)) continue;
    form->geographic = true;
    form->latFirst = row.latFirst;
    form->dms = row.dms;
    return TRUE;
  }
  return FALSE;
}

BOOL AobSplit(std::string_view line, bool commas, std::vector<std::string>* tokens) {
  tokens->clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  // Parentheses protect commas but not blanks: "a(1,2),b" gives "a(1,2)" and "b", while "a(1, 2)"
  // breaks into "a(1," and "2)".
  auto separates = [&](char c, int depth) { return IsBlank(c) || (commas && c == ',' && !depth); };
  while (i < n) {
    while (i < n && separates(line[i], 0)) ++i;
    if (i >= n) break;
    std::string token;
    int depth = 0;
    bool quoted = false;
    while (i < n) {
      char c = line[i];
      if (c == '"') {
        // Quotes may open and close inside a token: ab"c d"e gives "abc de". A bare "" gives an
        // empty token, whereas repeated commas outside quotes give none.
        quoted = !quoted;
        ++i;
        continue;
      }
      if (!quoted) {
        if (separates(c, depth)) break;
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
      }
      token += c;
      ++i;
    }
    if (quoted) return FALSE;
    tokens->push_back(std::move(token));
  }
  return TRUE;
}

BOOL AobParseFloat(std::string_view token, float* value) {
  // from_chars takes no leading plus sign, so it is dropped first.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  const char* end = token.data() + token.size();
  auto [stop, error] = std::from_chars(token.data(), end, *value);
  // A number followed by other text, as in "1.5m", is refused because parsing stops early; "inf"
  // and "nan" do parse, so they are caught by isfinite. The value may have been written even when
  // the result is FALSE.
  return error == std::errc() && stop == end && std::isfinite(*value);
}

BOOL AobParseDouble(std::string_view token, double* value) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  const char* end = token.data() + token.size();
  auto [stop, error] = std::from_chars(token.data(), end, *value);
  // Beyond float range the number is refused, since callers may narrow it to float, as
  // AobReadPosition does for degrees, minutes and seconds.
  return error == std::errc() && stop == end && std::isfinite(*value) &&
         std::fabs(*value) <= FLT_MAX;
}

BOOL AobParseInt(std::string_view token, int* value) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  const char* end = token.data() + token.size();
  auto [stop, error] = std::from_chars(token.data(), end, *value);
  return error == std::errc() && stop == end;
}

// Character classes of data lines: 1 separates, 2 needs the full tokenizer.
struct PlainClasses {
  unsigned char c[256] = {};
  constexpr PlainClasses() {
    for (unsigned char s : {' ', '\t', '\r', '\v', '\f', ','}) c[s] = 1;
    c[static_cast<unsigned char>('"')] = 2;
    // Only the opening parenthesis matters: in AobSplit a closing one without it changes nothing,
    // so it can stay an ordinary character here.
    c[static_cast<unsigned char>('(')] = 2;
  }
};
constexpr PlainClasses kPlain;

// Gives the tokens AobSplit would give with commas on, but without copying. The views last only as
// long as the line's buffer, and after FALSE the list may hold the tokens found so far.
BOOL AobSplitPlain(std::string_view line, std::vector<std::string_view>* tokens) {
  tokens->clear();
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end) {
    while (p < end && kPlain.c[static_cast<unsigned char>(*p)] == 1) ++p;
    const char* start = p;
    while (p < end) {
      unsigned char k = kPlain.c[static_cast<unsigned char>(*p)];
      if (k == 1) break;
      if (k == 2) return FALSE;
      ++p;
    }
    if (p > start) tokens->emplace_back(start, std::size_t(p - start));
  }
  return TRUE;
}

// The views point into the strings, so the vector must outlive them and stay unchanged.
std::vector<std::string_view> AobViews(const std::vector<std::string>& tokens) {
  return std::vector<std::string_view>(tokens.begin(), tokens.end());
}

BOOL AobReadPosition(const std::vector<std::string>& tokens, std::size_t at,
                     const AobCoordForm& form, const AobTransform& transform, float* x, float* y) {
  return AobReadPosition(AobViews(tokens), at, form, transform, x, y);
}

BOOL AobReadPosition(const std::vector<std::string_view>& tokens, std::size_t at,
                     const AobCoordForm& form, const AobTransform& transform, float* x, float* y) {
  const int n = form.Numbers();
  // Further tokens after the position are ignored; x and y are untouched when this or a parse
  // fails.
  if (tokens.size() < at + n) return FALSE;
  double v[6];
  for (int i = 0; i < n; ++i) {
    // Map metres are floats as written; degrees are read in double, as they become radians.
    float f;
    if (form.geographic ? !AobParseDouble(tokens[at + i], &v[i])
                        : !AobParseFloat(tokens[at + i], &f))
      return FALSE;
    if (!form.geographic) v[i] = f;
  }
  double a = v[0], b = v[1];
  if (form.geographic) {
    if (form.dms) {
      a = ProjDmsToDegrees(float(v[0]), float(v[1]), float(v[2]));
      b = ProjDmsToDegrees(float(v[3]), float(v[4]), float(v[5]));
    }
    a *= kDegToRad;
    b *= kDegToRad;
    // From here a is the longitude. With "#LatLongDegrees" and no transform, "50 10" gives x =
    // 0.1745 (10 degrees) and y = 0.8727 (50 degrees).
    if (form.latFirst) std::swap(a, b);
  }
  *x = static_cast<float>(transform.sx * a + transform.dx);
  *y = static_cast<float>(transform.sy * b + transform.dy);
  // Finite input can still leave float range through the transform, so the results are tested
  // after they are stored.
  return std::isfinite(*x) && std::isfinite(*y);
}

struct AobLines::File {
  std::string path, canonical;
  FILE* stream = nullptr;
  long line = 0;
  char* buffer = nullptr;  // getline's, grown as needed
  std::size_t capacity = 0;
  ~File() {
    if (stream) std::fclose(stream);
    std::free(buffer);
  }
};

AobLines::AobLines() = default;
// Defined here, where File is complete, because destroying the unique_ptrs needs its destructor.
AobLines::~AobLines() = default;

BOOL AobLines::Open(LPCSTR path, std::string* error) {
  files_.clear();
  auto file = std::make_unique<File>();
  file->path = path;
  file->canonical = Canonical(path);
  file->stream = FileOpen(path, "rb");
  if (!file->stream) {
    *error = std::string("can't open ") + path;
    return FALSE;
  }
  size_ = FileGetStreamSize(file->stream);
  lastFile_ = path;
  lastLine_ = 0;
  total_ = 0;
  files_.push_back(std::move(file));
  return TRUE;
}

// Next reads from this same stream, so what another reader consumes is skipped by Next and not
// counted in line() or total().
FILE* AobLines::stream() const { return files_.empty() ? nullptr : files_.back()->stream; }

const std::string& AobLines::file() const { return lastFile_; }
long AobLines::line() const { return lastLine_; }

// Stands still while an included file is read, and gives the full size once all input has ended.
long long AobLines::position() const {
  if (files_.empty()) return size_;
  long long p = std::ftell(files_.front()->stream);
  return p < 0 ? 0 : p;
}

// Reads from the last file opened; when it ends, the loop goes on in the file that included it,
// just after the "#Include" line.
int AobLines::Next(std::string_view* line, std::string* error) {
  while (!files_.empty()) {
    File& f = *files_.back();
    ssize_t got = getline(&f.buffer, &f.capacity, f.stream);
    if (got < 0) {
      if (std::ferror(f.stream)) {
        *error = "Error: while reading input file";
        return -1;
      }
      std::fclose(f.stream);
      // Cleared so that File's destructor doesn't close the stream a second time.
      f.stream = nullptr;
      retired_.push_back(std::move(files_.back()));
      files_.pop_back();
      continue;
    }
    // Counted before any check or skip, so blank, comment and refused lines keep the line number
    // true to the file.
    ++f.line;
    ++total_;
    lastFile_ = f.path;
    lastLine_ = f.line;
    std::size_t n = static_cast<std::size_t>(got);
    if (n && f.buffer[n - 1] == '\n') --n;
    if (n && f.buffer[n - 1] == '\r') --n;
    std::string_view text(f.buffer, n);
    // The limit applies before leading blanks are dropped: 299 characters pass, 300 are refused.
    if (n > static_cast<std::size_t>(kAobLineLimit)) {
      *error = "Error: line longer than " + std::to_string(kAobLineLimit) + " characters";
      *line = text.substr(0, 60);
      return -1;
    }
    for (char c : text)
      if (static_cast<unsigned char>(c) < 32 && !IsBlank(c)) {
        *error = "Error: binary data in input file";
        *line = std::string_view();
        return -1;
      }
    std::size_t start = 0;
    while (start < n && IsBlank(text[start])) ++start;
    // A comment mark counts only as the first character after blanks; later in the line it stays
    // part of the text.
    if (start == n || text[start] == '!' || text[start] == ';') continue;
    *line = text.substr(start);
    return 1;
  }
  return 0;
}

BOOL AobLines::Include(std::string_view name, std::string* error) {
  std::string wanted(name);
  StrTrim(wanted.data());
  // StrTrim shortens the text in place, so the string's length must be brought back to its
  // terminator.
  wanted.resize(std::strlen(wanted.c_str()));
  char found[MAX_PATH];
  const std::string& from = files_.empty() ? lastFile_ : files_.back()->path;
  if (wanted.empty() || !FileLocate(wanted.c_str(), from.c_str(), found)) {
    *error = "Error: can't find #Include file!";
    return FALSE;
  }
  // Only files still open are compared, so one file may be included twice in succession but not
  // from within itself.
  std::string canonical = Canonical(found);
  for (const auto& open : files_)
    if (open->canonical == canonical) {
      *error = "Error: #Include cycle: " + wanted + " is already being read";
      return FALSE;
    }
  if (depth() >= kAobIncludeDepth) {
    *error = "Error: #Include nested deeper than " + std::to_string(kAobIncludeDepth) + " files";
    return FALSE;
  }
  auto file = std::make_unique<File>();
  file->path = found;
  file->canonical = canonical;
  file->stream = FileOpen(found, "rb");
  if (!file->stream) {
    *error = "Error: can't open #Include file";
    return FALSE;
  }
  // Reached only after every check, so a refusal leaves the reader in the including file. Until
  // Next reads on, file() and line() still name the "#Include" line.
  files_.push_back(std::move(file));
  return TRUE;
}
