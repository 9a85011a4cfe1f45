// Spec files of stacked-profile sets: a title line per map, then data lines "line key first
// last" (from 1), a key of -1 ending the map; equal consecutive keys make one section.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "layers/fdl.h"
#include "library/shell.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "survey_lines/sld.h"
#include "survey_lines/stp_print.h"
#include "survey_lines/stp_private.h"

namespace {

// Turns the text of a spec file into sections of survey line pieces, and a section into a line
// set. StpReadSpecFile first collects the record count of each survey line, then StpParseSpec
// checks the text against those counts without touching any file or window. Errors travel back in
// StpSpecError, and StpReadSpecFile shows them and offers to open the file. StpSectionLineSet
// later reads the survey again to fill in the lines a section names.
constexpr const char* kReadError = "Read error on line number & record limits";
constexpr const char* kBadLine = "Invalid line (subscript)";
constexpr const char* kBadRecords = "Invalid record number(s) for line";

// A carriage return counts as blank because the file is read in binary, so CRLF line ends leave
// one on each line.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits into lines; every line counts, the last may lack its end.
struct LineReader {
  // Only a view: the text must outlive the reader and the lines it hands out.
  std::string_view text;
  size_t at = 0;
  long number = 0;
  bool Next(std::string_view* line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    *line = text.substr(at, end - at);
    // Steps past the line end. For "a\nb" this goes 0, 2, 4, giving two lines; "a\n" gives one, as
    // 2 is already the size.
    at = end + 1;
    ++number;
    return true;
  }
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

bool Skipped(std::string_view line) {
  line = Trim(line);
  return line.empty() || line.front() == '!' || line.front() == ';';
}

// Four integers, anything after them ignored; each must fit the fields they go to.
bool ParseNumbers(std::string_view s, long long v[4]) {
  const char* p = s.data();
  const char* end = s.data() + s.size();
  for (int i = 0; i < 4; ++i) {
    while (p < end && Blank(*p)) ++p;
    // from_chars takes a minus sign but no plus, so a plus is stepped over here.
    if (p < end && *p == '+') ++p;
    auto [next, ec] = std::from_chars(p, end, v[i]);
    if (ec != std::errc() || next == p) return false;
    // A number must end at a blank, so "12.5" is refused; a remark may touch the fourth number, as
    // in "3 7 1 40;note".
    if (next < end && !Blank(*next) && !(i == 3 && (*next == '!' || *next == ';'))) return false;
    // The lowest int is left out so that a value still fits an int after 1 is taken off it.
    if (v[i] < -2147483647LL || v[i] > 2147483647LL) return false;
    p = next;
  }
  return true;
}

// Quotes are dropped only as a matching pair. They let a title begin with '!' or ';', which would
// otherwise be skipped as a remark.
std::string Title(std::string_view line) {
  line = Trim(line);
  if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') &&
      line.back() == line.front())
    line = Trim(line.substr(1, line.size() - 2));
  return std::string(line);
}

}  // namespace

