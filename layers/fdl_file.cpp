// File Display List files (.fdl): text, one option or one layer file per line. Reading gathers
// the problems of every line (nested lists included) into one box naming list and line, and
// keeps what was read; writing keeps prefixes, option texts, alternates and titles.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/map/mapdraw.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "layers/fdl_private.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/strings.h"
#include "platform/msgbox.h"
#include "platform/user.h"

namespace {

constexpr size_t kMaxLine = 300;
constexpr size_t kMaxProblemsShown = 30;

// The lists being read, as found on disk: a list naming itself is skipped.
std::vector<std::string> g_reading;
BOOL (*g_viewSource)(WorldRect* view) = nullptr;
BOOL g_optionsLimited = FALSE;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && IsBlank(text[a])) ++a;
  while (b > a && IsBlank(text[b - 1])) --b;
  return text.substr(a, b - a);
}

// Bytes that no text list holds: NUL and the control characters but tab, CR and LF.
bool IsBinary(const std::string& line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t' && u != '\r' && u != '\v' && u != '\f') || u == 0x7F;
  });
}

// A layer line: prefixes, the path (quoted when it holds blanks) and the option text after it.
struct LayerLine {
  int prefixes = 0;
  std::string path;
  std::string optionText;
};

LayerLine ParseLayerLine(const std::string& line) {
  LayerLine out;
  std::string rest = line;
  out.prefixes = FdlStripPrefixes(&rest);
  if (!rest.empty() && rest[0] == '"') {
    size_t close = rest.find('"', 1);
    if (close == std::string::npos) close = rest.size();
    out.path = rest.substr(1, close - 1);
    out.prefixes |= FdlStripPrefixes(&out.path);
    out.optionText = close < rest.size() ? Trim(rest.substr(close + 1)) : "";
  } else {
    size_t blank = rest.find_first_of(" \t");
    out.path = rest.substr(0, blank);
    out.optionText = blank == std::string::npos ? "" : Trim(rest.substr(blank + 1));
  }
  return out;
}

// The line without one pair of quotes around it all, for the option parser.
std::string Unquoted(const std::string& line) {
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"' &&
      line.find('"', 1) == line.size() - 1)
    return line.substr(1, line.size() - 2);
  return line;
}

// A list line's path as the list means it: "*" the CD-ROM drive, a relative name beside the
// list. False when the result is too long.
bool CompletePath(LPCSTR listPath, const std::string& name, std::string* out) {
  if (name.size() >= size_t(MAX_PATH) / 2) return false;
  char buffer[MAX_PATH];
  StrCopyN(buffer, name.c_str(), sizeof buffer);
  PathSetCdromDrive(buffer, 0);
  PathMakeAbsolute(listPath, buffer);
  *out = buffer;
  return out->size() <= size_t(kFdlMaxPath);
}

std::string Place(LPCSTR listPath, long line) {
  return std::string(PathGetFileName(listPath)) + ", line " + std::to_string(line) + ": ";
}

void ShowProblems(HWND window, LPCSTR listPath, const FdlProblems& problems) {
  if (problems.lines.empty()) return;
  std::string text = std::string("Some lines of ") + listPath + " were not used:\n";
  for (size_t i = 0; i < problems.lines.size() && i < kMaxProblemsShown; ++i)
    text += "\n" + problems.lines[i];
  if (problems.lines.size() > kMaxProblemsShown)
    text += "\n... and " + std::to_string(problems.lines.size() - kMaxProblemsShown) + " more.";
  MsgBoxF(window, "File Display List", MB_OK | MB_ICONWARNING, "%s", text.c_str());
}

