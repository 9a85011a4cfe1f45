// The copies' wire format: little-endian fields written and read one by one, lengths checked.
#include <algorithm>

#include "platform/copies/copies_internal.h"

using namespace kp;

void CopiesWriter::U32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(char((v >> (8 * i)) & 0xFF));
}

void CopiesWriter::U64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes_.push_back(char((v >> (8 * i)) & 0xFF));
}

void CopiesWriter::Text(const std::string& s) {
  std::uint32_t n = std::uint32_t(std::min<size_t>(s.size(), kCopiesMaxText));
  Bytes(s.data(), n);
}

void CopiesWriter::Bytes(const void* data, std::uint32_t size) {
  U32(size);
  if (size) bytes_.append(static_cast<const char*>(data), size);
}

bool CopiesReader::Take(size_t n) {
  if (!ok_ || bytes_.size() - pos_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t CopiesReader::U8() {
  if (!Take(1)) return 0;
  return std::uint8_t(bytes_[pos_++]);
}

std::uint32_t CopiesReader::U32() {
  if (!Take(4)) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(bytes_[pos_++])) << (8 * i);
  return v;
}

std::uint64_t CopiesReader::U64() {
  if (!Take(8)) return 0;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t(std::uint8_t(bytes_[pos_++])) << (8 * i);
  return v;
}

std::string CopiesReader::Bytes(std::uint32_t maxSize) {
  std::uint32_t n = U32();
  if (n > maxSize) ok_ = false;
  if (!ok_ || !Take(n)) return {};
  std::string s = bytes_.substr(pos_, n);
  pos_ += n;
  return s;
}

std::string CopiesReader::Text() { return Bytes(kCopiesMaxText); }

std::optional<std::string> kp::CopiesTakeFrame(std::string& buffer, bool& bad) {
  bad = false;
  if (buffer.size() < 4) return std::nullopt;
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t(buffer[size_t(i)])) << (8 * i);
  if (n == 0 || n > kCopiesMaxFrame) {
    bad = true;
    return std::nullopt;
  }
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