BOOL StpParseSpec(std::string_view text, const std::vector<int>& lineRecords, StpSpec* out,
                  StpSpecError* error) {
  *out = StpSpec();
  *error = StpSpecError();
  LineReader in{text};
  std::string_view line;
  // Empties the sections, so a failed parse hands over no partial result.
  auto fail = [&](const char* message) {
    error->message = message;
    error->fileLine = in.number;
    error->text = std::string(Trim(line));
    out->sections.clear();
    return FALSE;
  };
  // Gives 0 at the end of the text, 1 for a usable line and 2 for one too long. The length is
  // tested first, so an overlong remark fails too.
  auto next = [&]() {
    while (in.Next(&line)) {
      if (line.size() > size_t(kStpSpecLineMax)) return 2;
      if (!Skipped(line)) return 1;
    }
    return 0;
  };
  for (;;) {
    int got = next();
    if (got == 0) break;
    if (got == 2) return fail("Line too long");
    const std::string title = Title(line);
    ++out->maps;
    // Reset for each map, so a key repeated across two maps still starts a new section.
    bool first = true;
    long long previousKey = 0;
    for (;;) {
      got = next();
      if (got == 0) break;
      if (got == 2) return fail("Line too long");
      long long v[4];
      if (!ParseNumbers(line, v)) return fail(kReadError);
      if (v[1] == -1) break;  // the end of the map, before any check of the other numbers
      const long long index = v[0] - 1;
      if (index < 0 || index >= (long long)lineRecords.size()) return fail(kBadLine);
      const long long a = v[2] - 1, b = v[3] - 1, n = lineRecords[size_t(index)];
      if (a < 0 || b < 0 || a >= n || b >= n || a > b) {
        error->badRange = true;
        error->first = int(a), error->last = int(b), error->line = int(index);
        error->records = int(n);
        return fail(kBadRecords);
      }
      const StpSpecNode node{int(index), int(a), int(b)};
      // Only the previous key counts: keys 5, 5, 7, 5 make three sections.
      if (first || v[1] != previousKey) out->sections.push_back(StpSpecSection{title, {}});
      out->sections.back().nodes.push_back(node);
      first = false;
      previousKey = v[1];
    }
    // The text ran out without a closing -1, which is accepted; after a -1 the outer loop looks
    // for the next title.
    if (got == 0) break;
  }
  return TRUE;
}

BOOL StpReadSpecFile(HWND owner, LPCSTR path, StpSpec* out) {
  *out = StpSpec();
  StpSurvey s;
  if (!s.Open()) return FALSE;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  std::vector<int> records;
  for (int i = 0; i < s.header->lines; ++i) {
    SldLine l;
    if (!SldReadLine(s.stream, s.entry, i, &l)) {
      SetCursor(old);
      s.Report();
      return FALSE;
    }
    records.push_back(l.records);
  }
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  SetCursor(old);
  // A file that can't be opened has its fail bit set without end of file, and ends up here.
  if (!file.good() && !file.eof()) {
    MessageBox(owner, "The spec file could not be read.", path, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  StpSpecError e;
  if (StpParseSpec(text, records, out, &e)) return TRUE;
  if (e.badRange) {
    char npt[96];
    std::snprintf(npt, sizeof npt, "[%d.%d] i=%d n=%d", e.first, e.last, e.line, e.records);
    MessageBox(owner, npt, "npt", MB_OK);
  }
  std::ostringstream box;
  box << e.message << "\nLine " << e.fileLine << ": " << e.text << "\nDo you want to edit file\n"
      << path << " ?";
  // The result is FALSE whichever button is pressed; an edited file has to be read again by a new
  // call.
  if (MessageBox(owner, box.str().c_str(), "Error in stacked profile spec file",
                 MB_YESNO | MB_ICONSTOP) == IDYES)
    FileViewInNotepad(path);
  return FALSE;
}

// The caller owns the returned set. If one line can't be read, the part built so far is deleted
// and null comes back.
StpLineSet* StpSectionLineSet(const StpSpecSection& section) {
  StpSurvey s;
  if (!s.Open()) return nullptr;
  auto* set = new StpLineSet;
  set->layerId = s.entry->id;
  for (const StpSpecNode& n : section.nodes) {
    StpLine node;
    if (!SldReadLine(s.stream, s.entry, n.line, &node.line)) {
      s.Report();
      delete set;
      return nullptr;
    }
    node.lineIndex = std::int16_t(n.line);
    node.firstRecord = std::int16_t(n.first);
    node.lastRecord = std::int16_t(n.last);
    set->nodes.push_back(node);
  }
  return set;
}

// Gives -1 for an empty list. On a tie the first one wins: widths 5, 9, 9 give 1.
int StpFindLongestSection(const std::vector<StpLineSet*>& sections) {
  int best = -1;
  float width = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    FloatRange r;
    StpGetRangeExtent(*sections[i], &r);
    const float w = r.max - r.min;
    if (best < 0 || w > width) best = int(i), width = w;
  }
  return best;
}
