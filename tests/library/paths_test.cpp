// Path arithmetic, completion against a naming file, native names, drives and input look-up.
#include "library/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "library/disks.h"
#include "library/files.h"
#include "library/shell.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

// Covers path handling from plain text editing up to finding real files. The text tests accept DOS
// and Unix names alike and need no files, while the PathTree tests build small folders to try
// look-up in other letter cases. Drive letters are resolved through a mount table that a test can
// swap for one of its own. That table and the current directory are shared by the whole process,
// so tests that change them put them back.
std::string Absolute(const char* reference, const char* path) {
  char buffer[MAX_PATH];
  std::strcpy(buffer, path);
  return PathMakeAbsolute(reference, buffer);
}

// Runs one of the editing functions on a copy, because they change the buffer in place and may
// lengthen it. Returning std::string copies the result before the local buffer goes. The input
// must fit in MAX_PATH, as strcpy does not check.
std::string Edited(const char* path, LPSTR (*edit)(LPSTR, LPCSTR), const char* argument) {
  char buffer[MAX_PATH];
  std::strcpy(buffer, path);
  return edit(buffer, argument);
}

// Creates missing parent folders first, because opening a stream does not. The content is
// irrelevant, as the tests only look at names.
void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// A fresh directory tree for one test, removed afterwards.
class PathTree : public TempTreeTest {
 protected:
  PathTree() : TempTreeTest("paths") {}
  std::string At(const std::string& relative) const { return (root_ / relative).string(); }
};

TEST(Paths, SplitAndJoin) {
  PathParts p = PathSplit("c:\\data\\survey\\map.v2.fdl");
  EXPECT_EQ(p.drive, "c:");
  EXPECT_EQ(p.directory, "\\data\\survey\\");
  // The extension starts at the last dot, and the directory keeps its closing separator.
  EXPECT_EQ(p.name, "map.v2");
  EXPECT_EQ(p.extension, ".fdl");
  p = PathSplit("/home/u/grid");
  EXPECT_EQ(p.drive, "");
  EXPECT_EQ(p.directory, "/home/u/");
  EXPECT_EQ(p.extension, "");
  // Joining supplies a missing separator or dot and follows the slash style of the directory.
  EXPECT_EQ(PathJoin({"c:", "\\data", "a", "grx"}), "c:\\data\\a.grx");
  EXPECT_EQ(PathJoin({"", "/home/u", "a", ".grx"}), "/home/u/a.grx");
  EXPECT_EQ(PathJoin({"", "", "a", ""}), "a");
}

TEST(Paths, CompletionAgainstTheNamingFile) {
  const char* ref = "c:\\data\\survey\\map.fdl";
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"..\\grid\\a.grx", "c:\\data\\grid\\a.grx"},
      {".\\a.grx", "c:\\data\\survey\\a.grx"},
      {"a.grx", "c:\\data\\survey\\a.grx"},
      {"d:a.grx", "d:\\data\\survey\\a.grx"},
      {"..\\..\\..\\..\\a.grx", "c:\\a.grx"},
      // A relative directory goes under the list's folder, not the current directory.
      {"grid\\a.grx", "c:\\data\\survey\\grid\\a.grx"},
      // Steps inside an absolute path are resolved, never glued onto the reference.
      {"c:\\data\\.\\x\\..\\a.grx", "c:\\data\\a.grx"},
      {"e:\\maps\\a.bob", "e:\\maps\\a.bob"},
  };
  for (const Case& c : cases) EXPECT_EQ(Absolute(ref, c.path), c.expected) << c.path;
  // Names written on other machines, completed against a list on this one.
  EXPECT_EQ(Absolute("/srv/data/survey/map.fdl", "..\\grid\\a.grx"), "/srv/data/grid/a.grx");
  EXPECT_EQ(Absolute("/srv/data/map.fdl", "/opt/a.grx"), "/opt/a.grx");
  char cwd[MAX_PATH];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A naming file without a folder of its own makes the current directory the base.
  EXPECT_EQ(Absolute("map.fdl", "a.grx"), std::string(cwd) + "/a.grx");
}

