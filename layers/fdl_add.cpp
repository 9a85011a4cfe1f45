// Adding files to the display list: the type, the existence, the adding rules and the append,
// from the command line, from dropped files and (through the list reader) from list lines;
// then the intersection statuses of the object layers.
#include <cstring>
#include <map>

#include "app/startup/options.h"
#include "app/startup/placement.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "layers/fdl_private.h"
#include "layers/shi.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/strings.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"

namespace {

// A message about one file: into the list reader's problems, or a box.
void Refuse(HWND window, FdlProblems* problems, LPCSTR caption, const std::string& text) {
  if (problems)
    problems->Add(text);
  else
    MsgBoxF(window, caption, MB_OK | MB_ICONSTOP, "%s", text.c_str());
}

bool SamePath(const std::string& a, const std::string& b) {
  return StrCompareNoCase(a.c_str(), b.c_str()) == 0;
}

bool HasTool(LPCSTR path) {
  static const char* const kToolExtensions[] = {".aob", ".lxf", ".dbf", ".dxf", ".shp", ".bsy"};
  for (const char* extension : kToolExtensions)
    if (PathHasExtension(path, extension)) return true;
  return false;
}

// The type of a file to add, offering the tool for a file of another kind; kFileNone refuses.
FileType TypeToAdd(HWND window, LPCSTR path, FdlProblems* problems) {
  FileType type = FdlGetFileType(path, FALSE);
  // A ".bsy" file has a type of its own but cannot become a layer, so it joins the kinds that get
  // the tool offer. Returning kFileNone ends the adding without a second message.
  if (type == kFileBsy || (type == kFileNone && HasTool(path))) {
    FdlOfferTool(window, path);
    return kFileNone;
  }
  if (type == kFileNone)
    Refuse(window, problems, path, std::string(path) + ": Unknown Kestrov file type!");
  return type;
}

std::string OneFileMessage(FileType type) {
  return std::string("You may only select ONE ") + FdlTypeExtension(type) + " file.";
}

// The adding rules; messages of refusal go to problems when given.
BOOL CheckAddRules(HWND window, LPCSTR path, FileType type, int prefixFlags, BOOL fromList,
                   FdlProblems* problems) {
  bool oneOfAKind = (type == kFileSld && FdlCountType(kFileSld) > 0) ||
                    (type == kFileGrx && FdlCountType(kFileGrx) > 0);
  enum { kNone, kOnlyOne, kAgain } message = kNone;
  for (const FdlEntry& entry : FdlEntries()) {
    if (!SamePath(entry.path, path)) continue;
    if (!fromList) {
      message = oneOfAKind ? kOnlyOne : kAgain;
      break;
    }
    // A list line repeating a listed survey or grid, or one marked "^", is skipped without a
    // message; other repeats in a list are added again without a question.
    if (type == kFileSld || type == kFileGrx || (prefixFlags & kFdlPrefixSkipIfListed))
      return FALSE;
  }
  // The loop only sees equal paths. A second grid from another file, say b.grx while a.grx is
  // listed, is caught here, for list lines too.
  if (message == kNone && oneOfAKind) message = kOnlyOne;
  LPCSTR caption = PathGetFileName(path);
  if (message == kOnlyOne) {
    if (problems)
      problems->Add(std::string(path) + ": " + OneFileMessage(type));
    else
      MsgBoxF(window, caption, MB_OK | MB_ICONSTOP, "%s", OneFileMessage(type).c_str());
    return FALSE;
  }
  if (message == kAgain)
    return MsgBoxF(
               window, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
               "You have already selected this file!\nAre you sure you want to draw it again ?") ==
           IDYES;
  return TRUE;
}

struct ListLineExtras {
  std::string alternatePath;
  BOOL alternateChosen = FALSE;
};

BOOL AppendEntry(HWND window, LPCSTR path, FileType type, LPCSTR optionText, int prefixFlags,
                 const ListLineExtras& extras) {
  const FdlLayerType* row = FdlFindLayerType(type);
  if (!row || type == kFileFdl || type == kFileBsy) {
    FdlShowNotAvailable(window, path);
    return FALSE;
  }
  // The grid has to be in place before the layer, which then lands at index 1. If the load fails,
  // FdlResetIfEmpty takes the lone grid out again.
  if (FdlGetCount() == 0) FdlAddRefGridEntry();
  FdlEntry entry;
  FdlInitEntry(&entry);
  entry.type = type;
  entry.path = path;
  entry.debug = 0;
  entry.sldIntersection = kSldNoSurvey;
  entry.shown = (prefixFlags & kFdlPrefixHidden) ? 0 : 1;
  entry.outsideExtent = (prefixFlags & kFdlPrefixOutsideExtent) ? 1 : 0;
  entry.optionText = optionText ? optionText : "";
  entry.prefixFlags = prefixFlags;
  entry.alternatePath = extras.alternatePath;
  entry.alternateChosen = extras.alternateChosen;
  if (!GetHeader(window, &entry, entry.optionText.c_str(), FALSE)) {
    if (entry.state || entry.firstTable || entry.secondTable || entry.thirdTable || entry.symbols)
      FdlFreeEntry(&entry);  // a loader that left something behind
    FdlResetIfEmpty();
    return FALSE;
  }
  // The move copies the raw table pointers, and FdlEntry has no destructor to free them, so the
  // list's entry is their owner from here on.
  FdlEntries().push_back(std::move(entry));
  FdlNoteLayerAdded();
  FdlUpdateSldIntersections(window);
  return TRUE;
}

// Which survey each object layer's invalid table was asked about, by entry id: the question
// is asked once per object layer and survey, and the answer kept.
std::map<LONG, LONG>& AskedFor() {
  // Answers for removed object layers may linger until no survey is listed; ids are not reused
  // while the program runs, so they match no later layer.
  static std::map<LONG, LONG> asked;
  return asked;
}

}  // namespace

