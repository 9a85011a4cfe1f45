// Pick-action texts parsed into actions (tags, "@" files, default extensions and ".dib",
// trailing commas, invalid "[d]" selections, texts from data that try to be more), their menu
// lines, and information-file sections from fixtures, damaged ones and mutated bytes.
#include "app/pick/pick_actions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/msg.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/temp_tree.h"

namespace {

const std::string kData = std::string(KESTROV_TEST_DATA) + "/aoi/";

class PickActionsTest : public TempTreeTest {
 protected:
  PickActionsTest() : TempTreeTest("pickactions") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    // The parser gets this path with each text and derives default files from it: the cases expect
    // layer.aoi, layer.dbf or layer.hlp beside it when a text names no file.
    layer_ = Write("data/layer.bob", "");
    // What exists here decides the extension cases: "photo" is found only as .dib and "pic" only
    // as .bmp, while ding.wav and missing.dib are never written.
    for (const char* name : {"notes.aoi", "photo.dib", "pic.bmp", "sites.dbf", "help.hlp"})
      Write(std::string("data/") + name, "x");
  }
  std::string In(const std::string& name) { return (root_ / "data" / name).string(); }
  std::string layer_;
};

// One action as the parser should return it. An empty key differs from "-": "[i]" has a key that
// is present but empty, a picture has none.
struct Expected {
  int kind;
  std::string key;   // "-" for none
  std::string file;  // relative to data/, "" for the layer's file, "-" for none
};