// One layer line of a list.
int ReadLayerLine(HWND window, LPCSTR listPath, const std::string& line, FdlProblems* problems) {
  LayerLine layer = ParseLayerLine(line);
  std::string first = layer.path, second;
  size_t bar = first.find('|');
  bool hasBar = bar != std::string::npos;
  if (hasBar) {
    second = first.substr(bar + 1);
    first.resize(bar);
  }
  if (first.empty() && second.empty()) {
    problems->Add(hasBar ? "\"|\" without a file on either side." : "the line names no file.");
    return 0;
  }
  std::string chosenName = ViewChooseLanguageText(first.c_str(), second.c_str());
  bool alternateChosen = hasBar && chosenName == second && !second.empty();
  if (chosenName.empty()) return 0;  // a file for the other language only
  std::string path, otherPath;
  if (!CompletePath(listPath, chosenName, &path)) {
    problems->Add(chosenName.substr(0, 60) + "...: the path is longer than 260 characters.");
    return 0;
  }
  const std::string& otherName = alternateChosen ? first : second;
  if (!otherName.empty() && !CompletePath(listPath, otherName, &otherPath)) otherPath.clear();
  if (FdlGetFileType(path.c_str(), FALSE) == kFileFdl)
    return FdlReadListFileTo(window, path.c_str(), problems);
  int before = FdlGetCount();
  FdlAddFileTo(window, path.c_str(), layer.optionText.c_str(), TRUE, layer.prefixes, problems,
               otherPath, alternateChosen ? TRUE : FALSE);
  return FdlGetCount() > before;
}

int ReadLines(HWND window, LPCSTR listPath, const std::string& text, FdlProblems* problems) {
  int changed = 0;
  long number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(at, end - at);
    at = end + 1;
    ++number;
    std::string place = Place(listPath, number);
    problems->place = place;
    if (IsBinary(raw)) {
      problems->Add("binary bytes: this is not a text list, reading stops here.");
      break;
    }
    if (raw.size() > kMaxLine) {
      problems->Add("longer than 300 characters, skipped.");
      continue;
    }
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '!' || line[0] == ';') continue;
    if (g_optionsLimited && FdlIsDataRefusedOption(Unquoted(line).c_str())) {
      problems->Add(Unquoted(line) + ": not taken from a list opened by a pick action.");
      continue;
    }
    OptionsSetProblemPlace(place.c_str());
    int isOption = ApplyOption(window, Unquoted(line).c_str(), listPath, nullptr, nullptr);
    OptionsSetProblemPlace(nullptr);
    if (isOption) {
      changed = 1;
      continue;
    }
    if (ReadLayerLine(window, listPath, line, problems)) changed = 1;
    problems->place = place;
  }
  return changed;
}

// Nothing near this size is a list: a file dropped by mistake is not read whole.
constexpr size_t kMaxListBytes = 16u << 20;

