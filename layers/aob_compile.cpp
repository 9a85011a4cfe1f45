// The object compiler's pass over the text: states, keywords, objects and polygons.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/pick/pick_actions.h"
#include "layers/aob.h"
#include "layers/aob_compiler.h"
#include "layers/bob.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/projection.h"
#include "library/strings.h"
#include "platform/msgbox.h"

namespace {

// Reads object text line by line and writes binary records as it goes, then returns to fill in
// what is known only afterwards. Run opens both files, writes a placeholder header, counts the
// symbols of a symbol file and lets Pass feed lines to Line, which hands them on by state_ and
// keyword. Handlers answer 1 to go on, 0 to stop, or kCancelled for a dropped polygon. Written
// bytes collect in pending_, so Flush or Tell must come before a seek on out_. Finish settles the
// extent, calls FinishTables and puts the real header over the placeholder, before Run commits the
// output.
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

bool Is(const std::string& keyword, LPCSTR name) {
  return StrCompareNoCase(keyword.c_str(), name) == 0;
}

}  // namespace

// Cuts the extension at the last dot, but not when that dot lies in a directory name:
// "maps.v2/roads" gives "maps.v2/roads.bob". symbols may be null.
std::string AobOutputPath(LPCSTR input, bool* symbols) {
  std::string path = input;
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  std::string ext;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    ext = path.substr(dot);
    path.resize(dot);
  }
  // The letter after the dot decides the case of the whole new extension: ".Alc" gives ".BLC",
  // while ".aLC" gives ".blc".
  bool upper = ext.size() > 1 && std::isupper(static_cast<unsigned char>(ext[1]));
  std::string out = ".bob";
  if (symbols) *symbols = false;
  if (StrCompareNoCase(ext.c_str(), ".alc") == 0) out = ".blc";
  if (StrCompareNoCase(ext.c_str(), ".asy") == 0) {
    out = ".bsy";
    if (symbols) *symbols = true;
  }
  if (upper)
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return path + out;
}

// Each call has a compiler of its own, so no state carries over from file to file. A local result
// stands in for a null one, since Run writes to it without a check.
BOOL AobCompileCore(LPCSTR input, LPCSTR output, const AobSink& sink, const AobOptions& options,
                    AobResult* result) {
  AobResult local;
  if (!result) result = &local;
  std::string out = output ? std::string(output) : AobOutputPath(input, nullptr);
  AobCompiler compiler(sink, options);
  BOOL made = compiler.Run(input, out.c_str(), result);
  if (!made) result->failure = compiler.failure();
  return made;
}

AobCompiler::AobCompiler(const AobSink& sink, const AobOptions& options)
    : sink_(sink), options_(options) {
  // The extent has to start empty rather than at zero: Grow takes minima and maxima, so a zero
  // rectangle would pull the point 0,0 into the extent.
  WorldRectSetEmpty(&header_.extent);
}

// Closes the lookup error file when a compile stops before Finished has done so.
AobCompiler::~AobCompiler() {
  if (errorStream_) std::fclose(errorStream_);
}

// Records the error with the current file and line, then asks the sink. line_ is copied because it
// is a view into the reader's buffer. Without an error handler the answer is IDNO, which stops the
// compile.
int AobCompiler::Fail(const std::string& text, bool tooFewPoints) {
  AobError e;
  e.file = lines_.file();
  e.line = lines_.line();
  e.text = text;
  e.lineText = std::string(line_);
  e.tooFewPoints = tooFewPoints;
  failure_ = e;
  int answer = sink_.error ? sink_.error(e) : IDNO;
  return answer;
}

void AobCompiler::Box(LPCSTR caption, const std::string& text) {
  if (sink_.box) sink_.box(caption, text);
}

void AobCompiler::Warn(LPCSTR caption, const std::string& text) {
  if (sink_.warn) sink_.warn(caption, text);
}

// Flushes once 65536 bytes have collected. A true result does not mean that the bytes are in the
// file, as a failure may show at a later Flush.
bool AobCompiler::Write(const AobBytes& bytes) {
  pending_.insert(pending_.end(), bytes.bytes().begin(), bytes.bytes().end());
  if (pending_.size() >= (1u << 16)) Flush();
  return !writeFailed_;
}

