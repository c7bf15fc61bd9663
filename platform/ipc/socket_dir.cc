#include "tebin/ipc/socket_dir.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace tebin::ipc {

namespace {

bool PrivateFolder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// Display names are cut to this length, so that socket paths stay short.
constexpr size_t kMaxDisplayName = 32;

// How often a connect to a server whose queue is full is tried again.
constexpr int kConnectRetryMs = 5;

constexpr size_t kReadChunk = 64 * 1024;
// Bytes gathered but not yet framed: one whole maximal frame plus a chunk.
constexpr size_t kMaxInput = kMaxFrameBody + 4 + kReadChunk;

// `path`, made a folder only this user can open if it is not one yet;
// empty when it cannot be, with `error` set.
std::string PrivateFolderMade(const std::string& path, std::string* error) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return {};
  }
  if (!PrivateFolder(path)) {
    *error = path + " is not a private folder of this user";
    return {};
  }
  return path;
}

// A display or screen number: decimal digits, leading zeros allowed.
std::optional<long> DisplayNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  long n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// The display an X display name, [protocol/][host]:number[.screen], means,
// as ":<number>" for one of this machine's local displays: the local
// spellings (no host, or "unix", through the server's local socket, or the
// "unix/" and "local/" protocols without another host) and the screen
// number are left out, as every screen of a server is one display to its
// user, and the number is read as a number (":021" is ":21"). A named host
// keeps its name, whatever TCP protocol names it ("tcp/", "inet/",
// "inet6/"; none means localhost): "localhost:N" is a TCP display, and where
// the local server does not listen on TCP it is another machine's,
// forwarded. A name that is none of these stays as it is.
std::string XDisplayName(const std::string& display) {
  if (display.front() == '/') return display;  // a socket's path
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return display;
  std::string_view host(display.data(), colon), protocol;
  if (const size_t slash = host.find('/'); slash != std::string_view::npos) {
    protocol = host.substr(0, slash);
    host.remove_prefix(slash + 1);
  }
  std::string_view rest(display.data() + colon + 1, display.size() - colon - 1);
  const size_t dot = rest.find('.');
  const std::optional<long> number = DisplayNumber(rest.substr(0, dot));
  if (!number || (dot != std::string_view::npos && !DisplayNumber(rest.substr(dot + 1)))) return display;
  if (!host.empty() && host.back() == ':') return display;  // DECnet's "host::N"
  const bool local_protocol = protocol.empty() || protocol == "unix" || protocol == "local";
  const bool tcp = protocol == "tcp" || protocol == "inet" || protocol == "inet6";
  std::string shown;
  if (local_protocol && (host.empty() || host == "unix")) shown = "";
  else if (tcp && host.empty()) shown = "localhost";
  else if (tcp || protocol.empty()) shown = host;
  else return display;
  return shown + ":" + std::to_string(*number);
}

// "display-" and the display of $WAYLAND_DISPLAY or $DISPLAY; empty
// without a display.
std::string DisplayFolderName() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x = std::getenv("DISPLAY");
  std::string name;
  if (wayland && *wayland) name = wayland;
  else if (x && *x) name = XDisplayName(x);
  else return {};
  // A display named by a socket's path: its end tells it from others.
  if (name.size() > kMaxDisplayName) name.erase(0, name.size() - kMaxDisplayName);
  for (char& c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return "display-" + name;
}

}  // namespace

std::string UserSocketFolder(std::string* error, const std::string& login_runtime_root) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg && PrivateFolder(xdg)) return xdg;
  if (!xdg || !*xdg) {
    // The login's own, so that a shell without the variable meets the
    // programs started with it.
    const std::string login = login_runtime_root + "/" + std::to_string(getuid());
    if (PrivateFolder(login)) return login;
  }
  return PrivateFolderMade("/tmp/tebin-" + std::to_string(getuid()), error);
}

std::string DefaultSocketFolder(std::string* error, const std::string& login_runtime_root) {
  const std::string user = UserSocketFolder(error, login_runtime_root);
  const std::string display = DisplayFolderName();
  if (user.empty() || display.empty()) return user;
  return PrivateFolderMade(user + "/" + display, error);
}

bool ValidServiceName(const std::string& name) {
  if (name.empty() || name.size() > kMaxServiceName) return false;
  if (name.find("..") != std::string::npos) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

std::string SocketPath(const std::string& folder, const std::string& name) {
  if (!ValidServiceName(name) || folder.empty()) return {};
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name + ".sock";
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return {};
  return path;
}

Connection::Connection(int fd) : fd_(fd) {}
Connection::~Connection() { Close(); }

void Connection::Close(const std::string& error) {
  if (error_.empty()) error_ = error;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  out_.clear();
}

bool Connection::Send(const Frame& f) {
  if (fd_ < 0) return false;
  if (!EncodeFrame(f, &out_)) {
    error_ = "frame too large";
    return false;
  }
  if (!Flush()) return false;
  if (out_.size() > kMaxQueued) {
    Close("peer does not read");
    return false;
  }
  return true;
}

bool Connection::Flush() {
  while (fd_ >= 0 && !out_.empty()) {
    ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    } else {
      Close(std::string("write failed: ") + std::strerror(errno));
      return false;
    }
  }
  return fd_ >= 0;
}

bool Connection::ReadAvailable() {
  char chunk[4096];
  while (fd_ >= 0 && in_.size() < kMaxInput) {
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n > 0) {
      in_.append(chunk, static_cast<size_t>(n));
    } else if (n == 0) {
      Close("peer closed the connection");
      return false;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return true;
    } else {
      Close(std::string("read failed: ") + std::strerror(errno));
      return false;
    }
  }
  return fd_ >= 0;
}

FrameStatus Connection::Next(Frame* f) {
  FrameStatus s = TakeFrame(&in_, f);
  if (s == FrameStatus::kDamaged) {
    in_.clear();
    Close("damaged or oversized frame");
  }
  return s;
}

namespace {

// A non-blocking socket for `path`; -1 with `error` set.
int UnconnectedSocket(const std::string& path, sockaddr_un* addr, std::string* error) {
  if (path.empty() || path.size() >= sizeof addr->sun_path) {
    *error = "bad socket path";
    return -1;
  }
  *addr = {};
  addr->sun_family = AF_UNIX;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) *error = std::string("socket: ") + std::strerror(errno);
  return fd;
}

// connect() on a non-blocking local socket: done at once, or EAGAIN while
// the server's queue of connections not yet accepted is full.
int ConnectOnce(int fd, const sockaddr_un& addr) {
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 || errno == EISCONN ? 0 : errno;
}

}  // namespace

int ConnectSocket(const std::string& path, std::string* error, int timeout_ms) {
  sockaddr_un addr;
  const int fd = UnconnectedSocket(path, &addr, error);
  if (fd < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  int failure;
  while ((failure = ConnectOnce(fd, addr)) == EAGAIN && std::chrono::steady_clock::now() < deadline)
    ::poll(nullptr, 0, kConnectRetryMs);
  if (failure == 0) return fd;
  *error = "cannot connect to " + path + ": " + std::strerror(failure);
  ::close(fd);
  return -1;
}

bool ServerHolds(const std::string& path) {
  sockaddr_un addr;
  std::string ignored;
  const int fd = UnconnectedSocket(path, &addr, &ignored);
  if (fd < 0) return false;
  const int failure = ConnectOnce(fd, addr);
  ::close(fd);
  return failure == 0 || failure == EAGAIN;
}

}  // namespace tebin::ipc
