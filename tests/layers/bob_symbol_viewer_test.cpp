// The symbol viewer: the sample's grid, samples of 1, 12 and 178 symbols that compile (the
// last split at the point-style limit), and dialog 230's list and clipboard buttons.
#include "layers/bob_symbol_viewer.h"

#include <gtest/gtest.h>

#include "layers/aob.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/testing/dialogs.h"
#include "platform/user.h"
#include "resources/objects_ids.h"
#include "tests/support/temp_tree.h"

namespace {

// Builds real symbol files in a temporary tree and runs the viewer's functions on them. SymbolFile
// leaves the names it wrote in names_, which the sample test passes on, so it has to run before
// names_ is used.
class BobSymbolsTest : public TempTreeTest {
 protected:
  BobSymbolsTest() : TempTreeTest("bobsym") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestClearDialogScripts();
  }
  void TearDown() override {
    // A script still pending here means that a dialog the test expected never opened.
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TempTreeTest::TearDown();
  }
  // A sink that collects messages instead of showing them, as "file:line: text | source line" for
  // errors. It holds a pointer to the caller's vector, which must outlive the sink.
  static AobSink Quiet(std::vector<std::string>* errors) {
    AobSink s;
    s.error = [errors](const AobError& e) {
      errors->push_back(e.file + ":" + std::to_string(e.line) + ": " + e.text + " | " + e.lineText);
      return IDNO;
    };
    s.box = [errors](LPCSTR c, const std::string& t) {
      errors->push_back(std::string(c) + " " + t);
    };
    s.warn = [](LPCSTR, const std::string&) {};
    return s;
  }
  // A symbol file of n symbols named "Sym 1" ... (a blank in every name); its path.
  std::vector<std::string> names_;
  // Writes and compiles n symbols and returns the compiled file's path. The list of names is
  // rebuilt on each call, so it matches the latest file only. A failed compile is reported, but
  // the path is returned all the same.
  std::string SymbolFile(int n) {
    std::string text = "#BeginStyleTable\n#PolyStyle s 1 solid deferred deferred\n#EndStyleTable\n";
    names_.clear();
    for (int i = 1; i <= n; ++i) {
      names_.push_back("Sym " + std::to_string(i));
      text += "#BeginSymbol \"" + names_.back() + "\"\n#Ellipse s 0 0 1 1 0 0 0\n";
    }
    // The blanks in the file name, like those in the symbol names, make the tests cover quoted
    // references.
    std::string in = Write("lib/symbols of mine.asy", text);
    std::vector<std::string> errors;
    EXPECT_TRUE(AobCompileCore(in.c_str(), nullptr, Quiet(&errors), AobOptions(), nullptr))
        << (errors.empty() ? "" : errors[0]);
    return AobOutputPath(in.c_str(), nullptr);
  }
};

// Rows are the count divided by the columns, rounded up: 178 over 15 columns is 11.87, so 12 rows
// with two cells to spare, and 2621 over 58 is 45.2, so 46. The cell sizes are multiples of one
// half, which a double holds exactly, so they can be compared with EXPECT_EQ.
TEST(BobSampleLayout, ColumnsRowsAndCells) {
  struct Case {
    int n, columns, rows;
    double cell;
  } cases[] = {{1, 1, 1, 139.5}, {12, 3, 4, 46.5}, {178, 15, 12, 9.5}, {2621, 58, 46, 2.5}};
  for (const Case& c : cases) {
    BobSampleGrid g = BobSampleLayout(c.n);
    EXPECT_EQ(g.columns, c.columns) << c.n;
    EXPECT_EQ(g.rows, c.rows) << c.n;
    EXPECT_EQ(g.cell, c.cell) << c.n;
  }
}

