// The object compiler's style lines and object lines.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "layers/aob_compiler.h"
#include "library/colour.h"
#include "library/linestyle.h"
#include "library/strings.h"

namespace {

// Turns style lines into in-memory style entries and object lines into binary records. While the
// style table is open, each accepted style is appended to one of three vectors; closing the table
// puts their sizes in the header and writes them out. Object lines then find a style by name and
// store its index in the record, so the order of the vectors must not change once records exist.
// Point blocks and polygons span several lines, and state_ with the block or polygon members
// carries their context from the opening line. Handlers return 1 on success, which is what the
// block point count relies on.
bool Is(const std::string& keyword, LPCSTR name) {
  return StrCompareNoCase(keyword.c_str(), name) == 0;
}

}  // namespace

bool AobCompiler::Same(const std::string& a, const std::string& b) const {
  return caseSensitive_ ? a == b : StrCompareNoCase(a.c_str(), b.c_str()) == 0;
}

// An empty name is refused as well as a long one, since objects refer to styles by name. The
// message quotes at most 60 characters of it.
bool AobCompiler::CheckName(const std::string& name, int limit, LPCSTR kind) {
  if (static_cast<int>(name.size()) <= limit && !name.empty()) return true;
  Report(
      std::string("Error: ") + kind + " name '" + name.substr(0, 60) +
      (name.empty() ? "' is empty" : "' is longer than " + std::to_string(limit) + " characters"));
  return false;
}

// Unlike CheckName this accepts an empty string, because ids are optional and a text may be blank.
bool AobCompiler::CheckId(const std::string& id, int limit) {
  if (static_cast<int>(id.size()) <= limit) return true;
  Report("Error: id '" + id.substr(0, 60) + "...' is longer than " + std::to_string(limit) +
         " characters");
  return false;
}

int AobCompiler::StyleKeyword() {
  if (Is(keyword_, "#PolyStyle")) return ParsePolyStyle();
  if (Is(keyword_, "#TextStyle")) return ParseTextStyle();
  if (Is(keyword_, "#PointStyle")) return ParsePointStyle();
  if (Is(keyword_, "#BeginPatternTable")) return ReadPatternTable();
  if (Is(keyword_, "#EndStyleTable")) return EndStyleTable();
  // Inside the table this keyword can only be an attempt to open a second one, so it gets its own
  // message instead of the general one for misplaced lines.
  if (Is(keyword_, "#BeginStyleTable")) return Report("Error: you can have only 1 style table");
  return Misplaced();
}

namespace {

// A colour token: "deferred" only where allowed, "None" only for fills.
bool ParseColour(const std::string& text, bool fill, bool deferred, COLORREF* colour) {
  if (deferred && StrCompareNoCase(text.c_str(), "deferred") == 0) {
    *colour = kClrDeferred;
    return true;
  }
  // Names of 21 characters or more are refused before the lookup. The fill flag is handed on so
  // that the lookup can decide whether "None" counts as a colour.
  return text.size() < 21 && ClrFindNamedColour(text.c_str(), fill, colour);
}

// The index found here is what the style record stores as its line style; -1 tells the caller that
// the name is unknown.
int LineStyleOf(const std::string& name) {
  for (int i = 0; i < SymGetLineStyleCount(); ++i)
    if (StrCompareNoCase(name.c_str(), SymGetLineStyleName(i)) == 0) return i;
  return -1;
}

}  // namespace