void AobCompiler::Flush() {
  if (!pending_.empty() && std::fwrite(pending_.data(), pending_.size(), 1, out_) != 1)
    writeFailed_ = true;
  // Emptied after a failed write as well, so the buffer cannot keep growing; writeFailed_
  // remembers the failure.
  pending_.clear();
}

// ftell knows nothing of the bytes in pending_, so without the flush the offsets stored for
// symbols and polygons would be too low.
long long AobCompiler::Tell() {
  Flush();
  return std::ftell(out_);
}

void AobCompiler::Grow(float x, float y, WorldRect* rect) {
  rect->xmin = std::min(rect->xmin, x);
  rect->xmax = std::max(rect->xmax, x);
  rect->ymin = std::min(rect->ymin, y);
  rect->ymax = std::max(rect->ymax, y);
}

// out_ belongs to the local writer and must not be used after this call. Extent and counts are
// copied to the result after the commit, so a failed compile does not touch them.
BOOL AobCompiler::Run(LPCSTR input, LPCSTR output, AobResult* result) {
  std::string error;
  input_ = input;
  result->output = output;
  std::string err = BobMakeAoiName(input);
  err.replace(err.size() - 4, 4, ".err");
  errorPath_ = result->errorFile = err;
  infoPath_ = result->infoFile = BobMakeAoiName(input);
  if (!lines_.Open(input, &error)) {
    Box("Error: can't open input file", input);
    failure_.text = "Error: can't open input file";
    return FALSE;
  }
  AobOutputPath(input, &symbols_);
  FileSafeWriter writer(output, true, true);
  out_ = writer.stream();
  if (!out_) {
    Box("Error: can't open output file", output);
    failure_.text = "Error: can't open output file";
    return FALSE;
  }
  FileSetLargeBuffer(out_);
  AobBytes start;
  start.U32(2);
  // Takes up the header's room with its starting values; Finish overwrites it once counts and
  // extent are known.
  AobEncodeHeader(header_, &start);
  if (!Write(start)) return Fail("Error: while writing output file"), FALSE;
  if (symbols_ && !ScanSymbols(input)) return FALSE;
  // A symbol file may not contain #Projection, yet TopKeyword demands one before an object;
  // setting the flag here meets that check.
  projectionSeen_ = symbols_;
  if (!Pass()) return FALSE;
  if (!Finish()) return FALSE;
  Flush();
  if (writeFailed_ || std::fflush(out_) != 0 || !writer.Commit()) {
    Box("Error: while writing output file", output);
    failure_.text = "Error: while writing output file";
    return FALSE;
  }
  out_ = nullptr;
  result->extent = header_.extent;
  result->polygons = header_.polygons;
  result->texts = header_.texts;
  result->points = header_.points;
  result->symbols = header_.symbols;
  result->geographic = geographic_;
  result->aoiErrors = aoiErrors_;
  return TRUE;
}

// Counts the symbols with a reader of its own, following includes, before the real pass. Read and
// include errors are passed over here, because Pass meets the same lines and reports them. The
// count becomes the limit that BeginSymbol checks against.
bool AobCompiler::ScanSymbols(LPCSTR input) {
  if (sink_.show) sink_.show(1, "Scanning for #BeginSymbol...");
  AobLines scan;
  std::string error;
  std::string_view line;
  long count = 0;
  if (!scan.Open(input, &error)) return false;
  int got;
  std::vector<std::string> tokens;
  while ((got = scan.Next(&line, &error)) > 0) {
    if (line[0] != '#') continue;
    std::size_t end = line.find_first_of(" \t");
    std::string keyword(line.substr(0, end));
    if (Is(keyword, "#BeginSymbol")) ++count;
    if (Is(keyword, "#Include") && end != std::string::npos) {
      std::string ignored;
      scan.Include(std::string_view(line).substr(end), &ignored);
    }
  }
  if (sink_.show) sink_.show(1, std::to_string(count) + " #BeginSymbol symbols found");
  if (count == 0) {
    Fail("Error: symbol file does not contain any #BeginSymbol");
    return false;
  }
  if (count > kAobMaxSymbols) {
    Fail("Error: too many symbols (max=" + std::to_string(kAobMaxSymbols) + ")");
    return false;
  }
  directory_.reserve(static_cast<std::size_t>(count));
  symbolCapacity_ = count;
  return true;
}

