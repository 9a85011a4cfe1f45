// Sounds: the WAV check that refuses missing, damaged and foreign files before anything plays,
// the recording hook, and playing for real where no sound server answers.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Appends the low `bytes` bytes of v, lowest first, as RIFF numbers are stored: 8000 in four bytes
// becomes 40 1F 00 00. Higher bits are dropped.
void Le(std::string& s, unsigned long v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
}

struct Format {
  unsigned tag = 1, channels = 1, rate = 8000, bits = 16;
  // Bytes per frame, one sample for every channel: two channels of 8 bits give 2. Four-bit mono
  // gives 0 in whole-number division.
  unsigned align() const { return channels * bits / 8; }
};

// blockAlign 0 means the value worked out from the format; another value writes a false one, and
// the byte rate follows it, so 3 at 8000 gives 24000.
std::string FmtChunk(const Format& f, unsigned blockAlign = 0) {
  std::string s = "fmt ";
  Le(s, 16, 4);
  Le(s, f.tag, 2);
  Le(s, f.channels, 2);
  Le(s, f.rate, 4);
  const unsigned align = blockAlign ? blockAlign : f.align();
  Le(s, f.rate * align, 4);
  Le(s, align, 2);
  Le(s, f.bits, 2);
  return s;
}

// The extensible form of a 16-bit mono format chunk; its sub-format names the coding. A size
// below 40 leaves the extension out.
std::string ExtensibleFmt(unsigned subFormat, unsigned size) {
  std::string s = "fmt ";
  Le(s, size, 4);
  Le(s, 0xFFFE, 2);
  Le(s, 1, 2);
  Le(s, 8000, 4);
  Le(s, 16000, 4);
  Le(s, 2, 2);
  Le(s, 16, 2);
  // With size 16 the chunk ends here: its tag announces an extension that is not there, and the
  // coding stays unknown.
  if (size < 40) return s;
  Le(s, 22, 2);  // extension size
  Le(s, 16, 2);  // valid bits
  Le(s, 4, 4);   // channel mask
  Le(s, subFormat, 2);
  // The sub-format is a 16-byte GUID, two bytes of coding and these 14 fixed ones. The length is
  // given because the literal holds zero bytes. With the 22-byte extension the chunk reaches 16 +
  // 2 + 22 = 40.
  return s + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// A tone of `ms` milliseconds.
std::string DataChunk(const Format& f, unsigned ms) {
  std::string samples;
  const unsigned frames = f.rate * ms / 1000;
  for (unsigned i = 0; i < frames; ++i)
    for (unsigned c = 0; c < f.channels; ++c) {
      const double v = std::sin(i * 2 * M_PI * 440 / f.rate) * 0.3;
      // Eight-bit samples are unsigned around 128, wider ones signed. The cast goes through long
      // because turning a negative double straight into an unsigned type is undefined.
      if (f.bits == 8)
        Le(samples, (unsigned long)(128 + v * 127), 1);
      else
        Le(samples, (unsigned long)(long)(v * 32767), 2);
    }
  std::string s = "data";
  Le(s, samples.size(), 4);
  return s + samples;
}

std::string Riff(const std::string& chunks, long sizeDelta = 0) {
  std::string s = "RIFF";
  // The RIFF size counts "WAVE" and the chunks but not the 8 bytes before them. sizeDelta
  // falsifies it: 1000 claims bytes beyond the file, -20 ends inside the samples.
  Le(s, (unsigned long)(long(chunks.size()) + 4 + sizeDelta), 4);
  return s + "WAVE" + chunks;
}

std::string Wave(const Format& f = {}, unsigned ms = 100) {
  return Riff(FmtChunk(f) + DataChunk(f, ms));
}

class Sound : public TempTreeTest {
 protected:
  Sound() : TempTreeTest("sound") {}
  void TearDown() override {
    // The recorder holds a pointer to a vector local to the test, so it is taken off before the
    // next test can write through it.
    PlatformRecordSounds(nullptr);
    TempTreeTest::TearDown();
  }
};

TEST_F(Sound, GoodFilesAreRecordedWithTheirNamesAndAreRealWaves) {
  std::string odd = "LIST";  // an odd-sized chunk, padded, before the samples
  // The size says 3 but 4 bytes follow: RIFF chunks start at even offsets, and the padding byte is
  // not counted.
  Le(odd, 3, 4);
  odd += std::string("abc") + '\0';
  Format stereo8{1, 2, 11025, 8};
  const std::vector<std::string> files = {
      Write("mono16.wav", Wave()),
      Write("stereo8.wav", Wave(stereo8, 50)),
      Write("padded.wav", Riff(FmtChunk({}) + odd + DataChunk({}, 20))),
      Write("extensible.wav", Riff(ExtensibleFmt(1, 40) + DataChunk({}, 20))),
  };
  std::vector<std::string> played;
  PlatformRecordSounds(&played);
  for (const std::string& file : files) {
    EXPECT_TRUE(sndPlaySound(file.c_str(), SND_ASYNC | SND_NODEFAULT)) << file;
    // An outside tool confirms that the bytes built here are real WAV files, so the player's check
    // is not measured against these builders alone.
    ToolRun soxi = RunOutsideTool({"soxi", "-t", file});
    EXPECT_TRUE(soxi.ok) << file;
    EXPECT_EQ(soxi.out, "wav\n") << file;
  }
  EXPECT_EQ(played, files);
}

// sox writes each coding as other programs do (the extensible form for 24 and 32 bits and for
// six channels, a "fact" chunk with float); codings the player cannot decode are refused.
TEST_F(Sound, WavesWrittenBySoxAreJudgedByTheirCoding) {
  const struct {
    std::vector<std::string> options;
    bool plays;
  } cases[] = {
      {{"-b", "8", "-e", "unsigned-integer"}, true},
      {{"-b", "16", "-e", "signed-integer"}, true},
      {{"-b", "24", "-e", "signed-integer"}, true},
      {{"-b", "32", "-e", "signed-integer"}, true},
      {{"-b", "32", "-e", "floating-point"}, true},
      {{"-c", "6", "-b", "16", "-e", "signed-integer"}, true},
      {{"-b", "64", "-e", "floating-point"}, false},
      {{"-b", "4", "-e", "ima-adpcm"}, false},
      {{"-b", "4", "-e", "ms-adpcm"}, false},
      {{"-b", "8", "-e", "a-law"}, false},
  };
  std::vector<std::string> played;
  PlatformRecordSounds(&played);
  int n = 0;
  for (const auto& c : cases) {
    const std::string file = (root_ / ("sox" + std::to_string(n++) + ".wav")).string();
    // "-n" has sox make the sound itself. The case's options follow, so "-c 6" replaces the
    // default "-c 1", and the file name comes after the options that describe it.
    std::vector<std::string> args = {"sox", "-n", "-r", "8000", "-c", "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {file, "synth", "0.05", "sine", "440"});
    ASSERT_TRUE(RunOutsideTool(args).ok) << file;
    EXPECT_EQ(sndPlaySound(file.c_str(), SND_ASYNC) != FALSE, c.plays)
        << c.options[c.options.size() - 1];
  }
  EXPECT_EQ(played.size(), 6u);
}

TEST_F(Sound, MissingDamagedAndForeignFilesAreRefused) {
  Format adpcm{2, 1, 8000, 4};
  Format noChannels{1, 0, 8000, 16};
  Format float16{3, 1, 8000, 16};
  // cut_short.wav loses 40 bytes of this, so both its RIFF size and its data size reach past the
  // end.
  const std::string good = Wave();
  std::string shortFmt = "fmt ";
  Le(shortFmt, 8, 4);
  shortFmt += std::string(8, '\1');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"extensible_adpcm.wav", Riff(ExtensibleFmt(2, 40) + DataChunk({}, 10))},
      {"extensible_cut.wav", Riff(ExtensibleFmt(1, 16) + DataChunk({}, 10))},
      {"empty.wav", ""},
      {"text.wav", "just some text, long enough to look at"},
      {"avi.wav", "RIFF\x20\0\0\0AVI LIST\x08\0\0\0\0\0\0\0\0\0\0\0"},
      {"cut_short.wav", good.substr(0, good.size() - 40)},
      {"riff_size_past_end.wav", Riff(FmtChunk({}) + DataChunk({}, 10), 1000)},
      {"data_past_riff.wav", Riff(FmtChunk({}) + DataChunk({}, 10), -20)},
      {"format_chunk_short.wav", Riff(shortFmt + DataChunk({}, 10))},
      {"data_before_format.wav", Riff(DataChunk({}, 10) + FmtChunk({}))},
      {"no_data.wav", Riff(FmtChunk({}))},
      {"compressed.wav", Riff(FmtChunk(adpcm) + DataChunk({}, 10))},
      {"no_channels.wav", Riff(FmtChunk(noChannels) + DataChunk({}, 10))},
      {"float_16_bit.wav", Riff(FmtChunk(float16) + DataChunk({}, 10))},
      {"block_align_wrong.wav", Riff(FmtChunk({}, 3) + DataChunk({}, 10))},
  };
  std::vector<std::string> played;
  PlatformRecordSounds(&played);
  EXPECT_FALSE(sndPlaySound((root_ / "absent.wav").c_str(), SND_ASYNC));
  EXPECT_FALSE(sndPlaySound(root_.c_str(), SND_ASYNC)) << "a folder";
  for (const auto& c : cases)
    EXPECT_FALSE(sndPlaySound(Write(c.name, c.bytes).c_str(), SND_ASYNC)) << c.name;
  EXPECT_TRUE(played.empty());
  // Without the recorder the same files, still on disk, must be refused as well, which shows that
  // the check does not depend on recording.
  PlatformRecordSounds(nullptr);
  for (const auto& c : cases)
    EXPECT_FALSE(sndPlaySound((root_ / c.name).c_str(), SND_SYNC)) << c.name << " unrecorded";
}

