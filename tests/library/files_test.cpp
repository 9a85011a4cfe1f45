// File facts, data lines, whole texts, over-write questions and outputs replaced once complete.
#include "library/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/msg.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

// Runs the file helpers on real files in a temporary folder, root_, and checks both the returned
// value and what is left on disk. Write makes a file and gives its path; Read fetches its
// contents. Helpers that raise a message box need an answer queued beforehand, in the order the
// boxes appear. Permission bits, the "tmp" environment variable and errno also steer the results,
// so the tests set them just before the calls concerned.
class Files : public TempTreeTest {
 protected:
  Files() : TempTreeTest("files") {}
};

TEST_F(Files, DataLinesSkipCommentsAndBlanksAndDropLineEnds) {
  std::string path = Write("lines.txt",
                           "first\r\n"
                           "  ! comment\n"
                           "\n"
                           "; another\n"
                           "a line longer than the buffer\n"
                           "last");
  // Binary mode hands over "\r\n" unchanged, so dropping the line end is left to the reader under
  // test.
  FILE* in = std::fopen(path.c_str(), "rb");
  // Room for 11 characters and the terminator: "a line longer than the buffer" is cut to "a line
  // long", and the rest of that line is skipped.
  char line[12];
  LONG count = 0;
  std::vector<std::string> seen;
  while (FileReadDataLine(in, line, sizeof line, &count, TRUE)) seen.push_back(line);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "a line long", "last"}));
  EXPECT_EQ(count, 6);  // every line read is counted, the long one once
  // Reaching the end leaves an empty string in the buffer, not the last line.
  EXPECT_STREQ(line, "");
  // A negative size returns comment lines; without the flag blank lines come too.
  std::rewind(in);
  seen.clear();
  while (FileReadDataLine(in, line, -int(sizeof line), nullptr, FALSE)) seen.push_back(line);
  // The same six lines as before, now with the two comments and the blank one. The count pointer
  // may be null.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[1], "  ! comment");
  EXPECT_EQ(seen[2], "");
  std::fclose(in);
}

TEST_F(Files, WholeTextAndReflow) {
  std::string path = Write("memo.txt", "|one\r\ntwo|three");
  char* text = FileReadText(path.c_str(), FALSE);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "|one\r\ntwo|three");
  // The text belongs to the caller, who releases it with MemFree.
  MemFree(text);
  text = FileReadText(path.c_str(), TRUE);
  ASSERT_NE(text, nullptr);
  // The first character, here |, serves as the paragraph mark and is dropped. Each later | becomes
  // a line break, and the file's own line break becomes a blank.
  EXPECT_STREQ(text, "one two\r\nthree");
  MemFree(text);
  // No blank after a blank or after a break.
  char* memo = strdup("#a \r\nb#\r\nc");
  // The mark here is #. The blank after "a" already parts the words, so the break adds none, and
  // the break straight after the second # vanishes. Only the returned pointer is used from here
  // on.
  memo = StrReflowText(memo);
  EXPECT_STREQ(memo, "a b\r\nc");
  MemFree(memo);
  text = FileReadText(Write("empty.txt", "").c_str(), TRUE);
  // An empty file gives an empty string; null is the result for a file that cannot be found.
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  MemFree(text);
  TestAnswerMessageBox(IDOK, "can't find input text file");
  EXPECT_EQ(FileReadText((root_ / "none.txt").c_str(), FALSE), nullptr);
}