// Runs the lines; false when the compile failed (already reported).
bool AobCompiler::Pass() {
  std::string error;
  for (;;) {
    int got = lines_.Next(&line_, &error);
    if (got < 0) {
      Fail(error);
      return false;
    }
    if (got == 0) break;
    // Inside a polygon the poll is skipped unless the point count is a multiple of 100, which
    // keeps long rings fast. Cancelling sets failure_ but does not call the sink's error handler.
    if (sink_.poll && (state_ != State::Polygon || polygonPoints_ % 100 == 0) &&
        !sink_.poll(lines_.position())) {
      failure_.text = "cancelled";
      return false;
    }
    int r = Line();
    // Handlers such as PolygonBreak ignore the result of Write, so a failed write is caught here,
    // after the line.
    if (writeFailed_) {
      Fail("Error: while writing output file");
      return false;
    }
    // The polygon has been undone and state_ is Top again, so reading goes on with the next line.
    if (r == kCancelled) continue;
    if (r != 1) return false;
  }
  if (state_ != State::Top) {
    Fail("Error: unexpected EOF encountered");
    return false;
  }
  return true;
}

// Lines without '#' are data and are accepted just inside a polygon or a point block. Otherwise
// the line is split at the first blank, which stays in rest_: "#Title Roads" gives "#Title" and "
// Roads".
int AobCompiler::Line() {
  if (line_[0] != '#') {
    switch (state_) {
      case State::Polygon: return PolygonPoint();
      case State::Points:
      case State::RotPoints: return BlockPoint();
      default:
        return Report("Error: misplaced keyword " + std::string(line_.substr(0, 40)) +
                      " for current context");
    }
  }
  std::size_t end = line_.find_first_of(" \t");
  keyword_.assign(line_.substr(0, end));
  if (end == std::string_view::npos)
    rest_.clear();
  else
    rest_.assign(line_.substr(end));
  if (sink_.show) sink_.show(2, keyword_);
  // This keyword and #Include are handled before the state is looked at, so they also work inside
  // a table or polygon: a ring's points may come from an included file. It is a toggle, so a
  // second one turns case matching off again.
  if (Is(keyword_, "#CaseSpecificStylenames")) {
    caseSensitive_ = !caseSensitive_;
    return 1;
  }
  if (Is(keyword_, "#Include")) {
    std::string error;
    if (!lines_.Include(rest_, &error)) return Report(error);
    return 1;
  }
  switch (state_) {
    case State::Top: return TopKeyword();
    case State::Styles: return StyleKeyword();
    case State::Polygon:
      if (Is(keyword_, "#Break")) return PolygonBreak();
      if (Is(keyword_, "#EndPolygon")) return PolygonEnd();
      break;
    case State::Points:
      if (Is(keyword_, "#EndPoint")) return BlockEnd();
      break;
    case State::RotPoints:
      if (Is(keyword_, "#EndRotPoint")) return BlockEnd();
      break;
  }
  return Misplaced();
}

// Turns the sink's answer into a handler result. IDCANCEL counts just for tooFewPoints; other
// answers stop the compile, and IDYES also notes the wish to edit.
int AobCompiler::Report(const std::string& text, bool tooFewPoints) {
  int answer = Fail(text, tooFewPoints);
  if (tooFewPoints && answer == IDCANCEL) return kCancelled;
  if (answer == IDYES) editRequested_ = true;
  return 0;
}

