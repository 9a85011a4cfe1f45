// Saving the selected theme as a new theme table (the colours a user changed in the legend),
// and pointing the layer description at it when the user wants.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layers/theme.h"
#include "layers/theme_private.h"
#include "library/colour.h"
#include "library/dbf.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/strings.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"

namespace {

// ThemeSaveAsDbf runs the whole path: it asks for a file, has ThemeWriteDbf write the selected
// theme there, and then offers to point the layer description at the new table. That last step
// goes through g_refWriter, a shared callback set by ThemeSetRefWriter; while it is null, no offer
// is made. The texts are measured before anything is written, because a DBF's field widths are
// fixed ahead of its first record.
ThemeRefWriter g_refWriter = nullptr;

// Row cells in field order: Key, Item, Desc, Desc2, Colour, Colour2 (Style stays empty).
BOOL AppendRow(DbfWriter* w, const std::string (&cells)[6]) {
  // Clears the record first, so that a field not set below, such as Style, is blank and holds
  // nothing from the row before.
  DbfWriterBlankRecord(w);
  for (int f = 0; f < 6; ++f)
    if (!DbfWriterSetField(w, f, cells[f].c_str())) return FALSE;
  return DbfWriterAppend(w);
}

std::string ColourCell(COLORREF c) {
  char text[kClrTextSize];
  // The text is copied into the returned string before the local buffer goes.
  return ThemeColourText(c, text);
}

bool Wanted(const ThemeItem& item, BOOL all) { return all || (item.used && item.shown); }

// Longest of the descriptions written, titles included.
std::size_t LongestDesc(const ThemeTable* t, const ThemeDef& d, BOOL all) {
  std::size_t n =
      std::max({d.title.size(), d.title2.size(), d.bottomTitle.size(), d.bottomTitle2.size()});
  for (const ThemeItem& item : t->items->items)
    if (Wanted(item, all)) n = std::max({n, item.desc.size(), item.desc2.size()});
  return n;
}

}  // namespace

void ThemeSetRefWriter(ThemeRefWriter writer) { g_refWriter = writer; }

// kClrNone is written as an empty text, and ThemeParseColour turns a blank back into kClrNone. The
// buffer must hold kClrTextSize characters.
LPSTR ThemeColourText(COLORREF colour, LPSTR text) {
  if (colour == kClrNone) {
    text[0] = 0;
    return text;
  }
  return ClrFormatColour(colour, text, TRUE);
}

// The field order is the one AppendRow's cells follow. An 8-letter theme name gives a Key of 10,
// and a 30-letter description gives 35. Item is at least 6 wide, just enough for "BTitle".
// PickAction is not among the fields, and ThemeReadRows does not require it.
std::vector<DbfFieldSpec> ThemeMakeDbfFields(int nameLength, int keyWidth, int descWidth,
                                             int* count) {
  auto width = [](int n) { return SHORT(std::min(n, kDbfMaxFieldLength)); };
  std::vector<DbfFieldSpec> specs = {
      {'C', "Key", width(std::max(nameLength, 3) + 2)},
      {'C', "Item", width(std::max(keyWidth, 4) + 2)},
      {'C', "Desc", width(std::max(descWidth, 4) + 5)},
      {'C', "Desc2", width(std::max(descWidth, 4) + 5)},
      {'C', "Colour", 22},
      {'C', "Colour2", 22},
      {'C', "Style", 20},
  };
  if (count) *count = int(specs.size());
  return specs;
}

