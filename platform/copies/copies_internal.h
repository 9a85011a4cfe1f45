// Inside the copies machinery: the wire format, the socket links and the serving side.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/types.h"

namespace kp {

// Frames are a 32-bit little-endian length and that many bytes; a frame starts with its kind.
constexpr std::uint32_t kCopiesMaxFrame = 1u << 20;
constexpr std::uint32_t kCopiesMaxText = 4096;

enum class CopiesKind : std::uint8_t { List = 1, SetPos = 2, Show = 3, Send = 4, Post = 5 };

class CopiesWriter {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(char(v)); }
  void U32(std::uint32_t v);
  void U64(std::uint64_t v);
  void I32(std::int32_t v) { U32(std::uint32_t(v)); }
  void I64(std::int64_t v) { U64(std::uint64_t(v)); }
  void Text(const std::string& s);  // cut at kCopiesMaxText
  void Bytes(const void* data, std::uint32_t size);
  const std::string& Data() const { return bytes_; }

 private:
  std::string bytes_;
};

// Reads fields in order; any read past the end, or a length beyond what is left or beyond
// its bound, makes the reader fail and every later read give zero.
class CopiesReader {
 public:
  explicit CopiesReader(const std::string& bytes) : in_(bytes.data(), bytes.size()) {}
  std::uint8_t U8() { return in_.U8(); }
  std::uint32_t U32() { return in_.U32(); }
  std::uint64_t U64() { return in_.U64(); }
  std::int32_t I32() { return in_.I32(); }
  std::int64_t I64() { return in_.I64(); }
  std::string Text();
  std::string Bytes(std::uint32_t maxSize);
  bool Ok() const { return in_.Ok(); }
  bool AtEnd() const { return in_.Ok() && in_.Remaining() == 0; }

 private:
  ByteReader in_;
};

// Splits complete frames off the front of a receive buffer. nullopt: not complete yet;
// `bad` is set when the length is beyond the bound (the connection must be dropped).
std::optional<std::string> CopiesTakeFrame(std::string& buffer, bool& bad);
std::string CopiesFrame(const std::string& payload);

// One top-level window as the owning copy reports it.
struct CopiesWindowInfo {
  std::uint64_t handle = 0;
  std::string className;
  std::string text;
  RECT rect;
  std::uint32_t state = 0;  // kCopiesVisible | kCopiesIconic | kCopiesZoomed
  std::uint32_t style = 0;
};
constexpr std::uint32_t kCopiesVisible = 1, kCopiesIconic = 2, kCopiesZoomed = 4;
void CopiesWriteWindow(CopiesWriter& w, const CopiesWindowInfo& info);
CopiesWindowInfo CopiesReadWindow(CopiesReader& r);

// Links. The socket of a copy is "copy-<pid>" in the folder.
std::string CopiesSocketPath(int pid);
bool CopiesListen();
void CopiesCloseAll();
std::vector<int> CopiesPeerProcesses();  // live copies with a socket; stale sockets removed
// One request and its answer; nullopt on time-out, a refused or broken link. Requests and
// answers carry a number, so answers that come back in another order find their request.
std::optional<std::string> CopiesExchange(int pid, const std::string& request);
// The copy let a request time out and has not answered since (it is not asked meanwhile).
bool CopiesPeerIsSilent(int pid);
// The peer at the other end of a connected socket runs as this user.
bool CopiesPeerIsOurs(int fd, pid_t* pid);
bool CopiesFolderIsSafe(const std::string& dir);

// Serving: the answer to one request from the copy `pid` (empty: none, drop the link).
std::string CopiesServe(int pid, const std::string& request);
// Set while listing our windows for another copy: enumeration then leaves the remote
// windows out, so that an answer never starts a round of requests.
extern int g_copiesListing;

// The remote handle standing for window `remote` of process `pid` (made on first use).
HWND CopiesHandleFor(int pid, std::uint64_t remote);

}  // namespace kp
