// Export of a stacked-profile window's shown records (.xld): a quoted header, column names, the
// dummies, then per shown line a title and one row per record. Values are written in their
// shortest form that reads back to the same float.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "layers/fdl.h"
#include "library/paths.h"
#include "library/progress.h"
#include "library/shell.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "survey_lines/sld.h"
#include "survey_lines/stp_print.h"
#include "survey_lines/stp_private.h"

namespace {

// Degrees in a radian, used to write the X and Y of geographic surveys.
constexpr double kDegrees = 57.29577951308232;

// std::to_chars writes no terminating zero, so the end comes from r.ptr. The result is not tested
// because 32 characters hold the shortest form of any float, and of any double in the overload
// below.
void Put(std::string* out, float v) {
  char b[32];
  auto r = std::to_chars(b, b + sizeof b, v);
  out->append(b, r.ptr);
}
void Put(std::string* out, double v) {
  char b[32];
  auto r = std::to_chars(b, b + sizeof b, v);
  out->append(b, r.ptr);
}
void Put(std::string* out, long long v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  out->append(b, r.ptr);
}

LPCSTR TypeWord(int type) {
  return type == 1 ? "normal" : type == 2 ? "tie" : type == 0 ? "background" : "unknown";
}
LPCSTR DirectionWord(int d) { return d == 1 ? "forward" : d == -1 ? "reverse" : "unknown"; }

// An empty string counts as blank too, so the column heading gets no empty brackets.
bool Blank(const char* s) {
  for (; *s; ++s)
    if (*s != ' ') return false;
  return true;
}

// The variables written, in column order: the plotted measured ones, then X and Y.
std::vector<int> Exported(const SldHeader& h, const SldVariable* vars) {
  std::vector<int> out;
  for (int k = 2; k < h.variables + 2; ++k)
    if (vars[k].stacked) out.push_back(k);
  out.push_back(0);
  out.push_back(1);
  return out;
}

}  // namespace

void StrKeepFileNameChars(std::string* text) {
  static const char kKept[] = "_^$~!#%&-{}()@'`";
  std::string out;
  // The test on c itself is needed because strchr also finds the terminating zero. Dots, spaces
  // and path separators are dropped, so the result cannot name another folder.
  for (char c : *text)
    if (std::isalnum(static_cast<unsigned char>(c)) || (c && std::strchr(kKept, c))) out += c;
  *text = out;
}

