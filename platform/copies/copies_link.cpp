// Local-socket links between running copies: the folder, the listening socket, connections
// both ways, and the wait for an answer that keeps serving the other copies' requests.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/copies.h"
#include "platform/copies/copies_internal.h"

using namespace kp;

namespace {

// An incoming connection: another copy's requests.
struct Conn {
  int fd = -1;
  pid_t pid = 0;
  std::string in;
  QSocketNotifier* note = nullptr;
};

// An outgoing connection: our requests to one copy and their answers.
struct Link {
  int fd = -1;
  std::string in;
  std::map<std::uint32_t, std::string> answers;
  bool silent = false;  // a request timed out and nothing has come back since
};

std::string g_dir;
int g_listen = -1;
QSocketNotifier* g_listenNote = nullptr;
std::vector<std::shared_ptr<Conn>> g_conns;
std::map<int, std::shared_ptr<Link>> g_links;
std::uint32_t g_nextId = 1;

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return int(std::max<long long>(0, left.count()));
}

std::string ChooseFolder() {
  if (const char* d = std::getenv("KESTROV_COPIES_DIR"); d && *d) return d;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return std::string(r) + "/kestrov";
  return "/tmp/kestrov-" + std::to_string(geteuid());
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// False on end of file or a hard error.
bool ReadSome(int fd, std::string& into) {
  char chunk[16384];
  for (;;) {
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      into.append(chunk, size_t(n));
      if (into.size() > 4 * (size_t(kCopiesMaxFrame) + 4)) return false;  // a peer that floods us
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void CloseConn(const std::shared_ptr<Conn>& c) {
  if (c->fd < 0) return;
  if (c->note) {
    c->note->setEnabled(false);
    c->note->deleteLater();
    c->note = nullptr;
  }
  close(c->fd);
  c->fd = -1;
  std::erase(g_conns, c);
}

void DropLink(int pid) {
  auto it = g_links.find(pid);
  if (it == g_links.end()) return;
  close(it->second->fd);
  it->second->fd = -1;
  g_links.erase(it);
}

// Incoming data is only buffered while we write, so that two copies writing to each other
// at once both get through.
void BufferIncoming() {
  for (auto c : std::vector(g_conns))
    if (!ReadSome(c->fd, c->in)) CloseConn(c);
}

bool WriteAll(int fd, const std::string& data, Clock::time_point deadline) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    int ms = RemainingMs(deadline);
    if (ms == 0) return false;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, std::min(ms, 50));
    BufferIncoming();
  }
  return true;
}

// Serves one complete request waiting in a connection's buffer; false when none waits.
bool ServeOne() {
  for (auto c : std::vector(g_conns)) {
    bool bad = false;
    std::optional<std::string> frame = CopiesTakeFrame(c->in, bad);
    if (bad || (frame && frame->size() < 4)) {
      CloseConn(c);
      continue;
    }
    if (!frame) continue;
    std::string answer = CopiesServe(c->pid, frame->substr(4));
    if (answer.empty() || c->fd < 0) {
      CloseConn(c);
      return true;
    }
    std::string reply = frame->substr(0, 4) + answer;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(CopiesGetTimeout());
    if (!WriteAll(c->fd, CopiesFrame(reply), deadline)) CloseConn(c);
    return true;
  }
  return false;
}

void ServeAll() {
  while (ServeOne()) {
  }
}

// Requests read while we waited, but not yet answered, are answered from the event loop:
// their sockets will not signal again.
void ServeLater() {
  for (auto& c : g_conns) {
    if (c->in.empty()) continue;
    QTimer::singleShot(0, [] { ServeAll(); });
    return;
  }
}

