// The record viewer offscreen, over tables whose bytes the test lays down itself (with a
// memo file) and dictionaries made by shapelib's dbfcreate/dbfadd: a save changes only the
// edited field (checked byte for byte, by dbfdump and by python3-dbfread), values that do not
// fit are refused naming the field, read-only tables stay so, Esc asks, links and All Data
// visit each table once, a viewer opened from an action leaves the first one's links alone,
// and the entry tool's new record.
#include "app/pick/record_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/dbf.h"
#include "library/dbfcat.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/viewer_ids.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Looks in three fixed directories and not along PATH, so a tool installed elsewhere counts as
// absent. Callers then skip the test or leave out the cross-check instead of failing.
bool HaveTool(const char* tool) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(dir) + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// One column of a table to lay down. The length is the number of bytes the value takes in each
// record. The name is copied to the start of a 32-byte descriptor whose byte 11 is the type, so at
// most 10 characters leave it zero-terminated.
struct Field {
  std::string name;
  char type;
  int length;
  int decimals;
};

// A dBase III table laid down byte by byte; values are given as stored (already padded).
std::string TableBytes(const std::vector<Field>& fields,
                       const std::vector<std::vector<std::string>>& rows, bool memo) {
  // Starts at 1 for the deletion flag in front of each record. The unit table's fields add up to
  // 10+12+8+10+8+1+4 = 53, which gives records of 54 bytes.
  int recordLength = 1;
  for (const Field& f : fields) recordLength += f.length;
  // A 32-byte file header, 32 bytes per field and the closing carriage return. Seven fields give
  // 32+224+1 = 257, which no longer fits one byte, so both bytes 8 and 9 are needed to store it.
  int headerLength = 32 + 32 * int(fields.size()) + 1;
  std::string out(32, '\0');
  // The high bit of the type byte tells readers that a memo file belongs to the table; without a
  // memo it must stay clear.
  out[0] = char(memo ? 0x83 : 0x03);
  // The last-update date, with the year counted from 1900. It is a constant, so the table's bytes
  // are the same on every run and can be compared before and after a save.
  out[1] = char(124), out[2] = 5, out[3] = 17;
  // Writes the record count low byte first, whatever the byte order of the machine. Three rows
  // become 03 00 00 00.
  auto put32 = [&](size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
  };
  put32(4, unsigned(rows.size()));
  out[8] = char(headerLength & 0xFF), out[9] = char(headerLength >> 8);
  out[10] = char(recordLength & 0xFF), out[11] = char(recordLength >> 8);
  for (const Field& f : fields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name.data(), f.name.size());
    d[11] = f.type;
    d[16] = char(f.length);
    d[17] = char(f.decimals);
    out += d;
  }
  out += '\r';
  for (const auto& row : rows) {
    // A blank deletion flag marks the record as live; readers would pass over a record flagged
    // with an asterisk.
    out += ' ';
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string v = row[i];
      // Pads on the right with blanks, or cuts, to the exact field width, because records have no
      // separators and one wrong width would shift all that follows. Right-aligned numbers must
      // therefore bring their own leading blanks.
      v.resize(size_t(fields[i].length), ' ');
      out += v;
    }
  }
  out += '\x1A';
  return out;
}

// A memo file with one memo in block 1.
std::string MemoBytes(const std::string& text) {
  // Block 0 is the memo file's header. It holds the number of the next free block, which is 2
  // because the single memo takes block 1.
  std::string out(512, '\0');
  out[0] = 2;
  // Two 0x1A bytes end a dBase III memo. The text must leave room for them in the 512-byte block,
  // since the resize below would cut off anything longer.
  std::string block = text + "\x1A\x1A";
  block.resize(512, '\0');
  return out + block;
}

// The order matters: tests address these fields by list line (NORTH is 1, NOTE is 3) and by byte
// offset within the record. Moving a field or changing its width means correcting those numbers
// too.
const std::vector<Field> kUnitFields = {
    {"NAME", 'C', 10, 0},   {"NORTH", 'N', 12, 1}, {"QUOTED", 'C', 8, 0}, {"NOTE", 'M', 10, 0},
    {"SAMPLED", 'D', 8, 0}, {"OK", 'L', 1, 0},     {"ID", 'C', 4, 0},
};

// Only the first row has a memo; its NOTE value is block number 1 of the file made by MemoBytes.
// The quotes in 'abc' are stored data, there to show that editing and saving do not strip them.
std::vector<std::vector<std::string>> UnitRows() {
  return {
      {"Granite", "   5432109.5", "'abc'", "         1", "19990102", "T", "U1"},
      {"Basalt", "     12.50", "x", "", "", "F", "U2"},
      {"Gneiss", "         7", "", "", "", "?", "U3"},
  };
}

std::string ItemText(HWND dlg, int id) {
  char text[512] = {};
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}