TEST_F(Files, SizesTruncationAndReadOnly) {
  std::string path = Write("data.bin", std::string(100, 'x'));
  EXPECT_EQ(FileGetSize(path.c_str()), 100);
  EXPECT_EQ(FileGetSize((root_ / "none").c_str()), -1);
  FILE* in = std::fopen(path.c_str(), "rb");
  std::fseek(in, 10, SEEK_SET);
  EXPECT_EQ(FileGetStreamSize(in), 100);
  EXPECT_EQ(std::ftell(in), 10);  // the position is kept
  std::fclose(in);
  // The expected size is the product of the two numbers, 10 * 10 = 100.
  EXPECT_EQ(FileCheckSize(path.c_str(), 10, 10), 1);
  // With the first number negative, 25 * 2 = 50 differs from 100, yet the result is 2 and no box
  // is expected, unlike 10 * 3 below.
  EXPECT_EQ(FileCheckSize(path.c_str(), -25, 2), 2);
  TestAnswerMessageBox(IDOK, "size of file '" + path + "' (100) does not match expected size (30)");
  EXPECT_EQ(FileCheckSize(path.c_str(), 10, 3), 0);
  EXPECT_EQ(FileTruncate(path.c_str(), 40), 1);
  EXPECT_EQ(FileGetSize(path.c_str()), 40);
  FILE* out = std::fopen(path.c_str(), "r+b");
  std::fseek(out, 15, SEEK_SET);
  // Cuts at the stream's current position, 15, so the seek decides the new size.
  EXPECT_EQ(FileTruncateHere(out), 1);
  std::fclose(out);
  EXPECT_EQ(FileGetSize(path.c_str()), 15);
  // The mode bits decide, whoever runs the test.
  chmod(path.c_str(), 0444);
  EXPECT_NE(FileIsReadOnly(path.c_str()), 0);
  EXPECT_TRUE(FileMakeWritable(path.c_str()));
  EXPECT_EQ(FileIsReadOnly(path.c_str()), 0);
}

TEST_F(Files, DateInLocalTimeToTwoSeconds) {
  std::string path = Write("dated.bin", "x");
  struct tm when = {};
  // The tm fields count years from 1900 and months from 0, so month 6 is July and is reported as
  // 7.
  when.tm_year = 2019 - 1900;
  when.tm_mon = 6;
  when.tm_mday = 14;
  when.tm_hour = 9;
  when.tm_min = 41;
  when.tm_sec = 37;
  // Lets mktime work out whether daylight saving applies, so that 09:41 is local time in any zone.
  when.tm_isdst = -1;
  // The first entry sets the access time and the second the modification time.
  struct timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  DateTime date;
  ASSERT_EQ(FileGetDateTime(path.c_str(), &date), 1);
  EXPECT_EQ(date.date.year, 2019);
  EXPECT_EQ(date.date.month, 7);
  EXPECT_EQ(date.date.day, 14);
  EXPECT_EQ(date.time.hour, 9);
  EXPECT_EQ(date.time.minute, 41);
  // The field holds seconds and hundredths together: 36 * 100 = 3600.
  EXPECT_EQ(date.time.hundredths, 3600);  // 37 s rounded down to 36
  EXPECT_STREQ(TimeFormatDateTime(date), "2019.07.14 09:41:36");
  EXPECT_EQ(FileGetDateTime((root_ / "none").c_str(), &date), 0);
}

TEST_F(Files, TemporaryNamesAreFreshFiles) {
  // Names the folder for the new files. It is unset after both calls, so that later tests do not
  // see it.
  setenv("tmp", root_.c_str(), 1);
  char* a = FileMakeTempName("kestrovlong");
  char* b = FileMakeTempName("kes");
  unsetenv("tmp");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(std::string(a), std::string(b));
  EXPECT_EQ(fs::path(a).parent_path(), root_);
  // Five letters of the prefix are used: "kestrovlong" gives "kestr".
  EXPECT_EQ(fs::path(a).filename().string().substr(0, 5), "kestr");
  EXPECT_TRUE(fs::exists(a));
  // Copied first, because a is handed over to FileDeleteTempName and not read again.
  std::string name = a;
  FileDeleteTempName(a);
  FileDeleteTempName(b);
  EXPECT_FALSE(fs::exists(name));
}