// The refusals come in a fixed order: length, type, registered row, existence, adding rules. The
// duplicate question is thus asked only for a file that exists and whose kind can be added. With
// problems given, the refusals made here collect there; without it they appear in boxes.
BOOL FdlAddFileTo(HWND window, LPCSTR path, LPCSTR optionText, BOOL fromList, int prefixFlags,
                  FdlProblems* problems, const std::string& alternatePath, BOOL alternateChosen) {
  if (!path || !*path) return FALSE;
  // A path of 260 characters passes and one of 261 is refused; the message shows only the first
  // 60.
  if (std::strlen(path) > size_t(kFdlMaxPath)) {
    Refuse(window, problems, "Can't add file to display list",
           std::string(path).substr(0, 60) + "...: the path is longer than 260 characters.");
    return FALSE;
  }
  FileType type = TypeToAdd(window, path, problems);
  if (type == kFileNone) return FALSE;
  if (type != kFileFdl && !FdlFindLayerType(type)) {
    if (problems)
      problems->Add(std::string(path) + ": this kind of layer is not available in this version.");
    else
      FdlShowNotAvailable(window, path);
    return FALSE;
  }
  if (problems) {
    if (FileIsMissing(path)) {
      problems->Add(std::string("can't find input Kestrov file '") + path + "'!");
      return FALSE;
    }
  } else if (FileCheckInput(path, "Kestrov")) {
    return FALSE;
  }
  if (!CheckAddRules(window, path, type, prefixFlags, fromList, problems)) return FALSE;
  if (type == kFileFdl) return FdlReadListFileTo(window, path, problems) != 0;
  if (AppendEntry(window, path, type, optionText, prefixFlags, {alternatePath, alternateChosen}))
    return TRUE;
  Refuse(window, problems, "Can't add file to display list",
         problems ? std::string(path) + ": can't add file to display list" : std::string(path));
  return FALSE;
}

BOOL FdlAddFile(HWND window, LPCSTR path, LPCSTR optionText, BOOL fromList, int prefixFlags) {
  return FdlAddFileTo(window, path, optionText, fromList, prefixFlags, nullptr);
}

BOOL FdlAppendEntry(HWND window, LPCSTR path, FileType type, LPCSTR optionText, int prefixFlags) {
  return AppendEntry(window, path, type, optionText, prefixFlags, {});
}

BOOL FdlCheckAddRules(HWND window, LPCSTR path, FileType type, int prefixFlags, BOOL fromList) {
  return CheckAddRules(window, path, type, prefixFlags, fromList, nullptr);
}

// The scan stops at the first other character: "~%map.bob" gives 1 | 2 = 3 and leaves "map.bob". A
// repeated mark sets the same bit again, and a path made only of marks ends up empty, so callers
// must test for that.
int FdlStripPrefixes(std::string* path) {
  int flags = 0;
  size_t i = 0;
  for (; i < path->size(); ++i) {
    char c = (*path)[i];
    if (c == '~')
      flags |= kFdlPrefixHidden;
    else if (c == '%')
      flags |= kFdlPrefixOutsideExtent;
    else if (c == '^')
      flags |= kFdlPrefixSkipIfListed;
    else
      break;
  }
  path->erase(0, i);
  return flags;
}

namespace {

// "-qv": the file's information box instead of the map.
void QuickView(LPCSTR path) {
  FdlEntry scratch;
  FdlInitEntry(&scratch);
  scratch.path = path;
  scratch.type = FdlGetFileType(path, FALSE);
  if (scratch.type == kFileNone) {
    ShowInvalidFileType(nullptr, path);
    return;
  }
  ShowFileInfo(nullptr, &scratch, TRUE);
}

}  // namespace

