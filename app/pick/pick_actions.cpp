// Parsing pick-action texts, the popup that offers them, and reading information-file sections.
#include "app/pick/pick_actions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "library/dbf.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/strings.h"
#include "platform/menu.h"

namespace {

// Turns a pick-action text into a list of actions, offers them in a popup menu and reads sections
// of information files. PickActionsParse scans the text twice, first to count the actions and then
// to fill the list through PickActionParseOne and ParseAction, which work out each kind, key and
// file. PickActionsBuildMenu makes its items from the filled list, and the list owns that menu
// until it is rebuilt or cleared. AoiReadSection works apart from the list: it takes a file and an
// id and returns the section's text.
constexpr char kTags[] = "ihzpdsre*";

// Recognises a letter in brackets, in either case, and returns its position in kTags: "[P]" gives
// 3. That position becomes the action's kind, so the order of kTags must agree with the kPick
// constants. The test for a zero character is needed because strchr would otherwise find the end
// of kTags and give 9. The result is -2 where no tag starts.
int TagAt(const char* text, std::size_t length, std::size_t i) {
  if (i + 2 >= length || text[i] != '[' || text[i + 2] != ']' || text[i + 1] == 0) return -2;
  const char* hit = std::strchr(kTags, std::tolower(static_cast<unsigned char>(text[i + 1])));
  return hit ? static_cast<int>(hit - kTags) : -2;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && IsBlank(text[a])) ++a;
  while (b > a && IsBlank(text[b - 1])) --b;
  return text.substr(a, b - a);
}

// Takes off one comma only, and trims again because blanks may stand before it: "abc , " gives
// "abc", while "a,," gives "a,".
std::string DropTrailingComma(const std::string& text) {
  std::string t = Trimmed(text);
  if (!t.empty() && t.back() == ',') t.pop_back();
  return Trimmed(t);
}

bool HasExtension(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  // A dot counts only after the last slash, so "maps.d/pic" has no extension.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// Kinds whose text after "@" is a file: a command, a document or an own command may hold "@"
// of its own (an address, a user in a URL).
bool TakesFile(int kind) {
  return kind != kPickRun && kind != kPickOpen && kind != kPickOwnCommand;
}

std::string Absolute(const PickActionList* list, const std::string& file) {
  char path[MAX_PATH];
  StrCopyN(path, file.c_str(), sizeof path);
  // Without a default file there is nothing to resolve a relative name against, and it stays as
  // given.
  if (!list->defaultFile.empty()) PathMakeAbsolute(list->defaultFile.c_str(), path);
  return path;
}

// The file of a kind that takes one, its default extension given or put in place.
std::string ActionFile(const PickActionList* list, int kind, const std::string& fileText,
                       bool explicitFile) {
  const bool own = kind == kPickPicture || kind == kPickSound;
  std::string named = DropTrailingComma(fileText.substr(0, kPickPathLimit));
  // A picture or sound has to name its own file. The empty result makes ParseAction mark the
  // action as missing instead of falling back on the default file.
  if (named.empty() && own) return "";
  char path[MAX_PATH];
  // An "@" with nothing after it falls back on the default file, as if it had not been given.
  StrCopyN(path, Absolute(list, explicitFile && !named.empty() ? named : list->defaultFile).c_str(),
           sizeof path);
  // These kinds replace the extension whatever it was, so a default file "roads.shp" leads to
  // "roads.aoi" for an info action.
  if (kind == kPickInfo) PathChangeExtension(path, ".aoi");
  if (kind == kPickRecord) PathChangeExtension(path, ".dbf");
  if (kind == kPickHelpTopic || kind == kPickHelpKeyword) PathChangeExtension(path, ".hlp");
  // An extension given in the data is kept. A picture without one is tried as .bmp and, when that
  // is missing, becomes .dib without a further test.
  if (own && !HasExtension(path)) {
    PathChangeExtension(path, kind == kPickPicture ? ".bmp" : ".wav");
    if (kind == kPickPicture && FileIsMissing(path)) PathChangeExtension(path, ".dib");
  }
  return path;
}

// Fills one action from its piece of the text. For example, "[i]7,@pits" is cut at "@" into
// "[i]7," and "pits"; the key becomes "7" and the file "pits.aoi", resolved against the default
// file.
bool ParseAction(const PickActionList* list, const std::string& whole, PickAction* action) {
  const int kind = TagAt(whole.c_str(), whole.size(), 0);
  std::string text = whole, fileText;
  bool explicitFile = false;
  if (std::size_t at = text.find('@'); TakesFile(kind) && at != std::string::npos) {
    fileText = text.substr(at + 1);
    text.resize(at);
    explicitFile = true;
  }
  *action = PickAction{};
  action->file = list->defaultFile;
  if (kind < 0) {  // a plain id: its key is the whole text
    action->key = DropTrailingComma(text);
    action->hasKey = true;
    return true;
  }
  action->kind = static_cast<std::int16_t>(kind);
  // A tag is three characters long and cannot contain "@", so the cut above leaves at least those
  // three and substr stays within the text.
  const std::string after = text.substr(3);
  // These two kinds carry a file name where the others carry a key.
  if (kind == kPickPicture || kind == kPickSound) {
    fileText = after;
    explicitFile = true;
  } else {
    action->key = DropTrailingComma(after);
    action->hasKey = true;
  }
  if (TakesFile(kind)) action->file = ActionFile(list, kind, fileText, explicitFile);
  // Set for all tagged kinds; those that take no file of their own are judged by the default file.
  action->missing = action->file.empty() || FileIsMissing(action->file.c_str()) ? 1 : 0;
  // Only a record action with a bad selection fails here, and that makes PickActionsParse discard
  // the whole list.
  return kind != kPickRecord || DbfIsValidSelection(action->key.c_str());
}

// The actions of the text as (start, length), found at each tag.
template <typename Each>
int ScanActions(const char* text, std::size_t length, Each each) {
  // Text before the first tag is an action of its own, and each tag starts the next.
  // "12[i]7[p]a.bmp" gives the pieces (0,2), (2,4) and (6,8).
  int count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (TagAt(text, length, i) < 0) continue;
    // Keeps a tag at the very start of the text from producing an empty action before it.
    if (i > start) each(count++, start, i - start);
    start = i;
    i += 2;
  }
  if (start < length) each(count++, start, length - start);
  return count;
}

