// What the stacked-profile sources share: the open survey layer and the range helpers.
#pragma once

#include <memory>

#include "layers/fdl.h"
#include "library/bytes.h"
#include "survey_lines/sld.h"
#include "survey_lines/stp.h"

// The listed survey layer with its file open for reading; a failed read is reported once,
// naming the file.
struct StpSurvey {
  FdlEntry* entry = nullptr;
  const SldHeader* header = nullptr;
  const SldVariable* vars = nullptr;
  std::unique_ptr<FileByteSource> file;
  SldStream stream;
  BOOL geographic = FALSE;
  int largestRate = 1;
  bool reported = false;

  BOOL Open();
  void Report();
};

void StpResetNode(StpLine* node);
BOOL StpNodeShown(const StpLine& node);

// Results of StpRangeFromPaper.
enum : int { kStpRangeNone = 0, kStpRangeSet = 1, kStpRangeTooFew = -1 };
// The first and last of n records whose paper X lies in [t1, t2]; -1, -1 when none, or when
// fewer than 3 (kStpRangeTooFew).
int StpRangeFromPaper(std::int32_t n, const float* paperX, float t1, float t2, std::int16_t* first,
                      std::int16_t* last);
// Profile X in metres (not yet on paper).
BOOL StpReadProfileXRaw(SldStream& stream, BOOL geographic, const SldLine& line,
                        const SldVariable* v, float* x, float* y, BOOL trueDistance);