void AcceptAll() {
  for (;;) {
    int fd = accept4(g_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    pid_t pid = 0;
    if (!CopiesPeerIsOurs(fd, &pid)) {
      close(fd);  // another user's process
      continue;
    }
    auto c = std::make_shared<Conn>();
    c->fd = fd;
    c->pid = pid;
    c->note = new QSocketNotifier(fd, QSocketNotifier::Read);
    std::weak_ptr<Conn> weak = c;
    QObject::connect(c->note, &QSocketNotifier::activated, [weak] {
      auto conn = weak.lock();
      if (!conn || conn->fd < 0) return;
      if (!ReadSome(conn->fd, conn->in)) {
        ServeAll();  // what came before the end is still answered
        CloseConn(conn);
        return;
      }
      ServeAll();
    });
    g_conns.push_back(c);
  }
}

void RemoveStale(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid())
    unlink(path.c_str());
}

std::shared_ptr<Link> Connect(int pid) {
  sockaddr_un addr;
  std::string path = CopiesSocketPath(pid);
  if (!FillAddress(path, addr)) return nullptr;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int err = errno;
    close(fd);
    // Nobody listens. A copy that is starting has bound but not yet listened, so only the
    // socket of a process that has gone is removed.
    if (err == ECONNREFUSED && kill(pid_t(pid), 0) != 0 && errno == ESRCH) RemoveStale(path);
    return nullptr;
  }
  pid_t peer = 0;
  if (!CopiesPeerIsOurs(fd, &peer) || peer != pid) {
    close(fd);
    return nullptr;
  }
  auto link = std::make_shared<Link>();
  link->fd = fd;
  g_links[pid] = link;
  return link;
}

// Files the complete answers in the link's buffer by number.
void TakeAnswers(int pid, const std::shared_ptr<Link>& link) {
  bool bad = false;
  while (auto frame = CopiesTakeFrame(link->in, bad)) {
    CopiesReader r(*frame);
    std::uint32_t got = r.U32();
    if (r.Ok()) link->answers[got] = frame->substr(4);
    link->silent = false;
    // Answers that came after their time-out are never collected.
    if (link->answers.size() > 64) link->answers.erase(link->answers.begin());
  }
  if (bad) DropLink(pid);
}

// Waits for the answer numbered `id`, serving requests meanwhile.
std::optional<std::string> Await(int pid, const std::shared_ptr<Link>& link, std::uint32_t id,
                                 Clock::time_point deadline) {
  for (;;) {
    TakeAnswers(pid, link);
    if (auto it = link->answers.find(id); it != link->answers.end()) {
      std::string answer = std::move(it->second);
      link->answers.erase(it);
      return answer;
    }
    if (link->fd < 0) return std::nullopt;
    if (ServeOne()) continue;
    int ms = RemainingMs(deadline);
    if (ms == 0) {
      link->silent = true;
      return std::nullopt;
    }
    std::vector<pollfd> fds{{link->fd, POLLIN, 0}, {g_listen, POLLIN, 0}};
    for (auto& c : g_conns) fds.push_back({c->fd, POLLIN, 0});
    if (poll(fds.data(), nfds_t(fds.size()), ms) <= 0) continue;
    if (fds[0].revents && !ReadSome(link->fd, link->in)) {
      // The answer may have come just before the end.
      bool bad = false;
      while (auto frame = CopiesTakeFrame(link->in, bad)) {
        CopiesReader r(*frame);
        std::uint32_t got = r.U32();
        if (got == id && r.Ok()) {
          DropLink(pid);
          return frame->substr(4);
        }
      }
      DropLink(pid);
      return std::nullopt;
    }
    if (fds[1].revents) AcceptAll();
    BufferIncoming();
  }
}

// However the program ends, normally or by a signal that ends it, its socket goes with it.
char g_endPath[sizeof(sockaddr_un::sun_path)] = "";
pid_t g_endPid = 0;

void RemoveAtEnd() {
  if (g_endPath[0] && getpid() == g_endPid) unlink(g_endPath);
}

void EndBySignal(int sig) {
  RemoveAtEnd();
  signal(sig, SIG_DFL);
  raise(sig);
}

