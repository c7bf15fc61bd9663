// Where conversation sockets live, and the one non-blocking connection type
// both ends share.
#pragma once

#include <cstdint>
#include <string>

#include "tebin/ipc/frame.h"

namespace tebin::ipc {

inline constexpr size_t kMaxServiceName = 64;
// Outgoing bytes a peer may leave unread before it is dropped.
inline constexpr size_t kMaxQueued = 8u << 20;

// Where the login makes each user's runtime folder, named by the user's id.
inline constexpr char kLoginRuntimeRoot[] = "/run/user";

// The folder of this user's sockets, whatever the display: $XDG_RUNTIME_DIR
// when that is a folder of ours that only we can open; where the variable
// is unset, `login_runtime_root`/<uid> under the same conditions; else
// /tmp/tebin-<uid> created with mode 0700 (refused if it exists owned by
// someone else or open to others). Empty on failure, with `error` set.
std::string UserSocketFolder(std::string* error, const std::string& login_runtime_root = kLoginRuntimeRoot);

// The folder of this user's sockets on this display: a private folder of
// the display in the user's folder, named "display-" and $WAYLAND_DISPLAY,
// or $DISPLAY read as X reads it, without its screen number and local host
// name (":0", ":00.0", "unix:0" and "unix/:0" are one display); without a
// display, the user's folder
// itself. The programs of two displays, and the programs they start, never
// answer each other. Empty on failure, with `error` set.
std::string DefaultSocketFolder(std::string* error, const std::string& login_runtime_root = kLoginRuntimeRoot);

// True for a name usable as a service or peer name: 1..kMaxServiceName bytes,
// no '/', '\\', "..", NUL or control characters.
bool ValidServiceName(const std::string& name);

// folder + "/" + name + ".sock"; empty when the name is not valid or the
// path does not fit a socket address.
std::string SocketPath(const std::string& folder, const std::string& name);

// One end of a stream connection: frames queued out, bytes gathered in.
class Connection {
 public:
  explicit Connection(int fd);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  bool wants_write() const { return !out_.empty(); }
  const std::string& error() const { return error_; }

  // Queues a frame and writes what the socket takes now. False when the frame
  // is too large (nothing is queued), or when the peer is gone or has left
  // more than kMaxQueued bytes unread (the connection is closed then).
  bool Send(const Frame& f);
  // Writes queued bytes the socket takes now.
  bool Flush();
  // Reads what is available. False when the peer closed or on an error.
  bool ReadAvailable();
  // Next complete frame; on a damaged frame closes with an error.
  FrameStatus Next(Frame* f);
  void Close(const std::string& error = {});

 private:
  int fd_;
  std::string in_;
  std::string out_;
  std::string error_;
};

// Opens a connected non-blocking socket to `path`, trying again for at most
// `timeout_ms` while the server does not take connections (stopped, or
// behind on its queue); -1 on failure. Never waits longer.
int ConnectSocket(const std::string& path, std::string* error, int timeout_ms = 0);

// Whether a server holds `path`, found without waiting: one that does not
// take connections now (stopped, or behind on its queue) holds it too.
bool ServerHolds(const std::string& path);

}  // namespace tebin::ipc