// List boxes and combo boxes answer different messages, so the caller has to say which kind the
// control is. A negative count, the error reply, gives an empty vector.
std::vector<std::string> ListLines(HWND dlg, int id, bool combo = false) {
  HWND list = GetDlgItem(dlg, id);
  std::vector<std::string> lines;
  int n = int(SendMessage(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[600] = {};
    SendMessage(list, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }

// Opens the editor on a field's line and types a value.
void EditField(TestDialogScript& s, int line, const std::string& value) {
  s.Select(IDC_RV_FIELDS, line).Press(IDC_RV_EDIT).SetText(IDC_RV_EDITOR_VALUE, value);
  s.Press(IDC_RV_EDITOR_OK);
}

// Gives each test its own units table and memo file, and clears the viewer's actions and queued
// scripts on both sides of the test so that none reach the next one.
class RecordViewerTest : public TempTreeTest {
 protected:
  RecordViewerTest() : TempTreeTest("record-viewer") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestClearDialogScripts();
    RecordViewerSetActions({});
    units_ = Write("units.dbf", TableBytes(kUnitFields, UnitRows(), true));
    memo_ = Write("units.dbt", MemoBytes("Coarse grained|~!^pink feldspar"));
  }
  void TearDown() override {
    RecordViewerSetActions({});
    // A script still queued here belongs to a dialog that never opened, so a viewer that fails to
    // appear fails the test even when nothing else was checked.
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestClearDialogScripts();
    TempTreeTest::TearDown();
  }
  // Queues the script first, because the call below does not return until the viewer closes.
  // Message box answers must be queued before this call for the same reason. The selection is text
  // such as "#1" for a record number or "ID=S1" for a field value.
  int Show(const std::string& path, const std::string& selection, TestDialogScript script,
           const PickedPlace* place = nullptr) {
    TestScriptDialog(IDD_RECORD_VIEWER, std::move(script));
    return ShowDbfRecords(nullptr, "", path.c_str(), "", "", selection.c_str(),
                          kRecordViewerPickFieldByName, "", FALSE, place, nullptr, nullptr);
  }
  // The assertion returns from this helper only, so the calling test goes on after a failed tool.
  // The failure text reads the first two arguments, so at least two must be given.
  void Tool(std::vector<std::string> args) {
    ASSERT_TRUE(RunOutsideTool(args).ok) << args[0] << " " << args[1];
  }
  // a.dbf and b.dbf linked both ways on ID, with descriptions for b.
  void MakeLinkedTables() {
    // Skipping leaves only this helper. Tests that call it must check IsSkipped() themselves, or
    // they would run on without the tables.
    if (!HaveTool("dbfcreate")) GTEST_SKIP() << "shapelib's dbfcreate is not installed";
    std::string a = Path("a.dbf"), b = Path("b.dbf");
    Tool({"dbfcreate", a, "-s", "ID", "4", "-s", "SITE", "8"});
    Tool({"dbfadd", a, "S1", "north"});
    Tool({"dbfcreate", b, "-s", "ID", "4", "-s", "ROCK", "8"});
    Tool({"dbfadd", b, "S1", "granite"});
    Tool({"dbfadd", b, "S2", "basalt"});
    // Each row leads from a file and field to another file and field. Names appear both with and
    // without the extension, so the links work only if the two spellings are matched. The first
    // two rows form a loop from a to b and back. The third finds no record for S1, because no ROCK
    // in b is "north".
    std::string links = Path("zlinks.dbf");
    Tool({"dbfcreate", links, "-s", "FromFile", "20", "-s", "FromField", "12", "-s", "ToFile", "20",
          "-s", "ToField", "12", "-s", "Multiple", "1"});
    Tool({"dbfadd", links, "a.dbf", "ID", "b", "ID", "N"});
    Tool({"dbfadd", links, "b", "ID", "a.dbf", "ID", "N"});
    Tool({"dbfadd", links, "a", "SITE", "b", "ROCK", "Y"});
    // Only b.dbf gets a description, so its labels read "Rocks (b.dbf...)" while a.dbf is shown
    // under its plain file name.
    std::string files = Path("zfiles.dbf");
    Tool({"dbfcreate", files, "-s", "Filename", "20", "-s", "Descript", "20"});
    Tool({"dbfadd", files, "b.dbf", "Rocks"});
  }
  std::string Path(const std::string& name) { return (root_ / name).string(); }
  std::string units_, memo_;
};

TEST_F(RecordViewerTest, EditingOneFieldRewritesOnlyItsBytes) {
  std::string before = Read(units_), memoBefore = Read(memo_);
  TestDialogScript s;
  // The length of 31 expected below is the memo's text alone: 14 characters, the 4 of "|~!^", then
  // 13. The end marks are not counted.
  s.Call([](HWND dlg) {
    // The memo line is selected at first and shows its memo.
    EXPECT_EQ(ListLines(dlg, IDC_RV_FIELDS)[3], "NOTE:\t<MEMO field (length=31): select to view>");
    EXPECT_NE(ItemText(dlg, IDC_RV_INFO).find("pink feldspar"), std::string::npos);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_RV_SHOW_MEMO)));
    EXPECT_FALSE(Enabled(dlg, IDC_RV_EDIT));  // memo fields are not edited
    EXPECT_EQ(ItemText(dlg, IDC_RV_RECORD), "Record 1 of 3");
    EXPECT_EQ(ItemText(dlg, IDC_RV_SELECTED), "(#1 of 1 selected)");
  });
  EditField(s, 0, "Zinc");
  s.Call([](HWND dlg) {
    EXPECT_EQ(ListLines(dlg, IDC_RV_FIELDS)[0], "NAME:\tZinc");
    EXPECT_EQ(ItemText(dlg, IDC_RV_MODIFIED), "modified");
  });
  s.Press(IDOK);
  // Answers are queued before the viewer runs. OK on a modified record must ask first, and Yes is
  // what makes it write.
  TestAnswerMessageBox(IDYES, "Update record in file?");
  EXPECT_EQ(Show(units_, "#1", s), kRecordViewerRan);

  std::string after = Read(units_);
  ASSERT_EQ(after.size(), before.size());
  // The offset of the first record's NAME: a header of 257 bytes plus the deletion flag gives 258,
  // so NAME takes bytes 258 to 267.
  const size_t nameAt = 32 + 32 * kUnitFields.size() + 1 + 1;
  // Compares the header as well as the records. A save that refreshed the last-update date in
  // bytes 1 to 3, or rewrote another field in a different form, would fail here.
  for (size_t i = 0; i < after.size(); ++i) {
    if (i >= nameAt && i < nameAt + 10) continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }
  EXPECT_EQ(after.substr(nameAt, 10), "Zinc      ");
  EXPECT_EQ(Read(memo_), memoBefore);

  if (HaveTool("dbfdump")) {
    std::string dump = RunOutsideTool({"dbfdump", "-r", units_}).out;
    EXPECT_NE(dump.find("Zinc"), std::string::npos) << dump;
    EXPECT_NE(dump.find("5432109.5"), std::string::npos) << dump;
    EXPECT_NE(dump.find("'abc'"), std::string::npos) << dump;
  }
  // Trying the import first leaves this check out where the module is not installed. Strict
  // decoding makes stray bytes an error, and the script turns the memo's "|~!^" into a blank
  // before printing.
  if (RunOutsideTool({"/usr/bin/python3", "-c", "import dbfread"}).ok) {
    ToolRun py = RunOutsideTool(
        {"/usr/bin/python3", "-c",
         "import sys, dbfread\n"
         "t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')\n"
         "r = list(t)[0]\n"
         "print(r['NAME'], r['NORTH'], r['QUOTED'], r['NOTE'].replace('|~!^', ' '), r['SAMPLED'], "
         "r['OK'])\n",
         units_});
    EXPECT_TRUE(py.ok);
    EXPECT_EQ(py.out, "Zinc 5432109.5 'abc' Coarse grained pink feldspar 1999-01-02 True\n");
  }
}