BOOL ThemeWriteDbf(const ThemeTable* t, LPCSTR path, BOOL all) {
  // Needs a theme loaded by ThemeLoadItems, since the colours written come from its items and not
  // from the table on disk.
  if (!t || !t->items || t->selected < 0) return FALSE;
  const ThemeDef& d = t->themes->themes[std::size_t(t->selected)];
  int count = 0;
  std::size_t longestKey = 0;
  for (const ThemeItem& item : t->items->items)
    if (Wanted(item, all)) longestKey = std::max(longestKey, item.key.size());
  const std::size_t longestDesc = LongestDesc(t, d, all);
  if (longestDesc + 5 > std::size_t(kDbfMaxFieldLength))
    MsgBoxF(nullptr, path, MB_OK | MB_ICONEXCLAMATION,
            "Descriptions longer than %d characters are cut to fit the table.",
            kDbfMaxFieldLength - 5);
  std::vector<DbfFieldSpec> specs =
      ThemeMakeDbfFields(int(d.name.size()), int(longestKey), int(longestDesc), &count);
  // Written beside the old file and renamed over it, so that a failure keeps it.
  const std::string part = std::string(path) + ".part";
  // Removes what an interrupted earlier save may have left.
  std::remove(part.c_str());
  DbfWriter w;
  if (!DbfWriterCreate(&w, part.c_str(), count, specs.data())) return FALSE;
  BOOL ok = AppendRow(&w, {d.name, "Type", "Fill", "", "", ""}) &&
            AppendRow(&w, {d.name, "Title", d.title, d.title2, ColourCell(d.titleColour),
                           ColourCell(d.titleColour2)});
  if (ok && (!d.bottomTitle.empty() || !d.bottomTitle2.empty()))
    ok = AppendRow(&w, {d.name, "BTitle", d.bottomTitle, d.bottomTitle2, ColourCell(d.bottomColour),
                        ColourCell(d.bottomColour2)});
  // Goes by row number, not by key, so that the new table keeps the legend's order although the
  // items are sorted. The first failed row ends the loop.
  for (int row = 0; ok && row < t->items->count; ++row) {
    const int i = ThemeItemListFindRow(t->items, row);
    if (i < 0) continue;
    const ThemeItem& item = t->items->items[std::size_t(i)];
    if (!Wanted(item, all)) continue;
    ok = AppendRow(&w, {d.name, item.key, item.desc, item.desc2, ColourCell(item.colour),
                        ColourCell(item.colour2)});
  }
  // The close stands first so that it runs even when a row has failed; the other way round, &&
  // would skip it and leave the file open.
  ok = DbfWriterClose(&w) && ok;
  if (!ok) {
    std::remove(part.c_str());
    return FALSE;
  }
  if (std::rename(part.c_str(), PathToNative(path).c_str()) != 0) {
    std::remove(part.c_str());
    return FileReportWriteError(path, "DBF", 0);
  }
  return TRUE;
}

std::string ThemeReferencePath(LPCSTR asxPath, LPCSTR tablePath) {
  PathParts asx = PathSplit(asxPath);
  const std::string folder = asx.drive + asx.directory;
  const std::string table = tablePath ? tablePath : "";
  if (folder.empty() || table.size() <= folder.size()) return table;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    const char a = folder[i], b = table[i];
    if (a == b || (PathIsSeparator(a) && PathIsSeparator(b))) continue;
    return table;
  }
  return table.substr(folder.size());
}

// Asks again until the user cancels or picks a file other than the original. path is both the name
// first proposed and the result.
BOOL ThemeChooseDbfFile(HWND window, LPCSTR original, LPSTR path, int size) {
  for (;;) {
    OPENFILENAME ofn;
    ofn.hwndOwner = window;
    // A label and its pattern, each ended by a NUL; the literal's own final NUL closes the list.
    ofn.lpstrFilter = "DBF files\0*.dbf\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = DWORD(size);
    ofn.lpstrTitle = "Specify .dbf File in Which to Save the Current Theme";
    ofn.lpstrDefExt = "dbf";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (!GetSaveFileName(&ofn)) return FALSE;
    std::string chosen, old;
    // A file that does not exist yet cannot be the original, so a failed lookup counts as
    // different.
    const bool same =
        PathFindExisting(path, &chosen) && PathFindExisting(original, &old) && chosen == old;
    if (!same) return TRUE;
    MsgBoxF(window, PathGetFileName(path), MB_OK | MB_ICONEXCLAMATION,
            "You may not over-write the original DBF file from which the theme was read.");
  }
}

BOOL ThemeSaveAsDbf(HWND window, ThemeTable* t, BOOL all) {
  if (!t || t->selected < 0 || !t->items) return FALSE;
  char path[MAX_PATH] = "untitled.dbf";
  if (!ThemeChooseDbfFile(window, t->dbfPath.c_str(), path, sizeof path)) return FALSE;
  if (!ThemeWriteDbf(t, path, all)) return FALSE;
  // The table is already saved at this point, so having no writer or no layer path, or a No from
  // the user, still returns TRUE.
  if (!g_refWriter || t->layerPath.empty()) return TRUE;
  const int answer = MsgBoxF(window, MsgGetProgramCaption(), MB_YESNO | MB_ICONQUESTION,
                             "Colour table saved in %s\nShall I update %s to use %s now?", path,
                             t->layerPath.c_str(), path);
  if (answer != IDYES) return TRUE;
  const std::string reference = ThemeReferencePath(t->layerPath.c_str(), path);
  // FALSE from here means that the reference was not updated; the new table stays on disk.
  return g_refWriter(TRUE, ThemeGetName(t), reference.c_str(), t->layerPath.c_str());
}
