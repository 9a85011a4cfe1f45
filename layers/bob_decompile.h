// The de-compiler: object and contour files (.bob, .blc) back into object text (.aob, .alc)
// that compiles into an equivalent file. Numbers are written so that they read back to the
// stored floats; what the text cannot express (a line style of none, patterns, fill off, hidden
// styles) is kept in comment lines.
//
// Refusals: BobWriteAobText hands the reason to its caller; the command shows it in a box.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/types.h"

struct FdlEntry;

// Writes the text of a loaded object file (entry from BobOpenHeader) to out. poll gets the
// file position before each record and returns FALSE to cancel; show gets progress lines.
BOOL BobWriteAobText(const FdlEntry* entry, FILE* out, std::string* reason,
                     const std::function<BOOL(long long position)>& poll = nullptr,
                     const std::function<void(int line, const std::string& text)>& show = nullptr);
// The title, style table and projection lines.
BOOL BobWriteAobHeader(FILE* out, const FdlEntry* entry);
// Converts one loaded entry into output (written beside and renamed), with the progress box.
BOOL BobConvertToAob(HWND window, FdlEntry* entry, LPCSTR output);
// Menu command 809.
BOOL BobConvertToAobFiles(HWND window);
BOOL BobChooseBinaryFiles(HWND window, LPSTR buffer, int size);
