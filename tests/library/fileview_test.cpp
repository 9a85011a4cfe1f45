// The file view: the same bytes mapped or read, files it does not map, more views than it
// maps at once, and a file shortened under a mapped view, which reads zeros and says so where
// the same fault in any other mapping still ends the program.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/fileview.h"
#include "tests/support/temp_tree.h"

namespace {

class FileViewTest : public TempTreeTest {
 protected:
  FileViewTest() : TempTreeTest("fileview") {}
  // A file of n bytes, each its offset's low byte plus one.
  std::string Make(const char* name, std::size_t n) {
    std::string bytes(n, 0);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = char((i + 1) & 0xFF);
    return Write(name, bytes);
  }
  static std::size_t Page() { return std::size_t(sysconf(_SC_PAGESIZE)); }
};

TEST_F(FileViewTest, MappedAndReadViewsHoldTheSameBytes) {
  const std::size_t n = 3 * Page() + 123;
  const std::string path = Make("a.bin", n);
  for (bool map : {true, false}) {
    SCOPED_TRACE(map ? "mapped" : "read");
    FileView view(path.c_str(), map);
    ASSERT_TRUE(view.IsOpen());
    EXPECT_EQ(view.Size(), n);
    EXPECT_EQ(view.Data() != nullptr, map);
    view.WillRead(Page() - 1, n);  // unaligned and past the end: clipped, harmless
    std::vector<std::uint8_t> got(200);
    std::string why;
    ASSERT_TRUE(view.ReadAt(n - 200, got.data(), 200, "the tail", &why)) << why;
    for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(got[i], std::uint8_t((n - 200 + i + 1) & 0xFF));
    if (map) {
      EXPECT_EQ(view.Data()[n - 1], std::uint8_t(n & 0xFF));
    }
    EXPECT_FALSE(view.ReadAt(n - 10, got.data(), 11, "a record", &why));
    EXPECT_EQ(why, "a record needs 11 bytes at offset " + std::to_string(n - 10) + ", 10 remain");
    EXPECT_FALSE(view.ReadAt(n + 5, got.data(), 0, "a record", &why));
    EXPECT_FALSE(view.Shrank());
  }
}

TEST_F(FileViewTest, FilesNotMapped) {
  FileView empty(Make("empty.bin", 0).c_str());
  EXPECT_TRUE(empty.IsOpen());
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_EQ(empty.Data(), nullptr);
  std::uint8_t b;
  std::string why;
  EXPECT_FALSE(empty.ReadAt(0, &b, 1, "a byte", &why));

  FileView missing((root_ / "none.bin").string().c_str());
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.OpenError().empty());
  EXPECT_FALSE(missing.ReadAt(0, &b, 1, "a byte", &why));
}

// Past the views it maps at once, the rest read the file.
TEST_F(FileViewTest, ManyViewsAtOnceAllRead) {
  const std::string path = Make("b.bin", 5000);
  std::vector<std::unique_ptr<FileView>> views;
  for (int i = 0; i < 40; ++i) views.push_back(std::make_unique<FileView>(path.c_str()));
  EXPECT_NE(views.front()->Data(), nullptr);
  EXPECT_EQ(views.back()->Data(), nullptr);
  for (auto& v : views) {
    std::uint8_t b = 0;
    ASSERT_TRUE(v->ReadAt(4999, &b, 1, "a byte", nullptr));
    EXPECT_EQ(b, std::uint8_t(5000 & 0xFF));
  }
  views.clear();
  FileView again(path.c_str());  // the slots were given back
  EXPECT_NE(again.Data(), nullptr);
}

TEST_F(FileViewTest, ShortenedUnderTheViewReadsZerosAndSaysSo) {
  const std::size_t n = 4 * Page();
  const std::string path = Make("c.bin", n);
  FileView view(path.c_str());
  ASSERT_NE(view.Data(), nullptr);
  FileView other(path.c_str());  // a second view of the file is marked on its own fault
  ASSERT_EQ(truncate(path.c_str(), off_t(Page())), 0);
  const volatile std::uint8_t* data = view.Data();
  EXPECT_EQ(data[10], 11);  // still there
  EXPECT_FALSE(view.Shrank());
  EXPECT_EQ(data[2 * Page() + 7], 0);  // gone: zeros
  EXPECT_EQ(data[3 * Page()], 0);
  EXPECT_TRUE(view.Shrank());
  EXPECT_FALSE(other.Shrank());
  std::uint8_t b = 1;
  std::string why;
  EXPECT_FALSE(view.ReadAt(0, &b, 1, "a byte", &why));
  EXPECT_EQ(why, "a byte cannot be read: the file was shortened");
  std::vector<std::uint8_t> tail(16, 1);
  EXPECT_FALSE(other.ReadAt(n - 16, tail.data(), 16, "the tail", &why));
  EXPECT_TRUE(other.Shrank());
}

using FileViewDeathTest = FileViewTest;

// The handler keeps only its own views alive: a mapping of its own past a file's end still
// faults as it would without it.
TEST_F(FileViewDeathTest, OtherMappingsStillFault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = Make("d.bin", 4 * Page());
  FileView view(path.c_str());  // the handler is in place
  ASSERT_NE(view.Data(), nullptr);
  EXPECT_EXIT(
      {
        FILE* f = std::fopen(path.c_str(), "rb");
        void* m = mmap(nullptr, 4 * Page(), PROT_READ, MAP_PRIVATE, fileno(f), 0);
        if (m == MAP_FAILED || truncate(path.c_str(), 0) != 0) std::_Exit(3);
        std::_Exit(static_cast<const volatile std::uint8_t*>(m)[2 * Page()]);
      },
      testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
