// The mapped file view, and the bus-error handler that keeps a shortened file from ending the
// program: a fault in a view's lost page maps a page of zeros there and marks the view.
#include "library/fileview.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "library/files.h"

namespace {

// The views mapped now. A fault is looked up here from the signal handler, so the table is
// fixed and lock-free; with every slot taken a view reads instead of mapping.
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0}, end{0};
  std::atomic<bool> shrank{false};
};
constexpr int kSlots = 32;
Slot slots[kSlots];
struct sigaction previous;
std::uintptr_t pageSize = 4096;

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& s : slots) {
    if (at < s.begin.load() || at >= s.end.load()) continue;
    void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
    if (mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED)
      break;
    s.shrank.store(true);
    return;  // the load is made again, and reads zeros
  }
  // Not a view's page: as if this handler were not there.
  if (previous.sa_flags & SA_SIGINFO) return previous.sa_sigaction(signal, info, context);
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
    return previous.sa_handler(signal);
  sigaction(SIGBUS, &previous, nullptr);  // the fault recurs under the old action
}

bool InstallHandler() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) pageSize = std::uintptr_t(page);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    installed = sigaction(SIGBUS, &action, &previous) == 0;
  });
  return installed;
}

int TakeSlot() {
  for (int i = 0; i < kSlots; ++i) {
    bool free = false;
    if (slots[i].taken.compare_exchange_strong(free, true)) return i;
  }
  return -1;
}

bool ShortRead(std::uint64_t offset, std::size_t n, std::uint64_t size, const char* what,
               std::string* reason) {
  if (reason) {
    const std::uint64_t left = offset < size ? size - offset : 0;
    *reason = std::string(what) + " needs " + std::to_string(n) + " bytes at offset " +
              std::to_string(offset) + ", " + std::to_string(left) + " remain";
  }
  return false;
}

}  // namespace

FileView::FileView(const char* path, bool map) {
  stream_ = path ? FileOpen(path, "rb") : nullptr;
  if (!stream_) {
    openError_ = path ? std::strerror(errno) : "no file name";
    return;
  }
  struct stat st {};
  if (fstat(fileno(stream_), &st) != 0 || !S_ISREG(st.st_mode)) {
    const long long size = FileGetStreamSize(stream_);
    size_ = size > 0 ? std::uint64_t(size) : 0;
    return;  // read only
  }
  size_ = std::uint64_t(st.st_size);
  if (!map || size_ == 0 || size_ > SIZE_MAX || !InstallHandler()) return;
  slot_ = TakeSlot();
  if (slot_ < 0) return;
  void* m = mmap(nullptr, std::size_t(size_), PROT_READ, MAP_PRIVATE, fileno(stream_), 0);
  if (m == MAP_FAILED) {
    slots[slot_].taken.store(false);
    slot_ = -1;
    return;
  }
  data_ = static_cast<const std::uint8_t*>(m);
  Slot& s = slots[slot_];
  s.shrank.store(false);
  s.begin.store(reinterpret_cast<std::uintptr_t>(data_));
  s.end.store(reinterpret_cast<std::uintptr_t>(data_) + std::size_t(size_));
}

FileView::~FileView() {
  if (data_) {
    Slot& s = slots[slot_];
    s.begin.store(0);
    s.end.store(0);
    munmap(const_cast<std::uint8_t*>(data_), std::size_t(size_));
    s.taken.store(false);
  }
  if (stream_) std::fclose(stream_);
}

bool FileView::Shrank() const { return data_ && slots[slot_].shrank.load(); }

void FileView::WillRead(std::uint64_t offset, std::uint64_t n) const {
  if (!data_ || offset >= size_) return;
  n = std::min(n, size_ - offset);
  const std::uint64_t first = offset & ~std::uint64_t(pageSize - 1);
  void* at = const_cast<std::uint8_t*>(data_ + first);
  const std::size_t length = std::size_t(n + (offset - first));
  // Populating takes one call for the range where faults take one for every few pages; an
  // older system only starts reading ahead.
  if (madvise(at, length, MADV_POPULATE_READ) != 0) madvise(at, length, MADV_WILLNEED);
}

bool FileView::ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
                      std::string* reason) {
  if (!stream_ || offset > size_ || n > size_ - offset)
    return ShortRead(offset, n, size_, what, reason);
  if (data_) {
    if (n) std::memcpy(out, data_ + offset, n);
    if (!Shrank()) return true;
    if (reason) *reason = std::string(what) + " cannot be read: the file was shortened";
    return false;
  }
  auto* to = static_cast<char*>(out);
  for (std::size_t done = 0; done < n;) {
    const ssize_t got = pread(fileno(stream_), to + done, n - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (reason) *reason = std::string(what) + " cannot be read";
      return false;
    }
    done += std::size_t(got);
  }
  return true;
}
