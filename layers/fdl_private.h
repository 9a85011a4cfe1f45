// What the display list's own files share and nobody else needs.
#pragma once

#include <string>
#include <vector>

#include "layers/fdl.h"

// Releases by type (the type's RemoveFile), captioned with the operation on a fatal code.
void FdlReleaseEntry(FdlEntry* entry, LPCSTR operation);

// The array itself: exactly the listed entries (one being loaded is not in it yet).
std::vector<FdlEntry>& FdlEntries();
// A layer was added since the list was last empty: only such a list resets the view state
// when it empties again.
void FdlNoteLayerAdded();

// Adding with the list reader's sink: messages of this module about a list line are gathered
// there (with list and line) instead of shown one box each. Null shows them.
struct FdlProblems {
  std::vector<std::string> lines;
  std::string place;  // "list.fdl, line 4: "
  void Add(const std::string& text) { lines.push_back(place + text); }
};
BOOL FdlAddFileTo(HWND window, LPCSTR path, LPCSTR optionText, BOOL fromList, int prefixFlags,
                  FdlProblems* problems, const std::string& alternatePath = {},
                  BOOL alternateChosen = FALSE);
int FdlReadListFileTo(HWND window, LPCSTR listPath, FdlProblems* problems);
