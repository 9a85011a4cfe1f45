// Running one pick action of each kind: the plain id's box, an information section, help,
// a picture, a dBase record, a sound, a program, a document.
#include "app/pick/pick_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "app/desktop/help.h"
#include "app/startup/options.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/shell.h"
#include "library/strings.h"
#include "platform/help.h"
#include "platform/launch.h"
#include "platform/msgbox.h"
#include "platform/sound.h"

namespace {

// A run keeps the current folder: actions may change it (the shell, help, a viewer's dialogs).
class KeptDirectory {
 public:
  // If getcwd fails, saved_ stays empty and the destructor leaves the folder as it finds it.
  KeptDirectory() {
    char cwd[MAX_PATH];
    if (getcwd(cwd, sizeof cwd)) saved_ = cwd;
  }
  ~KeptDirectory() {
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) saved_.clear();
  }

 private:
  std::string saved_;
};

// Keys are the program (or the document, as its text or native path) with the layer id; layer 0,
// the unknown layer, shares one entry per program. Entries last until PickForgetRunConsents.
std::set<std::pair<std::string, LONG>> g_consents;

// "Run %s %s ?", No the default; Yes is remembered for the program and layer.
bool UserAllowsRun(HWND window, LONG layerId, const std::string& program,
                   const std::string& arguments) {
  if (g_consents.count({program, layerId})) return true;
  // Whole, however long: the user is asked about exactly what would run.
  const std::string text = "Run " + program + " " + arguments + " ?";
  // A "No", or the box closed without an answer, stores nothing, so the same run asks again next
  // time.
  if (MessageBox(window, text.c_str(), MsgGetProgramCaption(),
                 MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
    return false;
  g_consents.insert({program, layerId});
  return true;
}

// True only for an existing regular file; a folder or a device fails. *native may be filled even
// when the answer is false, so callers use it only after true or set it anew.
bool NativeFile(LPCSTR path, std::string* native, struct stat* info) {
  return path && *path && PathFindExisting(path, native) && stat(native->c_str(), info) == 0 &&
         S_ISREG(info->st_mode);
}

// One execute bit is enough, whoever it is for: mode 0644 is false, 0744 is true. FindProgram
// requires it, while pictures and plain documents must not have it.
bool Executable(const struct stat& info) { return (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)); }

std::string Folder(const std::string& file) {
  char path[MAX_PATH];
  StrCopyN(path, file.c_str(), sizeof path);
  PathGetDirectory(path);
  return PathToNative(path);
}

// A program named by data: a bare name is found on PATH only (never "." nor a relative PATH
// entry), a relative path beside the layer's file, never in the current folder.
std::string FindProgram(const std::string& name, const std::string& layerFile) {
  // Answers the native path of an executable regular file, or "" when there is none; RunProgram
  // takes "" as failure before it asks the user anything.
  struct stat info;
  std::string found;
  if (name.find_first_of("/\\") != std::string::npos) {
    char path[MAX_PATH];
    StrCopyN(path, name.c_str(), sizeof path);
    const bool absolute = PathIsSeparator(path[0]);
    // With no layer file there is no folder to start a relative path from, so the search ends here
    // rather than falling back to the current folder.
    if (!absolute && layerFile.empty()) return "";
    if (!absolute) PathMakeAbsolute(layerFile.c_str(), path);
    return NativeFile(path, &found, &info) && Executable(info) ? found : "";
  }
  const char* variable = std::getenv("PATH");
  std::string list = variable ? variable : "";
  // The bound is <= so that an empty last entry still ends the loop cleanly. For "/usr/bin:.:/opt"
  // (15 characters) the entries start at 0, 9 and 11; "." is skipped, and after "/opt" at becomes
  // 16, which ends the loop. An empty PATH makes one pass and finds nothing.
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(at, end - at);
    at = end + 1;
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + "/" + name;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && Executable(info))
      return candidate;
  }
  return "";
}

