// The application instance, the program's name and directory, launching other programs, the
// system's version and output-file checks.
#include "library/shell.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/msg.h"
#include "library/paths.h"
#include "platform/commdlg.h"
#include "platform/help.h"
#include "platform/launch.h"
#include "platform/msgbox.h"

namespace {

// Answers questions about the running program and its system, starts other programs and checks
// files before they are written. Launches go through PlatformLaunch, usually with several
// candidates in turn, under a SavedDirectory that restores the current directory on return. A
// document that the first opener does not start goes from ShellOpenDocument to
// ShellStartViaCommand, and a failure there ends in ShellShowOpenError. The program name, the
// directory, the version, the walk through selected files and the token scan live in static
// storage, so a new call replaces the earlier result or position.
HINSTANCE g_instance = nullptr;
char g_programName[MAX_PATH];
char g_programDir[MAX_PATH];
WinVersionInfo g_version;
// Set once g_version has been filled, so that the getters read the system only once.
bool g_versionRead = false;

void CopyText(LPSTR out, const std::string& text, int size) {
  // A null target is skipped, which lets PathSplitProgramPath be asked for just one of its two
  // parts.
  if (!out || size <= 0) return;
  std::strncpy(out, text.c_str(), size_t(size - 1));
  // strncpy leaves out the terminator when the text fills the space: with a size of 5, "abcdef"
  // becomes "abcd".
  out[size - 1] = '\0';
}

// The current directory is process-wide: a launch must not leave the program elsewhere.
class SavedDirectory {
 public:
  SavedDirectory() {
    char buffer[MAX_PATH];
    // If the directory cannot be read, or its name does not fit, saved_ stays empty and the
    // destructor changes nothing.
    if (getcwd(buffer, sizeof buffer)) saved_ = buffer;
  }
  ~SavedDirectory() {
    if (!saved_.empty()) (void)!chdir(saved_.c_str());
  }

 private:
  std::string saved_;
};

std::string DirectoryOf(const std::string& path) {
  // "/a/b.txt" gives "/a"; a bare "b.txt" gives an empty string.
  std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string();
}

// The marks count anywhere in the text, not only at its start.
bool IsUrl(LPCSTR text) { return std::strstr(text, "://") || std::strstr(text, "mailto:"); }

// The first program of the list that starts.
bool LaunchFirst(const std::vector<std::vector<std::string>>& candidates, const std::string& dir) {
  // Candidates that do not start are passed over silently; the caller reports when none does.
  for (const auto& argv : candidates)
    if (PlatformLaunch(argv, dir).kind == LaunchResult::kStarted) return true;
  return false;
}

// The opener's exit codes in the shell's terms: 2 file not found, 31 no program for it.
long OpenErrorCode(const LaunchResult& result) {
  // Anything but a plain "not found" exit becomes 31, including an opener that could not be
  // started.
  if (result.kind == LaunchResult::kFailed && result.exitCode == 2) return 2;
  return 31;
}

}  // namespace

void SetAppInstance(HINSTANCE instance) { g_instance = instance; }
HINSTANCE GetAppInstance() { return g_instance; }

void PathSplitProgramPath(LPSTR name, LPSTR directory) {
  std::string exe = PlatformExecutablePath();
  std::filesystem::path file(exe.empty() ? std::string("kestrov") : exe);
  // "/opt/app/tool.bin" gives the name "tool" and the directory "/opt/app/". The closing slash is
  // always there, so callers can append a file name directly.
  CopyText(name, file.stem().string(), MAX_PATH);
  std::string dir = file.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  CopyText(directory, dir, MAX_PATH);
}

LPCSTR PathGetProgramName() {
  PathSplitProgramPath(g_programName, nullptr);
  return g_programName;
}

LPCSTR PathGetProgramDir() {
  PathSplitProgramPath(nullptr, g_programDir);
  return g_programDir;
}

