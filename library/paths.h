// Path arithmetic over names that come from DOS and Windows machines as well as from this one:
// drive, directory, name and extension; completion of a relative name against the file that
// names it; the program's directory; the current directory; the native form of a stored name.
#pragma once

#include <string>

#include "platform/types.h"

// Path buffers hold MAX_PATH bytes. Both "\" and "/" separate directories; an optional drive
// "X:" leads. Edits in place return the path. Names are compared ignoring ASCII case.

struct PathParts {
  std::string drive;      // "c:" or empty
  std::string directory;  // with its trailing separator, or empty
  std::string name;       // without the extension
  std::string extension;  // with its dot, or empty
};
PathParts PathSplit(LPCSTR path);
// Puts a separator after a directory that lacks one and a dot before an extension that lacks
// one. The separator is the one the directory already uses ("/" when it uses none).
std::string PathJoin(const PathParts& parts);

bool PathIsSeparator(char c);
LPSTR PathToBackslashes(LPSTR path);
LPSTR PathToSlashes(LPSTR path);
// After the last separator or ":"; a path whose only separator leads is returned whole.
LPCSTR PathGetFileName(LPCSTR path);
BOOL PathHasDirectory(LPCSTR path);
// Completes path (a MAX_PATH buffer) against the reference file: a relative directory is joined
// onto the reference's directory, "." and ".." steps are resolved (never above the root), a
// missing drive or directory comes from the reference, else from the current directory.
LPSTR PathMakeAbsolute(LPCSTR reference, LPSTR path);
LPSTR PathMakeRelative(LPCSTR reference, LPSTR path);
LPSTR PathGetDirectory(LPSTR path);  // drive and directory without the trailing separator
LPSTR PathAppendName(LPSTR directory, LPCSTR name);
// With a null extension: whether there is one; else whether it equals (with or without its dot).
BOOL PathHasExtension(LPCSTR path, LPCSTR extension);
BOOL PathHasDrive(LPCSTR path, LPCSTR drive);
BOOL PathNameStartsWith(LPCSTR path, LPCSTR prefix);
// A leading "*" becomes the drive letter (0: the first CD-ROM drive), with its ":".
LPSTR PathSetCdromDrive(LPSTR path, char letter);
LPSTR PathChangeExtension(LPSTR path, LPCSTR extension);
LPSTR PathSetDrive(LPSTR path, LPCSTR drive);
BOOL PathHasSameName(LPCSTR a, LPCSTR b);
BOOL PathHasSameDirectory(LPCSTR a, LPCSTR b);
LPSTR PathGetBaseName(LPCSTR path, LPSTR buffer);
LPSTR PathStripTrailingSlash(LPSTR path);
LPSTR PathPutInProgramDir(LPSTR path);
LPSTR PathStripProgramDir(LPSTR path);
BOOL PathIsDirectory(LPCSTR path);

// One saved slot: 1 saves the current directory, 0 changes back to it.
void PathSaveOrRestoreCwd(int save);
BOOL PathChangeDirectory(LPCSTR path);
BOOL PathChangeToFileDirectory(LPCSTR file);

// The name this system opens for a stored one: the drive mapped (see docs/drives.md) and
// back-slashes turned into slashes. Nothing is looked up.
std::string PathToNative(LPCSTR path);
// The native name of an existing file or directory: the name as it stands, else found without
// regard to case one component at a time. False when there is none.
bool PathFindExisting(LPCSTR path, std::string* found);
