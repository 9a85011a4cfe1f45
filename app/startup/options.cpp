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

ProgramOptions g_options;

struct OptionCall {
  HWND window;
  LPCSTR listPath;
  int* endProgram;
  int* quickView;
  LPCSTR text;
};

using Handler = void (*)(const OptionCall& call, LPCSTR argument);

struct Option {
  const char* name;  // a name ending in "=" takes the rest of the text as its argument
  Handler apply;
};

// The index of word among words ignoring case, or -1.
int WordIndex(LPCSTR word, std::initializer_list<const char*> words) {
  int i = 0;
  for (const char* w : words) {
    if (StrCompareNoCase(word, w) == 0) return i;
    ++i;
  }
  return -1;
}

void CopyTitle(char* title, LPCSTR text) {
  // The first title given wins.
  if (title && StrIsBlank(title)) StrCopyN(title, text, kTitleBufferSize);
}

void ApplyView(const OptionCall& call, LPCSTR argument) {
  std::string text = argument;
  StrReplaceChar(text.data(), ':', ' ');
  float v[4];
  char rest;
  bool ok = std::sscanf(text.c_str(), "%g %g %g %g %c", &v[0], &v[1], &v[2], &v[3], &rest) == 4;
  for (float f : v) ok = ok && std::isfinite(f);
  // An empty or inverted view has no scale to fit.
  if (!ok || v[0] >= v[1] || v[2] >= v[3]) {
    MessageBox(nullptr, call.text, "Invalid view option", MB_OK | MB_ICONWARNING | MB_TASKMODAL);
    return;
  }
  g_options.forcedView = WorldRect{v[0], v[1], v[2], v[3]};
  g_options.forcedViewSet = TRUE;
}

void ApplyMenu(const OptionCall& call, LPCSTR argument) {
  char path[MAX_PATH];
  StrCopyN(path, argument, MAX_PATH);
  StrTrim(path);
  PathMakeAbsolute(call.listPath, path);  // against the list's folder, else the current one
  if (FileCheckInput(path, "menu") != 0) return;
  if (StrCompareNoCase(path, g_options.menuFile.c_str()) == 0) return;  // already loaded
  g_options.menuFile = path;
  g_options.menuChanged = TRUE;
}

void ApplyFileAssociation(const OptionCall& call, LPCSTR argument) {
  // A list file is data: it must not change how the desktop opens files.
  if (call.listPath) return;
  int word = WordIndex(argument, {"always", "always:q", "always:cq", "auto", "auto:q", "auto:cq",
                                  "manual"});
  if (word < 0) return;
  g_options.fileAssociationMode = word == 6 ? 2 : word / 3;
  int ending = word == 6 ? 0 : word % 3;
  g_options.fileAssociationReport = ending == 2;
  if (ending && call.endProgram) *call.endProgram = 1;
}

void ApplyFontWeights(const OptionCall&, LPCSTR argument) {
  ParseIntList(argument, 7, g_options.profileFontWeights, 0);
  g_options.profileNamesCentred = g_options.profileFontWeights[0] >= 0 ? 1 : 0;
  g_options.profileFontWeights[0] = AbsShort(g_options.profileFontWeights[0]);
}

void ApplyPickTolerance(const OptionCall&, LPCSTR argument) {
  double percent = 0;
  if (StrParseDouble(argument, &percent) && percent > 0 && percent <= 100)
    g_options.pickTolerance = float(percent / 100);
}

void ApplyListTextMode(const OptionCall&, LPCSTR argument) {
  int mode = std::strlen(argument) == 1 ? WordIndex(argument, {"f", "t", "b"}) : -1;
  if (mode >= 0) g_options.listTextMode = mode;
}

void ApplyPickMode(const OptionCall&, LPCSTR argument) {
  static const int kModes[] = {1, 3, 4, 2};
  int word = WordIndex(argument, {"flight", "polygon", "line", "point"});
  if (word >= 0) g_options.rightButtonPickMode = kModes[word];
}

void ApplyBackground(const OptionCall&, LPCSTR argument) {
  COLORREF colour;
  if (ClrFindNamedColour(argument, FALSE, &colour)) ConfigOverrideMapBackground(colour);
}

void ApplyProjection(const OptionCall&, LPCSTR argument) {
  Projection* projection = Program().projection;
  if (projection && ProjSetPending(projection, argument)) g_options.projection = argument;
}

void ApplyId(const OptionCall&, LPCSTR argument) {
  std::string id = std::string(argument).substr(0, 10);
  StrCopyN(Program().copyId, id.c_str(), sizeof Program().copyId);
}