// Calls the formatter directly, with no dialog. Accepted numbers come back right-aligned to the
// field width, so "12.5" in 8 places gets four leading blanks, while text is padded on the right.
// An exponent passes for type F but not for N, a blank number is stored as blanks, and dates must
// exist: 20240229 passes and 20230229 does not.
TEST_F(RecordViewerTest, ValuesAreCheckedAgainstTheirField) {
  struct Case {
    Field field;
    const char* typed;
    const char* stored;  // null: refused
  } cases[] = {
      {{"DEPTH", 'N', 8, 2}, "12.5", "    12.5"}, {{"DEPTH", 'N', 8, 2}, " -3 ", "      -3"},
      {{"DEPTH", 'N', 8, 2}, "abc", nullptr},     {{"DEPTH", 'N', 8, 2}, "123456789", nullptr},
      {{"DEPTH", 'N', 8, 2}, "1e5", nullptr},     {{"RATIO", 'F', 8, 2}, "1e5", "     1e5"},
      {{"RATIO", 'F', 8, 2}, "1e", nullptr},      {{"WHEN", 'D', 8, 0}, "20240229", "20240229"},
      {{"WHEN", 'D', 8, 0}, "20230229", nullptr}, {{"WHEN", 'D', 8, 0}, "2024-1-1", nullptr},
      {{"WHEN", 'D', 8, 0}, "20241301", nullptr}, {{"FLAG", 'L', 1, 0}, "y", "y"},
      {{"FLAG", 'L', 1, 0}, "x", nullptr},        {{"CODE", 'C', 4, 0}, "ab", "ab  "},
      {{"CODE", 'C', 4, 0}, "abcde", nullptr},    {{"DEPTH", 'N', 8, 2}, "   ", "        "},
  };
  for (const Case& c : cases) {
    DbfFieldDesc desc;
    std::strcpy(desc.name, c.field.name.c_str());
    desc.type = c.field.type;
    desc.length = c.field.length;
    desc.decimals = c.field.decimals;
    std::string stored, error;
    BOOL ok = RecordViewerFormatValue(desc, c.typed, &stored, &error);
    // Names the type and typed value in any failure, since all cases share the same expectations.
    SCOPED_TRACE(std::string(1, c.field.type) + " '" + c.typed + "'");
    if (c.stored) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(stored, c.stored);
    } else {
      EXPECT_FALSE(ok);
      // The message has to name the field, because it is what the user sees when a value is
      // refused.
      EXPECT_NE(error.find(c.field.name), std::string::npos) << error;
    }
  }
}