TEST_F(BobSymbolsTest, SamplesCompileAndSplitAtThePointStyleLimit) {
  for (int n : {1, 12, 178}) {
    std::string bsy = SymbolFile(n);
    std::string out = (root_ / "samples" / "sample.aob").string();
    std::filesystem::create_directories(root_ / "samples");
    // The samples go to a folder beside "lib", so a correct reference has to climb one level
    // before it goes down again.
    std::vector<std::string> written = BobWriteSymbolSample(out.c_str(), names_, bsy.c_str());
    // An ASSERT, because written[0] is read below and an empty result would make that invalid.
    ASSERT_EQ(written.size(), n > kBobSampleMaxStyles ? 2u : 1u) << n;
    for (const std::string& sample : written) {
      std::vector<std::string> errors;
      AobOptions options;
      options.report = FALSE;
      // Each part is compiled by itself, so a split sample must carry all it needs in every part.
      EXPECT_TRUE(AobCompileCore(sample.c_str(), nullptr, Quiet(&errors), options, nullptr))
          << n << ": " << (errors.empty() ? "" : errors[0]);
    }
    std::string text = Read(written[0]);
    // The closing quote belongs to the search: without it "Sym 10" or "Sym 12" would match as
    // well.
    EXPECT_NE(text.find("#PointStyle \"Sym 1\""), std::string::npos);
    // The reference reaches the symbol file from the sample's own folder.
    EXPECT_NE(text.find("\"../lib/symbols of mine.bsy:Sym 1\""), std::string::npos)
        << text.substr(0, 600);
  }
}

// Returns an empty string when the clipboard cannot be opened or holds no text. The handle stays
// the clipboard's property, so it is unlocked but not freed.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    // Copied while the memory is locked, since the pointer is not valid after the unlock.
    if (auto* p = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(h)))) text = p;
    GlobalUnlock(static_cast<HGLOBAL>(h));
  }
  CloseClipboard();
  return text;
}

TEST_F(BobSymbolsTest, DialogListsTheSymbolsAndCopiesThem) {
  std::string bsy = SymbolFile(12);
  // Emptied first, as text left by an earlier test would enable the Append button that the first
  // step expects to be disabled.
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  TestDialogScript script;
  // The steps run only once the dialog opens in the last line of the test, so what they capture by
  // reference must live until then.
  script.Call([&](HWND dlg) {
    char text[100];
    GetWindowText(dlg, text, sizeof text);
    EXPECT_STREQ(text, "symbols of mine.bsy");
    GetDlgItemText(dlg, IDC_VSYM_GROUP, text, sizeof text);
    EXPECT_STREQ(text, "12 Symbol Names");
    EXPECT_EQ(SendDlgItemMessage(dlg, IDC_VSYM_LIST, LB_GETCOUNT, 0, 0), 12);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_VSYM_APPEND))) << "no text to append to";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_VSYM_SAMPLE)));
  });
  script.Press(IDC_VSYM_COPY);
  script.Call([&](HWND dlg) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_VSYM_APPEND)));
    std::string text = ClipboardText();
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the heading.
    EXPECT_EQ(text.rfind("Symbols defined in " + bsy, 0), 0u) << text;
    EXPECT_NE(text.find("Sym 12"), std::string::npos);
  });
  script.Press(IDC_VSYM_APPEND);
  script.Call([&](HWND) {
    std::string text = ClipboardText();
    // The first heading starts at position 0, so a match from position 10 on can only be a second
    // one.
    EXPECT_NE(text.find("Symbols defined in", 10), std::string::npos) << "appended after the first";
  });
  script.Press(IDOK);
  TestScriptDialog(IDD_VIEW_SYMBOLS, script);
  EXPECT_EQ(BobViewSymbolNames(nullptr, bsy.c_str()), 1);
}

TEST_F(BobSymbolsTest, ObjectFileWithoutReferencesWarnsAndShowsNoDialog) {
  // The point style uses Circle and names no symbol file, so the compiled object has no external
  // reference to list.
  std::string in =
      Write("plain.aob",
            "#BeginStyleTable\n#PointStyle p Circle 0 red none 1 1 0 0 0\n"
            "#EndStyleTable\n#Projection proj=utm,ellps=clrk66,zone=15\n#Point p 1 1 1\n");
  std::vector<std::string> errors;
  ASSERT_TRUE(AobCompileCore(in.c_str(), nullptr, Quiet(&errors), AobOptions(), nullptr));
  // Queued before the call, which would otherwise meet a message box with no answer ready.
  TestAnswerMessageBox(IDOK, "This file does not reference any external symbols");
  EXPECT_EQ(BobViewSymbolNames(nullptr, AobOutputPath(in.c_str(), nullptr).c_str()), 0);
}

}  // namespace
