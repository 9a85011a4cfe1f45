// Pick actions: the action text of a picked feature parsed into its actions ("[i]" info
// sections, "[h]" help, "[d]" records, ...), the popup menu that offers several, and the
// sections of information files (.aoi). Running them is pick_run.h's.
//
// Refusals: AoiReadSection reports a missing file or section to the error stream when it has
// one, else in a warning box. A text that does not parse is simply no action.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

// Kinds: -1 the plain id, then the tags of "ihzpdsre*" in that order.
constexpr int kPickPlainId = -1;
constexpr int kPickInfo = 0;
constexpr int kPickHelpTopic = 1;
constexpr int kPickHelpKeyword = 2;
constexpr int kPickPicture = 3;
constexpr int kPickRecord = 4;
constexpr int kPickSound = 5;
constexpr int kPickRun = 6;
constexpr int kPickOpen = 7;
constexpr int kPickOwnCommand = 8;
constexpr int kPickPathLimit = 261;
// The count is 16-bit and menu ids are 16-bit: a text of more actions is refused.
constexpr int kPickMostActions = 30000;

struct PickAction {
  std::int16_t kind = kPickPlainId;
  std::string file;          // absolute; the default file for kinds that take none
  std::int16_t missing = 1;  // the file does not exist (always 1 for a plain id)
  std::string key;
  bool hasKey = false;
};

struct PickActionList {
  std::int16_t count = 0;  // -1 after a failed parse
  std::vector<PickAction> actions;
  std::string defaultFile;
  HMENU menu = nullptr;
};

// A new list (or list reset when given); PickActionsDelete clears it, and frees it with bit 0
// of flags (only lists from PickActionsCreate(nullptr)).
PickActionList* PickActionsCreate(PickActionList* list);
void PickActionsDelete(PickActionList* list, int flags);
// Frees the entries and the default file, count 0, destroys the menu.
void PickActionsClear(PickActionList* list);
int PickActionsCount(const PickActionList* list);

// 1 when the text holds "[" followed by "i" or "I".
BOOL PickHasInfoAction(LPCSTR text);
// The actions of text; their number, or -1 when there is none, there are more than
// kPickMostActions, or one is invalid (a "[d]" selection the dBase engine does not accept).
int PickActionsParse(PickActionList* list, LPCSTR defaultFile, LPCSTR text);
// One action of `length` bytes into the entry at index (which must exist); 0 when invalid.
// "@" names the file only for kinds that take one: "[e]mailto:a@b.org" keeps its address.
int PickActionParseOne(PickActionList* list, LPCSTR text, int length, int index);
// The key of the first info action, or null; PickActionsInfoFile its file.
LPCSTR PickActionsInfoKey(const PickActionList* list);
LPCSTR PickActionsInfoFile(const PickActionList* list);
// Trims the text, drops one trailing ",", trims again (in place).
LPSTR PickDropTrailingComma(LPSTR text);

// The popup of the actions: with a title, a disabled title item (firstId) and a separator
// (firstId + 1); the actions from firstId + 2 in either case. The list owns it.
HMENU PickActionsBuildMenu(PickActionList* list, LPCSTR title, UINT firstId);
void PickActionsDestroyMenu(PickActionList* list);
// The menu line of one action ("show info for 'A12' from 'notes.aoi'", ...).
std::string PickActionMenuText(const PickAction& action);

// The section of the information file whose id is id (any case): "#" id "\r\n" and its content
// lines each ended by "\r\n", newly allocated (MemFree), or null.
LPSTR AoiReadSection(HWND window, LPCSTR file, LPCSTR id, LPCSTR description, FILE* errors);