TEST_F(RecordViewerTest, RefusedValueKeepsTheEditorAndTheFile) {
  std::string before = Read(units_);
  TestDialogScript s;
  int north = 1;
  EditField(s, north, "lots");
  // Runs after the refusal box was answered. The editor must still be open so the typed value can
  // be corrected, and the record must not count as modified.
  s.Call([](HWND dlg) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_RV_EDITOR_VALUE)));
    EXPECT_EQ(ItemText(dlg, IDC_RV_MODIFIED), "");
  });
  // The editor has to be left before the viewer can close. No save question is queued, because a
  // refused value changes nothing.
  s.Press(IDC_RV_EDITOR_CANCEL).Press(IDOK);
  TestAnswerMessageBox(IDOK, "Field NORTH");
  EXPECT_EQ(Show(units_, "#1", s), kRecordViewerRan);
  EXPECT_EQ(Read(units_), before);
}

TEST_F(RecordViewerTest, ReadOnlyTableStaysReadOnlyWhileStepping) {
  ASSERT_EQ(chmod(units_.c_str(), 0444), 0);
  TestDialogScript s;
  // Makes a check for one position in the selection: Previous is off on the first record and Next
  // on the last. The edit buttons must be off on all of them, so it is repeated after each line
  // change and step, either of which could turn them on again.
  auto check = [](bool first, bool last) {
    return [first, last](HWND dlg) {
      EXPECT_FALSE(Enabled(dlg, IDC_RV_EDIT));
      EXPECT_FALSE(Enabled(dlg, IDC_RV_EDIT_ALL));
      EXPECT_EQ(Enabled(dlg, IDC_RV_PREV), !first);
      EXPECT_EQ(Enabled(dlg, IDC_RV_NEXT), !last);
    };
  };
  s.Call(check(true, false)).Select(IDC_RV_FIELDS, 0).Call(check(true, false));
  s.Press(IDC_RV_NEXT).Select(IDC_RV_FIELDS, 0).Call(check(false, false));
  s.Press(IDC_RV_NEXT).Call(check(false, true));
  s.Call([](HWND dlg) {
    EXPECT_EQ(ItemText(dlg, IDC_RV_RECORD), "Record 3 of 3");
    EXPECT_EQ(ItemText(dlg, IDC_RV_SELECTED), "(#3 of 3 selected)");
  });
  // A double click on a field line must not get round the disabled Edit button.
  s.DoubleClick(IDC_RV_FIELDS, 0).Call([](HWND dlg) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_RV_EDITOR_VALUE)));
  });
  s.Call([](HWND dlg) {
    // Dragged by its client area.
    POINT p{2, 2};
    // WM_NCHITTEST takes screen coordinates, so the client point is converted first. The HTCAPTION
    // reply makes the system treat the spot as a title bar, which is what lets the window be
    // dragged by it.
    ClientToScreen(dlg, &p);
    EXPECT_EQ(SendMessage(dlg, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCAPTION);
  });
  s.Press(IDOK);
  // "OK~" selects all three records here, which gives the steps above a first, a middle and a last
  // one.
  EXPECT_EQ(Show(units_, "OK~", s), kRecordViewerRan);
}