TEST(Paths, NamesAndParts) {
  EXPECT_STREQ(PathGetFileName("c:\\data\\a.grx"), "a.grx");
  EXPECT_STREQ(PathGetFileName("d:a.grx"), "a.grx");
  EXPECT_STREQ(PathGetFileName("/home/u/a.grx"), "a.grx");
  EXPECT_STREQ(PathGetFileName("\\a.grx"), "\\a.grx");  // a lone leading separator stays
  EXPECT_TRUE(PathHasDirectory("a:b"));
  EXPECT_FALSE(PathHasDirectory("ab.grx"));
  EXPECT_TRUE(PathHasExtension("a.DBF", ".dbf"));
  EXPECT_TRUE(PathHasExtension("a.DBF", "dbf"));
  // A dot in a folder name does not count as an extension.
  EXPECT_FALSE(PathHasExtension("dir.x\\name", nullptr));
  EXPECT_FALSE(PathHasExtension("name", nullptr));
  EXPECT_TRUE(PathHasDrive("C:\\x", "c:"));
  EXPECT_FALSE(PathHasDrive("\\x", nullptr));
  // Folder, extension, letter case and slash style are ignored, leaving just the base names to
  // compare.
  EXPECT_TRUE(PathHasSameName("c:\\a\\Map.fdl", "/b/MAP.grx"));
  EXPECT_TRUE(PathHasSameDirectory("C:\\Data\\a", "c:/data/b"));
  EXPECT_TRUE(PathNameStartsWith("c:\\x\\ZFiles.dbf", "zfi"));
  char base[MAX_PATH];
  EXPECT_STREQ(PathGetBaseName("c:\\a\\map.v2.fdl", base), "map.v2");
  EXPECT_EQ(Edited("c:\\a\\map.fdl", PathChangeExtension, ".bak"), "c:\\a\\map.bak");
  EXPECT_EQ(Edited("/a/map", PathChangeExtension, ".fdl"), "/a/map.fdl");
  EXPECT_EQ(Edited("c:\\a\\map.fdl", PathSetDrive, "e:"), "e:\\a\\map.fdl");
  EXPECT_EQ(Edited("c:\\dir", PathAppendName, "a.grx"), "c:\\dir\\a.grx");
  EXPECT_EQ(Edited("/dir/", PathAppendName, "a.grx"), "/dir/a.grx");
  EXPECT_EQ(Edited("", PathAppendName, "a.grx"), "a.grx");
  char dir[MAX_PATH] = "c:\\data\\survey\\map.fdl";
  EXPECT_STREQ(PathGetDirectory(dir), "c:\\data\\survey");
  // PathGetDirectory has already cut the buffer down to the folder, so there is no slash left to
  // strip here.
  EXPECT_STREQ(PathStripTrailingSlash(dir), "c:\\data\\survey");
  char rel[MAX_PATH] = "C:\\data\\a.grx";
  EXPECT_STREQ(PathMakeRelative("c:\\DATA\\map.fdl", rel), "a.grx");
}

TEST(Paths, ProgramDirectory) {
  char path[MAX_PATH] = "c:\\elsewhere\\kestrov.hlp";
  // The program directory comes back with its closing separator, so a file name can be appended
  // directly.
  std::string expected = std::string(PathGetProgramDir()) + "kestrov.hlp";
  EXPECT_EQ(PathPutInProgramDir(path), expected);
  EXPECT_STREQ(PathStripProgramDir(path), "kestrov.hlp");
  char other[MAX_PATH] = "/elsewhere/kestrov.hlp";
  // A path outside the program directory is left as it was.
  EXPECT_STREQ(PathStripProgramDir(other), "/elsewhere/kestrov.hlp");
}