// Expects exactly five values: name, width, line style, line colour and fill colour. Nothing is
// added to polyStyles_ until they have all passed, so a rejected line leaves the table as it was.
int AobCompiler::ParsePolyStyle() {
  std::vector<std::string> t;
  if (!AobSplit(rest_, false, &t) || t.size() < 5) return Report("Error: while reading input file");
  if (t.size() > 5) return Report("Error: too many values on a #PolyStyle line");
  if (!CheckName(t[0], 49, "style")) return 0;
  if (sink_.show) sink_.show(3, t[0]);
  if (static_cast<int>(polyStyles_.size()) >= kAobMaxPolyStyles)
    return Report("Error: too many polygon styles (max=" + std::to_string(kAobMaxPolyStyles) + ")");
  AobPolyStyle s;
  s.name = t[0];
  float width;
  if (!AobParseFloat(t[1], &width)) return Report("Error: while reading input file");
  s.width = width;
  s.lineStyle = LineStyleOf(t[2]);
  if (s.lineStyle < 0) return Report("Error: invalid line style '" + t[2] + "'");
  // "deferred" is accepted as a colour only while symbols are being compiled, hence symbols_ as
  // the flag.
  if (!ParseColour(t[3], false, symbols_, &s.line))
    return Report("Error: invalid line colour '" + t[3] + "'");
  if (!ParseColour(t[4], true, symbols_, &s.fill))
    return Report("Error: invalid fill colour '" + t[4] + "'");
  s.filled = s.fill != kClrNone;
  s.fillOn = static_cast<std::uint8_t>(s.filled);
  s.pattern = s.line;
  // A duplicate only causes a warning and is still appended. It takes up a table entry and counts
  // towards the maximum, but FindPoly returns the first match, so no object can select it and it
  // stays unused.
  for (const auto& o : polyStyles_)
    if (Same(o.name, s.name)) {
      Warn("Duplicate style definition",
           "Warning:\n  Duplicate polygon style definition:\n  '" + s.name +
               "'\n  It will be ignored & the first one will be used.");
      break;
    }
  polyStyles_.push_back(s);
  return 1;
}

int AobCompiler::ParseTextStyle() {
  std::vector<std::string> t;
  if (!AobSplit(rest_, false, &t) || t.size() < 4) return Report("Error: while reading input file");
  if (t.size() > 4) return Report("Error: too many values on a #TextStyle line");
  if (!CheckName(t[0], 49, "style")) return 0;
  if (sink_.show) sink_.show(3, t[0]);
  if (static_cast<int>(textStyles_.size()) >= kAobMaxTextStyles)
    return Report("Error: too many text styles (max=" + std::to_string(kAobMaxTextStyles) + ")");
  AobTextStyle s;
  s.name = t[0];
  if (!ParseColour(t[1], false, symbols_, &s.colour))
    return Report("Error: invalid text colour '" + t[1] + "'");
  if (!AobParseFloat(t[2], &s.height) || !AobParseFloat(t[3], &s.angle))
    return Report("Error: while reading input file");
  // For symbols the sign of the height is dropped; otherwise a negative height is stored as given.
  if (symbols_) s.height = std::fabs(s.height);
  for (const auto& o : textStyles_)
    if (Same(o.name, s.name)) {
      Warn("Duplicate style definition",
           "Warning:\n  Duplicate text style definition:\n  '" + s.name +
               "'\n  It will be ignored & the first one will be used.");
      break;
    }
  textStyles_.push_back(s);
  return 1;
}