// Offscreen there is no sound server; with one named that is not there, Qt's audio is reached
// and must give up without holding the caller.
TEST_F(Sound, PlayingWithoutAServerNeverHolds) {
  const std::string file = Write("tone.wav", Wave({}, 200));
  EXPECT_TRUE(sndPlaySound(file.c_str(), SND_ASYNC));
  EXPECT_TRUE(sndPlaySound(file.c_str(), SND_SYNC));
  EXPECT_TRUE(sndPlaySound(nullptr, 0)) << "stops what plays";
  const char* old = std::getenv("PULSE_SERVER");
  // The value is copied because setenv may overwrite the text getenv pointed to; `old` is later
  // tested for null and not read.
  const std::string saved = old ? old : "";
  setenv("PULSE_SERVER", ("unix:" + (root_ / "no-server").string()).c_str(), 1);
  EXPECT_TRUE(sndPlaySound(file.c_str(), SND_SYNC));
  EXPECT_TRUE(sndPlaySound(file.c_str(), SND_ASYNC));
  EXPECT_TRUE(sndPlaySound(nullptr, 0));
  // The environment belongs to the whole process, so later tests would inherit the false server; a
  // variable that was unset is removed rather than set empty.
  if (old)
    setenv("PULSE_SERVER", saved.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
}

}  // namespace
