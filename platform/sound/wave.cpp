// The WAV check: RIFF header, chunk walk and format chunk, each size checked against the file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/bytes.h"
#include "platform/sound/sound_internal.h"

namespace kp {

namespace {

// Decides whether a file is a WAV that can be played, and works out its length. WaveCheck reads
// the RIFF header, then steps from chunk to chunk without loading the samples; FormatUsable judges
// the format chunk and fills the WaveInfo that the data chunk's size is later divided by. The
// format must therefore come before the data, and a file that ends without a data chunk is
// refused.
constexpr unsigned kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadAt(std::FILE* f, long long at, void* out, std::size_t n) {
  return fseeko(f, off_t(at), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// The format chunk's body (16 bytes, or 40 for the extensible form, whose sub-format names
// the samples' coding).
bool FormatUsable(ByteReader& r, WaveInfo& info) {
  unsigned tag = r.U16();
  info.channels = r.U16();
  info.sampleRate = r.U32();
  const unsigned byteRate = r.U32();
  const unsigned blockAlign = r.U16();
  info.bitsPerSample = r.U16();
  if (tag == kExtensible) {
    r.Skip(8);  // extension size, valid bits, channel mask
    tag = r.U16();
  }
  // One test covers all the reads above, before any of the values is judged.
  if (!r.Ok()) return false;
  if (tag != kPcm && tag != kFloat) return false;
  if (info.channels < 1 || info.channels > 8) return false;
  if (info.sampleRate < 1 || info.sampleRate > 384000) return false;
  const unsigned bits = info.bitsPerSample;
  if (tag == kFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return false;
  // The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block of
  // 4 bytes and 176400 bytes a second.
  return blockAlign == info.channels * bits / 8 && byteRate == info.sampleRate * blockAlign;
}

}  // namespace

std::optional<WaveInfo> WaveCheck(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f || fseeko(f.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long long fileSize = ftello(f.get());
  std::uint8_t head[12];
  if (fileSize < 12 || !ReadAt(f.get(), 0, head, sizeof head)) return std::nullopt;
  ByteReader r(head, sizeof head);
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return std::nullopt;
  r.Skip(4);
  // A RIFF size past the file's end means the file was cut short.
  const long long end = 8 + (long long)r.U32();
  if (end > fileSize) return std::nullopt;

  WaveInfo info;
  bool haveFormat = false;
  long long at = 12;
  // A chunk header takes 8 bytes, so a shorter remainder at the end is ignored.
  while (at + 8 <= end) {
    std::uint8_t chunk[8];
    if (!ReadAt(f.get(), at, chunk, sizeof chunk)) return std::nullopt;
    ByteReader c(chunk, sizeof chunk);
    c.Skip(4);
    // Held in 64 bits, so adding a size near 4 GB to the offset cannot wrap past the check below.
    const long long size = c.U32();
    const long long body = at + 8;
    if (body + size > end) return std::nullopt;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return std::nullopt;
      std::uint8_t fmt[40];
      // Reads no more than the buffer holds; anything after the first 40 bytes is ignored.
      const std::size_t n = std::size_t(std::min<long long>(size, sizeof fmt));
      if (!ReadAt(f.get(), body, fmt, n)) return std::nullopt;
      ByteReader fr(fmt, n);
      if (!FormatUsable(fr, info)) return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return std::nullopt;
      info.dataBytes = (unsigned long long)size;
      // Cannot be zero: FormatUsable has required at least one channel, a rate of 1 and 8 bits.
      const unsigned long long perSecond =
          (unsigned long long)info.sampleRate * info.channels * (info.bitsPerSample / 8);
      info.durationMs = info.dataBytes * 1000 / perSecond;
      return info;
    }
    // A 5-byte body at offset 20 puts the next header at 26.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

}  // namespace kp
