// The shape sample's memo file, picture and sound, written field by field.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "library/bytes.h"
#include "library/files.h"
#include "samples/shape_sample.h"

namespace shapesample {

namespace {

constexpr int kBlock = 512;

// Commit is reached only when the file opened and all bytes were written.
bool Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FileSafeWriter out(path.c_str());
  return out.stream() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) == bytes.size() &&
         out.Commit();
}

}  // namespace

bool WriteMemos(const std::string& dbtPath, const std::vector<std::string>& texts,
                std::vector<long>* blocks) {
  // Block 0 is the file's header. It is filled last, since it holds the number of the next free
  // block.
  std::vector<std::uint8_t> bytes(kBlock, 0);
  blocks->clear();
  for (const std::string& text : texts) {
    if (text.empty()) {
      blocks->push_back(0);
      continue;
    }
    // bytes is a whole number of blocks at this point, so this is the block where the memo starts.
    // The first memo gets 1, which leaves 0 free to mean none.
    blocks->push_back(long(bytes.size() / kBlock));
    std::string memo = text + "\x1A\x1A";  // dBase III ends a memo with two end marks
    // Rounds up to whole blocks: 510 characters and two end marks fill one block, 511 need two.
    memo.resize((memo.size() + kBlock - 1) / kBlock * kBlock, '\0');
    bytes.insert(bytes.end(), memo.begin(), memo.end());
  }
  ByteWriter(bytes.data(), bytes.size()).U32(std::uint32_t(bytes.size() / kBlock));  // next free
  return Put(dbtPath, bytes);
}

bool MarkMemoTable(const std::string& dbfPath) {
  std::fstream table(dbfPath, std::ios::in | std::ios::out | std::ios::binary);
  char version = 0;
  if (!table.read(&version, 1) || version != 0x03) return false;
  // A stream needs a seek between reading and writing, and the mark has to go over byte 0.
  table.seekp(0);
  return bool(table.put(char(0x83)));
}

bool WriteRidgePicture(const std::string& path, int width, int height) {
  // BMP rows take a multiple of four bytes: a width of 5 needs 15 and gets 16.
  const int stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t imageBytes = std::uint32_t(stride * height);
  std::vector<std::uint8_t> bytes(14 + 40 + imageBytes, 0);
  ByteWriter w(bytes.data(), bytes.size());
  w.Bytes("BM", 2).U32(std::uint32_t(bytes.size())).U32(0).U32(14 + 40);
  w.U32(40).I32(width).I32(height).U16(1).U16(24).U32(0).U32(imageBytes).I32(2835).I32(2835);
  w.U32(0).U32(0);
  // Bottom-up rows of blue, green, red: ground, the ridge's gravel, then sky.
  for (int row = 0; row < height; ++row) {
    w.Seek(54 + std::size_t(row * stride));
    for (int x = 0; x < width; ++x) {
      const double across = (x - width / 2.0) / (width / 2.0);
      // With a height of 100 the ground is 20 rows and the ridge reaches row 65 in the middle,
      // sinking to 20 at the sides.
      const int ridgeTop = height / 5 + int((height * 0.45) * std::exp(-4 * across * across));
      if (row < height / 5)
        w.U8(60).U8(140).U8(90);
      else if (row < ridgeTop)
        w.U8(60).U8(150).U8(255);  // the esker's colour on the map
      else
        w.U8(235).U8(206).U8(135);
    }
  }
  return w.Ok() && Put(path, bytes);
}

bool WriteTone(const std::string& path, int milliseconds, int hertz) {
  constexpr int kRate = 11025;
  const int frames = kRate * milliseconds / 1000;
  std::vector<std::uint8_t> bytes(44 + std::size_t(frames) * 2, 0);
  ByteWriter w(bytes.data(), bytes.size());
  w.Bytes("RIFF", 4).U32(std::uint32_t(bytes.size() - 8)).Bytes("WAVE", 4);
  w.Bytes("fmt ", 4).U32(16).U16(1).U16(1).U32(kRate).U32(kRate * 2).U16(2).U16(16);
  w.Bytes("data", 4).U32(std::uint32_t(frames * 2));
  for (int i = 0; i < frames; ++i) {
    // Rises from 0 to 1 at the middle and falls back, so the tone has no abrupt start or end; the
    // peak of 12000 stays within 16 bits.
    const double envelope = std::sin(M_PI * i / frames);
    w.I16(std::int16_t(std::lround(12000 * envelope * std::sin(2 * M_PI * hertz * i / kRate))));
  }
  return w.Ok() && Put(path, bytes);
}

}  // namespace shapesample