// Aims at an eight-character base name: the line name, with up to three characters of the survey's
// name before it where they fit. Line "L1020" of "Block7.sld" gives "blol1020.xld". A line name of
// eight or more gets no prefix and is not cut.
std::string StpXldDefaultName(const std::string& lineName, const std::string& surveyFileName) {
  std::string line = lineName;
  StrKeepFileNameChars(&line);
  // The prefix comes from the name without its extension, so a short name never brings its dot.
  std::string stem = surveyFileName;
  // A dot in first place is part of the name, not the start of an extension.
  if (size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  StrKeepFileNameChars(&stem);
  // The size is made signed first, so a long line name gives a negative number here instead of a
  // huge one.
  const int a = std::min(8 - int(line.size()), 3);
  std::string name = (a >= 1 ? stem.substr(0, size_t(a)) : std::string()) + line;
  if (size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  name += ".xld";
  // tolower is undefined for negative values, which a plain char may have, hence the cast.
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// step may be empty; otherwise it is asked before each row, and FALSE from it stops the export. On
// every FALSE return reason has a text, and an existing file at path keeps its contents.
BOOL StpWriteXld(const StpLineSet& set, const std::string& path, const std::function<BOOL()>& step,
                 std::string* reason) {
  StpSurvey s;
  if (!s.Open()) {
    *reason = "the survey layer could not be opened";
    return FALSE;
  }
  const SldHeader& h = *s.header;
  const SldVariable* vars = s.vars;
  const std::vector<int> cols = Exported(h, vars);

  std::string out;
  out.reserve(1 << 20);
  const std::string fileName = PathGetFileName(s.entry->path.c_str());
  const int azimuth = set.nodes.empty() ? 0 : set.nodes.front().line.azimuth;
  char head[2048];
  std::snprintf(head, sizeof head,
                "\"Exported Survey Line Data from %s\"\n\"%s\"\n\"Source: %s\"\n\"Flown By: %s\"\n"
                "\"Sample Time: %ld (ms)\"\n\"Line Spacing: %ld (m)\"\n"
                "\"Flight Line Azimuth: %ld (degrees)\"\n\"Projection: %s\"\n"
                "\"Note: data values within each flight line are in order of acquisition\"\n"
                "\"---------------------------------------------------------------------\"\n\n",
                fileName.c_str(), h.title, h.source, h.flownBy, long(h.sampleTime),
                long(h.lineSpacing), long(azimuth), h.projection);
  out += head;
  out += "\"REC\"";
  for (int k : cols) {
    const SldVariable& v = vars[k];
    // A variable sampled several times per record gets one column per sample, numbered from 1, as
    // in "Abc (m)(1)" and "Abc (m)(2)". The dummies and the rows below must use the same column
    // order.
    for (int j = 1; j <= v.sampleRate; ++j) {
      out += ", \"";
      out += v.shortName;
      if (!Blank(v.units)) out += std::string(" (") + v.units + ")";
      if (v.sampleRate > 1) out += "(" + std::to_string(j) + ")";
      out += "\"";
    }
  }
  // The row of dummies carries -1 in the REC column and comes before the first line title.
  out += "\n-1";
  for (int k : cols)
    for (int j = 0; j < vars[k].sampleRate; ++j) {
      out += ", ";
      Put(&out, vars[k].dummy);
    }
  out += "\n";

  // Beside the target, renamed over it only when complete.
  const std::string temp = path + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    *reason = "the file could not be created";
    return FALSE;
  }
  // Empties the buffer only after a complete write.
  auto flush = [&]() {
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), f) != out.size()) return false;
    out.clear();
    return true;
  };
  // Closes before removing, since an open file cannot be deleted on Windows.
  auto failed = [&](const std::string& why) {
    std::fclose(f);
    std::remove(temp.c_str());
    *reason = why;
    return FALSE;
  };
  std::vector<std::vector<float>> values(cols.size());
  for (const StpLine& node : set.nodes) {
    if (!StpNodeShown(node)) continue;
    const SldLine& line = node.line;
    const int first = node.firstRecord, count = node.lastRecord - node.firstRecord + 1;
    for (size_t c = 0; c < cols.size(); ++c) {
      const SldVariable& v = vars[cols[c]];
      values[c].resize(size_t(count) * size_t(v.sampleRate));
      // The file is read variable by variable but written record by record, so all columns of a
      // line are held in memory before its first row. The offset counts samples, not records.
      if (!SldSeekLineValue(s.stream, line, v.firstSlot, first * v.sampleRate) ||
          !SldReadFloats(s.stream, values[c].data(), count, v.sampleRate))
        return failed(s.stream.error.empty() ? "a read failed" : s.stream.error);
    }
    out += "\n\"Line ";
    out += line.name;
    out += std::string(", type=") + TypeWord(line.type) +
           ", direction=" + DirectionWord(line.direction) + "\"\n";
    for (int r = 0; r < count; ++r) {
      // Cancelling takes the same way out as a failed read, so the partial file is removed.
      if (step && !step()) return failed("cancelled");
      // The cast comes before the additions, so they cannot overflow an int, and it selects the
      // whole-number Put.
      Put(&out, (long long)line.startRecord + first + r);
      for (size_t c = 0; c < cols.size(); ++c) {
        const int m = vars[cols[c]].sampleRate;
        for (int j = 0; j < m; ++j) {
          // Samples of one record lie together: at 4 per record, sample 1 of record 2 is element
          // 9.
          const float v = values[c][size_t(r) * size_t(m) + size_t(j)];
          out += ", ";
          // Dummies are written unconverted, so they still match the row of dummies at the top.
          // Real coordinates become degrees, X with its sign reversed, and are multiplied in
          // double to keep their digits.
          if (s.geographic && cols[c] <= 1 && std::fabs(v - vars[cols[c]].dummy) > 1e-30f)
            Put(&out, (cols[c] == 0 ? -kDegrees : kDegrees) * double(v));
          else
            Put(&out, v);
        }
      }
      out += '\n';
      // Writing out at about 1 MB keeps memory use steady however many records are exported.
      if (out.size() > (1u << 20) && !flush()) return failed("a write failed");
    }
  }
  if (!flush()) return failed("a write failed");
  // Buffered data may fail to reach the disk only at this point, so the result is checked before
  // the old file is replaced. The failed helper cannot serve here, as it would close f again.
  if (std::fclose(f) != 0) {
    std::remove(temp.c_str());
    *reason = "a write failed";
    return FALSE;
  }
  std::error_code ec;
  // Replaces a file already at path. The form with an error code reports failure without throwing.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    *reason = ec.message();
    return FALSE;
  }
  return TRUE;
}

BOOL StpExportXld(HWND window) {
  const StpLineSet* set = StpGetLineSet(window);
  FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
  // Refuses before any dialog appears when the window has no lines or no survey layer is loaded.
  if (!set || set->nodes.empty() || !e) return FALSE;
  char file[1024] = {};
  const std::string proposed =
      StpXldDefaultName(set->nodes.front().line.name, PathGetFileName(e->path.c_str()));
  std::snprintf(file, sizeof file, "%s", proposed.c_str());
  OPENFILENAME ofn;
  ofn.hwndOwner = window;
  // The filter is a list of zero-separated pairs ended by an empty string; the literal's own
  // closing zero supplies that end.
  ofn.lpstrFilter = "Exported line data (*.xld)\0*.xld\0All files (*.*)\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Specify .xld File to Which to Export Data";
  ofn.lpstrDefExt = "xld";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP;
  if (!GetSaveFileName(&ofn)) return FALSE;
  // The path keeps the case the user chose: lower-casing it would name another file here.
  const std::string path = file;
  long total = 0;
  // Counts the rows that StpWriteXld will write, one step call each, so the progress bar ends
  // exactly full.
  for (const StpLine& n : set->nodes)
    if (StpNodeShown(n)) total += n.lastRecord - n.firstRecord + 1;
  ProgressDialog progress;
  ProgNew(&progress);
  ProgStart(&progress, window, float(total), TRUE, FALSE);
  ProgSetText(&progress, 0, "%s", "Exporting line data...");
  ProgSetText(&progress, 1, "%s", path.c_str());
  ProgSetText(&progress, 2, "%s", "");
  ProgSetText(&progress, 3, "%s", "");
  std::string reason;
  const BOOL ok = StpWriteXld(
      *set, path,
      [&]() {
        if (ProgCheckCancel(&progress)) return FALSE;
        ProgStep(&progress, 1);
        return TRUE;
      },
      &reason);
  // The progress window is closed on success and failure alike, before a message box opens.
  ProgFinish(&progress);
  ProgDelete(&progress, 0);
  if (ok) {
    MessageBox(window, path.c_str(), "SLD data successfully exported", MB_OK | MB_ICONINFORMATION);
    return TRUE;
  }
  MessageBeep(0);
  MessageBox(window, path.c_str(), "Export of SLD data failed!", MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}