TEST_F(PickActionsTest, TextsParseIntoActions) {
  // 1,048,576 characters, to show that a long id comes back whole rather than cut to some buffer.
  const std::string big(1 << 20, 'q');
  const struct {
    std::string text;
    std::vector<Expected> actions;  // empty: the text is refused
  } cases[] = {
      {"A12", {{kPickPlainId, "A12", ""}}},
      {"A12[i]A12", {{kPickPlainId, "A12", ""}, {kPickInfo, "A12", "layer.aoi"}}},
      {"[I]A12@notes", {{kPickInfo, "A12", "notes.aoi"}}},
      {"[i]A12, @ notes.txt ,", {{kPickInfo, "A12", "notes.aoi"}}},
      {"[i]A12@", {{kPickInfo, "A12", "layer.aoi"}}},  // "@" alone: the layer's file
      {"[i]A12@../up/notes", {{kPickInfo, "A12", "../up/notes.aoi"}}},
      {"[i]A12@/abs/notes.txt", {{kPickInfo, "A12", "/abs/notes.aoi"}}},
      {"[p]photo", {{kPickPicture, "-", "photo.dib"}}},  // only the .dib exists
      {"[p]pic", {{kPickPicture, "-", "pic.bmp"}}},
      {"[P]missing", {{kPickPicture, "-", "missing.dib"}}},
      {"[p]photo.gif", {{kPickPicture, "-", "photo.gif"}}},
      {"[p]pic@elsewhere", {{kPickPicture, "-", "pic.bmp"}}},
      {"[s]ding", {{kPickSound, "-", "ding.wav"}}},
      {"[d]#5@sites", {{kPickRecord, "#5", "sites.dbf"}}},
      {"[d]Name=smith", {{kPickRecord, "Name=smith", "layer.dbf"}}},
      {"[d]Name smith", {}},
      {"A1[d]#0[i]x", {}},  // one invalid action refuses the whole text
      {"[h]12@help", {{kPickHelpTopic, "12", "help.hlp"}}},
      {"[z]road map", {{kPickHelpKeyword, "road map", "layer.hlp"}}},
      {"[e]mailto:a@b.org", {{kPickOpen, "mailto:a@b.org", ""}}},
      {"[e]https://u@host/x?a=1&b=2", {{kPickOpen, "https://u@host/x?a=1&b=2", ""}}},
      {"[r]prog a@b, ", {{kPickRun, "prog a@b", ""}}},
      {"[*]+roads.asx", {{kPickOwnCommand, "+roads.asx", ""}}},
      {"[*]#-id=x@y", {{kPickOwnCommand, "#-id=x@y", ""}}},
      {"A12@notes", {{kPickPlainId, "A12", ""}}},  // the id is the text before "@"
      {"@", {{kPickPlainId, "", ""}}},
      {"abc[q]def", {{kPickPlainId, "abc[q]def", ""}}},
      {"[i", {{kPickPlainId, "[i", ""}}},
      {"[i]", {{kPickInfo, "", "layer.aoi"}}},
      {"[i][H]", {{kPickInfo, "", "layer.aoi"}, {kPickHelpTopic, "", "layer.hlp"}}},
      {"[r]\"my prog\" \"a b\"", {{kPickRun, "\"my prog\" \"a b\"", ""}}},
      {"[r]tool ;rm -rf ~ `id` $(id) |x", {{kPickRun, "tool ;rm -rf ~ `id` $(id) |x", ""}}},
      {"", {}},
      {big, {{kPickPlainId, big, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    PickActionList list;
    const int n = PickActionsParse(&list, layer_.c_str(), c.text.c_str());
    // A refused text shows in three places: the return value, the count, and an action vector left
    // empty. The empty text takes this path too.
    if (c.actions.empty()) {
      EXPECT_EQ(n, -1);
      EXPECT_EQ(list.count, -1);
      EXPECT_TRUE(list.actions.empty());
      continue;
    }
    ASSERT_EQ(n, int(c.actions.size()));
    ASSERT_EQ(PickActionsCount(&list), n);
    for (int i = 0; i < n; ++i) {
      const Expected& e = c.actions[std::size_t(i)];
      const PickAction& a = list.actions[std::size_t(i)];
      EXPECT_EQ(a.kind, e.kind) << i;
      EXPECT_EQ(a.hasKey, e.key != "-") << i;
      if (e.key != "-") {
        EXPECT_EQ(a.key, e.key) << i;
      }
      // The table's short names become full paths: "" is the layer's own file, a leading slash
      // stays as it is, and "notes.aoi" becomes the one in data/.
      std::string file = e.file.empty() ? layer_ : e.file[0] == '/' ? e.file : In(e.file);
      // substr(6) drops "../up/", so "../up/notes.aoi" is expected as up/notes.aoi beside data/.
      // The parser must therefore resolve the ".." itself.
      if (e.file.rfind("../", 0) == 0) file = (root_ / "up" / e.file.substr(6)).string();
      EXPECT_EQ(a.file, file) << i;
      // A plain id counts as missing although the layer's file it carries does exist.
      if (a.kind == kPickPlainId) {
        EXPECT_EQ(a.missing, 1);
      }
    }
  }
  PickActionList list;
  ASSERT_EQ(PickActionsParse(&list, layer_.c_str(), "[I]A12@notes"), 1);
  EXPECT_EQ(list.actions[0].missing, 0);
  EXPECT_STREQ(PickActionsInfoKey(&list), "A12");
  EXPECT_EQ(PickActionsInfoFile(&list), In("notes.aoi"));
}

TEST_F(PickActionsTest, ManyActionsCountExactlyUpToTheLimit) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "[i]k" + std::to_string(i);
  PickActionList list;
  ASSERT_EQ(PickActionsParse(&list, layer_.c_str(), text.c_str()), 10000);
  EXPECT_EQ(list.actions[9999].key, "k9999");
  std::string tooMany;
  // The "<=" makes one tag more than the limit, and the whole text is then refused instead of
  // being cut to the first kPickMostActions.
  for (int i = 0; i <= kPickMostActions; ++i) tooMany += "[s]";
  EXPECT_EQ(PickActionsParse(&list, layer_.c_str(), tooMany.c_str()), -1);
}

TEST_F(PickActionsTest, ParseOneCreateDeleteAndTheTrailingComma) {
  PickActionList* list = PickActionsCreate(nullptr);
  ASSERT_EQ(PickActionsParse(list, layer_.c_str(), "[i]a[i]b"), 2);
  // Built so that PickActionsClear has a menu to drop; otherwise the null check on it below would
  // prove nothing.
  PickActionsBuildMenu(list, nullptr, 10);
  // The third argument is the text's length, 11 characters here, and the last is the index of the
  // entry to replace. Entry 1 was "[i]b" and now refers to sites.dbf.
  EXPECT_EQ(PickActionParseOne(list, "[d]#3@sites", 11, 1), 1);
  EXPECT_EQ(list->actions[1].file, In("sites.dbf"));
  EXPECT_EQ(PickActionParseOne(list, "[d]#0", 5, 0), 0);
  EXPECT_EQ(PickActionParseOne(list, "A", 1, 2), 0);  // no such entry
  // Clearing sets the count to 0, where a refused text leaves -1; the object itself lives until
  // PickActionsDelete.
  PickActionsClear(list);
  EXPECT_EQ(PickActionsCount(list), 0);
  EXPECT_EQ(list->menu, nullptr);
  EXPECT_TRUE(list->defaultFile.empty());
  PickActionsDelete(list, 1);
  char text[] = "  A12 , ";
  EXPECT_STREQ(PickDropTrailingComma(text), "A12");
  char twice[] = "A12,,";
  EXPECT_STREQ(PickDropTrailingComma(twice), "A12,");
  // Here "[I" is enough without a closing bracket, while an i that does not directly follow the
  // "[" does not count.
  EXPECT_TRUE(PickHasInfoAction("x[Info"));
  EXPECT_FALSE(PickHasInfoAction("x[d]i"));
}

TEST_F(PickActionsTest, MenuLinesNameTheActionAndTheFileByItsName) {
  PickActionList list;
  ASSERT_EQ(PickActionsParse(&list, layer_.c_str(),
                             "R&D[i]A12@notes[h]7[z]k@help[p]pic[d]#5@sites[s]ding[r]ls -l"
                             "[e]https://x.org[*]+roads.asx"),
            10);
  HMENU menu = PickActionsBuildMenu(&list, "Choices are:", 1000);
  ASSERT_EQ(menu, list.menu);
  // A single "&" in a menu text would underline the next letter, so the id R&D is expected
  // doubled. Files appear without their folders.
  const std::vector<std::string> expected = {
      "Choices are:",
      "",
      "id='R&&D'",
      "show info for 'A12' from 'notes.aoi'",
      "show topic '7' from 'layer.hlp'",
      "show topic 'k' from 'help.hlp'",
      "display picture 'pic.bmp'",
      "display record for '#5' from 'sites.dbf'",
      "play sound file 'ding.wav'",
      "execute 'ls -l'",
      "execute 'https://x.org'",
      "execute Kestrov '+roads.asx'",
  };
  ASSERT_EQ(GetMenuItemCount(menu), int(expected.size()));
  for (int i = 0; i < int(expected.size()); ++i) {
    char text[200] = {};
    GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(text, expected[std::size_t(i)]) << i;
    // Rows 0 and 1 are the title and the separator. Ids run with the position, so the action at
    // index k gets 1000 + 2 + k: 'R&&D' is 1002.
    if (i >= 2) {
      EXPECT_EQ(GetMenuItemID(menu, i), UINT(1000 + i));
    }
  }
  EXPECT_TRUE(GetMenuState(menu, 1000, MF_BYCOMMAND) & MF_GRAYED);
  PickAction odd;
  odd.kind = 42;
  EXPECT_EQ(PickActionMenuText(odd), "<?\?\?>");
  // Without a title the actions still start two ids on.
  PickActionsBuildMenu(&list, nullptr, 130);
  EXPECT_EQ(GetMenuItemCount(list.menu), 10);
  // 130 + 2 = 132, so the id minus the first id minus two finds the action whether or not there is
  // a title.
  EXPECT_EQ(GetMenuItemID(list.menu, 0), 132u);
  PickActionsDestroyMenu(&list);
  EXPECT_EQ(list.menu, nullptr);
}

// The text is copied and the reader's block freed, so callers have nothing to release. A null
// result becomes "<null>", which keeps a section not found apart from an empty one. Without an
// error stream a failed read shows a message box, so an answer must be queued first.
std::string Section(const std::string& file, const std::string& id, FILE* errors = nullptr) {
  LPSTR text = AoiReadSection(nullptr, file.c_str(), id.c_str(), "desc", errors);
  std::string out = text ? text : "<null>";
  MemFree(text);
  return out;
}

TEST_F(PickActionsTest, SectionsFromInformationFiles) {
  // Lines are expected to end in "\r\n", even the last one of a file without a final newline. The
  // heading has the spelling asked for: "a12" here, "A12" in the mutation test on the same file.
  const struct {
    const char* file;
    const char* id;
    const char* text;
  } cases[] = {
      {"sections.aoi", "a12", "#a12\r\nGranite, coarse grained\r\npink feldspar\r\n"},
      {"sections.aoi", "b 7", "#b 7\r\nBasalt\r\n\r\nvesicular\r\n"},  // quoted id, blank line
      {"sections.aoi", "A13", "#A13\r\nGneiss\r\n"},
      {"no_final_newline.aoi", "A", "#A\r\nfirst\r\nlast\r\n"},
      {"long_lines.aoi", "L1",
       nullptr},  // filled below: the long line whole, no false section inside it
      {"long_lines.aoi", "FALSE", "<null>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.id);
    std::string expected = c.text ? c.text : "";
    // The "#" follows 600 characters and the ";" 2000, so neither begins its line. A reader that
    // takes long lines in pieces could meet either at the start of a piece and wrongly see a
    // section or a comment.
    if (!c.text)
      expected = "#L1\r\n" + std::string(600, 'x') + "#FALSE\r\n" + std::string(2000, 'y') +
                 ";not a comment\r\nsecond\r\n";
    if (expected == "<null>") TestAnswerMessageBox(IDOK, "Item Id:     FALSE (MISSING)");
    EXPECT_EQ(Section(kData + c.file, c.id), expected);
  }
}

TEST_F(PickActionsTest, MissingSectionsAreReportedNamingFileAndId) {
  // "(MISSING)" marks what failed: the file name when the file is not there, the id when the file
  // has no such section.
  const struct {
    std::string file, id, box;
  } cases[] = {
      {kData + "absent.aoi", "A12",
       "Filename:    " + kData + "absent.aoi (MISSING)\nItem Id:     A12\nDescription: desc"},
      {kData + "empty.aoi", "A12",
       "Filename:    " + kData + "empty.aoi\nItem Id:     A12 (MISSING)\nDescription: desc"},
      {kData + "junk.aoi", "A12",
       "Filename:    " + kData + "junk.aoi\nItem Id:     A12 (MISSING)\nDescription: desc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TestClearAnswers();
    TestAnswerMessageBox(IDOK);
    EXPECT_EQ(Section(c.file, c.id), "<null>");
    ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
    EXPECT_EQ(TestLastMessageBoxes()[0].caption, "Information not available");
    EXPECT_EQ(TestLastMessageBoxes()[0].text, c.box);
  }
  // With an error stream (the object compiler's check) nothing is shown.
  char buffer[512] = {};
  FILE* errors = fmemopen(buffer, sizeof buffer, "w");
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(Section(kData + "absent.aoi", "A1", errors), "<null>");
  EXPECT_EQ(Section(kData + "sections.aoi", "Z9", errors), "<null>");
  // Closing flushes the stream; before that the buffer may not hold the messages.
  std::fclose(errors);
  EXPECT_EQ(std::string(buffer), "Can't find file '" + kData + "absent.aoi' (id='A1')\n" +
                                     "Can't find id='Z9' (in file='" + kData + "sections.aoi')\n");
}

// Every byte of a good file changed to bytes that matter to the reader: the section is still
// found whole or not at all, and nothing else happens.
TEST_F(PickActionsTest, MutatedBytesGiveTheSectionOrNothing) {
  const std::string good = Read(kData + "sections.aoi");
  const std::string path = Write("mutated.aoi", good);
  char sink[4096];
  for (std::size_t i = 0; i < good.size(); ++i) {
    // Among the eight values are the "#" that starts a heading, line ends, the quote around an id
    // and a zero that ends a C string early.
    for (char b : {'\0', '#', '\n', '\r', '!', ';', '"', '\xff'}) {
      std::string bytes = good;
      bytes[i] = b;
      Write("mutated.aoi", bytes);
      // The stream takes the "not found" messages, so no box needs an answer; reopening it each
      // round starts the sink again from the beginning.
      FILE* errors = fmemopen(sink, sizeof sink, "w");
      const std::string text = Section(path, "A12", errors);
      std::fclose(errors);
      if (text != "<null>") {
        ASSERT_EQ(text.rfind("#A12\r\n", 0), 0u) << i;
        ASSERT_EQ(text.size() >= 2 ? text.substr(text.size() - 2) : "", "\r\n") << i;
      }
    }
  }
}

}  // namespace
