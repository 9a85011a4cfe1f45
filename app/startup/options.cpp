// The option table: each option's name and the handler that applies its argument.
#include "app/startup/options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/startup/config.h"
#include "app/startup/placement.h"
#include "app/startup/program.h"
#include "library/colour.h"
#include "library/files.h"
#include "library/paths.h"
#include "library/projection.h"
#include "library/strings.h"
#include "platform/msgbox.h"

namespace {

// Handlers write their results here and the rest of the program reads them through Options().
// Settings, window placement and titles go to Config, Placement() and Program() instead, so
// resetting this record with OptionsSetDefaults does not undo those.
ProgramOptions g_options;

struct OptionCall {
  HWND window;
  LPCSTR listPath;
  int* endProgram;
  int* quickView;
  LPCSTR text;
};

// False when the argument is refused (the option then changes nothing).
using Handler = bool (*)(const OptionCall& call, LPCSTR argument);

// ApplyOption adds form to its report when apply returns false, so an entry may leave form null
// only if its handler always returns true.
struct Option {
  const char* name;  // a name ending in "=" takes the rest of the text as its argument
  Handler apply;
  const char* form = nullptr;  // what an argument takes, for the report of a refused one
};

// What was refused since the last report, one line each.
std::vector<std::string> g_problems;
// Stays in force for every option applied until OptionsSetProblemPlace is called again; taking the
// problems does not clear it.
std::string g_problemPlace;
bool g_unknownSeen = false;

// The index of word among words ignoring case, or -1.
int WordIndex(LPCSTR word, std::initializer_list<const char*> words) {
  // Callers use the position as a value or compute with it, so reordering the words in a call
  // changes what the option means.
  int i = 0;
  for (const char* w : words) {
    if (StrCompareNoCase(word, w) == 0) return i;
    ++i;
  }
  return -1;
}

// A null title is ignored, and one holding only blanks counts as not yet given.
void CopyTitle(char* title, LPCSTR text) {
  // The first title given wins.
  if (title && StrIsBlank(title)) StrCopyN(title, text, kTitleBufferSize);
}

bool ApplyView(const OptionCall& call, LPCSTR argument) {
  // A copy, because the colons are replaced in place and the argument belongs to the caller.
  std::string text = argument;
  StrReplaceChar(text.data(), ':', ' ');
  float v[4];
  char rest;
  // The final %c catches anything but blanks after the fourth number, which makes the count 5.
  // "0:100:50:80" gives 4 and is accepted, "0:100:50:80m" gives 5 and is refused.
  bool ok = std::sscanf(text.c_str(), "%g %g %g %g %c", &v[0], &v[1], &v[2], &v[3], &rest) == 4;
  // scanf also reads "inf" and "nan", and a nan would pass the >= comparisons below because they
  // are false for it.
  for (float f : v) ok = ok && std::isfinite(f);
  // An empty or inverted view has no scale to fit.
  if (!ok || v[0] >= v[1] || v[2] >= v[3]) return false;
  g_options.forcedView = WorldRect{v[0], v[1], v[2], v[3]};
  g_options.forcedViewSet = TRUE;
  return true;
}

bool ApplyMenu(const OptionCall& call, LPCSTR argument) {
  char path[MAX_PATH];
  StrCopyN(path, argument, MAX_PATH);
  StrTrim(path);
  PathMakeAbsolute(call.listPath, path);  // against the list's folder, else the current one
  if (FileCheckInput(path, "menu") != 0) return true;  // reported as a missing file
  // Returning before menuChanged is set keeps the same menu from being built and installed again.
  if (StrCompareNoCase(path, g_options.menuFile.c_str()) == 0) return true;  // already loaded
  g_options.menuFile = path;
  g_options.menuChanged = TRUE;
  return true;
}

bool ApplyFileAssociation(const OptionCall& call, LPCSTR argument) {
  // A list file is data: it must not change how the desktop opens files.
  if (call.listPath) return true;
  // The order carries the meaning: two groups of three (plain, ":q", ":cq"), then "manual" at 6.
  // "auto:cq" is 5, so the mode is 5 / 3 = 1 and the ending 5 % 3 = 2; "always:q" is 1, giving
  // mode 0 and ending 1.
  int word = WordIndex(argument,
                       {"always", "always:q", "always:cq", "auto", "auto:q", "auto:cq", "manual"});
  if (word < 0) return false;
  g_options.fileAssociationMode = word == 6 ? 2 : word / 3;
  int ending = word == 6 ? 0 : word % 3;
  g_options.fileAssociationReport = ending == 2;
  // Both endings stop the program, but only ":cq" also asks for the report.
  if (ending && call.endProgram) *call.endProgram = 1;
  return true;
}

// Comma-separated integers (blanks allowed around them); an empty text stands for none.
bool IsIntList(LPCSTR text) {
  if (StrIsBlank(text)) return true;
  std::string item;
  for (LPCSTR p = text;; ++p) {
    // The terminator closes an item just as a comma does, so the last number is checked too. An
    // empty item is refused, which rules out "1,,2" and "1,".
    if (*p == ',' || *p == '\0') {
      if (!StrIsInteger(item.c_str()) || StrIsBlank(item.c_str())) return false;
      item.clear();
      if (*p == '\0') return true;
    } else {
      item += *p;
    }
  }
}

bool ApplyFontWeights(const OptionCall&, LPCSTR argument) {
  if (!IsIntList(argument)) return false;
  // Numbers left out become 0, not the defaults in ProgramOptions. "-fw=-200,400" first gives
  // -200, 400 and five zeros.
  ParseIntList(argument, 7, g_options.profileFontWeights, 0);
  // The sign of the first weight is a switch of its own and must be read before AbsShort removes
  // it: -200 gives not centred and weight 200.
  g_options.profileNamesCentred = g_options.profileFontWeights[0] >= 0 ? 1 : 0;
  g_options.profileFontWeights[0] = AbsShort(g_options.profileFontWeights[0]);
  return true;
}

bool ApplyPickTolerance(const OptionCall&, LPCSTR argument) {
  char* end = nullptr;
  double percent = std::strtod(argument, &end);
  // Written as a negated range so that a nan, for which both comparisons are false, is refused as
  // well. Blanks may follow the number; "2.5" is stored as 0.025.
  if (end == argument || !StrIsBlank(end) || !(percent > 0 && percent <= 100)) return false;
  g_options.pickTolerance = float(percent / 100);
  return true;
}

bool ApplyListTextMode(const OptionCall&, LPCSTR argument) {
  int mode = std::strlen(argument) == 1 ? WordIndex(argument, {"f", "t", "b"}) : -1;
  if (mode < 0) return false;
  g_options.listTextMode = mode;
  return true;
}

bool ApplyPickMode(const OptionCall&, LPCSTR argument) {
  // Translates the word's position to the numbering of rightButtonPickMode: "line" is at position
  // 2 and gives 4, "point" at 3 gives 2.
  static const int kModes[] = {1, 3, 4, 2};
  int word = WordIndex(argument, {"flight", "polygon", "line", "point"});
  if (word < 0) return false;
  g_options.rightButtonPickMode = kModes[word];
  return true;
}

bool ApplyBackground(const OptionCall&, LPCSTR argument) {
  COLORREF colour;
  if (!ClrFindNamedColour(argument, FALSE, &colour)) return false;
  ConfigOverrideMapBackground(colour);
  return true;
}

bool ApplyProjection(const OptionCall&, LPCSTR argument) {
  Projection* projection = Program().projection;
  if (!projection) return true;  // nothing to set it on yet
  if (!ProjSetPending(projection, argument)) return false;
  // Recorded only after ProjSetPending has accepted the text, so a refused projection leaves the
  // earlier one in place.
  g_options.projection = argument;
  return true;
}

bool ApplyId(const OptionCall&, LPCSTR argument) {
  // Longer names are cut to ten characters without a report.
  std::string id = std::string(argument).substr(0, 10);
  StrCopyN(Program().copyId, id.c_str(), sizeof Program().copyId);
  return true;
}

bool ApplyTextMode(const OptionCall&, LPCSTR argument) {
  int mode = WordIndex(argument, {"none", "OEMtoANSI", "ANSItoOEM"});
  if (mode < 0) return false;
  g_options.textMode = mode;
  return true;
}

bool ApplyTreeMode(const OptionCall&, LPCSTR argument) {
  // strcmp gives 0 on equality, so this refuses whatever differs from both signs, including an
  // empty argument.
  if (std::strcmp(argument, "+") && std::strcmp(argument, "-")) return false;
  g_options.attributeTreeMode = *argument == '+' ? 1 : -1;
  return true;
}

// The whole text is checked before a value is written, so a refused list leaves the old widths.
// "-lts=2,3" gives 2, 3, 0, 0; in "-ltm=1,2,3" the third number is dropped.
bool ApplyIntList(LPCSTR argument, int count, SHORT* values) {
  if (!IsIntList(argument)) return false;
  ParseIntList(argument, count, values, 0);
  return true;
}

// ApplyOption takes the first entry that matches. The "=" is part of the name and is compared too,
// so "-v=" does not catch "-view=", nor "-title=" catch "-title2=".
const Option kOptions[] = {
    {"-qv",
     [](const OptionCall& c, LPCSTR) {
       // The pointer is null when the option stands in a list file, where it then has no effect.
       if (c.quickView) *c.quickView = 1;
       return true;
     }},
    {"-nref",
     [](const OptionCall&, LPCSTR) {
       ConfigOverrideReferenceGrid(0);
       return true;
     }},
    {"-altlang",
     [](const OptionCall&, LPCSTR) {
       g_options.altLanguage = TRUE;
       return true;
     }},
    {"-altcolour",
     [](const OptionCall&, LPCSTR) {
       g_options.altColours = TRUE;
       return true;
     }},
    {"-bg=", ApplyBackground, "-bg=colour, a colour name, rgb(r,g,b) or cmy(c,m,y)"},
    {"-view=", ApplyView, "-view=xmin:xmax:ymin:ymax, four increasing numbers"},
    {"-aws=",
     [](const OptionCall&, LPCSTR a) -> bool { return PlacementParseRect(&Placement(), a); },
     "-aws=left:top:right:bottom, screen pixels from -32768 to 32767, right >= left, bottom >= "
     "top"},
    {"-ws=",
     [](const OptionCall&, LPCSTR a) -> bool { return PlacementParseSize(&Placement(), a); },
     "-ws=[-]percent[HV], a whole number (negative: not maximised), H one of L C R, V one of T M "
     "B"},
    {"-wa=",
     [](const OptionCall&, LPCSTR a) -> bool { return PlacementParseAspect(&Placement(), a); },
     "-wa=height/width, a number from 0.01 to 100 (0: none)"},
    {"-projection=", ApplyProjection, "-projection=text, such as proj=utm,ellps=clrk66,zone=20"},
    {"-menu=", ApplyMenu, "-menu=file"},
    {"-title=",
     [](const OptionCall&, LPCSTR a) {
       CopyTitle(Program().mapTitle, a);
       return true;
     },
     "-title=text"},
    {"-title2=",
     [](const OptionCall&, LPCSTR a) {
       CopyTitle(Program().mapTitleAlt, a);
       return true;
     },
     "-title2=text"},
    {"-textmode=", ApplyTextMode, "-textmode=none, OEMtoANSI or ANSItoOEM"},
    {"-ptf=", ApplyPickTolerance, "-ptf=percent, above 0 and at most 100"},
    {"-lr",
     [](const OptionCall&, LPCSTR) {
       g_options.legendsRight = TRUE;
       return true;
     }},
    {"-eda=", ApplyTreeMode, "-eda=+ or -eda=-"},
    {"-pp",
     [](const OptionCall&, LPCSTR) {
       g_options.pickMenuAtPoint = TRUE;
       return true;
     }},
    {"-id=", ApplyId, "-id=name"},
    {"-v=", ApplyListTextMode, "-v=f, t or b"},
    {"-rmb=", ApplyPickMode, "-rmb=flight, polygon, line or point"},
    {"-fa=", ApplyFileAssociation, "-fa=always, auto or manual (always and auto with :q or :cq)"},
    {"-fq",
     [](const OptionCall&, LPCSTR) {
       Program().quitWithoutAsking = TRUE;
       return true;
     }},
    {"-debug",
     [](const OptionCall&, LPCSTR) {
       g_options.debug = TRUE;
       return true;
     }},
    {"-unveil",
     [](const OptionCall&, LPCSTR) {
       Program().unveil = TRUE;
       return true;
     }},
    {"-fw=", ApplyFontWeights, "-fw=n,n,n,n,n,n,n, up to seven whole numbers"},
    {"-lts=",
     [](const OptionCall&, LPCSTR a) { return ApplyIntList(a, 4, g_options.profilePenWidths); },
     "-lts=n,n,n,n, up to four whole numbers"},
    {"-ltm=",
     [](const OptionCall&, LPCSTR a) { return ApplyIntList(a, 2, g_options.mapPenWidths); },
     "-ltm=n,n, up to two whole numbers"},
    {"-nz",
     [](const OptionCall&, LPCSTR) {
       g_options.ignoreViewsFromCopies = TRUE;
       return true;
     }},
    {"-ns",
     [](const OptionCall&, LPCSTR) {
       g_options.ignoreSizesFromCopies = TRUE;
       return true;
     }},
};

// The argument when text names the option, else null.
LPCSTR Match(const Option& option, LPCSTR text) {
  size_t n = std::strlen(option.name);
  if (option.name[n - 1] == '=') {
    // Without this test the copy of n characters below could read past the end of a short text.
    if (std::strlen(text) < n) return nullptr;
    // The result points into text and is not a copy. For "-title=Map" n is 7 and the result is
    // "Map"; for "-title=" it is an empty string, which still counts as a match.
    return StrCompareNoCase(std::string(text, n).c_str(), option.name) == 0 ? text + n : nullptr;
  }
  // The one name compared with its case: "-Unveil" is reported as an unknown option.
  if (!std::strcmp(option.name, "-unveil")) return std::strcmp(text, option.name) ? nullptr : "";
  return StrCompareNoCase(text, option.name) == 0 ? text + n : nullptr;
}

}  // namespace

