// Parsing pick-action texts and reading information-file sections.
#include "app/pick/pick_actions.h"

#include <cctype>
#include <cstring>

#include "library/dbf.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/strings.h"

namespace {

constexpr char kTags[] = "ihzpdsre*";

int TagAt(const std::string& text, std::size_t i) {
  if (i + 2 >= text.size() || text[i] != '[' || text[i + 2] != ']') return -2;
  const char* hit = std::strchr(kTags, std::tolower(static_cast<unsigned char>(text[i + 1])));
  return hit && text[i + 1] ? static_cast<int>(hit - kTags) : -2;
}

std::string Trimmed(std::string text) {
  std::size_t a = text.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  std::size_t b = text.find_last_not_of(" \t\r\n");
  return text.substr(a, b - a + 1);
}

std::string DropTrailingComma(std::string text) {
  text = Trimmed(text);
  if (!text.empty() && text.back() == ',') text.pop_back();
  return Trimmed(text);
}

bool HasExtension(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool ParseOne(PickActionList* list, const std::string& whole, PickAction* action) {
  std::string text = whole, fileText;
  bool explicitFile = false;
  if (std::size_t at = text.find('@'); at != std::string::npos) {
    fileText = text.substr(at + 1);
    text.resize(at);
    explicitFile = true;
  }
  int kind = TagAt(text, 0);
  if (kind < 0) {
    action->kind = kPickPlainId;
    action->key = DropTrailingComma(text);
    action->hasKey = true;
    action->missing = 1;
    return true;
  }
  action->kind = static_cast<std::int16_t>(kind);
  std::string after = text.substr(3);
  char letter = kTags[kind];
  if (letter == 'p' || letter == 's') {
    fileText = after;
    explicitFile = true;
  } else {
    action->key = DropTrailingComma(after);
    action->hasKey = true;
  }
  if (letter == 'r' || letter == 'e' || letter == '*') return true;
  std::string file =
      explicitFile ? DropTrailingComma(fileText.substr(0, kPickPathLimit)) : list->defaultFile;
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s", file.c_str());
  if (!list->defaultFile.empty()) PathMakeAbsolute(list->defaultFile.c_str(), path);
  if (letter == 'i') PathChangeExtension(path, ".aoi");
  if (letter == 'd') PathChangeExtension(path, ".dbf");
  if (letter == 'h' || letter == 'z') PathChangeExtension(path, ".hlp");
  if ((letter == 'p' || letter == 's') && !HasExtension(path))
    PathChangeExtension(path, letter == 'p' ? ".bmp" : ".wav");
  if (letter == 'p' && FileIsMissing(path)) PathChangeExtension(path, ".dib");
  action->file = path;
  action->missing = FileIsMissing(path) ? 1 : 0;
  if (letter == 'd' && !DbfIsValidSelection(action->key.c_str())) return false;
  return true;
}

// The action texts of text, split at each tag.
std::vector<std::string> SplitActions(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (TagAt(text, i) < 0) continue;
    if (i > start) parts.push_back(text.substr(start, i - start));
    start = i;
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

BOOL PickHasInfoAction(LPCSTR text) {
  for (const char* p = text ? std::strchr(text, '[') : nullptr; p; p = std::strchr(p + 1, '['))
    if (p[1] == 'i' || p[1] == 'I') return TRUE;
  return FALSE;
}

void PickActionsClear(PickActionList* list) {
  list->actions.clear();
  list->count = 0;
  list->defaultFile.clear();
}

int PickActionsParse(PickActionList* list, LPCSTR defaultFile, LPCSTR text) {
  PickActionsClear(list);
  list->defaultFile = defaultFile ? defaultFile : "";
  std::vector<std::string> parts = SplitActions(text ? text : "");
  if (parts.empty()) return list->count = -1;
  list->actions.resize(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!ParseOne(list, parts[i], &list->actions[i])) {
      std::string keep = list->defaultFile;
      PickActionsClear(list);
      list->defaultFile = keep;
      return list->count = -1;
    }
  return list->count = static_cast<std::int16_t>(parts.size());
}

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

LPSTR AoiReadSection(HWND, LPCSTR file, LPCSTR id, LPCSTR description, FILE* errors) {
  FILE* stream = FileOpen(file, "rb");
  std::string fileNote, idNote, text;
  if (!stream) {
    if (errors) std::fprintf(errors, "Can't find file '%s' (id='%s')\n", file, id);
    fileNote = " (MISSING)";
  } else {
    bool inside = false, found = false;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t got;
    while ((got = getline(&buffer, &capacity, stream)) >= 0) {
      std::string line = Trimmed(std::string(buffer, static_cast<std::size_t>(got)));
      if (!line.empty() && (line[0] == '!' || line[0] == ';')) continue;
      if (!line.empty() && line[0] == '#') {
        if (inside) break;
        std::string name = Trimmed(line.substr(1));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
          name = name.substr(1, name.size() - 2);
        if (StrCompareNoCase(name.c_str(), id) == 0) {
          inside = found = true;
          text = std::string("#") + id + "\r\n";
        }
        continue;
      }
      if (inside) {
        std::string raw(buffer, static_cast<std::size_t>(got));
        while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.pop_back();
        text += raw + "\r\n";
      }
    }
    std::free(buffer);
    std::fclose(stream);
    if (!found) {
      if (errors) std::fprintf(errors, "Can't find id='%s' (in file='%s')\n", id, file);
      idNote = " (MISSING)";
    }
  }
  if (!text.empty()) return MemStrDup(text.c_str());
  if (!errors)
    MsgWarning("Information not available", "Filename:    %s%s\nItem Id:     %s%s\nDescription: %s",
               file, fileNote.c_str(), id, idNote.c_str(), description ? description : "");
  return nullptr;
}