void RemoveSocketAtEnd(const std::string& path) {
  std::memcpy(g_endPath, path.c_str(), path.size() + 1);
  g_endPid = getpid();
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RemoveAtEnd);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old {};
    // A handler the program set itself is left alone.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      struct sigaction sa {};
      sa.sa_handler = EndBySignal;
      sigemptyset(&sa.sa_mask);
      sigaction(sig, &sa, nullptr);
    }
  }
}

}  // namespace

std::string kp::CopiesSocketPath(int pid) { return g_dir + "/copy-" + std::to_string(pid); }

bool kp::CopiesFolderIsSafe(const std::string& dir) {
  if (dir.empty()) return false;
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

bool kp::CopiesPeerIsOurs(int fd, pid_t* pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  if (pid) *pid = cred.pid;
  return cred.uid == geteuid();
}

bool kp::CopiesListen() {
  if (g_listen >= 0) return true;
  std::string dir = ChooseFolder();
  if (!CopiesFolderIsSafe(dir)) return false;
  g_dir = dir;
  std::string path = CopiesSocketPath(int(getpid()));
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  unlink(path.c_str());  // left by an earlier process of the same number
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0) {
    close(fd);
    unlink(path.c_str());
    return false;
  }
  g_listen = fd;
  RemoveSocketAtEnd(path);
  g_listenNote = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(g_listenNote, &QSocketNotifier::activated, [] { AcceptAll(); });
  return true;
}

void kp::CopiesCloseAll() {
  for (auto c : std::vector(g_conns)) CloseConn(c);
  while (!g_links.empty()) DropLink(g_links.begin()->first);
  if (g_listen >= 0) {
    delete g_listenNote;
    g_listenNote = nullptr;
    close(g_listen);
    g_listen = -1;
    unlink(CopiesSocketPath(int(getpid())).c_str());
    g_endPath[0] = 0;
  }
  g_dir.clear();
}

std::string CopiesDirectory() { return g_dir; }

bool kp::CopiesPeerIsSilent(int pid) {
  auto it = g_links.find(pid);
  return it != g_links.end() && it->second->silent;
}

std::vector<int> kp::CopiesPeerProcesses() {
  std::vector<int> found;
  if (g_listen < 0) return found;
  DIR* d = opendir(g_dir.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (std::strncmp(name, "copy-", 5) != 0 || !name[5]) continue;
    char* end = nullptr;
    long pid = std::strtol(name + 5, &end, 10);
    if (*end || pid <= 0 || pid > 0x3FFFFFFF || pid == long(getpid())) continue;
    if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
      DropLink(int(pid));
      RemoveStale(CopiesSocketPath(int(pid)));
      continue;
    }
    if (g_links.count(int(pid)) || Connect(int(pid))) found.push_back(int(pid));
  }
  closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> kp::CopiesExchange(int pid, const std::string& request) {
  if (g_listen < 0) return std::nullopt;
  std::shared_ptr<Link> link;
  if (auto it = g_links.find(pid); it != g_links.end())
    link = it->second;
  else
    link = Connect(pid);
  if (!link) return std::nullopt;
  // A copy that let a request time out is not waited for again until it answers something:
  // a hung copy costs one time-out, not one per request.
  if (link->silent) {
    if (!ReadSome(link->fd, link->in)) {
      DropLink(pid);
      return std::nullopt;
    }
    TakeAnswers(pid, link);
    if (link->silent || link->fd < 0) return std::nullopt;
  }
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(CopiesGetTimeout());
  std::uint32_t id = g_nextId++;
  CopiesWriter w;
  w.U32(id);
  if (!WriteAll(link->fd, CopiesFrame(w.Data() + request), deadline)) {
    DropLink(pid);
    return std::nullopt;
  }
  std::optional<std::string> answer = Await(pid, link, id, deadline);
  ServeLater();
  return answer;
}