TEST_F(Files, OverwriteQuestions) {
  std::string path = Write("out.aob", "old");
  EXPECT_EQ(FileConfirmOverwrite((root_ / "new.aob").c_str(), "object"), 0);  // no question
  std::string asked =
      "Output object file '" + path + "' already exists!\n\t\nShall I over-write it";
  TestAnswerMessageBox(IDNO, asked);
  // A result of 1 means do not write and 0 means go ahead, which is also the result when no file
  // exists.
  EXPECT_EQ(FileConfirmOverwrite(path.c_str(), "object"), 1);
  TestAnswerMessageBox(IDYES, asked);
  EXPECT_EQ(FileConfirmOverwrite(path.c_str(), "object"), 0);
  EXPECT_EQ(Read(path), "old");  // kept until the new output is complete
  chmod(path.c_str(), 0444);
  TestAnswerMessageBox(IDYES, asked);
  // A read-only file brings a second question after the first yes. Both must be agreed to, and
  // refusing the second leaves the mode as it was.
  TestAnswerMessageBox(IDNO, "The file is read-only, are you sure");
  EXPECT_EQ(FileConfirmOverwrite(path.c_str(), "object"), 1);
  EXPECT_NE(FileIsReadOnly(path.c_str()), 0);
  TestAnswerMessageBox(IDYES, asked);
  TestAnswerMessageBox(IDYES, "The file is read-only, are you sure");
  EXPECT_EQ(FileConfirmOverwrite(path.c_str(), "object"), 0);
  // Agreeing to both questions makes the file writable.
  EXPECT_EQ(FileIsReadOnly(path.c_str()), 0);
}

TEST_F(Files, ErrorWording) {
  // errno is set because the system's own error text may follow the message; the expected part
  // ends with the "\n\t" that comes before it.
  errno = ENOENT;
  TestAnswerMessageBox(IDOK, "while reading line 12 of grid file 'g.grx'\n\tbad key\n\t");
  EXPECT_EQ(FileReportReadError("g.grx", "grid", 12, "bad key"), 0);
  // Cleared so that the next two texts end with their own wording and can be compared whole.
  errno = 0;
  TestAnswerMessageBox(IDOK);
  FileReportWriteError("g.grx", "grid", 3);
  TestAnswerMessageBox(IDOK);
  FileReportOpenError("g.grx", "grid");
  const auto& boxes = TestLastMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "g.grx");
  EXPECT_EQ(boxes[1].text, "while writing item 3 of grid file 'g.grx'");
  EXPECT_EQ(boxes[2].text, "can't open grid file 'g.grx'!\n");
}

TEST_F(Files, SafeWriterReplacesOnlyWhenComplete) {
  std::string path = Write("table.dbf", "old contents");
  chmod(path.c_str(), 0640);
  {
    // The inner block makes the destructor run before the checks below, which is how a writer
    // without Commit is abandoned.
    FileSafeWriter writer(path.c_str());
    ASSERT_NE(writer.stream(), nullptr);
    std::fputs("half", writer.stream());
    EXPECT_EQ(Read(path), "old contents");  // nothing touched while writing
  }                                         // abandoned without Commit
  EXPECT_EQ(Read(path), "old contents");
  // A callback that returns FALSE abandons the new contents, even though it has already written
  // some.
  EXPECT_FALSE(FileReplaceSafely(path.c_str(), [](FILE* f) {
    std::fputs("cancelled", f);
    return FALSE;
  }));
  EXPECT_EQ(Read(path), "old contents");
  EXPECT_TRUE(FileReplaceSafely(path.c_str(), [](FILE* f) { return std::fputs("new", f) >= 0; }));
  EXPECT_EQ(Read(path), "new");
  struct stat info;
  stat(path.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the old file's mode is kept
  // The table is the only entry in the folder, so neither the abandoned writes nor the finished
  // one left a working file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
  // Through a link the target is replaced and the link stays.
  fs::create_symlink(path, root_ / "link.dbf");
  EXPECT_TRUE(FileReplaceSafely((root_ / "link.dbf").c_str(),
                                [](FILE* f) { return std::fputs("via link", f) >= 0; }));
  // Replacing the link's own directory entry would have turned it into a plain file and left the
  // target with "new".
  EXPECT_TRUE(fs::is_symlink(root_ / "link.dbf"));
  EXPECT_EQ(Read(path), "via link");
  // A folder that does not exist: no stream, nothing made.
  FileSafeWriter nowhere((root_ / "none" / "x.dbf").c_str());
  // The stream is null when the output cannot be made, so callers must test it before writing.
  // Commit then reports failure.
  EXPECT_EQ(nowhere.stream(), nullptr);
  EXPECT_FALSE(nowhere.Commit());
}

}  // namespace