// Tells a keyword in the wrong place from an unknown one. A new keyword must be added to this list
// too, or its misuse is reported as unknown.
int AobCompiler::Misplaced() {
  static LPCSTR const kKnown[] = {"#Title",
                                  "#BeginStyleTable",
                                  "#PolyStyle",
                                  "#TextStyle",
                                  "#PointStyle",
                                  "#BeginPatternTable",
                                  "#EndPatternTable",
                                  "#EndStyleTable",
                                  "#Projection",
                                  "#Transform",
                                  "#Interpolate",
                                  "#BeginSymbol",
                                  "#Text",
                                  "#Text2",
                                  "#Ellipse",
                                  "#Rectangle",
                                  "#Point",
                                  "#RotPoint",
                                  "#BeginPoint",
                                  "#BeginRotPoint",
                                  "#EndPoint",
                                  "#EndRotPoint",
                                  "#BeginPolygon",
                                  "#Break",
                                  "#EndPolygon"};
  for (LPCSTR k : kKnown)
    if (Is(keyword_, k))
      return Report("Error: misplaced keyword " + keyword_ + " for current context");
  return Report("Error: unknown keyword " + keyword_.substr(0, 100));
}

int AobCompiler::TopKeyword() {
  if (Is(keyword_, "#Title")) {
    std::string title = rest_;
    StrTrim(title.data());
    // StrTrim works on the characters in place and cannot change the string's length, so the size
    // is set again from the closing zero.
    title.resize(std::strlen(title.c_str()));
    header_.title = title.substr(0, 79);
    return 1;
  }
  if (Is(keyword_, "#BeginStyleTable")) {
    if (stylesDone_ || state_ != State::Top)
      return Report("Error: you can have only 1 style table");
    state_ = State::Styles;
    return 1;
  }
  if (Is(keyword_, "#Projection")) return Projection();
  if (Is(keyword_, "#Transform")) {
    std::vector<std::string> t;
    float v[4];
    // Four numbers are required and further ones are ignored. The transform applies to positions
    // read after this line.
    if (!AobSplit(rest_, true, &t) || t.size() < 4)
      return Report("Error: while reading input file");
    for (int i = 0; i < 4; ++i)
      if (!AobParseFloat(t[i], &v[i])) return Report("Error: while reading input file");
    transform_ = {v[0], v[1], v[2], v[3]};
    return 1;
  }
  if (Is(keyword_, "#Interpolate")) {
    std::vector<std::string> t;
    double step;
    if (!AobSplit(rest_, true, &t) || t.empty() || !AobParseDouble(t[0], &step))
      return Report("Error: while reading input file");
    interpolate_ = step < 0 ? 0 : step;
    return 1;
  }
  if (Is(keyword_, "#BeginSymbol")) return BeginSymbol();
  static LPCSTR const kObjects[] = {"#Text",       "#Text2",         "#Ellipse",
                                    "#Rectangle",  "#Point",         "#RotPoint",
                                    "#BeginPoint", "#BeginRotPoint", "#BeginPolygon"};
  for (LPCSTR k : kObjects)
    if (Is(keyword_, k)) {
      // Positions are read by form_ and styles are looked up by name, so both must be settled
      // before the first object. In a symbol file an object must also belong to a symbol.
      if (!projectionSeen_) return Report("Error: missing or duplicate #Projection");
      if (!stylesDone_) return Report("Error: missing style table");
      if (symbols_ && directory_.empty())
        return Report("Error: " + keyword_ + " before the first #BeginSymbol");
      return Object();
    }
  return Misplaced();
}

// Takes either a geographic form, which sets how positions are read, or a text that
// ProjNormalizeText accepts. A second #Projection is allowed when both are geographic, so the
// coordinate form can change within a file while the header keeps the first.
int AobCompiler::Projection() {
  if (symbols_) return Report("Error: #Projection is not allowed in .bsy files");
  std::vector<std::string> t;
  AobSplit(rest_, false, &t);
  AobCoordForm form;
  bool geo = !t.empty() && AobGeographicForm(t[0], &form);
  std::string text = rest_;
  StrTrim(text.data());
  text.resize(std::strlen(text.c_str()));
  // The limit leaves room for the closing zero: 499 characters fill the 500-byte buffer exactly.
  if (text.size() >= 500) return Report("Error: invalid #Projection parameters");
  char buffer[500];
  std::strcpy(buffer, text.c_str());
  if (!geo && (text.empty() || !ProjNormalizeText(buffer)))
    return Report("Error: invalid #Projection parameters");
  if (projectionSeen_ && !(geo && geographic_))
    return Report("Error: missing or duplicate #Projection");
  if (!projectionSeen_) header_.projection = geo ? "geographic" : buffer;
  projectionSeen_ = true;
  geographic_ = geo;
  form_ = form;
  return 1;
}