// Splits the command, finds the program, asks, then launches; each step that fails answers 0. The
// words go to PlatformLaunch as a vector, so blanks inside a quoted word do not split it again.
int RunProgram(PickActionList* list, HWND window, LONG layerId, const std::string& command) {
  std::vector<std::string> argv = PickCommandWords(command.c_str());
  if (argv.empty()) return 0;
  const std::string program = FindProgram(argv[0], list->defaultFile);
  if (program.empty()) return 0;
  std::string arguments;
  // This joined text is just for the question. Quotes are already gone, so "a b" c reads as a b c
  // in the box while argv still holds two words.
  for (std::size_t i = 1; i < argv.size(); ++i) arguments += (i > 1 ? " " : "") + argv[i];
  if (!UserAllowsRun(window, layerId, program, arguments)) return 0;
  // The launch gets the path that was found and shown in the question, not the name as the data
  // spelt it, so no second search can choose another file.
  argv[0] = program;
  // The program starts in the folder of the layer's file; with no such file the folder is passed
  // as "".
  const std::string dir = list->defaultFile.empty() ? "" : Folder(list->defaultFile);
  return PlatformLaunch(argv, dir).kind == LaunchResult::kStarted;
}

bool IsWebAddress(const std::string& text) {
  for (LPCSTR scheme : {"http://", "https://", "mailto:"})
    if (StrCompareNoCase(text.substr(0, std::strlen(scheme)).c_str(), scheme) == 0) return true;
  return false;
}

// "scheme:..." with a scheme of two letters or more (one letter is a DOS drive).
bool HasScheme(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
    return false;
  return text.find_first_not_of(
             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == colon;
}

// The order of the tests matters: web addresses open at once, other schemes need consent, and what
// remains is taken as a file path. Without the scheme test "ftp:x" would be looked for as a file
// beside the layer.
int OpenDocument(PickActionList* list, HWND window, LONG layerId, const std::string& document) {
  if (document.empty()) return 0;
  if (IsWebAddress(document)) return ShellOpenDocument(window, document.c_str()) ? 1 : 0;
  if (HasScheme(document)) {
    if (!UserAllowsRun(window, layerId, document, "")) return 0;
    return ShellOpenDocument(window, document.c_str()) ? 1 : 0;
  }
  char path[MAX_PATH];
  StrCopyN(path, document.c_str(), sizeof path);
  if (!list->defaultFile.empty()) PathMakeAbsolute(list->defaultFile.c_str(), path);
  if (!PathIsSeparator(path[0])) return 0;  // never from the current folder
  struct stat info;
  std::string native;
  const bool found = NativeFile(path, &native, &info);
  // A missing file, or a folder, still needs a native name for the question and for the shell, so
  // it is built without checking that it exists.
  if (!found) native = PathToNative(path);
  // A plain document is an existing regular file with no execute bit and no ".desktop" extension,
  // since a desktop entry can start a program without that bit. Anything else goes through
  // UserAllowsRun first.
  const bool plain = found && !Executable(info) && !PathHasExtension(native.c_str(), ".desktop");
  if (!plain && !UserAllowsRun(window, layerId, native, "")) return 0;
  return ShellOpenDocument(window, native.c_str()) ? 1 : 0;
}

// The file's own bytes decide, not its extension: a text file named x.png answers 0 and is never
// passed to the shell.
int ShowPicture(HWND window, const PickAction& action) {
  std::string native;
  struct stat info;
  if (!NativeFile(action.file.c_str(), &native, &info) || Executable(info) ||
      !PickIsPictureFile(native.c_str()))
    return 0;
  return ShellOpenDocument(window, native.c_str()) ? 1 : 0;
}

int ShowInfo(HWND window, const PickAction& action, LPCSTR style, LPCSTR title,
             const PickedPlace* place) {
  // The section's text belongs to this function and is freed after ObjDescShow has returned; null
  // means there is nothing to show and answers 0.
  LPSTR text = AoiReadSection(window, action.file.c_str(), action.key.c_str(), style, nullptr);
  if (!text) return 0;
  ObjDescShow(window, place, title, action.key.c_str(), style, text,
              PathGetFileName(action.file.c_str()));
  MemFree(text);
  return 1;
}

int ShowRecords(HWND window, const PickAction& action, LONG layerId, LPCSTR catalogueFolder,
                LPCSTR linkFolder, const PickedPlace* place) {
  // entry is null for layer 0 and may be null for an id no longer in the list, so each later use
  // tests it first.
  const FdlEntry* entry = layerId ? FdlGetEntry(FdlFindById(layerId)) : nullptr;
  const ShapeLayer* shape = entry && entry->type == kFileAsx ? AsxLayerOf(entry) : nullptr;
  // By default the viewer looks up the pick field by name. A shape layer supplies its own field,
  // caption, menu setting and field selections; another known layer gets -1, no pick field, unless
  // its type is kFileBob, which keeps the default.
  int pickField = kRecordViewerPickFieldByName;
  LPCSTR caption = "";
  BOOL alwaysShow = TRUE;
  const FieldSelection *display = nullptr, *protect = nullptr;
  if (shape) {
    display =
        Options().altLanguage && shape->pickDisplay2 ? shape->pickDisplay2 : shape->pickDisplay;
    protect = shape->protectedFields;
    pickField = shape->pickTitleField;
    caption = shape->actionCaption;
    alwaysShow = shape->actionMenu;
  } else if (entry && entry->type != kFileBob) {
    pickField = -1;
  }
  // A viewer that ran and one that saved a new record both count as 1; just kRecordViewerNotRun
  // becomes 0.
  return ShowDbfRecords(window, "", action.file.c_str(), catalogueFolder, linkFolder,
                        action.key.c_str(), pickField, caption, alwaysShow, place, display,
                        protect) != kRecordViewerNotRun;
}

}  // namespace