// Expects ten values: name, symbol, angle, line colour, fill colour and five numbers. The symbol
// is either a built-in type or a reference containing a colon.
int AobCompiler::ParsePointStyle() {
  std::vector<std::string> t;
  if (!AobSplit(rest_, false, &t) || t.size() < 10)
    return Report("Error: while reading input file");
  if (t.size() > 10) return Report("Error: too many values on a #PointStyle line");
  if (!CheckName(t[0], 50, "style")) return 0;
  if (sink_.show) sink_.show(3, t[0]);
  if (static_cast<int>(pointStyles_.size()) >= kAobMaxPointStyles)
    return Report("Error: too many point styles (max=" + std::to_string(kAobMaxPointStyles) + ")");
  AobPointStyle s;
  s.name = t[0];
  int type = SymFindSymbolType(t[1].c_str());
  if (type >= 0) {
    s.symbol = static_cast<std::int16_t>(type);
  } else {
    // A reference needs text on both sides of the colon: "a:b" passes, ":b" and "a:" do not. An
    // empty token has no colon, so the first test ends the condition before front() and back() are
    // reached, which need a non-empty string.
    if (t[1].find(':') == std::string::npos || t[1].front() == ':' || t[1].back() == ':') {
      Box("Invalid external symbol reference", t[1]);
      return Report("Error: invalid symbol type '" + t[1] + "'");
    }
    if (t[1].size() > 49)
      return Report("Error: symbol reference '" + t[1].substr(0, 60) +
                    "' is longer than 49 characters");
    // Symbol -1 means that the reference string names the symbol instead of a built-in type
    // number.
    s.symbol = -1;
    s.reference = t[1];
  }
  float v[6];
  if (!AobParseFloat(t[2], &v[0])) return Report("Error: while reading input file");
  if (!ParseColour(t[3], false, symbols_, &s.line))
    return Report("Error: invalid line colour '" + t[3] + "'");
  if (!ParseColour(t[4], true, symbols_, &s.fill))
    return Report("Error: invalid fill colour '" + t[4] + "'");
  // The two colours sit between the angle and the other numbers, so v[0] came from t[2] while v[1]
  // to v[5] come from t[5] to t[9].
  for (int i = 1; i < 6; ++i)
    if (!AobParseFloat(t[4 + i], &v[i])) return Report("Error: while reading input file");
  s.angle = v[0];
  s.smin = v[1];
  s.smax = v[2];
  s.zmin = v[3];
  s.zmax = v[4];
  s.e = v[5];
  if (symbols_) {
    s.smin = std::fabs(s.smin);
    s.smax = std::fabs(s.smax);
  }
  s.fillOn = s.fill != kClrNone;
  // Equal limits with a non-zero e are refused unless they are zero: 5 and 5 fail, 0 and 0 pass.
  // Two zeros ask for the range of the data, which FinishTables fills in once the points are
  // known.
  if (std::fabs(s.zmax - s.zmin) < FLT_EPSILON && s.e != 0 && s.zmax != 0) {
    Box("Vmin = Vmax is only allowed if exponent is 0", std::string(line_));
    return Report("");
  }
  for (const auto& o : pointStyles_)
    if (Same(o.name, s.name)) {
      Warn("Duplicate style definition",
           "Warning:\n  Duplicate point style definition:\n  '" + s.name +
               "'\n  It will be ignored & the first one will be used.");
      break;
    }
  pointStyles_.push_back(s);
  return 1;
}

int AobCompiler::ReadPatternTable() {
  if (patternsDone_) return Report("Error: you can have only 1 pattern table");
  // Set before reading, so a second table is refused even when the first one turned out invalid.
  patternsDone_ = true;
  // The table is read straight from the stream beneath lines_, up to its own end keyword, so its
  // rows never pass through StyleKeyword.
  int n = SymPatternTableReadText(&patterns_, lines_.stream(), nullptr, "#EndPatternTable");
  if (n <= 0) return Report("Error: invalid pattern table");
  return 1;
}

// Needs at least one style of some kind; a pattern table alone is not enough.
int AobCompiler::EndStyleTable() {
  if (polyStyles_.empty() && textStyles_.empty() && pointStyles_.empty()) {
    Box(input_.c_str(), "Empty style table: no polygon, text or point styles");
    return Report("");
  }
  header_.polyStyles = static_cast<long>(polyStyles_.size());
  header_.textStyles = static_cast<long>(textStyles_.size());
  header_.pointStyles = static_cast<long>(pointStyles_.size());
  // Must be set before WriteTables, which uses this count to decide how many pattern bytes to
  // write.
  header_.patterns = SymPatternTableCount(&patterns_);
  // Point adds every value to these statistics later, so they have to start from a clean state,
  // which is also what the first copy of the tables stores.
  for (auto& s : pointStyles_) StatReset(&s.stats, &s.sums);
  if (!WriteTables()) return Report("Error: while writing output file");
  stylesDone_ = true;
  state_ = State::Top;
  return 1;
}

// Chooses between two explanations: with no styles of this kind at all it names the keyword that
// needs them, otherwise it says that the name is not in the table.
int AobCompiler::Unknown(const std::string& name, LPCSTR kind, long count, LPCSTR keyword) {
  char caption[200];
  std::snprintf(caption, sizeof caption, "Error: unknown %s style '%.60s' in line %ld", kind,
                name.c_str(), lines_.line());
  if (count == 0) {
    std::string lower = kind;
    // The cast to unsigned char is required because tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Box(caption, "you have not defined any " + lower + " styles with " + keyword);
  } else {
    Box(caption, "You can only use a style defined in the style table");
  }
  return Report("");
}

