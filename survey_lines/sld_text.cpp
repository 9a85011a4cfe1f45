// What a survey-line-data file shows and assumes: the default attributes, the information
// text and the rows of the line list.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/files.h"
#include "library/msg.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/user.h"
#include "resources/strings_ids.h"
#include "survey_lines/sld.h"

namespace {

// Turns survey-line data into what the user sees and starts from: drawing defaults for a table of
// variables, a block of information text, and combo-box rows. The defaults read each variable's
// range and data class, so those must be filled in first. The list filler reads the lines in file
// order over one open stream and passes the date of the row before into the row formatter, so rows
// have to be made in sequence.
constexpr COLORREF kRed = 255;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;

bool IsBlank(const char* text) {
  for (; *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  return true;
}

void SetPens(PenRecord pens[3], COLORREF first) {
  SetPenRecord(&pens[0], first, 0);
  SetPenRecord(&pens[1], kWhite, 0);
  SetPenRecord(&pens[2], kBlack, 0);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Two passes: the first only measures, the second writes. The first uses up its argument list,
// hence the copy. A formatting error gives an empty string, and the extra byte in the second call
// is the terminator that std::string keeps past its end.
std::string Format(const char* format, ...) {
  va_list args, copy;
  va_start(args, format);
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(std::size_t(n > 0 ? n : 0), '\0');
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return out;
}

}  // namespace

// A range that crosses zero keeps level 0 and takes an eighth of its span as scale: -100 to 300
// gives 50. Any other range takes a quarter of the span and shifts its minimum to zero: 200 to 600
// gives scale 100 and level -200.
void SldVarScaleFromRange(float* scale, float* level, const FloatRange& range) {
  if (range.max > 0 && range.min < 0) {
    *scale = float((range.max - range.min) * 0.5 / 4.0);
    *level = 0;
  } else {
    *scale = float((range.max - range.min) / 4.0);
    *level = -range.min;
  }
}

void SldApplyDefaultAttributes(SldVariable* table, int count) {
  for (int k = 0; k < count; ++k) {
    SldVariable& v = table[k];
    v.number = 0;
    // The table starts with X and Y, so count includes them and measured variables begin at index
    // 2.
    if (k < 2) {
      v.drawn = 1;
      SetPens(v.profilePens, kRed);
      v.stacked = 0;
      v.order = 0;
    } else {
      v.drawn = 0;
      SetPens(v.profilePens, kBlack);
      v.stacked = 1;
      v.order = std::int16_t(k);
      SldVarScaleFromRange(&v.profileScale, &v.profileLevel, v.range);
      v.stackFilter.plotMode = v.dataClass == kSldClassR ? 1 : 0;
    }
    SetPens(v.stackPens, kBlack);
  }
}

std::string SldFormatInfoText(const std::uint16_t version[2], const SldHeader& h, BOOL geographic,
                              const WorldRect& e, LPCSTR currentProjection) {
  // One leading semicolon is dropped from the title before the blank test, so a lone ";" also
  // becomes "<untitled>".
  const char* title = h.title[0] == ';' ? h.title + 1 : h.title;
  if (IsBlank(title)) title = "<untitled>";
  const bool uses = geographic && currentProjection && !IsBlank(currentProjection);
  std::string xLabel, yLabel, unit, xRange, yRange;
  if (geographic) {
    xLabel = StrLoadResource(IDS_LONGITUDE);
    yLabel = StrLoadResource(IDS_LATITUDE);
    unit = StrLoadResource(IDS_DEGREES);
    xRange = Format("%g, %g", double(e.xmin), double(e.xmax));
    yRange = Format("%g, %g", double(e.ymin), double(e.ymax));
  } else {
    xLabel = StrLoadResource(IDS_EASTING);
    yLabel = StrLoadResource(IDS_NORTHING);
    unit = StrLoadResource(IDS_METRES);
    // The casts cut the fraction off metre extents: 431250.75 shows as 431250.
    xRange = Format("%ld, %ld", long(e.xmin), long(e.xmax));
    yRange = Format("%ld, %ld", long(e.ymin), long(e.ymax));
  }
  return Format(
      "File Version: %u.%u\nFile created: %s\nTitle: %s\nSource:  %s\nFlown by: %s\n"
      "No. of lines: %ld\nNo. of variables: %ld (+X & Y)\nTotal no. of points: %ld\n"
      "Longest line: %ld\nProjection: %s%s%s%s\n%s Extent: [%s] %s\n%s Extent: [%s] %s\n"
      "Flight line azimuth: %ld\nFlight line spacing: %ld (m)\nSample time: %ld (ms)\n",
      unsigned(version[0]), unsigned(version[1]), TimeFormatDateTime(h.created), title, h.source,
      h.flownBy, long(h.lines), long(h.variables), long(h.totalRecords), long(h.longestLine),
      h.projection, uses ? " (uses " : "", uses ? currentProjection : "", uses ? ")" : "",
      xLabel.c_str(), xRange.c_str(), unit.c_str(), yLabel.c_str(), yRange.c_str(), unit.c_str(),
      long(h.azimuth), long(h.lineSpacing), long(h.sampleTime));
}

std::string SldFormatLineRow(const SldLine& line, DateYmd* previous) {
  std::string row = Format("%-*s%5ld    ", 20, line.name, long(line.records));
  const DateYmd& d = line.start.date;
  // The ditto mark is padded to the ten characters of a written date, which keeps the time column
  // aligned.
  if (d.year == previous->year && d.month == previous->month && d.day == previous->day)
    row += "     \"    ";
  else
    row += Format("%4d.%02d.%02d", d.year, d.month, d.day);
  *previous = d;
  const TimeHms& t = line.start.time;
  return row + Format("   %2d:%02d:%04d", t.hour, t.minute, t.hundredths);
}

BOOL SldFileFillLineList(SldFile* file, HWND combo) {
  if (!file || !file->header || !SldFileOpenRead(file)) return FALSE;
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  // A start date no real survey has, so the first row shows its date in full.
  DateYmd previous{1, 1, 1};
  BOOL ok = TRUE;
  for (int i = 0; ok && i < file->header->lines; ++i) {
    SldLine line;
    // Index 0 positions at the first record; -1 then carries on from where the last read ended. A
    // failed read ends the loop but keeps the rows already added, and the stream is still closed
    // below.
    ok = SldFileReadLine(file, i == 0 ? 0 : -1, &line);
    if (ok) {
      std::string row = SldFormatLineRow(line, &previous);
      SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    }
  }
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  WndSetSystemFont(combo, 0, TRUE);
  SldFileCloseStream(file);
  return ok;
}