int AobCompiler::BeginSymbol() {
  if (!symbols_) return Report("Error: #BeginSymbol is only allowed in .bsy files");
  std::vector<std::string> t;
  if (!AobSplit(rest_, false, &t) || t.empty()) return Report("Error: while reading input file");
  const std::string& name = t[0];
  if (name.size() > 10)
    return Report("Error: symbol name '" + name + "' is longer than 10 characters");
  // Names follow caseSensitive_ as it stands at this line: "Road" and "ROAD" clash unless case
  // matching is on.
  for (const auto& d : directory_)
    if ((caseSensitive_ ? d.name == name : StrCompareNoCase(d.name.c_str(), name.c_str()) == 0))
      return Report("Error: duplicate symbol #BeginSymbol '" + name + "'");
  if (static_cast<long>(directory_.size()) >= symbolCapacity_)
    return Report("Error: too many symbols (max=" + std::to_string(symbolCapacity_) + ")");
  if (sink_.show) sink_.show(3, name);
  // The offset is taken before the tag is written, so the directory entry points at the 'Y'
  // itself.
  directory_.push_back({static_cast<std::int32_t>(Tell()), name});
  AobBytes tag;
  tag.Byte('Y');
  Write(tag);
  header_.symbols = static_cast<long>(directory_.size());
  return 1;
}

int AobCompiler::PolygonPoint() {
  float x, y;
  if (!DataTokens() || !AobReadPosition(views_, 0, form_, transform_, &x, &y))
    return Report("Error: while reading input file");
  if (views_.size() > static_cast<std::size_t>(form_.Numbers()))
    return Report("Error: too many values on a polygon point line");
  AddPolygonPoint(x, y);
  return 1;
}

// Stores x and y as little-endian floats whatever the host's byte order, and updates what depends
// on a point: the ring's first and last point, both counts and both extents. CloseRing comes
// through here too, so a closing point is counted like one that was read.
void AobCompiler::AddPolygonPoint(float x, float y) {
  // The hot path: eight bytes straight into the output buffer.
  std::uint32_t bits[2];
  std::memcpy(&bits[0], &x, 4);
  std::memcpy(&bits[1], &y, 4);
  std::size_t at = pending_.size();
  pending_.resize(at + 8);
  for (int k = 0; k < 2; ++k)
    for (int b = 0; b < 4; ++b)
      pending_[at + 4 * k + b] = static_cast<std::uint8_t>(bits[k] >> (8 * b));
  if (pending_.size() >= (1u << 16)) Flush();
  if (ringPoints_ == 0) ringFirst_ = {x, y};
  last_ = {x, y};
  ++ringPoints_;
  ++polygonPoints_;
  Grow(x, y, &polygon_.extent);
  Grow(x, y, &header_.extent);
}

// Repeats the first point when the last differs in any bit, so 0.0 and -0.0 count as different; an
// empty ring is left alone. An open ring A, B, C becomes A, B, C, A. The size is tested after
// that: 16383 open points become 16384 and count as large.
void AobCompiler::CloseRing() {
  if (ringPoints_ > 0 && (std::memcmp(&ringFirst_.x, &last_.x, 4) != 0 ||
                          std::memcmp(&ringFirst_.y, &last_.y, 4) != 0))
    AddPolygonPoint(ringFirst_.x, ringFirst_.y);
  if (ringPoints_ > kAobMaxRing) {
    ++largeRings_;
    smallestLarge_ = std::min<long>(smallestLarge_, ringPoints_);
    largestLarge_ = std::max<long>(largestLarge_, ringPoints_);
  }
}