TEST(Paths, NativeNamesAndDrives) {
  // With this table, d: and e: are discs mounted at fixed places, so the results do not depend on
  // the machine.
  DiskUseMountTable(KESTROV_TEST_DATA "/paths/mounts");
  EXPECT_EQ(PathToNative("c:\\data\\a.grx"), "/data/a.grx");
  EXPECT_EQ(PathToNative("x:\\data\\a.grx"), "/data/a.grx");  // no such drive: from the root
  EXPECT_EQ(PathToNative("d:\\maps\\x.bob"), "/media/u/SURVEY DISC/maps/x.bob");
  EXPECT_EQ(PathToNative("e:\\x.bob"), "/mnt/dvd/x.bob");
  EXPECT_EQ(PathToNative("d:a.grx"), "a.grx");
  EXPECT_EQ(PathToNative("grid\\a.grx"), "grid/a.grx");
  // Drives are counted here from A as 0, so 3 is D and 4 is E. FileGetDiskFree below counts from A
  // as 1, which makes 26 the letter Z.
  EXPECT_TRUE(FileIsCdromDrive(3));
  EXPECT_TRUE(FileIsCdromDrive(4));
  EXPECT_FALSE(FileIsCdromDrive(2));
  EXPECT_FALSE(FileIsCdromDrive(5));
  EXPECT_EQ(FileFindCdromDrive(), 'D');
  // The star stands for the disc drive, with or without a colon. A given letter is used as it is,
  // while 0 takes the first disc found, D.
  for (const char* star : {"*:\\maps\\x.bob", "*\\maps\\x.bob"}) {
    char path[MAX_PATH];
    std::strcpy(path, star);
    EXPECT_STREQ(PathSetCdromDrive(path, 'E'), "E:\\maps\\x.bob");
    std::strcpy(path, star);
    EXPECT_STREQ(PathSetCdromDrive(path, 0), "D:\\maps\\x.bob");
  }
  DiskUseMountTable(KESTROV_TEST_DATA "/paths/no-mounts");
  char path[MAX_PATH] = "*\\maps\\x.bob";
  EXPECT_STREQ(PathSetCdromDrive(path, 0), "*\\maps\\x.bob");  // no disc: unchanged
  // The table outlasts this test, so it must be put back for the tests that follow.
  DiskUseMountTable(nullptr);
}

TEST(Paths, DiskFree) {
  std::int64_t bytes = -1;
  SHORT percent = -1;
  EXPECT_EQ(FileGetDiskFree(kDiskRootDrive, &bytes, &percent), 1);
  EXPECT_GE(bytes, 0);
  EXPECT_GE(percent, 0);
  EXPECT_LE(percent, 100);
  // The byte count is optional: a null pointer for it still yields the percentage.
  EXPECT_EQ(FileGetDiskFree(0, nullptr, &percent), 1);
  bytes = 5;
  percent = 5;
  // A failed query sets both results to 0 rather than leaving the 5s.
  EXPECT_EQ(FileGetDiskFree(26, &bytes, &percent), 0);  // Z: names nothing here
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(percent, 0);
}

