// Pick actions: the action text of a picked feature parsed into its actions ("[i]" info
// sections, "[h]" help, "[d]" records, ...), and the sections of information files (.aoi).
// What the object compiler's check of "[i]" ids needs; running the actions comes later.
//
// Refusals: AoiReadSection reports a missing file or section to the error stream when it has
// one, else in a warning box.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

constexpr int kPickPlainId = -1;
constexpr int kPickInfo = 0;
constexpr int kPickPathLimit = 261;

struct PickAction {
  std::int16_t kind = kPickPlainId;  // -1 plain id, 0-8 the tags of "ihzpdsre*"
  std::string file;                  // the action's file, absolute; empty when not used
  std::int16_t missing = 1;          // the file does not exist (always 1 for a plain id)
  std::string key;
  bool hasKey = false;
};

struct PickActionList {
  std::int16_t count = 0;  // -1 after a failed parse
  std::vector<PickAction> actions;
  std::string defaultFile;
  HMENU menu = nullptr;
};

// 1 when the text holds "[" followed by "i" or "I".
BOOL PickHasInfoAction(LPCSTR text);
// The actions of text; their number, or -1 when there is none or one is invalid (a "[d]"
// selection the dBase engine does not accept).
int PickActionsParse(PickActionList* list, LPCSTR defaultFile, LPCSTR text);
// The key of the first info action, or null; PickActionsInfoFile its file.
LPCSTR PickActionsInfoKey(const PickActionList* list);
LPCSTR PickActionsInfoFile(const PickActionList* list);
void PickActionsClear(PickActionList* list);

// The section of the information file whose id is id (any case): "#" id "\r\n" and its content
// lines each ended by "\r\n", newly allocated (MemFree), or null.
LPSTR AoiReadSection(HWND window, LPCSTR file, LPCSTR id, LPCSTR description, FILE* errors);
