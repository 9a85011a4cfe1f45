// The resource compiler run on small scripts: what it accepts, and errors that name the file
// and the line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; Compile passes it to posix_spawn so that the
// compiler runs with the test's own environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The compiler sits in the build tree beside the tests' folder.
std::string CompilerPath() {
  if (const char* env = std::getenv("KESTROV_RC")) return env;
  fs::path exe = fs::read_symlink("/proc/self/exe");
  // The first parent_path drops the program's name, the second its folder: /b/tests/t leads to
  // /b/platform/kestrov_rc.
  return (exe.parent_path().parent_path() / "platform" / "kestrov_rc").string();
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// search in the caller. Binary mode keeps the bytes as they are.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class RcCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kestrov_rc_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ASSERT_TRUE(fs::exists(CompilerPath())) << CompilerPath();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    // The unnamed stream is closed at the end of this statement, so the whole text is written out
    // before Compile starts. An earlier file of that name is replaced.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // Runs the compiler on the scripts; returns its exit code, with its errors in `errors_`.
  int Compile(const std::vector<std::string>& scripts) {
    std::vector<std::string> args = {CompilerPath(), "-o", (dir_ / "out.cpp").string(), "-d",
                                     (dir_ / "out.d").string()};
    for (const auto& s : scripts) args.push_back((dir_ / s).string());
    // argv borrows the characters owned by args, so it is filled only once args is complete: a
    // later push_back could move the strings and leave dangling pointers.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string err = (dir_ / "stderr.txt").string();
    // Descriptor 2 goes to a file emptied for each run, so errors of an earlier script cannot
    // satisfy a later search.
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    errors_ = ReadAll(err);
    // Death by a signal gives -1, as a failed start does, so a crash is not mistaken for the exit
    // code 1 of a reported error.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir_;
  std::string errors_;
};

TEST_F(RcCompilerTest, HeadersDefinesAndConditionsFeedTheTable) {
  Write("ids.h",
        "#pragma once\n"
        "// C++ lines in a header are not the script's business\n"
        "struct Ignored { int x; };\n"
        "#define IDD_ZOOM 211\n"
        "#define IDM_FIRST (WM_USER + 5)\n"
        "#define MAX(a, b) ((a) > (b) ? (a) : (b))\n");
  fs::create_directories(dir_ / "pics");
  // A bitmap without pixels: a 14-byte file header and a 40-byte info header, 54 bytes in all,
  // with the signature at 0 and the info header's size at 14.
  std::string bmp(14 + 40, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  std::ofstream(dir_ / "pics" / "one.bmp", std::ios::binary) << bmp;
  // The script opens with a UTF-8 byte order mark and a CRLF line, both of which must be passed
  // over for the #include to be recognised.
  Write("a.rc",
        "\xEF\xBB\xBF#include \"ids.h\"\r\n"
        "#ifdef IDD_ZOOM\n"
        "IDD_ZOOM DIALOG 0, 0, 10, 10 BEGIN PUSHBUTTON \"Go\", IDM_FIRST, 1, 2, 3, 4 END\n"
        "#else\n"
        "this is skipped\n"
        "#endif\n"
        "/* a comment\n   over lines */ 402 BITMAP \"pics/one.bmp\"\n");
  ASSERT_EQ(Compile({"a.rc"}), 0) << errors_;
  std::string out = ReadAll(dir_ / "out.cpp");
  EXPECT_NE(out.find("#include \"" + (dir_ / "ids.h").string() + "\""), std::string::npos);
  EXPECT_NE(out.find("{211, nullptr}"), std::string::npos)
      << "the dialog is named by the header's number";
  EXPECT_NE(out.find("int((WM_USER + 5))"), std::string::npos)
      << "names the compiler does not know stay C++";
  // The entry pairs type 2, the number of RT_BITMAP, with id 402; 40 is the 54 bytes written less
  // the 14-byte file header.
  EXPECT_NE(out.find("{{2, nullptr}, {402, nullptr}, k1, 40, nullptr}"), std::string::npos)
      << "bitmap without its file header";
  // The dependency file must name both the header and the picture, or a build would not notice a
  // change in either.
  std::string dep = ReadAll(dir_ / "out.d");
  EXPECT_NE(dep.find("one.bmp"), std::string::npos) << dep;
  EXPECT_NE(dep.find("ids.h"), std::string::npos) << dep;
}

TEST_F(RcCompilerTest, ErrorsNameFileAndLine) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  } cases[] = {
      {"STRINGTABLE\nBEGIN\n  1000, \"no end\nEND\n", 3, "unterminated string"},
      {"STRINGTABLE BEGIN\n IDS_NOPE, \"x\"\nEND\n", 2, "string id must be a number"},
      {"STRINGTABLE BEGIN\n 70000, \"x\"\nEND\n", 2, "outside 0 to 65535"},
      {"1 MENU\nBEGIN\n  MENUITEM \"x\" 5\nEND\n", 3, "expected ','"},
      {"1 MENU\nBEGIN\n  POPUP \"x\"\n  BEGIN\n", 4, "expected MENUITEM, POPUP or END"},
      {"1 ACCELERATORS\nBEGIN\n  \"^1\", 5\nEND\n", 3, "^ needs a letter"},
      {"1 ACCELERATORS\nBEGIN\n  \"a\", 5, ALT\nEND\n", 3, "need VIRTKEY"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  BUTTONX \"x\", 1, 0, 0, 1, 1\nEND\n", 3,
       "expected a control"},
      {"\n#include \"missing.h\"\n", 2, "cannot find include file"},
      {"1 RCDATA BEGIN 1 END\n#ifdef X\n2 RCDATA BEGIN 1 END\n", 2, "#if without #endif"},
      {"1 BITMAP \"a.rc\"\n", 1, "not a BMP file"},
      {"1 CURSOR \"a.rc\"\n", 1, "not a cursor"},
      {"1 RCDATA\nBEGIN\n  1, 70000\nEND\n", 3, "does not fit in two bytes"},
      {"1 RCDATA BEGIN 1 END\n\n1 RCDATA BEGIN 2 END\n", 3, "already defined at"},
      {"1 VERSIONINFO\n", 1, "not supported"},
  };
  for (const auto& c : cases) {
    Write("a.rc", c.script);
    EXPECT_EQ(Compile({"a.rc"}), 1) << c.script;
    // An error is expected as path, line counted from 1, then "error:". An unclosed block counts
    // at the last line with text (4 for the POPUP case), an unclosed #ifdef at its own line.
    std::string where = (dir_ / "a.rc").string() + ":" + std::to_string(c.line) + ": error: ";
    EXPECT_NE(errors_.find(where), std::string::npos) << c.script << "\n" << errors_;
    EXPECT_NE(errors_.find(c.message), std::string::npos) << c.script << "\n" << errors_;
  }
}

