#include "tebin/ipc/socket_dir.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tebin::ipc {

namespace {

bool PrivateFolder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// Display names are cut to this length, so that socket paths stay short.
constexpr size_t kMaxDisplayName = 32;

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

// $XDG_RUNTIME_DIR when it is a folder of ours that only we can open, else
// /tmp/tebin-<uid> created with mode 0700 (and refused if it exists owned by
// someone else or open to others).
std::string UserSocketFolder(std::string* error) {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && PrivateFolder(xdg)) return xdg;
  return PrivateFolderMade("/tmp/tebin-" + std::to_string(getuid()), error);
}

// "display-" and the display of $WAYLAND_DISPLAY or $DISPLAY; empty
// without a display.
std::string DisplayFolderName() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) display = std::getenv("DISPLAY");
  if (!display || !*display) return {};
  std::string name = display;
  // A display named by a socket's path: its end tells it from others.
  if (name.size() > kMaxDisplayName) name.erase(0, name.size() - kMaxDisplayName);
  for (char& c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return "display-" + name;
}

}  // namespace

std::string DefaultSocketFolder(std::string* error) {
  const std::string user = UserSocketFolder(error);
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

int ConnectSocket(const std::string& path, std::string* error) {
  sockaddr_un addr{};
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    *error = "bad socket path";
    return -1;
  }
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    *error = "cannot connect to " + path + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

}  // namespace tebin::ipc
