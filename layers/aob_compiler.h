// The object compiler's state while it runs over one text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "layers/aob.h"
#include "layers/aob_private.h"
#include "layers/aob_text.h"
#include "library/patterns.h"

// Holds what one compile needs between lines: the reader, the output, the header being built, the
// style tables and the object that is open. Run drives it once from start to end; Pass moves
// state_ along and the handlers rely on it. Counters and extents grow while records are written,
// and the finishing methods use them to complete the file. An instance serves one text, since Run
// does not reset the members.
class AobCompiler {
 public:
  AobCompiler(const AobSink& sink, const AobOptions& options);
  ~AobCompiler();
  BOOL Run(LPCSTR input, LPCSTR output, AobResult* result);
  const AobError& failure() const { return failure_; }
  bool editRequested() const { return editRequested_; }

 private:
  enum class State { Top, Styles, Polygon, Points, RotPoints };
  static constexpr int kCancelled = 2;  // a dropped polygon: go on at top level

  // offset is the file position of the symbol's tag byte.
  struct Symbol {
    std::int32_t offset;
    std::string name;
  };
  // The polygon being read. tag is the file offset of its tag byte: the header is written just
  // behind it, and a dropped polygon is cut off there.
  struct Polygon {
    long long tag = 0;
    int style = 0;
    std::string id;
    float step = 0;
    WorldRect extent;
    // The file's extent and the style's used flag from before this polygon; PolygonEnd puts both
    // back when the polygon is dropped.
    WorldRect savedExtent;
    bool savedUsed = false;
  };

  // Reporting: Fail hands the error to the sink and returns its answer; Report returns what a
  // line parser returns (0, or kCancelled for a dropped polygon).
  int Fail(const std::string& text, bool tooFewPoints = false);
  int Report(const std::string& text, bool tooFewPoints = false);
  void Box(LPCSTR caption, const std::string& text);
  void Warn(LPCSTR caption, const std::string& text);
  int Misplaced();

  bool Write(const AobBytes& bytes);
  long long Tell();  // flushes first
  void Flush();
  static void Grow(float x, float y, WorldRect* rect);

  bool ScanSymbols(LPCSTR input);
  bool Pass();
  // Returns 1 to go on, 0 to stop, or kCancelled.
  int Line();
  int TopKeyword();
  int StyleKeyword();
  int Projection();
  int BeginSymbol();
  int EndStyleTable();
  int ReadPatternTable();
  int ParsePolyStyle();
  int ParseTextStyle();
  int ParsePointStyle();
  bool CheckName(const std::string& name, int limit, LPCSTR kind);

  int Object();
  int Text(const std::vector<std::string>& t, bool two);
  int Ellipse(const std::vector<std::string>& t, bool rectangle);
  int Point(const std::vector<std::string_view>& t, std::size_t at, int style, bool rotated);
  bool DataTokens();  // line_ into views_
  int BeginPolygon(const std::vector<std::string>& t);
  int PolygonPoint();
  int BlockPoint();
  int PolygonBreak();
  int PolygonEnd();
  int BlockEnd();
  void AddPolygonPoint(float x, float y);
  void CloseRing();
  void WritePolygonHeader(std::int32_t count);
  void Sizes(float* width, float* height) const;
  void Counted(long length);

  int FindPoly(const std::string& name, bool report);
  int FindText(const std::string& name, bool report);
  int FindPoint(const std::string& name, bool report);
  bool Same(const std::string& a, const std::string& b) const;
  int Unknown(const std::string& name, LPCSTR kind, long count, LPCSTR keyword);
  bool CheckId(const std::string& id, int limit);
  bool CheckAoi(const std::string& id, const std::string& description);

  bool Finish();
  void WarnUnused();
  bool FinishTables(long long end);
  bool WriteTables();
  bool BuildPercentiles(long long end);
  int Finished();

  // Held by reference, so the caller's sink must outlive the compiler.
  const AobSink& sink_;
  // A copy, because CheckAoi turns verifyAoi off after a No.
  AobOptions options_;
  AobLines lines_;
  // Borrowed from the writer in Run, which closes it; errorStream_ is the compiler's own.
  FILE* out_ = nullptr;
  FILE* errorStream_ = nullptr;
  std::string input_, errorPath_, infoPath_;
  std::string_view line_;  // the line being compiled, in the reader's buffer
  std::string keyword_, rest_;
  AobError failure_;
  bool editRequested_ = false;
  bool writeFailed_ = false;

  State state_ = State::Top;
  bool symbols_ = false;
  bool stylesDone_ = false;
  bool projectionSeen_ = false;
  bool geographic_ = false;
  bool caseSensitive_ = false;
  bool aoiAsked_ = false;
  bool aoiErrors_ = false;
  bool patternsDone_ = false;
  AobCoordForm form_;
  AobTransform transform_;
  double interpolate_ = 0;

  std::vector<std::string_view> views_;
  std::vector<std::string> owned_;
  AobBytes scratch_;
  std::vector<std::uint8_t> pending_;  // written bytes not yet handed to the stream
  AobHeader header_;
  std::vector<AobPolyStyle> polyStyles_;
  std::vector<AobTextStyle> textStyles_;
  std::vector<AobPointStyle> pointStyles_;
  std::vector<Symbol> directory_;
  // The number of #BeginSymbol lines that ScanSymbols counted.
  long symbolCapacity_ = 0;
  PatternTable patterns_;

  Polygon polygon_;
  // Stored pairs of the whole polygon, with closing points and break markers; ringPoints_ starts
  // again after a break.
  std::int32_t polygonPoints_ = 0;
  long ringPoints_ = 0;
  FloatPoint ringFirst_{}, last_{};
  bool hadBreak_ = false;
  int blockStyle_ = 0;
  long blockPoints_ = 0;

  long largeRings_ = 0;
  // Starting at opposite ends lets the first large ring set both: one ring of 20000 points gives
  // 20000 for each.
  long smallestLarge_ = LONG_MAX, largestLarge_ = 0;
};
