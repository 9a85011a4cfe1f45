// The copies' wire format: little-endian fields written and read one by one through the byte
// reader and writer, lengths checked.
#include <algorithm>

#include "platform/copies/copies_internal.h"

using namespace kp;

// Builds and takes apart the bytes that copies exchange. CopiesWriter appends fields to a string,
// and CopiesFrame puts a four-byte length before the finished payload. CopiesTakeFrame cuts such
// frames out of a receive buffer, and CopiesReader then reads the fields. Nothing marks a field's
// type, so both sides must use the same order.
void CopiesWriter::U32(std::uint32_t v) {
  char field[4];
  ByteWriter(field, sizeof field).U32(v);
  bytes_.append(field, sizeof field);
}

void CopiesWriter::U64(std::uint64_t v) {
  char field[8];
  ByteWriter(field, sizeof field).U64(v);
  bytes_.append(field, sizeof field);
}

// Longer text is cut, since the reading side refuses a length above kCopiesMaxText.
void CopiesWriter::Text(const std::string& s) {
  std::uint32_t n = std::uint32_t(std::min<size_t>(s.size(), kCopiesMaxText));
  Bytes(s.data(), n);
}

void CopiesWriter::Bytes(const void* data, std::uint32_t size) {
  U32(size);
  if (size) bytes_.append(static_cast<const char*>(data), size);
}

std::string CopiesReader::Bytes(std::uint32_t maxSize) {
  std::uint32_t n = U32();
  // The length comes from the peer, so it is checked before any bytes are taken.
  if (!in_.Check("length", n, 0, maxSize)) return {};
  std::span<const std::uint8_t> bytes = in_.Bytes(n);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string CopiesReader::Text() { return Bytes(kCopiesMaxText); }

std::optional<std::string> kp::CopiesTakeFrame(std::string& buffer, bool& bad) {
  bad = false;
  if (buffer.size() < 4) return std::nullopt;
  std::uint32_t n = ByteReader(buffer.data(), 4).U32();
  if (n == 0 || n > kCopiesMaxFrame) {
    bad = true;
    return std::nullopt;
  }
  // With length 5 and three bytes so far, the buffer stays untouched; two bytes later the frame is
  // returned and nine bytes are erased.
  if (buffer.size() - 4 < n) return std::nullopt;
  std::string frame = buffer.substr(4, n);
  buffer.erase(0, size_t(n) + 4);
  return frame;
}

std::string kp::CopiesFrame(const std::string& payload) {
  CopiesWriter w;
  w.U32(std::uint32_t(payload.size()));
  return w.Data() + payload;
}

void kp::CopiesWriteWindow(CopiesWriter& w, const CopiesWindowInfo& info) {
  w.U64(info.handle);
  w.Text(info.className);
  w.Text(info.text);
  w.I32(info.rect.left);
  w.I32(info.rect.top);
  w.I32(info.rect.right);
  w.I32(info.rect.bottom);
  w.U32(info.state);
  w.U32(info.style);
}

// Must mirror CopiesWriteWindow field by field.
CopiesWindowInfo kp::CopiesReadWindow(CopiesReader& r) {
  CopiesWindowInfo info;
  info.handle = r.U64();
  info.className = r.Text();
  info.text = r.Text();
  info.rect.left = r.I32();
  info.rect.top = r.I32();
  info.rect.right = r.I32();
  info.rect.bottom = r.I32();
  info.state = r.U32();
  info.style = r.U32();
  return info;
}