bool ReadWhole(FILE* stream, std::string* text) {
  char buffer[4096];
  size_t n;
  while (text->size() <= kMaxListBytes && (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
    text->append(buffer, n);
  return !std::ferror(stream);
}

}  // namespace

int FdlReadListFileTo(HWND window, LPCSTR listPath, FdlProblems* problems) {
  std::string found;
  bool outermost = problems == nullptr;
  if (!PathFindExisting(listPath, &found)) found = PathToNative(listPath);
  if (std::find(g_reading.begin(), g_reading.end(), found) != g_reading.end()) {
    std::string text = std::string(PathGetFileName(listPath)) +
                       " is already being read: a list may not name itself.";
    if (problems)
      problems->Add(text);
    else
      MsgBoxF(window, "Can't open File Display List", MB_OK | MB_ICONSTOP, "%s", text.c_str());
    return 0;
  }
  FILE* stream = FileOpen(listPath, "rb");
  if (!stream) {
    if (problems)
      problems->Add(std::string("can't open File Display List ") + listPath);
    else
      MsgBoxF(window, "Can't open File Display List", MB_OK | MB_ICONSTOP, "%s", listPath);
    return 0;
  }
  std::string text;
  bool readOk = ReadWhole(stream, &text);
  std::fclose(stream);
  FdlProblems own;
  FdlProblems* sink = problems ? problems : &own;
  std::string callerPlace = sink->place;
  if (!readOk) sink->Add(std::string("reading ") + listPath + " failed: " + std::strerror(errno));
  if (text.size() > kMaxListBytes) {
    sink->Add(std::string(listPath) + " is larger than 16 MB: it is not read as a list.");
    text.clear();
  }
  g_reading.push_back(found);
  int changed = ReadLines(window, listPath, text, sink);
  g_reading.pop_back();
  sink->place = callerPlace;
  if (outermost) {
    ShowProblems(window, listPath, own);
    OptionsReportProblems(window);
  }
  return changed;
}

int FdlReadListFile(HWND window, LPCSTR listPath) {
  return FdlReadListFileTo(window, listPath, nullptr);
}

void FdlSetListOptionsLimited(BOOL limited) { g_optionsLimited = limited; }

BOOL FdlIsDataRefusedOption(LPCSTR text) {
  const std::string t = text ? text : "";
  for (const char* option : {"-fa=", "-menu="})
    if (StrCompareNoCase(t.substr(0, std::strlen(option)).c_str(), option) == 0) return TRUE;
  return FALSE;
}

void FdlSetViewSource(BOOL (*currentView)(WorldRect* view)) { g_viewSource = currentView; }

namespace {

// The path as the list writes it: a bare name beside the list, quoted when it holds blanks.
std::string ListName(LPCSTR listPath, const std::string& path) {
  if (!PathHasSameDirectory(path.c_str(), listPath)) return path;
  std::string name = PathGetFileName(path.c_str());
  // A name that would read as prefixes, an option or a comment stays a name as "./name".
  if (!name.empty() && std::strchr("~%^-!;\"*", name[0])) name = "./" + name;
  return name;
}

std::string EntryLine(LPCSTR listPath, const FdlEntry& entry) {
  std::string line;
  if (!entry.shown) line += '~';
  if (entry.outsideExtent) line += '%';
  if (entry.prefixFlags & kFdlPrefixSkipIfListed) line += '^';
  std::string path = ListName(listPath, entry.path);
  if (!entry.alternatePath.empty()) {
    std::string other = ListName(listPath, entry.alternatePath);
    path = entry.alternateChosen ? other + "|" + path : path + "|" + other;
  }
  if (path.find_first_of(" \t") != std::string::npos) path = "\"" + path + "\"";
  line += path;
  if (!entry.optionText.empty()) line += " " + entry.optionText;
  return line + "\n";
}

BOOL WriteList(FILE* stream, LPCSTR listPath) {
  bool ok = true;
  auto put = [&](const std::string& text) { ok = ok && std::fputs(text.c_str(), stream) >= 0; };
  char buffer[256];
  HWND map = Program().mapWindow;
  if (Options().debug && map) {
    RECT r;
    GetWindowRect(map, &r);
    std::snprintf(buffer, sizeof buffer, "!debug: -aws=%d:%d:%d:%d\n", int(r.left), int(r.top),
                  int(r.right), int(r.bottom));
    put(buffer);
  }
  if (Program().mapTitle && Program().mapTitle[0])
    put(std::string("-title=") + Program().mapTitle + "\n");
  if (Program().mapTitleAlt && Program().mapTitleAlt[0])
    put(std::string("-title2=") + Program().mapTitleAlt + "\n");
  WorldRect view;
  bool haveView = g_viewSource ? g_viewSource(&view) != 0 : Options().forcedViewSet != 0;
  if (!g_viewSource && haveView) view = Options().forcedView;
  if (haveView) {
    // Nine digits read back to the same float: "%g" would move UTM co-ordinates by metres.
    std::snprintf(buffer, sizeof buffer, "-view=%.9g:%.9g:%.9g:%.9g\n\n", double(view.xmin),
                  double(view.xmax), double(view.ymin), double(view.ymax));
    put(buffer);
  }
  for (const FdlEntry& entry : FdlEntries())
    if (entry.type != kFileRefGrid) put(EntryLine(listPath, entry));
  return ok ? TRUE : FALSE;
}

}  // namespace

BOOL FdlWriteListFile(LPCSTR listPath) {
  errno = 0;
  if (FileReplaceSafely(
          listPath, [&](FILE* stream) { return WriteList(stream, listPath); }, false))
    return TRUE;
  int error = errno;
  MsgBoxF(nullptr, "Can't write File Display List", MB_OK | MB_ICONSTOP, "%s\n\n%s", listPath,
          error ? std::strerror(error) : "The file could not be written.");
  return FALSE;
}
