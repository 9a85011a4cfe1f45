// The object samples the build made: every file loads, the object and contour files de-compile
// into text that compiles back to the same bytes, and the map's list names them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "layers/aob.h"
#include "layers/bob.h"
#include "layers/bob_decompile.h"
#include "layers/fdl.h"
#include "platform/msgbox.h"
#include "tests/support/temp_tree.h"

namespace {

const std::filesystem::path kSamples = KESTROV_SAMPLES_DIR;

// Binary mode keeps newline bytes untranslated, which the exact comparison needs. A file that
// cannot be opened yields an empty string.
std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ObjectSamplesTest : public TempTreeTest {
 protected:
  ObjectSamplesTest() : TempTreeTest("objsamples") {}
};

TEST_F(ObjectSamplesTest, LoadAndRoundTrip) {
  for (const char* name : {"geology.bob", "claims.bob", "roads.bob", "names.bob", "drill.bob",
                           "contours.blc", "canoe.bob", "symbols.bsy"}) {
    const std::filesystem::path path = kSamples / name;
    FdlEntry entry;
    FdlInitEntry(&entry);
    entry.type = kFileBob;
    entry.path = path.string();
    ASSERT_TRUE(BobOpenHeader(nullptr, &entry, FALSE)) << name;
    EXPECT_FALSE(BobIsEmpty(*BobHeaderOf(&entry))) << name;
    // Symbol files skip the text round trip, so this branch has to free the entry itself before
    // moving on.
    if (path.extension() == ".bsy") {
      EXPECT_EQ(BobHeaderOf(&entry)->symbols, 2);
      BobFreeEntry(&entry);
      continue;
    }
    std::string text = (root_ / (std::string(name) + ".aob")).string();
    FILE* out = std::fopen(text.c_str(), "w");
    std::string reason;
    EXPECT_TRUE(BobWriteAobText(&entry, out, &reason)) << name << ": " << reason;
    std::fclose(out);
    BobFreeEntry(&entry);
    AobSink sink;
    sink.error = [&](const AobError& e) {
      ADD_FAILURE() << name << ": " << e.text << " line " << e.line;
      return IDNO;
    };
    AobOptions options;
    options.report = FALSE;
    // Written under the sample's own name but in the temporary tree, so geology.bob becomes
    // geology.bob.aob and then a second geology.bob, and the original stays untouched for the
    // comparison.
    std::string again = (root_ / name).string();
    ASSERT_TRUE(AobCompileCore(text.c_str(), again.c_str(), sink, options, nullptr)) << name;
    EXPECT_EQ(Bytes(again), Bytes(path)) << name << " does not compile back to the same bytes";
  }
  EXPECT_FALSE(std::filesystem::exists(kSamples / "claims.err"))
      << "every claim id has its section";
  std::string list = Bytes(kSamples / "demo.fdl");
  for (const char* name : {"geology.bob", "demo.sld", "contours.blc", "canoe.bob"})
    EXPECT_NE(list.find(name), std::string::npos) << name;
  // Position in the list text stands for drawing order: an earlier name lies underneath.
  EXPECT_LT(list.find("claims.bob"), list.find("demo.sld")) << "areas under the flight lines";
  EXPECT_GT(list.find("drill.bob"), list.find("demo.sld")) << "points over them";
}

}  // namespace
