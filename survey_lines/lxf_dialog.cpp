// The compiler as the map window and the display list start it: the input chosen, the output
// confirmed, progress with Cancel, the stops and warnings in boxes, the new file's information.
#include <cstdio>
#include <string>

#include "library/files.h"
#include "library/msg.h"
#include "library/progress.h"
#include "library/shell.h"
#include "library/strings.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"
#include "survey_lines/lxf.h"

// Takes one compile from the window to the finished file. LxfCompile settles the input, either
// given or picked through LxfChooseInput, derives the output path from it, and hands both to
// LxfCompileCore with a sink whose callbacks turn stops and warnings into boxes and positions into
// progress. The callbacks hold the raw progress pointer, so the dialog may be closed only after
// the core has returned.
BOOL LxfChooseInput(HWND owner, LPSTR path, int size) {
  OPENFILENAME ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "LXF Files\0*.lxf\0All Files\0*.*\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = DWORD(size);
  ofn.lpstrTitle = "Select Input .lxf File to Compile to Create .sld File";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_SHOWHELP;
  return GetOpenFileName(&ofn);
}

// Returns null in both cases, so a caller can clear its own pointer in the same statement.
ProgressDialog* LxfCloseProgress(ProgressDialog* progress) {
  if (!progress) return nullptr;
  ProgFinish(progress);
  ProgDelete(progress, 1);
  return nullptr;
}

void LxfWarnKeyword(HWND owner, LPCSTR line) {
  MsgBoxF(owner, "Warning: unknown LXF keyword", MB_OK | MB_ICONWARNING,
          "%s is not a valid LXF keyword & will be ignored", line);
}

BOOL LxfCompile(HWND owner, LPCSTR input) {
  char in[MAX_PATH] = {};
  if (input) {
    std::snprintf(in, sizeof in, "%s", input);
  } else if (!LxfChooseInput(owner, in, MAX_PATH)) {
    return FALSE;
  }
  char out[MAX_PATH] = {};
  std::snprintf(out, sizeof out, "%s", LxfOutputPath(in).c_str());
  // Tested before FilePrepareOutput, so nothing is asked about an output whose input is not there.
  if (FileIsMissing(in)) {
    MsgBoxF(owner, "Error: can't open input file", MB_OK | MB_ICONSTOP, "%s", in);
    return FALSE;
  }
  if (FilePrepareOutput(owner, out)) return FALSE;  // declined: no more to say

  ProgressDialog* progress = ProgNew(nullptr);
  long long size = FileGetSize(in);
  // The range is in bytes, from FileGetSize; an empty input gets 1 so that the range is never
  // zero.
  ProgStart(progress, owner, float(size > 0 ? size : 1), TRUE, FALSE);
  ProgSetText(progress, 0, "Compiling %s...", in);
  LxfSink sink;
  sink.stop = [owner](LPCSTR caption, const std::string& text) {
    MsgBoxF(owner, caption, MB_OK | MB_ICONSTOP, "%s", text.c_str());
  };
  sink.warn = [owner](LPCSTR caption, const std::string& text) {
    MsgBoxF(owner, caption, MB_OK | MB_ICONWARNING, "%s", text.c_str());
  };
  sink.show = [progress](int line, const std::string& text) {
    ProgSetText(progress, line, "%s", text.c_str());
  };
  sink.poll = [progress](long long position) {
    ProgSetPosition(progress, float(position));
    return !ProgCheckCancel(progress);
  };
  BOOL made = LxfCompileCore(in, out, sink, nullptr);
  LxfCloseProgress(progress);
  if (!made) return FALSE;

  SldFile* file = SldFileCreate(nullptr);
  // Reads the new file back from disk. A failure here still ends in TRUE, because the result tells
  // only whether the core made the file.
  if (SldFileOpen(file, owner, out, nullptr)) SldFileInfoText(file, owner, nullptr);
  SldFileDelete(file, 1);
  return TRUE;
}