TEST_F(RecordViewerTest, EscAsksWhenModifiedAndAFailedSaveStaysModified) {
  std::string before = Read(units_);
  TestDialogScript s;
  EditField(s, 0, "Quartz");
  s.Key(VK_ESCAPE).Call([](HWND dlg) {
    EXPECT_EQ(ItemText(dlg, IDC_RV_MODIFIED), "modified");  // Cancel: still there
  });
  // The file turns read-only under the viewer: the save fails and nothing is lost.
  s.Call([this](HWND) { chmod(units_.c_str(), 0444); });
  s.Press(IDOK).Call([](HWND dlg) { EXPECT_EQ(ItemText(dlg, IDC_RV_MODIFIED), "modified"); });
  s.Key(VK_ESCAPE);
  // Taken in this order: Cancel for the first Esc, Yes for the OK button, the report of the failed
  // write, then No for the second Esc, which closes the viewer and drops the edit.
  TestAnswerMessageBox(IDCANCEL, "Update record in file?");
  TestAnswerMessageBox(IDYES, "Update record in file?");
  TestAnswerMessageBox(IDOK, "record write failed");
  TestAnswerMessageBox(IDNO, "Update record in file?");
  EXPECT_EQ(Show(units_, "#1", s), kRecordViewerRan);
  EXPECT_EQ(Read(units_), before);
  const auto& boxes = TestLastMessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].caption, units_);
  EXPECT_EQ(boxes[2].caption, "Error: can't update");
}

TEST_F(RecordViewerTest, EditAllWalksTheEditableLinesAndProtectedFieldsStay) {
  // Field numbers count from 0. Together with the memo, this makes the walk go from NAME to QUOTED
  // to SAMPLED, passing over NORTH and NOTE.
  FieldSelection protect;
  protect.count = 1;
  protect.fields = {1};  // NORTH
  TestDialogScript s;
  s.Press(IDC_RV_EDIT_ALL).Call([](HWND dlg) {
    EXPECT_EQ(ItemText(dlg, IDC_RV_EDITOR_NAME), "NAME");
    EXPECT_EQ(ItemText(dlg, IDC_RV_EDITOR_TYPE), "Type: C,  Length: 10");
  });
  s.SetText(IDC_RV_EDITOR_VALUE, "Marble").Press(IDC_RV_EDITOR_OK);
  s.Call([](HWND dlg) { EXPECT_EQ(ItemText(dlg, IDC_RV_EDITOR_NAME), "QUOTED"); });
  s.Press(IDC_RV_EDITOR_OK);  // kept as it was
  s.Call([](HWND dlg) { EXPECT_EQ(ItemText(dlg, IDC_RV_EDITOR_NAME), "SAMPLED"); });
  // Cancel on the third field ends the walk but keeps what was accepted before it, so OK still
  // finds a modified record and asks.
  s.Press(IDC_RV_EDITOR_CANCEL).Press(IDOK);
  TestAnswerMessageBox(IDYES, "Update record in file?");
  TestScriptDialog(IDD_RECORD_VIEWER, s);
  // Called directly because Show has no argument for protected fields.
  ShowDbfRecords(nullptr, "", units_.c_str(), "", "", "#1", -1, "", FALSE, nullptr, nullptr,
                 &protect);
  std::string after = Read(units_);
  // The record starts at byte 257. After its flag, NAME is at +1, NORTH at +11 and QUOTED at +23,
  // following the widths 10 and 12.
  const size_t record = 32 + 32 * kUnitFields.size() + 1;
  EXPECT_EQ(after.substr(record + 1, 10), "Marble    ");
  EXPECT_EQ(after.substr(record + 11, 12), "   5432109.5");
  EXPECT_EQ(after.substr(record + 23, 8), "'abc'   ");  // quotes survive a pass of the editor
}