int FdlLoadCommandLine() {
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const std::vector<std::string>& args = ProgramArguments();
  bool endProgram = false, quickView = false;
  // Argument 0 is the program itself. Arguments work in order, so a quick-view option affects only
  // paths after it: with a.bob, the option, then b.bob, the first is added to the list and the
  // second shown in its box.
  for (size_t i = 1; i < args.size(); ++i) {
    int ending = 0, asksQuickView = 0;
    if (ApplyOption(nullptr, args[i].c_str(), nullptr, &ending, &asksQuickView)) {
      if (ending) endProgram = true;
      if (asksQuickView) quickView = true;
      continue;
    }
    // The argument is one path, blanks and all.
    std::string name = args[i];
    int flags = FdlStripPrefixes(&name);
    char full[MAX_PATH];
    if (name.empty() || name.size() >= sizeof full) {
      MsgBoxF(nullptr, "Error", MB_OK | MB_ICONSTOP, "can't resolve '%s'", args[i].c_str());
      continue;
    }
    StrCopyN(full, name.c_str(), sizeof full);
    PathMakeAbsolute(nullptr, full);
    // Only the first path is shown: the function returns here with -1, which ends the program
    // before the window exists.
    if (quickView) {
      QuickView(full);
      SetCursor(old);
      return -1;
    }
    FdlAddFile(nullptr, full, "", FALSE, flags);
  }
  FdlResetIfEmpty();
  SetCursor(old);
  // The reference grid counts, so one loaded layer gives 2; 1 cannot occur because the reset has
  // just cleared a lone grid.
  return endProgram ? -1 : FdlGetCount();
}

int FdlAddDroppedFiles(HWND window, HDROP drop, BOOL applyPlacement) {
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  int added = 0;
  for (UINT i = 0; i < n; ++i) {
    char name[MAX_PATH] = {};
    DragQueryFile(drop, i, name, sizeof name);
    // Dropped names are taken as they are, so a leading "~" belongs to the file name and no flags
    // are passed. A dropped list counts as one, however many layers it brings.
    if (FdlAddFile(window, name, "", FALSE, 0)) ++added;
  }
  // This frees the drop handle, so the names must have been read before it.
  DragFinish(drop);
  SetCursor(old);
  // A list among the files may have left a placement pending; it is applied once, after the last
  // file is read.
  if (applyPlacement && window) ApplyPendingPlacement(&Placement(), window);
  return added;
}

void FdlUpdateSldIntersections(HWND window) {
  std::vector<FdlEntry>& entries = FdlEntries();
  int sldIndex = FdlFindType(kFileSld);
  if (sldIndex < 0) {
    for (FdlEntry& entry : entries)
      if (entry.type == kFileBob) entry.sldIntersection = kSldNoSurvey;
    // Without a survey the kept answers have no subject; a survey listed later has a new id and is
    // asked about afresh.
    AskedFor().clear();
    return;
  }
  LONG surveyId = entries[size_t(sldIndex)].id;
  ShiHeader current;
  ShiMakeHeader(&entries[size_t(sldIndex)], &current);
  // The loop goes by index because the question below may change the list, which would invalidate
  // the iterators of a range loop.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].type != kFileBob) continue;
    ShiHeader stored;
    if (!ShiReadHeader(&entries[i], &stored)) {
      entries[i].sldIntersection = kSldInvalid;  // a damaged table is never used
      continue;
    }
    // A status other than kShiInvalid is stored unchanged, so the comparison's codes must agree
    // with the kSld values.
    int status = ShiCompareHeader(current, stored);
    if (status != kShiInvalid) {
      entries[i].sldIntersection = std::int16_t(status);
      continue;
    }
    auto asked = AskedFor().find(entries[i].id);
    // An earlier answer stands only for the same survey and while the entry still carries one of
    // the two invalid statuses. Object 7 answered under survey 3 is skipped at the next update;
    // when survey 9 replaces survey 3, the question comes again.
    if (asked != AskedFor().end() && asked->second == surveyId &&
        (entries[i].sldIntersection == kSldInvalid ||
         entries[i].sldIntersection == kSldInvalidUsed))
      continue;
    // The id is copied before the question, since slot i may hold another layer afterwards.
    LONG objectId = entries[i].id;
    int ignore = ShiAskUseInvalid(window, &entries[i], current, stored);
    // The question may have let the list change; find the entry again.
    int index = FdlFindById(objectId);
    if (index < 0) continue;
    FdlGetEntry(index)->sldIntersection = ignore ? kSldInvalid : kSldInvalidUsed;
    AskedFor()[objectId] = surveyId;
  }
}