std::string Mnemonics(const std::string& text) {  // data's "&" shown, not a mnemonic
  std::string out;
  for (char c : text) out += c == '&' ? std::string("&&") : std::string(1, c);
  return out;
}

}  // namespace

// A list passed in must already be constructed, since it is cleared and reused; for null a new one
// is allocated.
PickActionList* PickActionsCreate(PickActionList* list) {
  if (!list) return new PickActionList;
  PickActionsClear(list);
  return list;
}

// Bit 0 of flags also frees the list object itself, so it may be set only for a list made with
// new. The contents and the menu go in either case.
void PickActionsDelete(PickActionList* list, int flags) {
  if (!list) return;
  PickActionsClear(list);
  if (flags & 1) delete list;
}

void PickActionsClear(PickActionList* list) {
  list->actions.clear();
  list->count = 0;
  list->defaultFile.clear();
  PickActionsDestroyMenu(list);
}

int PickActionsCount(const PickActionList* list) { return list ? list->count : 0; }

// Looser than TagAt, as the closing bracket is not checked: "[info" counts too.
BOOL PickHasInfoAction(LPCSTR text) {
  for (const char* p = text ? std::strchr(text, '[') : nullptr; p; p = std::strchr(p + 1, '['))
    if (p[1] == 'i' || p[1] == 'I') return TRUE;
  return FALSE;
}

LPSTR PickDropTrailingComma(LPSTR text) {
  if (!text) return text;
  const std::string t = DropTrailingComma(text);
  // Writing back in place is possible because the result is never longer than the text it came
  // from.
  std::memcpy(text, t.c_str(), t.size() + 1);
  return text;
}

// The slot must already exist, as PickActionsParse sizes the list beforehand. It is overwritten
// even when the result is 0.
int PickActionParseOne(PickActionList* list, LPCSTR text, int length, int index) {
  if (!list || index < 0 || std::size_t(index) >= list->actions.size() || length < 0) return 0;
  return ParseAction(list, std::string(text, std::size_t(length)), &list->actions[index]) ? 1 : 0;
}

// Returns the number of actions, or -1 for a null or empty text, too many actions or an invalid
// one. After each of these failures the list has no actions but keeps the default file.
int PickActionsParse(PickActionList* list, LPCSTR defaultFile, LPCSTR text) {
  PickActionsClear(list);
  list->defaultFile = defaultFile ? defaultFile : "";
  if (!text) return list->count = -1;
  const std::size_t length = std::strlen(text);
  const int count = ScanActions(text, length, [](int, std::size_t, std::size_t) {});
  if (count == 0 || count > kPickMostActions) return list->count = -1;
  list->actions.resize(std::size_t(count));
  bool valid = true;
  ScanActions(text, length, [&](int i, std::size_t start, std::size_t n) {
    // After the first invalid action the scan runs on, but nothing more is parsed.
    valid = valid && PickActionParseOne(list, text + start, int(n), i);
  });
  if (!valid) {
    // PickActionsClear empties the default file as well, so it is saved and put back.
    std::string keep = list->defaultFile;
    PickActionsClear(list);
    list->defaultFile = keep;
    return list->count = -1;
  }
  return list->count = static_cast<std::int16_t>(count);
}

// Gives the key of the first info action, or null when there is none. The pointer leads into the
// list and is invalid once the list is cleared or parsed again.
LPCSTR PickActionsInfoKey(const PickActionList* list) {
  for (const PickAction& a : list->actions)
    if (a.kind == kPickInfo) return a.key.c_str();
  return nullptr;
}

LPCSTR PickActionsInfoFile(const PickActionList* list) {
  for (const PickAction& a : list->actions)
    if (a.kind == kPickInfo) return a.file.c_str();
  return nullptr;
}