// Returns the first match, which is what makes the earlier of two duplicate definitions win. The
// index equals the style's position in the written table.
int AobCompiler::FindPoly(const std::string& name, bool) {
  for (std::size_t i = 0; i < polyStyles_.size(); ++i)
    if (Same(polyStyles_[i].name, name)) return static_cast<int>(i);
  return -1;
}

int AobCompiler::FindText(const std::string& name, bool) {
  for (std::size_t i = 0; i < textStyles_.size(); ++i)
    if (Same(textStyles_[i].name, name)) return static_cast<int>(i);
  return -1;
}

int AobCompiler::FindPoint(const std::string& name, bool) {
  for (std::size_t i = 0; i < pointStyles_.size(); ++i)
    if (Same(pointStyles_[i].name, name)) return static_cast<int>(i);
  return -1;
}

void AobCompiler::Sizes(float* width, float* height) const {
  // Sizes are paper or ground lengths: a mirroring transform scales them, never flips them.
  *width *= std::fabs(transform_.sx);
  *height *= std::fabs(transform_.sy);
  // Symbols keep no signs. Otherwise, when not geographic, a height whose sign differs from the
  // width takes the width's sign: 5 and -3 become 5 and 3, while -5 and 3 become -5 and -3.
  if (symbols_) {
    *width = std::fabs(*width);
    *height = std::fabs(*height);
  } else if (!geographic_ && (*width < 0) != (*height < 0)) {
    *height = std::copysign(*height, *width);
  }
}

// Lengths passed in include the terminating zero, so the maximum does too.
void AobCompiler::Counted(long length) {
  if (length > header_.longestString) header_.longestString = length;
}

int AobCompiler::Object() {
  std::vector<std::string> t;
  if (!AobSplit(rest_, true, &t)) return Report("Error: while reading input file");
  if (t.empty()) return Report("Error: while reading input file");
  if (sink_.show) sink_.show(3, t[0]);
  if (Is(keyword_, "#Text")) return Text(t, false);
  if (Is(keyword_, "#Text2")) return Text(t, true);
  if (Is(keyword_, "#Ellipse")) return Ellipse(t, false);
  if (Is(keyword_, "#Rectangle")) return Ellipse(t, true);
  if (Is(keyword_, "#BeginPolygon")) return BeginPolygon(t);
  // The other object kinds have returned by now, so the remaining keywords are point lines and
  // t[0] is looked up as a point style.
  bool rotated = Is(keyword_, "#RotPoint") || Is(keyword_, "#BeginRotPoint");
  int style = FindPoint(t[0], true);
  if (style < 0)
    return Unknown(t[0], "Point", static_cast<long>(pointStyles_.size()), keyword_.c_str());
  // Marked as soon as the style is found, so opening a block counts as use even if no point
  // follows.
  pointStyles_[style].used = true;
  if (Is(keyword_, "#BeginPoint") || Is(keyword_, "#BeginRotPoint")) {
    if (t.size() > 1) return Report("Error: too many values on a " + keyword_ + " line");
    state_ = rotated ? State::RotPoints : State::Points;
    blockStyle_ = style;
    blockPoints_ = 0;
    return 1;
  }
  // The views refer to the strings in t, which outlives this call. Position 1 skips the style
  // name.
  return Point(AobViews(t), 1, style, rotated);
}

// Tries the plain split first, whose views need no copied strings, and falls back to the full
// split. In that case views_ points into owned_, so owned_ must stay unchanged while the tokens
// are in use.
bool AobCompiler::DataTokens() {
  if (AobSplitPlain(line_, &views_)) return true;
  if (!AobSplit(line_, true, &owned_)) return false;
  views_ = AobViews(owned_);
  return true;
}

int AobCompiler::BlockPoint() {
  if (!DataTokens()) return Report("Error: while reading input file");
  int r = Point(views_, 0, blockStyle_, state_ == State::RotPoints);
  if (r == 1) ++blockPoints_;
  return r;
}