ProgramOptions& Options() { return g_options; }

void OptionsSetDefaults(ProgramOptions* options) { *options = ProgramOptions{}; }

int ApplyOption(HWND window, LPCSTR text, LPCSTR listPath, int* endProgram, int* quickView) {
  // The flags describe this one text. A caller that applies several must look at them after each
  // call, since the next call sets them back to 0.
  if (endProgram) *endProgram = 0;
  if (quickView) *quickView = 0;
  if (!text) return 0;
  for (const Option& option : kOptions) {
    if (LPCSTR argument = Match(option, text)) {
      if (!option.apply({window, listPath, endProgram, quickView, text}, argument))
        g_problems.push_back(g_problemPlace + text + ": takes " + option.form);
      return 1;
    }
  }
  // A file name does not begin with "-": such a text is a mistyped option.
  if (text[0] != '-') return 0;
  g_problems.push_back(g_problemPlace + text + ": unknown option");
  g_unknownSeen = true;
  return 1;
}

void OptionsSetProblemPlace(LPCSTR place) { g_problemPlace = place ? place : ""; }

std::string OptionsTakeProblems() {
  // g_unknownSeen is set only together with a new problem, so it cannot be left standing by this
  // early return.
  if (g_problems.empty()) return {};
  std::string text = "These options were not understood and are ignored:\n";
  for (const std::string& line : g_problems) text += "\n" + line;
  if (g_unknownSeen) {
    text += "\n\nThe options are:";
    for (const Option& option : kOptions) text += std::string(" ") + option.name;
  }
  g_problems.clear();
  g_unknownSeen = false;
  return text;
}

