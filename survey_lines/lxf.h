// The flight-line text compiler: .lxf text into survey line data (.sld), in one pass over the
// text. The core reports through a sink (so that the build and tests run it without boxes); the
// dialog wrapper gives it the progress box, the message boxes and the information box.
//
// Refusals: the core hands every stop and warning to the sink; LxfCompile shows them in boxes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/types.h"
#include "survey_lines/sld.h"

struct ProgressDialog;

// What the core tells its caller. A stop ends the compilation (the output is not made); a
// warning only informs. Progress lines are 1 to 3, as in the progress box.
struct LxfSink {
  std::function<void(LPCSTR caption, const std::string& text)> stop;
  std::function<void(LPCSTR caption, const std::string& text)> warn;
  std::function<void(int line, const std::string& text)> show;
  // Polled after every keyword and before every variable's values with the input position;
  // FALSE cancels.
  std::function<BOOL(long long position)> poll;
};

// What a successful compilation made.
struct LxfResult {
  SldHeader header;
  std::int32_t variables = 0;  // X and Y counted
  std::int64_t size = 0;       // of the output, in bytes
};

// The largest count an i16 field of the output holds.
constexpr long kLxfMaxCount = 32767;

// The output path: the input's, only the extension changed to ".sld" (".SLD" when the input's
// extension is upper case).
std::string LxfOutputPath(LPCSTR input);

// Compiles input into output. The output is written beside its name and put in place only when
// complete and of the right size; on any stop or cancel an existing output stays as it was.
BOOL LxfCompileCore(LPCSTR input, LPCSTR output, const LxfSink& sink, LxfResult* result);

// The dialog wrapper: with a null input the input is chosen; 1 when an .sld file was made.
BOOL LxfCompile(HWND owner, LPCSTR input);
// The open dialog for the input; the dialog's result.
BOOL LxfChooseInput(HWND owner, LPSTR path, int size);

// The size a file of this description must have; variables counts X and Y.
std::int64_t LxfExpectedSize(const SldHeader& header, const SldVariable* table, int variables);
// Whether the file has the size that its description requires.
BOOL LxfCheckSize(LPCSTR path, const SldHeader& header, const SldVariable* table, int variables);
// 180 becomes 0; TRUE when the azimuth is invalid (below 0 or above 180).
BOOL LxfFixAzimuth(long* azimuth);
// A line's direction from the first and last defined values of variable (0 X, 1 Y); only while
// the direction is 0 and only for the variable its azimuth names (Y for 0, X otherwise).
void LxfSetDirection(SldLine* line, int variable, float first, float last, BOOL geographic);
ProgressDialog* LxfCloseProgress(ProgressDialog* progress);
void LxfWarnKeyword(HWND owner, LPCSTR line);