TEST_F(RecordViewerTest, LinkLabelsAndAllDataListEachTableOnce) {
  MakeLinkedTables();
  if (IsSkipped()) return;
  // Filled while the All Data dialog is open and examined after Show returns, when its list no
  // longer exists.
  std::vector<std::string> allData;
  TestDialogScript all;
  all.Call([&](HWND dlg) {
    allData = ListLines(dlg, IDC_ALD_LIST);
    EXPECT_EQ(ItemText(dlg, IDC_ALD_COUNT), std::to_string(allData.size()) + " lines");
  });
  all.Press(IDOK);
  TestDialogScript s;
  s.Call([](HWND dlg) {
    std::vector<std::string> links = ListLines(dlg, IDC_RV_LINKS, true);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], "Rocks (b.dbf, ID)");
    EXPECT_EQ(links[1], "Rocks (b.dbf, SITE->ROCK)");
    EXPECT_TRUE(Enabled(dlg, IDC_RV_DISPLAY));
    HMENU bar = GetMenu(dlg);
    ASSERT_NE(bar, nullptr);
    char text[200] = {};
    GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Examine database &structure (non-selectable, information only)");
    // The bar did not push the template's last row out of the window.
    RECT client, last;
    GetClientRect(dlg, &client);
    GetWindowRect(GetDlgItem(dlg, IDC_RV_LINK_GROUP), &last);
    // Turns the rectangle's two corners from screen to dialog coordinates, so that its bottom can
    // be compared with the client area, which shrinks when a menu bar is added.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<LPPOINT>(&last), 2);
    EXPECT_LE(last.bottom, client.bottom);
    // a's links, b's popup one level deeper, and the way back to a as a plain item.
    auto items = [](HMENU menu) {
      std::vector<std::string> texts;
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char item[200] = {};
        GetMenuString(menu, UINT(i), item, sizeof item, MF_BYPOSITION);
        texts.push_back(item);
      }
      return texts;
    };
    HMENU a = GetSubMenu(bar, 0);
    ASSERT_NE(a, nullptr);
    // The empty text is the separator, so the first link is at position 2, which the submenu
    // lookups rely on.
    EXPECT_EQ(items(a), (std::vector<std::string>{"a.dbf", "", "ID -> b.dbf", "SITE -> b.dbf"}));
    HMENU b = GetSubMenu(a, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(items(b), (std::vector<std::string>{"b.dbf", "", "ID -> a.dbf"}));
    // The link from b back to a must have no popup of its own, or a and b would nest in each other
    // without end.
    EXPECT_EQ(GetSubMenu(b, 2), nullptr);
    EXPECT_EQ(GetMenuItemID(b, 2), 0u);
  });
  // With all links chosen, picking a single one has no meaning, so the list is disabled. Display
  // then opens All Data in place of a second viewer.
  s.Press(IDC_RV_LINK_ALL).Call([](HWND dlg) { EXPECT_FALSE(Enabled(dlg, IDC_RV_LINKS)); });
  s.Press(IDC_RV_DISPLAY).Press(IDOK);
  TestScriptDialog(IDD_ALL_DATA, all);
  EXPECT_EQ(Show(Path("a.dbf"), "ID=S1", s), kRecordViewerRan);
  std::vector<std::string> headers;
  // Table headings are the lines holding a record number, such as "a.dbf (#1)". Following the link
  // from b back to a would add a third heading.
  for (const std::string& line : allData)
    if (line.find("(#") != std::string::npos) headers.push_back(line);
  ASSERT_EQ(headers.size(), 2u) << testing::PrintToString(allData);
  EXPECT_EQ(headers[0], "a.dbf (#1)");
  EXPECT_EQ(headers[1], "  Rocks (b.dbf) (#1)");
  EXPECT_NE(std::find(allData.begin(), allData.end(), "    ROCK: granite"), allData.end())
      << testing::PrintToString(allData);
  EXPECT_EQ(std::count(allData.begin(), allData.end(), "-----"), 2);
  EXPECT_NE(std::find(allData.begin(), allData.end(), "b.dbf: No further information available"),
            allData.end());
}

TEST_F(RecordViewerTest, NestedViewerOfALinkAndOneFromAnActionLeaveTheLinksAlone) {
  MakeLinkedTables();
  if (IsSkipped()) return;
  // Static, so the lambda below can use it without a capture.
  static std::string s_units;
  s_units = units_;
  RecordViewerActions actions;
  actions.count = [](LPCSTR, LPCSTR) { return 1; };
  // Opens a second, unrelated viewer while the first is still up. Its script is queued here, at
  // the moment it is needed, so it is the one that viewer takes.
  actions.run = [](HWND dlg, LPCSTR, LPCSTR, const PickedPlace*, POINT, BOOL, LPCSTR) {
    TestDialogScript inner;
    inner.Press(IDOK);
    TestScriptDialog(IDD_RECORD_VIEWER, inner);
    ShowDbfRecords(dlg, "", s_units.c_str(), "", "", "#2", kRecordViewerPickFieldByName, "", FALSE,
                   nullptr, nullptr, nullptr);
  };
  RecordViewerSetActions(actions);
  std::string nestedCaption;
  TestDialogScript s;
  HMENU outerMenu = nullptr;
  s.Call([&](HWND dlg) {
    EXPECT_TRUE(Enabled(dlg, IDC_RV_MORE_INFO));
    outerMenu = GetMenu(dlg);
  });
  TestDialogScript nested;
  nested.Call([&](HWND dlg) {
    char caption[MAX_PATH] = {};
    GetWindowText(dlg, caption, sizeof caption);
    nestedCaption = caption;
    EXPECT_EQ(ListLines(dlg, IDC_RV_FIELDS)[1], "ROCK:\tgranite");
    EXPECT_EQ(GetDlgItem(dlg, IDC_RV_ALL_FIELDS), nullptr);
    EXPECT_EQ(GetMenu(dlg), outerMenu);  // the owner's bar, lent
  });
  nested.Press(IDOK);
  s.Press(IDC_RV_MORE_INFO);
  // The action's viewer has loaded units.dbf and closed by now. The outer viewer must still list
  // its own two links, not those of the other table.
  s.Call([](HWND dlg) { EXPECT_EQ(ListLines(dlg, IDC_RV_LINKS, true).size(), 2u); });
  // Queued only now, so the viewer the action opens takes its own script first.
  s.Call([&](HWND) { TestScriptDialog(IDD_RECORD_VIEWER, nested); });
  s.Press(IDC_RV_DISPLAY).Call([&](HWND dlg) {
    EXPECT_TRUE(IsMenu(outerMenu));  // given back, not destroyed
    EXPECT_EQ(GetMenu(dlg), outerMenu);
    // Still one entry: the nested viewer added nothing to the bar it borrowed.
    EXPECT_EQ(GetMenuItemCount(outerMenu), 1);
  });
  s.Press(IDOK);
  // The PICKACTION field of a.dbf is absent: made one with dbfadd for the action.
  std::string withAction = Path("a.dbf");
  // Replaces the a.dbf made by MakeLinkedTables with one that has the action field; the link table
  // still refers to it by file name.
  Tool({"dbfcreate", withAction, "-s", "ID", "4", "-s", "PICKACTION", "20"});
  Tool({"dbfadd", withAction, "S1", "[d]units.dbf,#2"});
  TestScriptDialog(IDD_RECORD_VIEWER, s);
  EXPECT_EQ(ShowDbfRecords(nullptr, "", withAction.c_str(), "", "", "ID=S1",
                           kRecordViewerPickFieldByName, "", FALSE, nullptr, nullptr, nullptr),
            kRecordViewerRan);
  EXPECT_EQ(nestedCaption, Path("b.dbf"));
}