std::vector<std::string> PickCommandWords(LPCSTR command) {
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from word so that an empty pair of quotes still makes a word: a "b c" ""
  // gives three words, the last one empty. Quotes may also open inside a word: x"y z"w becomes xy
  // zw.
  bool inWord = false, quoted = false;
  for (LPCSTR p = command ? command : ""; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (*p == ' ' || *p == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += *p;
      inWord = true;
    }
  }
  // The last word has no blank after it, so it is added here; an unclosed quote simply runs to the
  // end of the command.
  if (inWord) words.push_back(word);
  return words;
}

BOOL PickIsPictureFile(LPCSTR path) {
  FILE* f = path ? FileOpen(path, "rb") : nullptr;
  if (!f) return FALSE;
  unsigned char b[8] = {};
  const std::size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  // The length test comes first, so a file shorter than a signature cannot match on the zeros that
  // fill the rest of b.
  auto starts = [&](const char* magic, std::size_t m) {
    return n >= m && std::memcmp(b, magic, m) == 0;
  };
  if (starts("BM", 2) || starts("\x89PNG\r\n\x1a\n", 8) || starts("\xFF\xD8\xFF", 3) ||
      starts("GIF87a", 6) || starts("GIF89a", 6) || starts("II*\0", 4) || starts("MM\0*", 4))
    return TRUE;
  // A DIB without its file header starts with the size of its info header.
  const unsigned size = n >= 4 ? b[0] | b[1] << 8 | b[2] << 16 | unsigned(b[3]) << 24 : 0;
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

int PickShowFeatureInfo(PickActionList* list, HWND window, int index, LPCSTR style,
                        const PickedPlace* place, float value, LPCSTR caption) {
  if (!list || index < 0 || index >= int(list->actions.size())) return 0;
  LPCSTR key = list->actions[index].key.c_str();
  if (!style) style = "";
  char text[1024];
  // For an extent, values 0 to 3 are the x and y ranges in metres and 4 to 7 the same ranges in
  // degrees; for a point, 0 and 1 are metres and 2 and 3 degrees. With no place, v is null and is
  // not read.
  const float* v = place ? place->values : nullptr;
  if (!place) {
    std::snprintf(text, sizeof text, "Id: %s\nStyle: %s\n", key, style);
  } else if (place->kind == kPlaceExtent) {
    std::snprintf(text, sizeof text,
                  "Id: %s\nStyle: %s\nX Extent: [%g,%g] deg, [%ld,%ld] m\nY Extent: [%g,%g] deg, "
                  "[%ld,%ld] m\n",
                  key, style, double(v[4]), double(v[5]), long(v[0]), long(v[1]), double(v[6]),
                  double(v[7]), long(v[2]), long(v[3]));
  } else {
    // The id part appears only when there is a key: value 5 with key 12 starts as 5, id="12", and
    // with an empty key as 5 alone.
    const bool named = key[0] != 0;
    std::snprintf(text, sizeof text,
                  "Value:\t%g%s%s%s\nStyle:\t%s\n(x,y):\t(%ld,%ld) m\n\t(%g %c,%g %c) degrees",
                  double(value), named ? ", id=\"" : "", key, named ? "\"" : "", style, long(v[0]),
                  long(v[1]), std::fabs(double(v[2])), v[2] < 0 ? 'E' : 'W',
                  std::fabs(double(v[3])), v[3] < 0 ? 'S' : 'N');
  }
  MessageBox(window, text, caption ? caption : list->defaultFile.c_str(),
             MB_OK | MB_ICONINFORMATION);
  return 1;
}

int PickShowHelpTopic(HWND window, LPCSTR helpFile, LPCSTR key, BOOL keywordMode) {
  char path[MAX_PATH];
  StrCopyN(path, helpFile ? helpFile : "", sizeof path);
  PathChangeExtension(path, ".hlp");
  std::string native;
  if (!PathFindExisting(path, &native)) return 0;
  // In topic mode "Sea floor?" becomes "Sea_floor_"; a keyword keeps its blanks. The string must
  // outlive the ShellWinHelp calls, which get a pointer into it.
  std::string topic = key ? key : "";
  if (!keywordMode)  // a topic name holds no blanks; the key goes whole, quotes and all
    for (char& c : topic)
      if (c == ' ' || c == '?') c = '_';
  // The file is opened first and the topic asked for after it; if the help refuses the file, the
  // use is not noted and no topic is requested.
  if (!ShellWinHelp(window, native.c_str(), HELP_FORCEFILE, 0)) return 0;
  HelpNoteUsed();
  BOOL shown;
  // At most nine digits count as a context number, so stoul cannot exceed 999999999, which fits 32
  // bits. A ten-digit key is looked up as a topic name instead.
  const bool number = !topic.empty() && topic.size() < 10 &&
                      topic.find_first_not_of("0123456789") == std::string::npos;
  if (keywordMode)
    shown = ShellWinHelp(window, native.c_str(), HELP_PARTIALKEY, DWORD_PTR(topic.c_str()));
  else if (number)
    shown = ShellWinHelp(window, native.c_str(), HELP_CONTEXT, DWORD_PTR(std::stoul(topic)));
  else
    shown = ShellWinHelp(window, native.c_str(), HELP_KEY, DWORD_PTR(topic.c_str()));
  return shown ? 1 : 0;
}

int PickRunAction(PickActionList* list, HWND window, LONG layerId, int index,
                  LPCSTR catalogueFolder, LPCSTR linkFolder, LPCSTR style, LPCSTR title,
                  const PickedPlace* place, float value) {
  if (!list || index < 0 || index >= int(list->actions.size())) return 0;
  // Declared before the switch so that its destructor restores the folder after whichever action
  // returns.
  KeptDirectory kept;
  if (!style) style = "";
  if (!title) title = "";
  const PickAction& a = list->actions[index];
  const FdlEntry* entry = layerId ? FdlGetEntry(FdlFindById(layerId)) : nullptr;
  // A copy of the path, not a pointer into the entry; without a known layer the list's default
  // file stands in.
  const std::string caption = entry ? entry->path : list->defaultFile;
  switch (a.kind) {
    case kPickPlainId:
      return PickShowFeatureInfo(list, window, index, style, place, value, caption.c_str());
    case kPickInfo: return ShowInfo(window, a, style, title, place);
    case kPickHelpTopic: return PickShowHelpTopic(window, a.file.c_str(), a.key.c_str(), FALSE);
    case kPickHelpKeyword: return PickShowHelpTopic(window, a.file.c_str(), a.key.c_str(), TRUE);
    case kPickPicture: return ShowPicture(window, a);
    case kPickRecord: return ShowRecords(window, a, layerId, catalogueFolder, linkFolder, place);
    case kPickSound:
      // The sound plays on after this returns, so 1 means that it was started, not that it has
      // ended.
      return !a.file.empty() && sndPlaySound(a.file.c_str(), SND_ASYNC | SND_FILENAME) ? 1 : 0;
    case kPickRun: return RunProgram(list, window, layerId, a.key);
    case kPickOpen: return OpenDocument(list, window, layerId, a.key);
    case kPickOwnCommand: return PickRunOwnCommand(list, window, a.key.c_str());
    default: return 0;
  }
}

// After this, a program already allowed is asked about again.
void PickForgetRunConsents() { g_consents.clear(); }
