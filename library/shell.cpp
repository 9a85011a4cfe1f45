// The application instance, the program's name and directory, output-file checks.
#include "library/shell.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "library/msg.h"
#include "platform/msgbox.h"

namespace {

HINSTANCE g_instance = nullptr;
char g_programName[MAX_PATH];
char g_programDir[MAX_PATH];

std::string ProgramFile() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("kestrov") : path.string();
}

}  // namespace

void SetAppInstance(HINSTANCE instance) { g_instance = instance; }
HINSTANCE GetAppInstance() { return g_instance; }

void PathSplitProgramPath(LPSTR name, LPSTR directory) {
  std::filesystem::path file(ProgramFile());
  if (name) {
    std::string stem = file.stem().string();
    std::strncpy(name, stem.c_str(), MAX_PATH - 1);
    name[MAX_PATH - 1] = '\0';
  }
  if (directory) {
    std::string dir = file.parent_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    std::strncpy(directory, dir.c_str(), MAX_PATH - 1);
    directory[MAX_PATH - 1] = '\0';
  }
}

LPCSTR PathGetProgramName() {
  PathSplitProgramPath(g_programName, nullptr);
  return g_programName;
}

LPCSTR PathGetProgramDir() {
  PathSplitProgramPath(nullptr, g_programDir);
  return g_programDir;
}

BOOL FileCheckReadOnly(HWND owner, LPCSTR path) {
  LPCSTR problem = nullptr;
  // The mode bits decide, not access(): the superuser may write anything.
  struct stat info;
  struct statvfs fs;
  if (stat(path, &info) == 0 && !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
    problem = "Can't update: file is read-only";
  else if (statvfs(path, &fs) == 0 && (fs.f_flag & ST_RDONLY))
    problem = "Can't update: device is read-only";
  if (!problem) return FALSE;
  MsgBoxF(owner, path, MB_OK | MB_ICONSTOP, "%s", problem);
  return TRUE;
}

BOOL WndSetup3dControls(HINSTANCE, int mode) { return mode == 1 || mode == 2 || mode == 21; }