TEST_F(RecordViewerTest, ALinkThatFindsNothingSaysSo) {
  MakeLinkedTables();
  if (IsSkipped()) return;
  // No row of b has ID S9, so the link comes up empty. A message box replaces the second viewer,
  // which is why only one viewer is scripted.
  Tool({"dbfadd", Path("a.dbf"), "S9", "east"});
  TestDialogScript s;
  s.Press(IDC_RV_DISPLAY).Press(IDOK);
  TestAnswerMessageBox(IDOK, "No further information available");
  EXPECT_EQ(Show(Path("a.dbf"), "ID=S9", s), kRecordViewerRan);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, Path("b.dbf"));
}

TEST_F(RecordViewerTest, EntryToolsNewRecordAsksWhenEmptyAndIsAppendedWhenFilled) {
  PickedPlace place;
  place.kind = 0;
  // values[0] is the easting and values[1] the northing. 5432100 is small enough for a float to
  // hold exactly, so the text expected later has no rounding error.
  place.values[0] = 512345.25f;
  place.values[1] = 5432100.0f;
  TestDialogScript s;
  s.Press(IDOK);  // empty: asked, and No stays
  s.Call([](HWND dlg) {
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_NE(GetDlgItem(dlg, IDC_RV_EASTING), nullptr);
  });
  // The northing button fills the open editor's field from the place, and no OK in the editor is
  // needed for the line to show it.
  s.Select(IDC_RV_FIELDS, 1).Press(IDC_RV_EDIT).Press(IDC_RV_NORTHING);
  s.Call([](HWND dlg) { EXPECT_EQ(ListLines(dlg, IDC_RV_FIELDS)[1], "NORTH:\t5432100"); });
  s.Press(IDOK);
  TestAnswerMessageBox(IDNO, "This new record is empty and will not be saved");
  // "#-1" asks for a new record. Only the empty record raises a question, so the filled one is
  // saved without a box.
  EXPECT_EQ(Show(units_, "#-1", s, &place), kRecordViewerNewSaved);
  DbfFile table;
  ASSERT_TRUE(DbfOpen(&table, units_.c_str(), nullptr, TRUE));
  EXPECT_EQ(DbfGetRecordCount(&table), 4);
  char text[kDbfTextSize];
  // Record and field numbers count from 0 here, unlike the "#1" selections, so 3 is the appended
  // fourth record and field 1 is NORTH.
  DbfGetRecordFieldText(&table, 3, 1, text);
  EXPECT_STREQ(text, "5432100");
  DbfGetRecordFieldText(&table, 0, 0, text);
  EXPECT_STREQ(text, "Granite");
  DbfClose(&table);
}

TEST_F(RecordViewerTest, TablesTheEngineRefusesAreNamedAndNothingRuns) {
  Write("bad.dbf", std::string("\x05") + std::string(40, '\0'));
  TestAnswerMessageBox(IDOK, "bad.dbf");
  TestAnswerMessageBox(IDOK, "Error: DBF version -3 not supported");
  // No viewer is scripted. The two boxes queued above, first the file's name and then the reason,
  // are all that may appear.
  EXPECT_EQ(ShowDbfRecords(nullptr, "", Path("bad.dbf").c_str(), "", "", "#1", -1, "", FALSE,
                           nullptr, nullptr, nullptr),
            kRecordViewerNotRun);
  // Nothing selected: no dialog.
  EXPECT_EQ(ShowDbfRecords(nullptr, "", units_.c_str(), "", "", "NAME=Nothing", -1, "", FALSE,
                           nullptr, nullptr, nullptr),
            kRecordViewerNotRun);
}