void OptionsReportProblems(HWND owner) {
  // The problems are forgotten before the box opens, so one gathered while it is shown goes into
  // the next report.
  std::string text = OptionsTakeProblems();
  if (text.empty()) return;
  // With no owner window to disable, MB_TASKMODAL is what keeps the user from working in the
  // program's other windows behind the box.
  UINT style = MB_OK | MB_ICONWARNING | (owner ? 0 : MB_TASKMODAL);
  MessageBox(owner, text.c_str(), kProgramCaption, style);
}

void ParseIntList(LPCSTR text, int count, SHORT* values, SHORT fallback) {
  // Filling first lets the loop stop at any point, or not run at all for a null text, and still
  // leave all count values set.
  for (int i = 0; i < count; ++i) values[i] = fallback;
  LPCSTR p = text;
  for (int i = 0; i < count && p && *p; ++i) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for a new one.
    errno = 0;
    long v = std::strtol(p, &end, 10);
    // No digits here means a word or an empty item: "5,,7" gives 5 and leaves the rest at the
    // fallback.
    if (end == p) return;
    // On overflow strtol returns the nearest limit of long, whose sign picks the limit here.
    // "40000" becomes 32767, and "-40000" becomes -32768 on the next line.
    if (errno == ERANGE || v > SHRT_MAX) v = v < 0 ? SHRT_MIN : SHRT_MAX;
    if (v < SHRT_MIN) v = SHRT_MIN;
    values[i] = SHORT(v);
    // Text between the number and the comma is skipped, so "12pt,14" gives 12 and 14.
    p = std::strchr(end, ',');
    if (p) ++p;
  }
}

SHORT AbsShort(SHORT value) {
  if (value == SHRT_MIN) return SHRT_MAX;  // its opposite does not fit
  return value < 0 ? SHORT(-value) : value;
}

LONG StrToLong(LPCSTR text) {
  errno = 0;
  long v = std::strtol(text, nullptr, 10);
  // An overflowing strtol returns a limit of long, so these two tests also cover numbers too big
  // for long: "4000000000" gives 2147483647. Text without a number gives 0.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return LONG(v);
}