// Separates rings by a pair of FLT_MAX. The pair counts in polygonPoints_, which is the number of
// stored pairs, but bypasses AddPolygonPoint and so stays out of the extents. Two open triangles
// make 4 + 1 + 4 = 9 pairs.
int AobCompiler::PolygonBreak() {
  CloseRing();
  AobBytes p;
  p.F32(FLT_MAX);
  p.F32(FLT_MAX);
  Write(p);
  ++polygonPoints_;
  ringPoints_ = 0;
  hadBreak_ = true;
  return 1;
}

int AobCompiler::PolygonEnd() {
  int need = polyStyles_[polygon_.style].filled ? 3 : 2;
  if (polygonPoints_ < need) {
    int r = Report("Error: too few points (" + std::to_string(polygonPoints_) +
                       "): need 2 or more (3 if filled)",
                   true);
    if (r != kCancelled) return r;
    // Drop the polygon: the file ends at its tag again, and what it counted is undone.
    Flush();
    // ftruncate works below the stream's buffer, so pending_ and that buffer are emptied first;
    // otherwise bytes of the polygon could be written after the cut. The seek then puts the stream
    // at the new end.
    std::fflush(out_);
    if (ftruncate(fileno(out_), polygon_.tag) != 0 || std::fseek(out_, polygon_.tag, SEEK_SET) != 0)
      writeFailed_ = true;
    header_.extent = polygon_.savedExtent;
    polyStyles_[polygon_.style].used = polygon_.savedUsed;
    state_ = State::Top;
    return kCancelled;
  }
  // With a #Break the last ring is closed like those before it. Without one the points stay as
  // they were read, open or closed, and just the size is tested.
  if (hadBreak_)
    CloseRing();
  else if (ringPoints_ > kAobMaxRing) {
    ++largeRings_;
    smallestLarge_ = std::min<long>(smallestLarge_, ringPoints_);
    largestLarge_ = std::max<long>(largestLarge_, ringPoints_);
  }
  header_.longestPolygon = std::max<std::int32_t>(header_.longestPolygon, polygonPoints_);
  ++header_.polygons;
  if (!polygon_.id.empty()) ++header_.withId;
  // WritePolygonHeader jumps back to the tag, so the end is kept and restored; otherwise the next
  // record would overwrite these points.
  long long here = Tell();
  WritePolygonHeader(polygonPoints_);
  std::fseek(out_, static_cast<long>(here), SEEK_SET);
  state_ = State::Top;
  return 1;
}

// Fills in the fields behind the tag byte. h.Write goes straight to out_, past pending_, so the
// flush must come first. The caller has to restore the position.
void AobCompiler::WritePolygonHeader(std::int32_t count) {
  Flush();
  std::fseek(out_, polygon_.tag + 1, SEEK_SET);
  AobBytes h;
  // The sign tells whether an id follows: style 5 is stored as 5 without an id and as -6 with one.
  // The extra 1 lets style 0 be marked too, as -1.
  h.I16(polygon_.id.empty() ? polygon_.style : -polygon_.style - 1);
  h.I32(count);
  h.F32(polygon_.step);
  WorldRect e = polygon_.extent;
  if (count == 0) e = {};
  h.F32(e.xmin);
  h.F32(e.xmax);
  h.F32(e.ymin);
  h.F32(e.ymax);
  if (!polygon_.id.empty()) h.Chars(polygon_.id, kAobIdSize);
  if (!h.Write(out_)) writeFailed_ = true;
}

int AobCompiler::BlockEnd() {
  if (blockPoints_ == 0)
    return Report("Error: there are no points in the '" + pointStyles_[blockStyle_].name +
                  "' point block");
  state_ = State::Top;
  return 1;
}

