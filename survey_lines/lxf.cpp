// The compiler's core: the three kinds of section of the text, the values streamed into the
// output, the records rewritten at the end and the size checked before the file is put in place.
#include "survey_lines/lxf.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "library/files.h"
#include "library/paths.h"
#include "library/projection.h"
#include "library/strings.h"
#include "survey_lines/lxf_text.h"

namespace {

// Compiles a flight-line text into a binary file in one pass, led by Compiler::Run: the header
// section, the variable section, then for each line a section and its block of values. Counts,
// ranges and offsets are known only after reading, so WriteProvisional first reserves their space
// with dummy records; ReadLineSection later rewrites each line's record, and Finish the header and
// variable table. A FALSE from a section method ends the run after the sink was told why, except
// on a cancel, which stays silent. LxfCompileCore owns both files and commits the output only
// after Run succeeds.
constexpr LPCSTR kPanic = "Panic";
constexpr LPCSTR kLongLat = "#LongLatDegrees";
constexpr std::size_t kTextField = 79;
constexpr std::size_t kNameField = 19;
constexpr std::size_t kChunk = 16384;  // values written at once
constexpr std::size_t kLongestValue = 100;

std::string Format(LPCSTR format, ...) __attribute__((format(printf, 1, 2)));
// Cuts the result at 1023 characters, so a long input line quoted in a message may arrive
// shortened.
std::string Format(LPCSTR format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The view need not end in a zero, so a copy goes to the C comparison; testing the length first
// spares that copy when the sizes differ.
bool Is(std::string_view keyword, LPCSTR name) {
  return keyword.size() == std::strlen(name) &&
         StrCompareNoCase(std::string(keyword).c_str(), name) == 0;
}

// The field must hold most + 1 bytes: a text of 100 characters with most = 79 leaves 79 characters
// and the zero at field[79].
void CopyField(char* field, const std::string& text, std::size_t most) {
  std::size_t n = std::min(text.size(), most);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Two separate tests, because the first value put into kEmptyRange must set both ends: with 5.0,
// min drops from FLT_MAX to 5 and max rises from -FLT_MAX to 5.
void Widen(FloatRange* range, float value) {
  if (value < range->min) range->min = value;
  if (value > range->max) range->max = value;
}

constexpr FloatRange kEmptyRange{FLT_MAX, -FLT_MAX};

// Applied as offset + value * scale; the defaults leave the values of a variable without
// #var_Transform unchanged.
struct Transform {
  float scale = 1;
  float offset = 0;
};

// One compilation.
class Compiler {
 public:
  Compiler(LPCSTR input, LPCSTR output, const LxfSink& sink)
      : input_(input), output_(output), sink_(sink) {}
  BOOL Run(FILE* in, FILE* out, LxfResult* result);

 private:
  BOOL Stop(const std::string& text) {
    if (sink_.stop) sink_.stop(kPanic, text);
    return FALSE;
  }
  BOOL Near(const std::string& text) {
    if (sink_.stop && text_->line() > 0)
      sink_.stop("Error",
                 Format("NEAR line %ld of file %s:\n%s", text_->line(), input_, text.c_str()));
    else if (sink_.stop)
      sink_.stop("Error", text);
    return FALSE;
  }
  // Called after NextLine or NextToken has failed. A plain end of the text is what remains when
  // neither of the reader's flags is set.
  BOOL EndOfText() {
    if (text_->tooLong())
      return Near(Format("a line longer than %d characters", int(kLxfLineLimit)));
    if (text_->failed()) return Near("read error");
    return Near("unexpected end of file");
  }
  void Show(int line, const std::string& text) {
    if (sink_.show) sink_.show(line, text);
  }
  // A cancel returns FALSE without calling stop. cancelled_ remembers it, so that callers of
  // Keyword do not report it as an unexpected end of the text.
  BOOL Poll() {
    if (!sink_.poll || sink_.poll(text_->position())) return TRUE;
    cancelled_ = TRUE;
    return FALSE;
  }
  void Warn(LPCSTR caption, const std::string& text) {
    if (sink_.warn) sink_.warn(caption, text);
  }
  void WarnKeyword(const std::string& line) {
    Warn("Warning: unknown LXF keyword",
         Format("%s is not a valid LXF keyword & will be ignored", line.c_str()));
  }
  BOOL Keyword(BOOL keywordOnly, std::string* line);
  BOOL Value(std::string* line, BOOL allowHash = FALSE);
  BOOL ValueLong(long* out);

  BOOL ReadHeader();
  BOOL HeaderKeyword(std::string_view keyword, const std::string& line);
  BOOL ReadVariables();
  BOOL VariableKeyword(std::string_view keyword, const std::string& line);
  BOOL WriteProvisional();
  BOOL ReadLineSection(int index);
  BOOL LineKeyword(std::string_view keyword, const std::string& line, SldLine* record);
  BOOL ReadValues(int variable, SldLine* record);
  BOOL Flush();
  BOOL Finish(LxfResult* result);
  BOOL WriteFailed(LPCSTR what) {
    if (sink_.stop)
      sink_.stop("Error: can't write output file",
                 Format("%s\nwhile writing %s", output_.c_str(), what));
    return FALSE;
  }

  LPCSTR input_;
  std::string output_;
  // Held by reference, and input_ as a bare pointer, so both must outlive the compiler.
  const LxfSink& sink_;
  std::unique_ptr<LxfText> text_;
  FILE* out_ = nullptr;
  BOOL cancelled_ = FALSE;

  SldHeader header_;
  BOOL geographic_ = FALSE;
  // -1 means that the keyword has not been seen, which ReadHeader refuses.
  long nLine_ = -1, nVariable_ = -1;
  BOOL haveAzimuth_ = FALSE, haveSampleTime_ = FALSE, haveSpacing_ = FALSE;
  BOOL haveProjection_ = FALSE;
  std::vector<SldVariable> variables_;
  std::vector<Transform> transforms_;
  BOOL haveUndefined_ = FALSE, haveIdent_ = FALSE, haveShort_ = FALSE, haveLong_ = FALSE,
       haveUnits_ = FALSE;
  // The sum of the sample rates, that is, the floats one record takes: rates 1, 1 and 10 make 12.
  std::int64_t slotsPerRecord_ = 0;

  // Not reset between line sections, so an #offset_GridLine stays in force for later lines until
  // another replaces it.
  long gridOffset_ = 0;
  BOOL haveName_ = FALSE, haveNpt_ = FALSE, haveTime_ = FALSE;
  // Byte offset of the first line record; record i lies kSldLineSize * i further on.
  std::int64_t lineRecordsAt_ = 0;
  // Byte offset just past the values of the last finished line, where the next line's values
  // begin.
  std::int64_t valuesEnd_ = 0;
  std::int32_t total_ = 0;
  std::int16_t longest_ = 0;
  std::vector<float> chunk_;
};

// FALSE has three causes: the end of the text, a reading fault or a cancel. Callers look at
// cancelled_ first and leave the other two to EndOfText.
BOOL Compiler::Keyword(BOOL keywordOnly, std::string* line) {
  if (!text_->NextLine(keywordOnly, line)) return FALSE;
  return Poll();
}

// A keyword's value: the next line; a keyword line there means the value is missing.
BOOL Compiler::Value(std::string* line, BOOL allowHash) {
  if (!text_->NextLine(FALSE, line)) return EndOfText();
  // front() needs a line that is not empty, which NextLine has to deliver. allowHash is for
  // #Projection, whose value may itself start with '#'.
  if (!allowHash && line->front() == '#')
    return Near(*line + "\n(a value is missing before this keyword)");
  return TRUE;
}

BOOL Compiler::ValueLong(long* out) {
  std::string line;
  if (!Value(&line)) return FALSE;
  if (!LxfParseLong(line, out)) return Near(line);
  return TRUE;
}

BOOL Compiler::Run(FILE* in, FILE* out, LxfResult* result) {
  text_ = std::make_unique<LxfText>(in);
  out_ = out;
  chunk_.reserve(kChunk);
  if (!ReadHeader() || !ReadVariables() || !WriteProvisional()) return FALSE;
  for (int i = 0; i < nLine_; ++i)
    if (!ReadLineSection(i)) return FALSE;
  return Finish(result);
}

BOOL Compiler::ReadHeader() {
  std::string line;
  // A text that ends without #End also leaves this loop: the checks below then name a missing
  // keyword, and if none is missing ReadVariables meets the end of the text.
  while (Keyword(TRUE, &line)) {
    std::string_view keyword = LxfKeyword(line);
    if (Is(keyword, "#End")) break;
    Show(2, std::string(keyword));
    if (!HeaderKeyword(keyword, line)) return FALSE;
  }
  // Tested first, since after a cancel the checks below would report keywords as missing that were
  // merely not reached.
  if (cancelled_) return FALSE;
  if (text_->tooLong() || text_->failed()) return EndOfText();
  if (!haveAzimuth_) return Stop("missing #Azimuth");
  if (!haveSampleTime_) return Stop("missing #SampleTime");
  if (!haveSpacing_) return Stop("missing #LineSpacing");
  if (nLine_ < 0) return Stop("missing #NLine");
  if (nVariable_ < 0) return Stop("missing #NVariable");
  if (!haveProjection_) return Stop("missing #Projection");
  return TRUE;
}

BOOL Compiler::HeaderKeyword(std::string_view keyword, const std::string& line) {
  std::string value;
  long number = 0;
  if (Is(keyword, "#Title") || Is(keyword, "#DataSource") || Is(keyword, "#FlownBy") ||
      Is(keyword, "#Comment")) {
    if (!Value(&value)) return FALSE;
    char* field = Is(keyword, "#Title")        ? header_.title
                  : Is(keyword, "#DataSource") ? header_.source
                  : Is(keyword, "#FlownBy")    ? header_.flownBy
                                               : header_.comments[0];
    // A repeated keyword overwrites the earlier text, so of several #Comment values the last one
    // stays in comments[0].
    CopyField(field, value, kTextField);
    Show(Is(keyword, "#Title") ? 1 : 3, field);
  } else if (Is(keyword, "#DateCreated")) {
    long f[6];
    if (!Value(&value)) return FALSE;
    if (!LxfParseLongs(value, f, 6) || f[0] < 0 || f[0] > 9999 || f[1] < 1 || f[1] > 12 ||
        f[2] < 1 || f[2] > 31 || f[3] < 0 || f[3] > 23 || f[4] < 0 || f[4] > 59 || f[5] < 0 ||
        f[5] > 59)
      return Near(value);
    header_.created.date = {std::int16_t(f[0]), std::int16_t(f[1]), std::int16_t(f[2])};
    // The last time field counts hundredths of a second: 45 in the text is stored as 4500.
    header_.created.time = {std::int16_t(f[3]), std::int16_t(f[4]), std::int16_t(f[5] * 100)};
    Show(3, Format("Date LXF Created: %s", value.c_str()));
  } else if (Is(keyword, "#Azimuth")) {
    if (!ValueLong(&number)) return FALSE;
    // LxfFixAzimuth changes number in place, so 180 is stored and shown as 0.
    if (LxfFixAzimuth(&number)) return Stop("invalid #Azimuth");
    header_.azimuth = std::int16_t(number);
    haveAzimuth_ = TRUE;
    Show(3, Format("%ld degrees", number));
  } else if (Is(keyword, "#LineSpacing") || Is(keyword, "#SampleTime")) {
    bool spacing = Is(keyword, "#LineSpacing");
    if (!ValueLong(&number)) return FALSE;
    if (number < 0 || number > kLxfMaxCount)
      return Stop(Format("invalid %s value: must be 0 to %ld",
                         spacing ? "#LineSpacing" : "#SampleTime", kLxfMaxCount));
    (spacing ? header_.lineSpacing : header_.sampleTime) = std::int16_t(number);
    (spacing ? haveSpacing_ : haveSampleTime_) = TRUE;
    Show(3, Format(spacing ? "Flight Line Spacing: %ld (m)" : "Sample Time: %ld (ms)", number));
  } else if (Is(keyword, "#NLine")) {
    if (!ValueLong(&number)) return FALSE;
    if (number < 1 || number > kLxfMaxCount)
      return Stop(Format("invalid #NLine value: must be 1 to %ld", kLxfMaxCount));
    nLine_ = number;
    Show(3, Format("No. of Flight Lines: %ld", number));
  } else if (Is(keyword, "#NVariable")) {
    if (!ValueLong(&number)) return FALSE;
    if (number < 2) return Stop("invalid #NVariable value: must be at least 2 (x & y)");
    if (number > kLxfMaxCount)
      return Stop(Format("invalid #NVariable value: must be at most %ld", kLxfMaxCount));
    nVariable_ = number;
    Show(3, Format("No. of Variables: %ld (including (x,y)", number));
  } else if (Is(keyword, "#Projection")) {
    if (!Value(&value, TRUE)) return FALSE;
    if (Is(LxfKeyword(value), kLongLat)) {
      ProjSetGeographic(header_.projection);
      geographic_ = TRUE;
    } else {
      // Zero-filled and copied whole, so header_.projection keeps nothing of an earlier value. A
      // geographic text is refused here because that case must come through #LongLatDegrees, the
      // branch that sets geographic_ for the conversion to radians.
      char text[kSldProjectionSize] = {};
      CopyField(text, value, kSldProjectionSize - 1);
      if (!ProjNormalizeText(text) || ProjIsGeographic(text) || !ProjCheckText(text))
        return Stop(Format("Invalid projection: '%s'. If geographic, only %s is permitted",
                           value.c_str(), kLongLat));
      std::memcpy(header_.projection, text, sizeof text);
      geographic_ = FALSE;
    }
    haveProjection_ = TRUE;
    Show(3, header_.projection);
  } else if (Is(keyword, "#LXFVersion")) {
    // Checked and shown only; the version does not change how the text is read.
    long v[2];
    if (!Value(&value)) return FALSE;
    if (!LxfParseLongs(value, v, 2) || v[0] < 0 || v[1] < 0) return Near(value);
    Show(3, Format("LXF File Version: %u.%u", unsigned(v[0]), unsigned(v[1])));
  } else if (Is(keyword, "#SelectRange")) {
    float r[4];
    if (!Value(&value)) return FALSE;
    if (!LxfParseFloats(value, r, 4)) return Near(value);
    Show(3, Format("Longitude: [%g,%g], Latitude: [%g,%g]", r[0], r[1], r[2], r[3]));
  } else {
    WarnKeyword(line);
  }
  return TRUE;
}

BOOL Compiler::ReadVariables() {
  // Indexes 0 and 1 are X and Y in both tables, whatever data class the text gives them.
  variables_.assign(std::size_t(nVariable_), SldVariable());
  transforms_.assign(std::size_t(nVariable_), Transform());
  for (long i = 0; i < nVariable_; ++i) {
    variables_[i].range = kEmptyRange;
    variables_[i].number = std::int16_t(i + 1);
  }
  std::string line;
  for (;;) {
    if (!Keyword(TRUE, &line)) return cancelled_ ? FALSE : EndOfText();
    std::string_view keyword = LxfKeyword(line);
    if (Is(keyword, "#End")) break;
    Show(2, std::string(keyword));
    if (!VariableKeyword(keyword, line)) return FALSE;
  }
  // #var_DataClass, #var_SampleRate and #var_Transform may be left out; the defaults of the two
  // tables then apply.
  if (!haveUndefined_) return Stop("missing #var_Undefined");
  if (!haveIdent_) return Stop("missing #var_Ident");
  if (!haveShort_) return Stop("missing #var_ShortName");
  if (!haveLong_) return Stop("missing #var_LongName");
  if (!haveUnits_) return Stop("missing #var_Units");
  slotsPerRecord_ = 0;
  for (const SldVariable& v : variables_) slotsPerRecord_ += v.sampleRate;
  // The first value slots of the records are 16-bit.
  if (slotsPerRecord_ - variables_.back().sampleRate > kLxfMaxCount)
    return Stop(Format("invalid #var_SampleRate values: together more than %ld values per record",
                       kLxfMaxCount));
  return TRUE;
}

BOOL Compiler::VariableKeyword(std::string_view keyword, const std::string& line) {
  enum Kind {
    kClass,
    kUndefined,
    kIdent,
    kShort,
    kLong,
    kUnits,
    kSkip,
    kRate,
    kTransform,
    kUnknown
  };
  Kind kind = Is(keyword, "#var_DataClass")                                   ? kClass
              : Is(keyword, "#var_Undefined")                                 ? kUndefined
              : Is(keyword, "#var_Ident")                                     ? kIdent
              : Is(keyword, "#var_ShortName")                                 ? kShort
              : Is(keyword, "#var_LongName")                                  ? kLong
              : Is(keyword, "#var_Units")                                     ? kUnits
              : Is(keyword, "#var_SourceFile") || Is(keyword, "#var_Comment") ? kSkip
              : Is(keyword, "#var_SampleRate")                                ? kRate
              : Is(keyword, "#var_Transform")                                 ? kTransform
                                                                              : kUnknown;
  if (kind == kUnknown) {
    WarnKeyword(line);
    return TRUE;
  }
  std::string value;
  // Takes one value per variable in table order, so after a short list Value meets the next
  // keyword and refuses it. #var_SourceFile and #var_Comment must have their values too, though
  // these are dropped.
  for (long i = 0; i < nVariable_; ++i) {
    SldVariable& v = variables_[i];
    if (!Value(&value)) return FALSE;
    switch (kind) {
      case kClass: {
        static const char kLetters[] = "XYZRMVEG";
        static const std::int16_t kClasses[] = {1, 2, 3, 4, 5, 6, 7, 10};
        char letter = char(std::toupper(static_cast<unsigned char>(value[0])));
        const char* at = std::strchr(kLetters, letter);
        // strchr also finds the terminating zero, which would give index 8 in a table of 8;
        // testing letter rules that out. A 'g' becomes 'G', index 7, class 10.
        if (at && letter) {
          v.dataClass = kClasses[at - kLetters];
        } else {
          v.dataClass = kSldClassNone;
          Warn("Warning: unknown data class",
               Format("%s\n'%c' is an unknown value for keyword %s\nIt will be ignored.  Valid "
                      "values are X,Y,Z,R,M,V,E,G",
                      value.c_str(), value[0], "#var_DataClass"));
        }
        break;
      }
      case kUndefined:
        if (!LxfParseFloat(value, &v.dummy)) return Near(value);
        break;
      case kIdent: CopyField(v.identifier, value, kTextField); break;
      case kShort: CopyField(v.shortName, value, kTextField); break;
      case kLong: CopyField(v.longName, value, kTextField); break;
      case kUnits:
        if (value.find("feet") != std::string::npos) return Stop("feet are not allowed");
        CopyField(v.units, value, kTextField);
        break;
      case kRate: {
        long rate = 0;
        if (!LxfParseLong(value, &rate)) return Near(value);
        if (i < 2 && rate != 1) return Stop("invalid #var_SampleRate value: must be 1 for x & y");
        if (rate < 1 || rate > kLxfMaxCount)
          return Stop(Format("invalid #var_SampleRate value: must be 1 to %ld", kLxfMaxCount));
        v.sampleRate = std::int16_t(rate);
        break;
      }
      case kTransform: {
        float t[2];
        if (!LxfParseFloats(value, t, 2)) return Near(value);
        transforms_[i] = {t[0], t[1]};
        break;
      }
      default: break;
    }
  }
  // Set only after the loop, when each variable has had its value.
  if (kind == kUndefined) haveUndefined_ = TRUE;
  if (kind == kIdent) haveIdent_ = TRUE;
  if (kind == kShort) haveShort_ = TRUE;
  if (kind == kLong) haveLong_ = TRUE;
  if (kind == kUnits) haveUnits_ = TRUE;
  return TRUE;
}

BOOL Compiler::WriteProvisional() {
  Show(1, Format("Output File: %s", output_.c_str()));
  header_.lines = std::int16_t(nLine_);
  // X and Y are left out of the header's count but have table entries: with nVariable_ = 5 the
  // header says 3 and 5 variable records are written.
  header_.variables = std::int16_t(nVariable_ - 2);
  if (!SldWriteVersion(out_, kSldMajorWritten, kSldMinorWritten) ||
      !SldWriteHeader(out_, kSldMajorWritten, header_) || !SldWriteFlag(out_, 0) ||
      !SldWriteVariables(out_, kSldMajorWritten, variables_.data(), int(nVariable_)))
    return WriteFailed("dummy variable info");
  // The 2 is the flag between header and variables. The sum must match the bytes just written,
  // because ReadLineSection seeks by it.
  lineRecordsAt_ =
      kSldVersionSize + kSldHeaderSize + 2 + std::int64_t(kSldVariableSize) * nVariable_;
  // Dummy records hold the space, so that values can be appended behind them before any line's own
  // record is complete.
  SldLine provisional;
  for (long i = 0; i < nLine_; ++i)
    if (!SldWriteLine(out_, kSldMajorWritten, provisional)) return WriteFailed("dummy line desc");
  valuesEnd_ = lineRecordsAt_ + std::int64_t(kSldLineSize) * nLine_;
  return TRUE;
}

BOOL Compiler::ReadLineSection(int index) {
  SldLine record;
  // Defaults for the keywords a section may omit. Direction 0 means undecided and lets
  // LxfSetDirection derive it from the values.
  record.startRecord = 1;
  record.type = -1;
  record.direction = 0;
  record.number = 0;
  record.azimuth = header_.azimuth;
  haveName_ = haveNpt_ = haveTime_ = FALSE;
  std::string line;
  for (;;) {
    if (!Keyword(TRUE, &line)) return cancelled_ ? FALSE : EndOfText();
    std::string_view keyword = LxfKeyword(line);
    if (Is(keyword, "#End")) break;
    if (!LineKeyword(keyword, line, &record)) return FALSE;
  }
  if (!haveName_) return Stop("missing #line_Name");
  if (!haveNpt_) return Stop("missing #line_Npt");
  if (!haveTime_) return Stop("missing or invalid #line_TimeStart");
  // Computed in 64 bits before any value is read: 100 records of 12 slots take 4 * 100 * 12 = 4800
  // bytes. An end within INT32_MAX lets dataOffset be an int32 and the fseek offsets fit a 32-bit
  // long.
  std::int64_t end = valuesEnd_ + 4 * std::int64_t(record.records) * slotsPerRecord_;
  if (end > INT32_MAX) return Stop("the output file would be larger than 2 GB");
  record.dataOffset = std::int32_t(valuesEnd_);
  Show(2, Format("Line %ld of %ld: '%s' (%ld points)", long(index + 1), nLine_, record.name,
                 long(record.records)));
  // The values lie by variable, not by record: all of the line's X, then all of its Y, and so on.
  for (long v = 0; v < nVariable_; ++v) {
    const SldVariable& var = variables_[v];
    Show(3, Format("variable %ld of %ld (%s): %s...", v + 1, nVariable_, var.identifier,
                   var.shortName));
    if (!Poll()) return FALSE;
    if (!ReadValues(int(v), &record)) return FALSE;
  }
  // Must come before the seek: values still in chunk_ would otherwise be written over what follows
  // the line record.
  if (!Flush()) return FALSE;
  valuesEnd_ = end;
  // Rewrites the record in its reserved place, then returns to the end, where the next line's
  // values are appended.
  if (std::fseek(out_, long(lineRecordsAt_ + std::int64_t(kSldLineSize) * index), SEEK_SET) != 0 ||
      !SldWriteLine(out_, kSldMajorWritten, record) ||
      std::fseek(out_, long(valuesEnd_), SEEK_SET) != 0)
    return WriteFailed("a line record");
  if (record.records > longest_) longest_ = record.records;
  // Fits an int32: at most 32767 lines of 32767 records make 1073676289.
  total_ += record.records;
  return TRUE;
}

BOOL Compiler::LineKeyword(std::string_view keyword, const std::string& line, SldLine* record) {
  long number = 0;
  std::string value;
  if (Is(keyword, "#line_Name")) {
    if (!Value(&value)) return FALSE;
    // "0012" becomes "12" and "000" becomes "0"; "L0012" has a letter and stays as it is.
    if (value.find_first_not_of("0123456789") == std::string::npos) {
      std::size_t first = value.find_first_not_of('0');  // the value as "%ld", of any length
      value = first == std::string::npos ? "0" : value.substr(first);
    }
    CopyField(record->name, value, kNameField);
    haveName_ = TRUE;
  } else if (Is(keyword, "#line_TimeStart")) {
    long f[6];
    if (!Value(&value)) return FALSE;
    // A bad time is not refused here but clears haveTime_, and ReadLineSection stops at #End
    // unless a later #line_TimeStart of the section is valid. The last field is already in
    // hundredths of a second, 0 to 5999.
    haveTime_ = LxfParseLongs(value, f, 6) && f[0] >= 0 && f[0] <= 9999 && f[1] >= 1 &&
                f[1] <= 12 && f[2] >= 1 && f[2] <= 31 && f[3] >= 0 && f[3] <= 23 && f[4] >= 0 &&
                f[4] <= 59 && f[5] >= 0 && f[5] < 6000;
    if (haveTime_) {
      record->start.date = {std::int16_t(f[0]), std::int16_t(f[1]), std::int16_t(f[2])};
      record->start.time = {std::int16_t(f[3]), std::int16_t(f[4]), std::int16_t(f[5])};
    }
  } else if (Is(keyword, "#offset_GridLine") || Is(keyword, "#line_StartRecord") ||
             Is(keyword, "#line_Npt") || Is(keyword, "#line_GridLine") ||
             Is(keyword, "#line_Type") || Is(keyword, "#line_Direction") ||
             Is(keyword, "#line_Azimuth")) {
    if (!ValueLong(&number)) return FALSE;
    if (Is(keyword, "#offset_GridLine")) {
      if (number < INT32_MIN / 2 || number > INT32_MAX / 2) return Near(line);
      gridOffset_ = number;
    } else if (Is(keyword, "#line_StartRecord")) {
      if (number < INT32_MIN || number > INT32_MAX) return Near(line);
      record->startRecord = std::int32_t(number);
    } else if (Is(keyword, "#line_Npt")) {
      if (number < 1 || number > kLxfMaxCount)
        return Stop(Format("invalid #line_Npt value: must be 1 to %ld", kLxfMaxCount));
      record->records = std::int16_t(number);
      haveNpt_ = TRUE;
    } else if (Is(keyword, "#line_GridLine")) {
      long long sum = (long long)number + gridOffset_;
      if (sum < INT32_MIN || sum > INT32_MAX) return Near(line);
      record->number = std::int32_t(sum);
    } else if (Is(keyword, "#line_Type")) {
      // A number outside -1 to 2 becomes -1 and does not stop the run.
      record->type = std::int16_t(number >= -1 && number <= 2 ? number : -1);
    } else if (Is(keyword, "#line_Direction")) {
      record->direction = std::int16_t(number >= -1 && number <= 1 ? number : 0);
    } else {
      // An invalid azimuth falls back to the header's, whereas the same fault in #Azimuth stops
      // the run.
      record->azimuth = LxfFixAzimuth(&number) ? header_.azimuth : std::int16_t(number);
    }
  } else {
    WarnKeyword(line);
  }
  return TRUE;
}

// Writes at the stream's present position, so the stream must stand at the end of the values
// whenever chunk_ is not empty.
BOOL Compiler::Flush() {
  if (chunk_.empty()) return TRUE;
  BOOL written = SldWriteFloats(out_, chunk_.data(), chunk_.size());
  chunk_.clear();
  return written ? TRUE : WriteFailed("the values");
}

// Streams one variable's values of one line into chunk_, which carries over to the next variable
// and is written when it reaches 16384 floats, or 65536 bytes. Undefined values are written as
// read and kept out of the transform, the range and the first and last values.
BOOL Compiler::ReadValues(int variable, SldLine* record) {
  SldVariable& var = variables_[variable];
  const Transform t = transforms_[variable];
  const bool transformed = !(t.scale == 1 && t.offset == 0);
  const bool position = variable < 2;
  const bool radians = position && geographic_;
  const float dummy = var.dummy;
  // At most 32767 * 32767 = 1073676289, which fits a 32-bit long.
  const long count = long(record->records) * var.sampleRate;
  FloatRange range = kEmptyRange;
  float first = 0, last = 0;
  bool any = false;
  std::string_view token;
  for (long j = 0; j < count; ++j) {
    if (!text_->NextToken(&token)) return EndOfText();
    float value;
    if (token.size() >= kLongestValue || !LxfParseValue(token, &value))
      return Near(std::string(token));
    // The negated form sends a NaN on to the isfinite test; a plain "greater than" would let it
    // pass as undefined. With a dummy of 99999 the neighbouring floats lie about 0.008 away, so
    // only an exact match counts.
    if (!(std::fabs(value - dummy) <= FLT_EPSILON)) {
      // The transform comes before the conversion to radians, so for geographic X and Y its result
      // is in degrees: 180 is stored as about 3.14159.
      if (transformed) value = t.offset + value * t.scale;
      if (radians) value = float(double(value) * 0.017453292519943295);
      if (!std::isfinite(value))
        return Near(std::string(token) + "\n(out of range once transformed)");
      if (!any) first = value;
      last = value;
      any = true;
      Widen(&range, value);
    }
    chunk_.push_back(value);
    if (chunk_.size() == kChunk) {
      if (!Flush() || !Poll()) return FALSE;
    }
  }
  // An empty range must not be merged: its min of FLT_MAX would raise var.range.max to FLT_MAX.
  if (any) {
    Widen(&var.range, range.min);
    Widen(&var.range, range.max);
  }
  if (position) {
    if (variable == 0) {
      record->extent.xmin = range.min;
      record->extent.xmax = range.max;
    } else {
      record->extent.ymin = range.min;
      record->extent.ymax = range.max;
    }
    if (any) LxfSetDirection(record, variable, first, last, geographic_);
  }
  return TRUE;
}

BOOL Compiler::Finish(LxfResult* result) {
  Show(1, Format("Done: %ld points total, longest line=%ld", long(total_), long(longest_)));
  header_.totalRecords = total_;
  header_.longestLine = longest_;
  // Needs the ranges over all lines, so it can run only after the last section.
  for (SldVariable& v : variables_) {
    SldVarScaleFromRange(&v.profileScale, &v.profileLevel, v.range);
    // Class M gets 2000 at both ends, whatever its values were.
    if (v.dataClass == kSldClassM) {
      v.stackMin = v.stackMax = 2000.0f;
    } else {
      v.stackMin = v.range.min;
      v.stackMax = v.range.max;
    }
  }
  if (!Flush()) return FALSE;
  // Starts behind the version, which does not change. The records have the same sizes as the
  // provisional ones, so the line records and values after them stay intact.
  if (std::fseek(out_, kSldVersionSize, SEEK_SET) != 0 ||
      !SldWriteHeader(out_, kSldMajorWritten, header_) || !SldWriteFlag(out_, 0) ||
      !SldWriteVariables(out_, kSldMajorWritten, variables_.data(), int(nVariable_)) ||
      std::fflush(out_) != 0)
    return WriteFailed("the header");
  // The fflush above must come first, so that buffered bytes count in the file's size. A
  // difference fails the run, and LxfCompileCore then discards the output.
  std::int64_t expected = LxfExpectedSize(header_, variables_.data(), int(nVariable_));
  if (FileGetStreamSize(out_) != expected) {
    if (sink_.stop) sink_.stop(kPanic, "output file size is wrong!");
    return FALSE;
  }
  if (result) {
    result->header = header_;
    result->variables = std::int32_t(nVariable_);
    result->size = expected;
  }
  return TRUE;
}

}  // namespace

std::string LxfOutputPath(LPCSTR input) {
  PathParts parts = PathSplit(input);
  bool upper = !parts.extension.empty();
  // ".LXF" gives ".SLD", ".Lxf" gives ".sld" and no extension gives ".sld"; one without letters,
  // such as ".123", counts as upper case.
  for (char c : parts.extension)
    if (std::islower(static_cast<unsigned char>(c))) upper = false;
  parts.extension = upper ? ".SLD" : ".sld";
  return PathJoin(parts);
}

BOOL LxfCompileCore(LPCSTR input, LPCSTR output, const LxfSink& sink, LxfResult* result) {
  FILE* in = std::fopen(input, "rb");  // CR LF is handled by the reader
  if (!in) {
    if (sink.stop) sink.stop("Error: can't open input file", input);
    return FALSE;
  }
  FileSetLargeBuffer(in);
  // Created after the input has been opened, so a missing input never gets as far as the output.
  FileSafeWriter writer(output);
  if (!writer.stream()) {
    std::fclose(in);
    if (sink.stop) sink.stop("Error: can't open output file", output);
    return FALSE;
  }
  FileSetLargeBuffer(writer.stream());
  Compiler compiler(input, output, sink);
  BOOL ok = compiler.Run(in, writer.stream(), result);
  // Closed only after Run, because the reader inside the compiler uses it until then.
  std::fclose(in);
  if (!ok) {
    writer.Discard();
    return FALSE;
  }
  if (!writer.Commit()) {
    if (sink.stop) sink.stop("Error: can't write output file", output);
    return FALSE;
  }
  return TRUE;
}

// The table needs as many entries as variables says, X and Y included, which is two more than
// header.variables. With 150 records in total and rates 1, 1 and 10 the values take 4 * 150 * 12 =
// 7200 bytes.
std::int64_t LxfExpectedSize(const SldHeader& header, const SldVariable* table, int variables) {
  std::int64_t rates = 0;
  for (int i = 0; i < variables; ++i) rates += table[i].sampleRate;
  return std::int64_t(kSldVersionSize + kSldHeaderSize + 2) +
         std::int64_t(kSldVariableSize) * variables + std::int64_t(kSldLineSize) * header.lines +
         4 * std::int64_t(header.totalRecords) * rates;
}

BOOL LxfCheckSize(LPCSTR path, const SldHeader& header, const SldVariable* table, int variables) {
  return FileGetSize(path) == LxfExpectedSize(header, table, variables);
}

// The range is tested after the change, so an accepted azimuth lies in 0 to 179.
BOOL LxfFixAzimuth(long* azimuth) {
  if (*azimuth == 180) *azimuth = 0;
  return *azimuth < 0 || *azimuth > 180;
}

void LxfSetDirection(SldLine* line, int variable, float first, float last, BOOL geographic) {
  // A direction given by #line_Direction is kept.
  if (line->direction != 0) return;
  // At azimuth 90 the call for Y compares false with true and returns, while the call for X goes
  // on; at azimuth 0 it is the reverse.
  if ((line->azimuth == 0) != (variable == 1)) return;
  // Falling values count as forward for geographic X, rising ones otherwise: X from 100 to 500
  // gives 1 when projected, and a geographic X from 1.1 to 1.2 gives -1. Equal ends give -1.
  bool forward = variable == 0 && geographic ? first > last : last > first;
  line->direction = forward ? 1 : -1;
}