const Option kOptions[] = {
    {"-qv", [](const OptionCall& c, LPCSTR) { if (c.quickView) *c.quickView = 1; }},
    {"-nref", [](const OptionCall&, LPCSTR) { ConfigOverrideReferenceGrid(0); }},
    {"-altlang", [](const OptionCall&, LPCSTR) { g_options.altLanguage = TRUE; }},
    {"-altcolour", [](const OptionCall&, LPCSTR) { g_options.altColours = TRUE; }},
    {"-bg=", ApplyBackground},
    {"-view=", ApplyView},
    {"-aws=", [](const OptionCall&, LPCSTR a) { PlacementParseRect(&Placement(), a); }},
    {"-ws=", [](const OptionCall&, LPCSTR a) { PlacementParseSize(&Placement(), a); }},
    {"-wa=", [](const OptionCall&, LPCSTR a) { PlacementParseAspect(&Placement(), a); }},
    {"-projection=", ApplyProjection},
    {"-menu=", ApplyMenu},
    {"-title=", [](const OptionCall&, LPCSTR a) { CopyTitle(Program().mapTitle, a); }},
    {"-title2=", [](const OptionCall&, LPCSTR a) { CopyTitle(Program().mapTitleAlt, a); }},
    {"-textmode=",
     [](const OptionCall&, LPCSTR a) {
       g_options.textMode = std::max(0, WordIndex(a, {"none", "OEMtoANSI", "ANSItoOEM"}));
     }},
    {"-ptf=", ApplyPickTolerance},
    {"-lr", [](const OptionCall&, LPCSTR) { g_options.legendsRight = TRUE; }},
    {"-eda=",
     [](const OptionCall&, LPCSTR a) {
       g_options.attributeTreeMode = !std::strcmp(a, "+") ? 1 : !std::strcmp(a, "-") ? -1 : 0;
     }},
    {"-pp", [](const OptionCall&, LPCSTR) { g_options.pickMenuAtPoint = TRUE; }},
    {"-id=", ApplyId},
    {"-v=", ApplyListTextMode},
    {"-rmb=", ApplyPickMode},
    {"-fa=", ApplyFileAssociation},
    {"-fq", [](const OptionCall&, LPCSTR) { Program().quitWithoutAsking = TRUE; }},
    {"-debug", [](const OptionCall&, LPCSTR) { g_options.debug = TRUE; }},
    {"-unveil", [](const OptionCall&, LPCSTR) { Program().unveil = TRUE; }},
    {"-fw=", ApplyFontWeights},
    {"-lts=",
     [](const OptionCall&, LPCSTR a) { ParseIntList(a, 4, g_options.profilePenWidths, 0); }},
    {"-ltm=", [](const OptionCall&, LPCSTR a) { ParseIntList(a, 2, g_options.mapPenWidths, 0); }},
    {"-nz", [](const OptionCall&, LPCSTR) { g_options.ignoreViewsFromCopies = TRUE; }},
    {"-ns", [](const OptionCall&, LPCSTR) { g_options.ignoreSizesFromCopies = TRUE; }},
};

// The argument when text names the option, else null.
LPCSTR Match(const Option& option, LPCSTR text) {
  size_t n = std::strlen(option.name);
  if (option.name[n - 1] == '=') {
    if (std::strlen(text) < n) return nullptr;
    return StrCompareNoCase(std::string(text, n).c_str(), option.name) == 0 ? text + n : nullptr;
  }
  if (!std::strcmp(option.name, "-unveil")) return std::strcmp(text, option.name) ? nullptr : "";
  return StrCompareNoCase(text, option.name) == 0 ? text + n : nullptr;
}

}  // namespace

ProgramOptions& Options() { return g_options; }

void OptionsSetDefaults(ProgramOptions* options) { *options = ProgramOptions{}; }

int ApplyOption(HWND window, LPCSTR text, LPCSTR listPath, int* endProgram, int* quickView) {
  if (endProgram) *endProgram = 0;
  if (quickView) *quickView = 0;
  if (!text) return 0;
  for (const Option& option : kOptions) {
    if (LPCSTR argument = Match(option, text)) {
      option.apply({window, listPath, endProgram, quickView, text}, argument);
      return 1;
    }
  }
  return 0;
}

void ParseIntList(LPCSTR text, int count, SHORT* values, SHORT fallback) {
  for (int i = 0; i < count; ++i) values[i] = fallback;
  LPCSTR p = text;
  for (int i = 0; i < count && p && *p; ++i) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p) return;
    if (errno == ERANGE || v > SHRT_MAX) v = v < 0 ? SHRT_MIN : SHRT_MAX;
    if (v < SHRT_MIN) v = SHRT_MIN;
    values[i] = SHORT(v);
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
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return LONG(v);
}