// Looks an id up so that problems land in the error file; each path returns true, so a lookup does
// not stop the compile. The question comes once per compile, and a No switches verification off
// for the rest of it.
bool AobCompiler::CheckAoi(const std::string& id, const std::string& description) {
  if (!options_.verifyAoi || !PickHasInfoAction(id.c_str())) return true;
  if (!aoiAsked_) {
    aoiAsked_ = true;
    if (sink_.ask) {
      std::string q =
          std::string("This .aob file contains references to keys in a .aoi text file\n") +
          "Kestrov can verify these references now while compiling\n" +
          "(recommended, but slow) or it can ignore them.\n\n" +
          "If you don't verify them now, the only way to verify them\n" +
          "is to 'pick' every feature later (tedious).\n\n" +
          "Do you want Kestrov to verify these references now ?";
      if (!sink_.ask("Verify .aoi References", q)) {
        options_.verifyAoi = FALSE;
        return true;
      }
    }
  }
  PickActionList list;
  if (PickActionsParse(&list, infoPath_.c_str(), id.c_str()) < 0) return true;
  LPCSTR key = PickActionsInfoKey(&list);
  if (!key) return true;
  if (!errorStream_) errorStream_ = FileOpen(errorPath_.c_str(), "w");
  if (!errorStream_) return true;
  LPSTR text =
      AoiReadSection(nullptr, PickActionsInfoFile(&list), key, description.c_str(), errorStream_);
  // The section's text is not needed here, just what the lookup wrote to errorStream_.
  MemFree(text);
  return true;
}

// An error file that stayed empty is deleted; one with content is kept and flagged in aoiErrors_.
int AobCompiler::Finished() {
  if (errorStream_) {
    bool empty = std::ftell(errorStream_) == 0;
    std::fclose(errorStream_);
    errorStream_ = nullptr;
    if (empty)
      unlink(errorPath_.c_str());
    else {
      aoiErrors_ = true;
      if (options_.report)
        Warn("Warning: non-fatal polygon id lookup error(s)",
             "Polygon Info File: " + infoPath_ + "\nError File: " + errorPath_);
    }
  }
  return 1;
}

bool AobCompiler::Finish() {
  if (header_.polygons + header_.texts + header_.points == 0) {
    if (options_.report)
      Warn(input_.c_str(), "Warning: there are no polygons, points or text items in this file");
    header_.extent = {0, 0, 0, 0};
  }
  if (options_.report && largeRings_) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "%ld polygon segment%s ha%s [%ld - %ld] points\nWindows can not display "
                  "polygons\nhaving more than %d points",
                  largeRings_, largeRings_ == 1 ? "" : "s", largeRings_ == 1 ? "s" : "ve",
                  smallestLarge_, largestLarge_, kAobMaxRing);
    Warn("Some polygons are too large to display!", text);
  }
  WorldRect& e = header_.extent;
  // Gives an extent without width or height some size. A single point at x = 1000 becomes 1000 to
  // 6000; in a geographic file 0.1 degree is added, in radians, because the conversion to degrees
  // follows.
  float widen = geographic_ ? static_cast<float>(0.1 / kRadToDeg) : 5000.0f;
  if (!(e.xmax > e.xmin)) e.xmax = e.xmin + widen;
  if (!(e.ymax > e.ymin)) e.ymax = e.ymin + widen;
  if (geographic_) {
    e.xmin = static_cast<float>(e.xmin * kRadToDeg);
    e.xmax = static_cast<float>(e.xmax * kRadToDeg);
    e.ymin = static_cast<float>(e.ymin * kRadToDeg);
    e.ymax = static_cast<float>(e.ymax * kRadToDeg);
  }
  long long end = Tell();
  header_.endOfRecords = 0;
  WarnUnused();
  if (!FinishTables(end)) return false;
  Flush();
  // The header goes over the placeholder from Run, so it must encode to the same length, or it
  // would run into what follows.
  std::fseek(out_, kAobHeaderOffset, SEEK_SET);
  AobBytes h;
  AobEncodeHeader(header_, &h);
  Write(h);
  Flush();
  Finished();
  if (writeFailed_) {
    Box("Error: while writing output file", "");
    failure_.text = "Error: while writing output file";
    return false;
  }
  return true;
}