int AobCompiler::Point(const std::vector<std::string_view>& t, std::size_t at, int style,
                       bool rotated) {
  // n is the number of required tokens, and one more may follow as the id. With two position
  // numbers, a rotated block line has n = 4: t[2] is the value, t[3] the angle and t[4] the id.
  const std::size_t n = at + form_.Numbers() + (rotated ? 2 : 1);
  if (t.size() < n) return Report("Error: while reading input file");
  if (t.size() > n + 1) return Report("Error: too many values on a point line");
  float x, y, value, angle = 0;
  if (!AobReadPosition(t, at, form_, transform_, &x, &y) ||
      !AobParseFloat(t[at + static_cast<std::size_t>(form_.Numbers())], &value) ||
      (rotated && !AobParseFloat(t[at + static_cast<std::size_t>(form_.Numbers()) + 1], &angle)))
    return Report("Error: while reading input file");
  std::string id = t.size() > n ? std::string(t[n]) : std::string();
  if (!id.empty()) {
    StrTrim(id.data());
    // The trim works on the raw characters, so the string's size has to be brought back in line
    // with its terminator.
    id.resize(std::strlen(id.c_str()));
  }
  if (!CheckId(id, kAobTokenLimit)) return 0;
  AobPointStyle& s = pointStyles_[style];
  // Reached only after every check has passed, so a rejected line does not disturb the statistics.
  StatAddValue(&s.stats, &s.sums, value);
  // Zero means not set yet. The offset is taken before the record is written, so it is that of the
  // tag byte, where the percentile scan later starts.
  if (s.firstPoint == 0) s.firstPoint = static_cast<std::int32_t>(Tell());
  if (!id.empty()) CheckAoi(id, s.name);
  AobBytes& r = scratch_;
  r.Clear();
  r.Byte('S');
  r.I16(style);
  r.F32(x);
  r.F32(y);
  r.F32(value);
  // The stored length includes the terminating zero, and 0 means no id: "A1" gives 3.
  // AobScanPoints skips this many bytes to reach the next record.
  long length = id.empty() ? 0 : static_cast<long>(id.size()) + 1;
  r.I16(static_cast<int>(length));
  int word = 0;
  if (rotated) {
    // Whole degrees in 15 bits: any angle is kept as its equivalent in 0..359.
    double a = std::fmod(std::round(angle), 360.0);
    if (a < 0) a += 360;
    // The top bit marks a rotated point, so an angle of 0 differs from no angle. For example, -90
    // becomes 270 and is stored as 0x810E.
    word = 0x8000 | static_cast<int>(a);
  }
  r.I16(word);
  r.Zeros(14);
  if (length) r.Chars(id, static_cast<int>(length));
  Write(r);
  Counted(length);
  ++header_.points;
  Grow(x, y, &header_.extent);
  return 1;
}

int AobCompiler::Text(const std::vector<std::string>& t, bool two) {
  const std::size_t n = 1 + form_.Numbers() + (two ? 4 : 2);
  if (t.size() < n) return Report("Error: while reading input file");
  if (t.size() > n) return Report("Error: too many values on a " + keyword_ + " line");
  int style = FindText(t[0], true);
  if (style < 0)
    return Unknown(t[0], "Text", static_cast<long>(textStyles_.size()), keyword_.c_str());
  float x, y, height = 0, angle = 0;
  int anchor;
  // Index of the anchor. #Text2 puts height and angle between it and the text, which is the last
  // token in both forms.
  std::size_t a = 1 + form_.Numbers();
  if (!AobReadPosition(t, 1, form_, transform_, &x, &y) || !AobParseInt(t[a], &anchor))
    return Report("Error: while reading input file");
  if (anchor < 0 || anchor > 8) return Report("Error: text anchor " + t[a] + " is not 0 to 8");
  if (two && (!AobParseFloat(t[a + 1], &height) || !AobParseFloat(t[a + 2], &angle) || height == 0))
    return Report("Error: while reading input file");
  std::string text = t[n - 1];
  if (!CheckId(text, kAobTokenLimit)) return 0;
  for (char& c : text)
    if (c == '~') c = ' ';
  if (two) {
    // Height is a single number, so it follows the smaller of the two scales: 2 and -3 scale it by
    // 2.
    float scale = std::fmin(std::fabs(transform_.sx), std::fabs(transform_.sy));
    height *= scale;
    if (symbols_) height = std::fabs(height);
  }
  textStyles_[style].used = true;
  AobBytes r;
  r.Byte('T');
  // A negative index tells readers that height and angle follow the fixed part. Subtracting 1 lets
  // style 0 be marked too: 0 becomes -1 and 3 becomes -4.
  r.I16(two ? -style - 1 : style);
  r.F32(x);
  r.F32(y);
  r.I16(anchor);
  long length = static_cast<long>(text.size()) + 1;
  r.I16(static_cast<int>(length));
  if (two) {
    r.F32(height);
    r.F32(angle);
  }
  r.Chars(text, static_cast<int>(length));
  Write(r);
  Counted(length);
  ++header_.texts;
  Grow(x, y, &header_.extent);
  return 1;
}