TEST_F(RecordViewerTest, ObjectDescriptionShowsThePlace) {
  // Kind 1 is a point, given as x, y, longitude and latitude; kind 2 holds a pair of each.
  // Longitudes are stored positive to the west and shown negated, so 93.5 reads -93.50. Metres
  // lose their fraction and are not rounded up: 512345.9 shows as 512345.
  struct Case {
    SHORT kind;
    std::vector<float> values;
    const char* x;
    const char* y;
  } cases[] = {
      {1,
       {512345.9f, 5432100.2f, 93.5f, 49.25f},
       "-93.50 deg,   512345 m",
       " 49.25 deg,  5432100 m"},
      {2,
       {1000.5f, 2000.5f, 3000.5f, 4000.5f, 94.0f, 93.0f, 49.0f, 49.5f},
       "[-94.00,-93.00] deg, [    1000,    2000] m",
       "[ 49.00, 49.50] deg, [    3000,    4000] m"},
  };
  for (const Case& c : cases) {
    PickedPlace place;
    place.kind = c.kind;
    for (size_t i = 0; i < c.values.size(); ++i) place.values[i] = c.values[i];
    TestDialogScript s;
    s.Call([&](HWND dlg) {
      char caption[200] = {};
      GetWindowText(dlg, caption, sizeof caption);
      EXPECT_STREQ(caption, "Description of unit 'G1' from units.aoi");
      EXPECT_EQ(ItemText(dlg, IDC_ODS_X_VALUE), c.x);
      EXPECT_EQ(ItemText(dlg, IDC_ODS_Y_VALUE), c.y);
      EXPECT_EQ(ItemText(dlg, IDC_ODS_X_LABEL), c.kind == 1 ? "X" : "X Range:");
      EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_ODS_FIXED), UINT(BST_CHECKED));
    });
    s.Press(IDOK);
    TestScriptDialog(IDD_OBJECT_DESCRIPTION, s);
    ObjDescShow(nullptr, &place, "unit", "G1", "Fill 3", "Pink granite", "units.aoi");
  }
  TestDialogScript none;
  // Without a place the coordinate controls must not exist at all, rather than stand empty.
  none.Call([](HWND dlg) { EXPECT_EQ(GetDlgItem(dlg, IDC_ODS_X_VALUE), nullptr); }).Press(IDOK);
  TestScriptDialog(IDD_OBJECT_DESCRIPTION, none);
  ObjDescShow(nullptr, nullptr, "unit", "G1", "", "text", "units.aoi");
}

// Text arriving on the clipboard (from another program or this one) enables "&Append" in the
// open dialog at once; the viewer's stays off while a field is being edited.
TEST_F(RecordViewerTest, AppendFollowsTheClipboardWhileTheDialogsRun) {
  // Pumping messages after the change lets the open dialog react to it before the next expectation
  // looks at the button.
  auto empty = [] {
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    TestPumpMessages();
  };
  auto arrives = [] {
    ClipboardSetDesktopText("from another program");
    TestPumpMessages();
  };
  // Text left on the clipboard by an earlier test would enable Append as soon as the dialog opens
  // and fail its first check.
  empty();
  TestDialogScript desc;
  desc.Call([&](HWND dlg) {
    EXPECT_FALSE(Enabled(dlg, IDC_ODS_APPEND));
    arrives();
    EXPECT_TRUE(Enabled(dlg, IDC_ODS_APPEND));
    empty();
    EXPECT_FALSE(Enabled(dlg, IDC_ODS_APPEND));
  });
  desc.Press(IDOK);
  TestScriptDialog(IDD_OBJECT_DESCRIPTION, desc);
  ObjDescShow(nullptr, nullptr, "unit", "G1", "", "text", "units.aoi");

  TestDialogScript viewer;
  viewer.Call([&](HWND dlg) {
    EXPECT_FALSE(Enabled(dlg, IDC_RV_APPEND));
    arrives();
    EXPECT_TRUE(Enabled(dlg, IDC_RV_APPEND));
    empty();
  });
  viewer.Select(IDC_RV_FIELDS, 0).Press(IDC_RV_EDIT).Call([&](HWND dlg) {
    arrives();
    EXPECT_FALSE(Enabled(dlg, IDC_RV_APPEND)) << "everything but the editor waits";
  });
  // The text arrived while the editor was open, and nothing changes on the clipboard after that.
  // Closing the editor must therefore look at the clipboard again, or Append would stay off.
  viewer.Press(IDC_RV_EDITOR_CANCEL).Call([](HWND dlg) {
    EXPECT_TRUE(Enabled(dlg, IDC_RV_APPEND));
  });
  viewer.Press(IDOK);
  EXPECT_EQ(Show(units_, "#1", viewer), kRecordViewerRan);
}

}  // namespace
