// The object compiler: object text (.aob, .alc, .asy) into object files (.bob, .blc, .bsy), in
// one pass over the text, patching polygon headers, the header and the style tables in place.
// The core reports through a sink, so that the build and tests run it without boxes; the
// dialog wrapper gives it the progress box, the message boxes and the information box.
//
// Refusals: the core hands every error, warning and question to the sink; AobCompile shows
// them in boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "library/geometry.h"
#include "platform/types.h"

// Limits of one file: each style table stays within 64 KB.
constexpr int kAobMaxPolyStyles = 636;
constexpr int kAobMaxTextStyles = 949;
constexpr int kAobMaxPointStyles = 177;
constexpr int kAobMaxSymbols = 2621;
constexpr int kAobMaxRing = 16383;   // points of a ring that can still be drawn
constexpr int kAobMaxCount = 32767;  // 16-bit counts of the header saturate here

// One error of a compile: the file and line it was found on (an included file names itself).
struct AobError {
  std::string file;
  long line = 0;
  std::string text;           // the error; empty when an own box said it already
  std::string lineText;       // the line as read
  bool tooFewPoints = false;  // the caller may answer IDCANCEL: the polygon is dropped
};

struct AobSink {
  // IDYES (edit the file), IDNO, or for tooFewPoints IDCANCEL (drop the polygon, go on).
  std::function<int(const AobError& error)> error;
  // A box of its own (caption, text) that explains the error reported next.
  std::function<void(LPCSTR caption, const std::string& text)> box;
  std::function<void(LPCSTR caption, const std::string& text)> warn;
  // A Yes/No question; TRUE for Yes.
  std::function<BOOL(LPCSTR caption, const std::string& text)> ask;
  // Polled with the position in the input; FALSE cancels.
  std::function<BOOL(long long position)> poll;
  std::function<void(int line, const std::string& text)> show;  // progress lines 1-3
};

struct AobOptions {
  BOOL report = TRUE;         // warnings about an empty file, large rings, unused styles
  BOOL geochemistry = FALSE;  // ask whether to show only the first point style
  BOOL verifyAoi = TRUE;      // look "[i]" ids up in the .aoi file (asked once when sink.ask)
};

struct AobResult {
  std::string output, errorFile, infoFile;
  WorldRect extent;  // as stored: degrees for a geographic file
  long polygons = 0, texts = 0, points = 0, symbols = 0;
  bool geographic = false;
  bool aoiErrors = false;  // the .err file was kept
  AobError failure;        // the error that stopped the compile, when one did
};

// The output of an input: ".alc" gives ".blc", ".asy" ".bsy" (symbols set), anything else ".bob";
// the case of the input's extension is kept.
std::string AobOutputPath(LPCSTR input, bool* symbols);

// Compiles input into output (AobOutputPath's when null). The output is written beside its
// name and renamed over it when the compile succeeded; a failed compile leaves an old output
// as it was.
BOOL AobCompileCore(LPCSTR input, LPCSTR output, const AobSink& sink, const AobOptions& options,
                    AobResult* result);

// The dialog wrapper: progress box "Compiling ..." and every box; with report the information
// box of the new file. A progress suffix such as "2 of 5" goes into the caption.
BOOL AobCompile(HWND window, LPCSTR input, LPCSTR suffix, BOOL report, BOOL geochemistry);
// Menu command 801: choose files and compile each.
BOOL AobCompileFiles(HWND window);
BOOL AobChooseFiles(HWND window, LPSTR buffer, int size);
// The ".aoi" question is asked again at the next compile.
void AobRearmAoiVerify();