// Ellipses carry five numbers after the position and rectangles three; the first two are width and
// height, and an optional id ends the line.
int AobCompiler::Ellipse(const std::vector<std::string>& t, bool rectangle) {
  const std::size_t n = 1 + form_.Numbers() + (rectangle ? 3 : 5);
  if (t.size() < n) return Report("Error: while reading input file");
  if (t.size() > n + 1) return Report("Error: too many values on a " + keyword_ + " line");
  int style = FindPoly(t[0], true);
  if (style < 0)
    return Unknown(t[0], "Polygon", static_cast<long>(polyStyles_.size()), keyword_.c_str());
  float x, y, v[5];
  if (!AobReadPosition(t, 1, form_, transform_, &x, &y))
    return Report("Error: while reading input file");
  std::size_t a = 1 + form_.Numbers();
  for (std::size_t i = 0; i < n - a; ++i)
    if (!AobParseFloat(t[a + i], &v[i])) return Report("Error: while reading input file");
  Sizes(&v[0], &v[1]);
  std::string id = t.size() > n ? t[n] : std::string();
  StrTrim(id.data());
  id.resize(std::strlen(id.c_str()));
  if (!CheckId(id, kAobTokenLimit)) return 0;
  polyStyles_[style].used = true;
  AobBytes r;
  r.Byte(rectangle ? 'R' : 'E');
  r.I16(style);
  r.F32(x);
  r.F32(y);
  for (std::size_t i = 0; i < n - a; ++i) r.F32(v[i]);
  long length = id.empty() ? 0 : static_cast<long>(id.size()) + 1;
  r.I16(static_cast<int>(length));
  r.Zeros(16);
  if (length) r.Chars(id, static_cast<int>(length));
  Write(r);
  Counted(length);
  // Ellipses and rectangles count as polygons in the header.
  ++header_.polygons;
  Grow(x, y, &header_.extent);
  return 1;
}

int AobCompiler::BeginPolygon(const std::vector<std::string>& t) {
  if (t.size() > 2) return Report("Error: too many values on a #BeginPolygon line");
  int style = FindPoly(t[0], true);
  if (style < 0)
    return Unknown(t[0], "Polygon", static_cast<long>(polyStyles_.size()), keyword_.c_str());
  std::string id = t.size() > 1 ? t[1] : std::string();
  StrTrim(id.data());
  id.resize(std::strlen(id.c_str()));
  // Polygon ids have their own limit because AobScanPoints steps over a fixed kAobIdSize bytes for
  // them, where other records store a length.
  if (!CheckId(id, 49)) return 0;
  polygon_ = Polygon();
  // Both saved values must be taken before the next lines change them, as they hold the state from
  // before this polygon.
  polygon_.savedUsed = polyStyles_[style].used;
  polygon_.savedExtent = header_.extent;
  polyStyles_[style].used = true;
  polygon_.style = style;
  polygon_.id = id;
  // Geographic steps are converted from degrees to radians, so 1 becomes about 0.01745.
  polygon_.step = static_cast<float>(geographic_ ? interpolate_ * 3.14159265358979323846 / 180.0
                                                 : interpolate_);
  WorldRectSetEmpty(&polygon_.extent);
  CheckAoi(id, polyStyles_[style].name);
  // Taken before the tag is written, so it is the offset of the 'P' byte.
  polygon_.tag = Tell();
  AobBytes tag;
  tag.Byte('P');
  Write(tag);
  WritePolygonHeader(0);
  polygonPoints_ = 0;
  ringPoints_ = 0;
  hadBreak_ = false;
  state_ = State::Polygon;
  return 1;
}