std::string PickActionMenuText(const PickAction& a) {
  const std::string key = Mnemonics(a.key), file = Mnemonics(PathGetFileName(a.file.c_str()));
  switch (a.kind) {
    case kPickPlainId: return "id='" + key + "'";
    case kPickInfo: return "show info for '" + key + "' from '" + file + "'";
    case kPickHelpTopic:
    case kPickHelpKeyword: return "show topic '" + key + "' from '" + file + "'";
    case kPickPicture: return "display picture '" + file + "'";
    case kPickRecord: return "display record for '" + key + "' from '" + file + "'";
    case kPickSound: return "play sound file '" + file + "'";
    case kPickRun:
    case kPickOpen: return "execute '" + key + "'";
    case kPickOwnCommand: return "execute Kestrov '" + key + "'";
    default: return "<?\?\?>";  // escaped: not a trigraph
  }
}

// Action ids start at firstId + 2 with or without a title, so the index is always the id less
// firstId less 2: with firstId 100, the third action has id 104.
HMENU PickActionsBuildMenu(PickActionList* list, LPCSTR title, UINT firstId) {
  PickActionsDestroyMenu(list);
  list->menu = CreatePopupMenu();
  if (title && title[0]) {
    AppendMenu(list->menu, MF_STRING | MF_GRAYED | MF_DISABLED, firstId, title);
    AppendMenu(list->menu, MF_SEPARATOR, firstId + 1, nullptr);
  }
  for (std::size_t i = 0; i < list->actions.size(); ++i)
    AppendMenu(list->menu, MF_STRING, firstId + 2 + i,
               PickActionMenuText(list->actions[i]).c_str());
  return list->menu;
}

void PickActionsDestroyMenu(PickActionList* list) {
  if (list->menu) DestroyMenu(list->menu);
  // Reset so that a later clear or rebuild does not destroy the same menu twice.
  list->menu = nullptr;
}

namespace {

std::size_t FirstNonBlank(const char* line, std::size_t n) {
  std::size_t i = 0;
  while (i < n && IsBlank(line[i])) ++i;
  return i;
}

// The id of a "#" line: the rest trimmed, one pair of enclosing quotes removed.
std::string SectionId(const char* line, std::size_t n) {
  std::string name = Trimmed(std::string(line, n));
  // The length test keeps a single quote mark from being taken as both the opening and the closing
  // one.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

// Returns the first section whose "#" line matches the id, regardless of case, in a block from
// MemAlloc that passes to the caller; null when the file or the id is not found. With an errors
// stream a failure is written there, otherwise a warning box shows it.
LPSTR AoiReadSection(HWND, LPCSTR file, LPCSTR id, LPCSTR description, FILE* errors) {
  if (!file) file = "";
  if (!id) id = "";
  FILE* stream = FileOpen(file, "rb");
  std::string fileNote, idNote, text;
  if (!stream) {
    if (errors) std::fprintf(errors, "Can't find file '%s' (id='%s')\n", file, id);
    fileNote = " (MISSING)";
  } else {
    // Whole lines, however long: a piece of a line must never read as a section start.
    bool inside = false, found = false;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t got;
    while ((got = getline(&buffer, &capacity, stream)) >= 0) {
      std::size_t n = std::size_t(got);
      std::size_t first = FirstNonBlank(buffer, n);
      const char lead = first < n ? buffer[first] : 0;
      // Tested before anything else, so these lines are left out inside the wanted section too.
      if (lead == '!' || lead == ';') continue;
      if (lead == '#') {
        // The next "#" line ends the section whatever its id, so a later section with the same id
        // is not added.
        if (inside) break;
        if (StrCompareNoCase(SectionId(buffer + first + 1, n - first - 1).c_str(), id) == 0) {
          inside = found = true;
          // The heading uses the id as asked for, not as spelt in the file. It also makes the text
          // non-empty for a section without lines, so the test after the loop treats that section
          // as found.
          text = std::string("#") + id + "\r\n";
        }
        continue;
      }
      if (!inside) continue;
      while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) --n;
      const std::size_t at = text.size();
      text.append(buffer, n);
      std::replace(text.begin() + long(at), text.end(), '\0', ' ');  // the rest still shows
      text += "\r\n";
    }
    // getline allocates and enlarges this one buffer itself, so it is freed once, after the loop,
    // however the loop ended.
    std::free(buffer);
    std::fclose(stream);
    if (!found) {
      if (errors) std::fprintf(errors, "Can't find id='%s' (in file='%s')\n", id, file);
      idNote = " (MISSING)";
    }
  }
  if (!text.empty()) {
    char* copy = static_cast<char*>(MemAlloc(long(text.size() + 1)));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
  }
  if (!errors)
    MsgWarning("Information not available", "Filename:    %s%s\nItem Id:     %s%s\nDescription: %s",
               file, fileNote.c_str(), id, idNote.c_str(), description ? description : "");
  return nullptr;
}