BOOL FileViewInNotepad(LPCSTR path) {
  SavedDirectory saved;
  std::vector<std::vector<std::string>> editors;
  // The variable is taken whole as one program name; it is not split into words as $TERMINAL is.
  if (const char* own = std::getenv("KESTROV_EDITOR")) editors.push_back({own, path});
  editors.push_back({"xdg-open", path});
  if (LaunchFirst(editors, "")) return TRUE;
  MessageBox(nullptr, path, "Can't run the text editor for some reason",
             MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  return FALSE;
}

BOOL ShellOpenDosPrompt() {
  SavedDirectory saved;
  char cwd[MAX_PATH];
  // The terminal opens in the current directory, or with none given when that cannot be read.
  return LaunchFirst(ShellTerminalCandidates(), getcwd(cwd, sizeof cwd) ? cwd : "");
}

std::vector<std::string> ShellSplitArguments(LPCSTR text) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from the word's text so that an empty pair of quotes still yields an empty
  // argument.
  bool inWord = false;
  char quote = 0;
  for (LPCSTR p = text ? text : ""; *p; ++p) {
    char c = *p;
    // Inside single quotes a backslash is an ordinary character; inside double quotes it escapes
    // the next one. At the very end of the text it stands for itself.
    if (quote) {
      if (c == quote)
        quote = 0;
      else if (c == '\\' && quote == '"' && p[1])
        word += *++p;
      else
        word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == '\\' && p[1]) {
      word += *++p;
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // A quote left open runs to the end of the text and its word is still kept.
  if (inWord) words.push_back(word);
  return words;
}

std::vector<std::vector<std::string>> ShellTerminalCandidates() {
  std::vector<std::vector<std::string>> terminals;
  // An unset variable arrives as null and gives an empty list.
  std::vector<std::string> own = ShellSplitArguments(std::getenv("TERMINAL"));
  if (!own.empty()) terminals.push_back(own);
  terminals.push_back({"x-terminal-emulator"});
  terminals.push_back({"xterm"});
  return terminals;
}

std::string ShellTerminalNames() {
  std::vector<std::vector<std::string>> terminals = ShellTerminalCandidates();
  const char* own = std::getenv("TERMINAL");
  bool first = true;
  std::string names;
  for (const auto& argv : terminals) {
    if (!names.empty()) names += ", ";
    // $TERMINAL, when it names one, leads the list.
    bool fromVariable = first && terminals.size() > 2;
    // The two fixed names are always in the list, so a third entry means that $TERMINAL gave one
    // and own is not null. With TERMINAL="xterm -e" the text starts "$TERMINAL (xterm -e),
    // x-terminal-emulator".
    names += fromVariable ? std::string("$TERMINAL (") + own + ")" : argv[0];
    first = false;
  }
  return names;
}

BOOL ShellOpenDocument(HWND window, LPCSTR document) {
  SavedDirectory saved;
  // A file's opener runs in the file's own directory; a web address has none.
  std::string dir = IsUrl(document) ? std::string() : DirectoryOf(document);
  // Mail addresses skip this opener for now: ShellStartViaCommand tries gio on them first and
  // comes back to xdg-open.
  if (!std::strstr(document, "mailto:")) {
    LaunchResult result = PlatformLaunch({"xdg-open", document}, dir);
    if (result.kind == LaunchResult::kStarted) return TRUE;
  }
  return ShellStartViaCommand(window, document);
}

// The second route to a document: the desktop's own opener, where the desktop has one.
BOOL ShellStartViaCommand(HWND window, LPCSTR document) {
  SavedDirectory saved;
  LaunchResult result = PlatformLaunch({"gio", "open", document}, "");
  // Other documents arriving from ShellOpenDocument have already been through xdg-open, so only
  // mail addresses get it here. The error shown belongs to the last attempt.
  if (result.kind != LaunchResult::kStarted && std::strstr(document, "mailto:"))
    result = PlatformLaunch({"xdg-open", document}, "");
  if (result.kind == LaunchResult::kStarted) return TRUE;
  ShellShowOpenError(window, OpenErrorCode(result), document);
  return FALSE;
}

void ShellShowOpenError(HWND window, long code, LPCSTR document) {
  UINT style = MB_OK | MB_ICONWARNING;
  // OpenErrorCode yields just 2 or 31; the other cases are for codes passed in by other callers.
  switch (code) {
    case 2:
    case 3: MsgBoxF(window, document, style, "Can't open file"); break;
    case 16:
      MsgBoxF(window, document, style,
              "The application associated with this document is\nalready running, and is limited "
              "to a single copy.");
      break;
    case 31:
      MsgBoxF(
          window, document, style,
          "There is no application associated with this document.\nFor example: a web browser.");
      break;
    default: MsgBoxF(window, document, style, "Error %ld", code); break;
  }
}

BOOL ShellCanOpen(LPCSTR text) {
  // Nothing here checks that the document exists: TRUE only means that trying to open it makes
  // sense.
  if (IsUrl(text) || std::strchr(text, ' ') || std::strchr(text, ',')) return TRUE;
  // The desktop opener handles any file type it knows; without it nothing opens.
  return PlatformProgramExists("xdg-open");
}

BOOL ShellGetOpenCommand(LPCSTR extension, LPSTR command, int size) {
  // File types are not registered with this program in a registry here.
  (void)extension;
  // The caller gets an empty string to read even if it ignores the FALSE.
  if (command && size > 0) command[0] = '\0';
  return FALSE;
}

BOOL ShellLaunchNewCopy(HWND, LPCSTR arguments, LPCSTR moreArguments) {
  std::string exe = PlatformExecutablePath();
  if (exe.empty()) return FALSE;
  SavedDirectory saved;
  std::vector<std::string> argv{exe};
  // Each text becomes one argument as it stands, blanks included; empty ones are left out so that
  // the new copy sees no blank argument.
  if (arguments && *arguments) argv.push_back(arguments);
  if (moreArguments && *moreArguments) argv.push_back(moreArguments);
  char cwd[MAX_PATH];
  return PlatformLaunch(argv, getcwd(cwd, sizeof cwd) ? cwd : "").kind == LaunchResult::kStarted;
}

BOOL ShellWinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD_PTR data) {
  SavedDirectory saved;
  return WinHelp(window, helpFile, command, data);
}

// The two conventions differ at exactly 32, which is a failure here and a success for
// ShellWinExecOk.
BOOL ShellExecuteOk(long code) { return code > 32; }
BOOL ShellWinExecOk(long code) { return code >= 32; }

WinVersionInfo* WinVersion(WinVersionInfo* info) {
  // Null stands for the module's own copy, which the getters below share.
  if (!info) info = &g_version;
  *info = WinVersionInfo{};
  info->kind = 1;
  long major = 0, minor = 0, build = 0;
  // If the release cannot be read, the kind is still 1 and the remaining fields keep their initial
  // values.
  if (WinVerGetNtVersion(info, &major, &minor, &build)) {
    struct utsname names;
    uname(&names);
    // The kernel's name may be long: the text is cut to its field.
    std::string text = std::string(names.sysname) + " " + std::to_string(major) + "." +
                       std::to_string(minor) + " (" + std::to_string(build) + ")";
    std::snprintf(info->text, sizeof info->text, "%s", text.c_str());
    info->newShell = 1;
  }
  // Filling a caller's structure does not count as reading g_version. The flag is set after a
  // failure too, so the getters do not try again.
  if (info == &g_version) g_versionRead = true;
  return info;
}

int WinVerGetKind() {
  if (!g_versionRead) WinVersion(nullptr);
  return g_version.kind;
}

LPCSTR WinVerGetText() {
  if (!g_versionRead) WinVersion(nullptr);
  return g_version.text;
}

// The kernel's release numbers stand for the real version.
BOOL WinVerGetNtVersion(WinVersionInfo*, long* major, long* minor, long* build) {
  struct utsname names;
  if (uname(&names) != 0) return FALSE;
  long parts[3] = {0, 0, 0};
  // Major and minor are required and the build is optional: "6.8.0-45-generic" gives 6, 8, 0 and
  // "6.8-rc1" gives 6, 8 with a build of 0. On FALSE the outputs are not written.
  if (std::sscanf(names.release, "%ld.%ld.%ld", &parts[0], &parts[1], &parts[2]) < 2) return FALSE;
  *major = parts[0];
  *minor = parts[1];
  *build = parts[2];
  return TRUE;
}

BOOL WinVerHasWebSupport() { return TRUE; }

BOOL WndSetup3dControls(HINSTANCE, int mode) { return mode == 1 || mode == 2 || mode == 21; }
void* WndFreeProcInstance(void*) { return nullptr; }

BOOL FileCheckReadOnly(HWND owner, LPCSTR path) {
  // TRUE means that the user has been told and the caller must not write.
  LPCSTR problem = nullptr;
  // A stored name ("C:\DATA\MAP.BOB") is checked where it is found on this system.
  std::string found;
  if (!PathFindExisting(path, &found)) found = PathToNative(path);
  // The mode bits decide, not access(): the superuser may write anything.
  struct stat info;
  struct statvfs fs;
  // A file counts as read-only when no one has a write bit: mode 0444 is refused here, 0644 is
  // not.
  if (stat(found.c_str(), &info) == 0 && !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
    problem = "Can't update: file is read-only";
  else if (statvfs(found.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
    problem = "Can't update: device is read-only";
  if (!problem) return FALSE;
  MsgBoxF(owner, path, MB_OK | MB_ICONSTOP, "%s", problem);
  return TRUE;
}

BOOL FilePrepareOutput(HWND owner, LPSTR path) {
  std::error_code error;
  // FALSE tells the caller to go ahead with path, TRUE to stop. With the error code given, a
  // failed check does not throw and counts as no existing file.
  if (!std::filesystem::exists(path, error)) return FALSE;
  // Agreeing to overwrite is not enough: the file must also pass the read-only check, whose TRUE
  // likewise means stop.
  if (MsgBoxF(owner, path, MB_ICONQUESTION | MB_YESNO,
              "Error: output file already exists!\nOver-write ?") == IDYES)
    return FileCheckReadOnly(owner, path);
  char name[262] = {};
  std::string extension = std::filesystem::path(path).extension().string();
  // The dialog wants the default extension without its dot: ".bmp" becomes "bmp".
  if (!extension.empty()) extension.erase(0, 1);
  OPENFILENAME ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "All files\0*.*\0";
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name - 1;
  ofn.lpstrTitle = "Specify Output Filename";
  ofn.lpstrDefExt = extension.c_str();
  // The dialog itself asks before overwriting, so the new name is not put through the question
  // above again.
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!GetSaveFileName(&ofn)) return TRUE;
  // The new name replaces the old one in place, so the caller's buffer must hold MAX_PATH
  // characters.
  CopyText(path, name, MAX_PATH);
  return FALSE;
}

LPSTR FileGetVolumeLabel(int, LPSTR label) {
  // The label is always empty, so the buffer needs room for at least the terminator.
  label[0] = '\0';
  return label;
}

namespace {
// Points into the caller's buffer, which must stay alive and unchanged until the walk is over.
const char* g_selection = nullptr;  // the next name of the walk
std::string g_selectionDir;
}  // namespace

BOOL FileNextSelected(LPCSTR result, LPSTR path, int size) {
  // A call with a null path starts the walk; calls with a buffer then give one full path each
  // until FALSE.
  if (!path) {
    g_selection = result;
    g_selectionDir.clear();
    // The list is strings end to end, closed by an empty one. "/d", "a", "b" gives /d/a and /d/b,
    // while a lone "/d/a" is a complete path. After an empty result the second string is not
    // looked at.
    const char* second = result + std::strlen(result) + 1;
    if (*result && *second) {  // a directory and names
      g_selectionDir = result;
      g_selection = second;
    }
    return *result != '\0';
  }
  if (!g_selection || !*g_selection) return FALSE;
  std::string name = g_selection;
  // Steps over the terminator to the next name, or onto the empty string that ends the list.
  g_selection += name.size() + 1;
  std::filesystem::path full = g_selectionDir.empty()
                                   ? std::filesystem::path(name)
                                   : std::filesystem::path(g_selectionDir) / name;
  // A relative name is resolved against the current directory at the time of this call.
  if (full.is_relative()) full = std::filesystem::absolute(full);
  CopyText(path, full.string(), size);
  if (g_selectionDir.empty()) g_selection = nullptr;  // a single path is handed out once
  return TRUE;
}

LPSTR StrNextToken(LPSTR text, char separator) {
  // Remembers the place between calls: pass the text first, then null for each further token. Only
  // one text can be walked at a time, and it is cut up in place, so it must be writable. Empty
  // fields count, unlike with strtok: "a,,b" gives "a", "" and "b", but a separator at the very
  // end adds no last empty token.
  static char* next = nullptr;
  if (text) next = text;
  if (!next || !*next) return nullptr;
  char* start = next;
  char* end = std::strchr(start, separator);
  if (end) {
    *end = '\0';
    next = end + 1;
  } else {
    // Left on the terminator, so the next call finds an empty rest and returns null.
    next = start + std::strlen(start);
  }
  return start;
}