TEST_F(PathTree, FindsNamesInOtherCasesAndWithBackslashes) {
  Touch(root_ / "Survey" / "Grids" / "Mag.GRX");
  std::string found;
  ASSERT_TRUE(PathFindExisting((At("survey") + "\\grids\\mag.grx").c_str(), &found));
  // The result has the spelling found on disk, not the one asked for.
  EXPECT_EQ(found, At("Survey/Grids/Mag.GRX"));
  EXPECT_FALSE(PathFindExisting(At("survey/grids/none.grx").c_str(), &found));
  FILE* in = FileOpen((At("SURVEY") + "\\grids\\MAG.grx").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::fclose(in);
  // For a new file the existing folders are still matched without regard to case, so it lands in
  // Survey/Grids and no second folder is made beside it.
  FILE* out = FileOpen((At("survey") + "\\GRIDS\\new.grx").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fclose(out);
  EXPECT_TRUE(fs::exists(root_ / "Survey" / "Grids" / "new.grx"));
  EXPECT_EQ(FileOpen(At("survey/none.grx").c_str(), "rb"), nullptr);
  EXPECT_TRUE(PathIsDirectory(At("SURVEY").c_str()));
  EXPECT_FALSE(PathIsDirectory(At("Survey/Grids/Mag.GRX").c_str()));
  EXPECT_TRUE(PathIsDirectory("\\"));
}

TEST_F(PathTree, LookUpOrder) {
  Touch(root_ / "lists" / "Grid" / "A.grx");
  Touch(root_ / "lists" / "map.fdl");
  Touch(root_ / "elsewhere" / "B.grx");
  std::string list = At("lists/map.fdl");
  char out[MAX_PATH];
  // Beside the naming file, in another case, written with back-slashes.
  ASSERT_EQ(FileLocate("grid\\a.grx", list.c_str(), out), 1);
  EXPECT_STREQ(out, At("lists/Grid/A.grx").c_str());
  ASSERT_EQ(FileLocate("z:grid\\a.grx", list.c_str(), out), 1);  // drive-relative
  EXPECT_STREQ(out, At("lists/Grid/A.grx").c_str());
  // A relative name in a list is not taken from the current directory.
  fs::path cwd = fs::current_path();
  fs::current_path(root_ / "elsewhere");
  // Between the change of directory and its return only EXPECT is used. A failing ASSERT would
  // leave the test early and keep the process in a folder about to be deleted.
  EXPECT_EQ(FileLocate("B.grx", list.c_str(), out), 0);
  EXPECT_EQ(FileLocate("B.grx", nullptr, out), 1);
  fs::current_path(cwd);
  // An absolute name from another machine: its file beside the list.
  ASSERT_EQ(FileLocate("c:\\old\\survey\\grid\\A.GRX", (At("lists/Grid") + "/x.fdl").c_str(), out),
            1);
  EXPECT_STREQ(out, At("lists/Grid/A.grx").c_str());
  // Last, the program's directory.
  std::string name = "kestrov-locate-" + std::to_string(getpid()) + ".pal";
  fs::path inProgramDir = fs::path(PathGetProgramDir()) / name;
  Touch(inProgramDir);
  EXPECT_EQ(FileLocate(name.c_str(), list.c_str(), out), 1);
  EXPECT_EQ(fs::path(out), inProgramDir);
  // This file lies outside the temporary tree, so the fixture will not remove it. Its removal also
  // sets up the failing look-up that follows.
  fs::remove(inProgramDir);
  EXPECT_EQ(FileLocate(name.c_str(), list.c_str(), out), 0);
  EXPECT_EQ(fs::path(out), inProgramDir);  // the name tried last
}

TEST_F(PathTree, MissingInputIsReportedWithItsKind) {
  std::string missing = At("none.pal");
  TestAnswerMessageBox(IDOK, "can't find input palette file '" + missing + "'!\n");
  // Zero means the file was found, the reverse of FileLocate, which returns 1 on success.
  EXPECT_NE(FileCheckInput(missing.c_str(), "palette"), 0);
  Touch(missing);
  EXPECT_EQ(FileCheckInput(missing.c_str(), "palette"), 0);
  // Still one box, so the second check, which found the file, stayed silent.
  EXPECT_EQ(TestLastMessageBoxes().size(), 1u);
}

TEST_F(PathTree, CurrentDirectorySavedAndRestored) {
  fs::path start = fs::current_path();
  // The argument 1 saves the current directory and 0 returns to it.
  PathSaveOrRestoreCwd(1);
  fs::create_directories(root_ / "Sub");
  EXPECT_TRUE(PathChangeDirectory((At("sub")).c_str()));
  EXPECT_EQ(fs::current_path(), root_ / "Sub");
  EXPECT_FALSE(PathChangeDirectory(At("none").c_str()));
  // Going back before the test ends keeps later tests from starting inside a deleted folder.
  PathSaveOrRestoreCwd(0);
  EXPECT_EQ(fs::current_path(), start);
}

}  // namespace