// Scripts that once broke the compiler: errors met while their token was being consumed (the
// place they name must outlive it), and nesting deep enough to overflow the stack.
TEST_F(RcCompilerTest, DamagedScriptsAreReportedAtTheirLine) {
  struct Case {
    const char* fixture;
    int line;
    const char* message;
  } cases[] = {
      {"empty-type-name.rc", 1, "empty resource type"},
      {"control-icon-not-a-number.rc", 3, "a control's icon must be a number"},
      {"parentheses-nested-too-deeply.rc", 3, "expression nested too deeply"},
      {"definition-refers-to-itself.rc", 4, "expression nested too deeply"},
  };
  for (const auto& c : cases) {
    Write("a.rc", ReadAll(fs::path(KESTROV_TEST_DATA) / "resource" / c.fixture));
    EXPECT_EQ(Compile({"a.rc"}), 1) << c.fixture << "\n" << errors_;
    std::string where = (dir_ / "a.rc").string() + ":" + std::to_string(c.line) + ": error: ";
    EXPECT_NE(errors_.find(where + c.message), std::string::npos) << c.fixture << "\n" << errors_;
  }
}

TEST_F(RcCompilerTest, EveryScriptIsReadAndClashesBetweenThemAreCaught) {
  Write("a.rc", "tovdlgprog DIALOG 0, 0, 1, 1 BEGIN END\nSTRINGTABLE BEGIN 1000 \"a\" END\n");
  Write("b.rc", "\nSTRINGTABLE BEGIN 1001 \"b\" END\nTOVDLGPROG DIALOG 0, 0, 1, 1 BEGIN END\n");
  Write("c.rc", "1 MENU BEGIN MENUITEM \"x\" END\n");
  EXPECT_EQ(Compile({"a.rc", "b.rc", "c.rc"}), 1);
  // Each broken script is reported; a name defined twice is reported at its second place.
  EXPECT_NE(errors_.find((dir_ / "c.rc").string() + ":1: error: expected ','"), std::string::npos)
      << errors_;
  // An empty script is valid, which leaves the clash between a.rc and b.rc as the cause of the
  // failure.
  Write("c.rc", "");
  EXPECT_EQ(Compile({"a.rc", "b.rc", "c.rc"}), 1);
  // Names match whatever their case: tovdlgprog in a.rc and TOVDLGPROG in b.rc are one resource.
  // The message uses the second spelling and must also mention a.rc:1, the first place.
  EXPECT_NE(errors_.find((dir_ / "b.rc").string() + ":3: error: resource \"TOVDLGPROG\""),
            std::string::npos)
      << errors_;
  EXPECT_NE(errors_.find("a.rc:1"), std::string::npos) << errors_;
  // String tables may stand in different scripts as long as their ids differ, here 1000 and 1001.
  Write("b.rc", "STRINGTABLE BEGIN 1001 \"b\" END\n");
  EXPECT_EQ(Compile({"a.rc", "b.rc", "c.rc"}), 0) << errors_;
}

}  // namespace
