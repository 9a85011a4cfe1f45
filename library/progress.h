// The progress box of long operations: a caption, three text lines, a percentage bar and
// Cancel. It disables its parent while up and lets messages flow when the work loop polls it.
#pragma once

#include <cstdarg>
#include <ctime>

#include "platform/types.h"

struct ProgressDialogWindow;

struct ProgressDialog {
  ProgressDialogWindow* window = nullptr;
  float total = 0;
  float position = 0;
  std::time_t startTime = 0;
  double elapsed = 0;
};

ProgressDialog* ProgNew(ProgressDialog* progress);
BOOL ProgStart(ProgressDialog* progress, HWND parent, float total, BOOL cancelAllowed,
               BOOL printer);
// Line 0 is the caption, lines 1 to 3 the text items; other lines are ignored.
void ProgSetText(ProgressDialog* progress, int line, LPCSTR format, ...)
    __attribute__((format(printf, 3, 4)));
void ProgSetTextV(ProgressDialog* progress, int line, LPCSTR format, va_list args);
void ProgClearText(ProgressDialog* progress);
void ProgStep(ProgressDialog* progress, float increment);
void ProgSetPosition(ProgressDialog* progress, float position);
BOOL ProgCheckCancel(ProgressDialog* progress);
void ProgFinish(ProgressDialog* progress);
LPCSTR ProgGetElapsedText(ProgressDialog* progress);
void ProgDelete(ProgressDialog* progress, int flags);
HWND ProgGetHwnd(const ProgressDialog* progress);

// Told TRUE when a box opens and FALSE when it closes. The program sets it to hold what other
// copies send (views, sizes, closes) while a long operation polls its box and so pumps.
using ProgHoldHook = void (*)(BOOL on);
void ProgSetHoldHook(ProgHoldHook hook);

// The whole percentage shown for a position; 0 for a total that is not positive.
int ProgPercent(float position, float total);
// How often the bar has been drawn since the box opened (tests of the redraw rule).
int ProgRedrawCount(const ProgressDialog* progress);
