/*
 * Serves conversations on a local socket, driven by the caller through Pump, which polls the
 * listening socket and the peers together, answers the frames that came in and then accepts new
 * peers. Each frame goes through Handle to the ServiceHandler, whose result becomes an ack or a
 * nack. A peer must have a topic accepted before its requests, pokes, commands and advises are
 * passed on. Closing a connection and removing its peer are separate steps: DropClosed does the
 * second and tells the handler.
 */
#include "tebin/ipc/server.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "tebin/core/folder_lock.h"

namespace tebin::ipc {

namespace {
constexpr size_t kMaxPeers = 64;

// Whether the process at the other end runs as this user: the socket
// folder already keeps others out; this holds also where it cannot.
bool SameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // Where the credentials cannot be read, the peer counts as another user.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

}  // namespace

// One accepted connection and its conversation. The handler knows it by id, not by pointer, so an
// id kept after the peer has gone simply matches nothing in PushTo or ClosePeer.
struct IpcServer::Peer {
  Peer(int fd, uint64_t number) : conn(fd), id(number) {}
  Connection conn;
  uint64_t id;
  bool connected = false;  // a topic was accepted
  std::string topic;
  std::vector<std::pair<std::string, uint32_t>> advised;  // item, format
};

IpcServer::IpcServer(ServiceHandler* handler) : handler_(handler) {}
IpcServer::~IpcServer() { Unregister(); }

bool IpcServer::Register(const std::string& folder, const std::string& service) {
  Unregister();
  error_.clear();
  taken_ = false;
  std::string path = SocketPath(folder, service);
  if (path.empty()) {
    error_ = "invalid service name";
    return false;
  }
  // From the probe to the listen, no other server of this folder registers:
  // one registering between them would find no answer either, and remove
  // this one's socket as stale.
  FolderLock registering;
  registering.Wait(folder);
  // A live server answers a connect, or leaves it queued while stopped; a
  // stale file does not. Found without waiting, as others wait for the lock.
  if (ServerHolds(path)) {
    error_ = "service already registered";
    // Lets a name in use be told from the other failures, which leave taken_ false.
    taken_ = true;
    return false;
  }
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The + 1 copies the terminating zero, so the path and its zero must fit into sun_path.
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    error_ = "cannot listen on " + path + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  // Set only once the socket listens, so that Unregister never unlinks a path this server did not
  // get to hold.
  listen_fd_ = fd;
  path_ = path;
  return true;
}

// Tells the handler of every peer still here before they are destroyed. The destructor comes
// through here as well, so the handler must outlive the server.
void IpcServer::Unregister() {
  for (const auto& p : peers_) handler_->PeerClosed(p->id);
  peers_.clear();
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(path_.c_str());
  }
  listen_fd_ = -1;
  path_.clear();
}

// HandleFrame and ClosePeer only close a connection and leave the peer in place, as Pump may be
// walking peers_ by index at that moment. The handler hears of a closed peer here, just before it
// is removed.
void IpcServer::DropClosed() {
  for (const auto& p : peers_)
    if (!p->conn.open()) handler_->PeerClosed(p->id);
  peers_.erase(std::remove_if(peers_.begin(), peers_.end(), [](const auto& p) { return !p->conn.open(); }),
               peers_.end());
}

size_t IpcServer::connection_count() const { return peers_.size(); }

int IpcServer::Pump(int timeout_ms) {
  if (listen_fd_ < 0) return 0;
  DropClosed();  // Advise() may have closed some
  std::vector<pollfd> fds;
  fds.push_back({listen_fd_, POLLIN, 0});
  for (auto& p : peers_) {
    fds.push_back({p->conn.fd(), static_cast<short>(POLLIN | (p->conn.wants_write() ? POLLOUT : 0)), 0});
  }
  int ready = ::poll(fds.data(), fds.size(), std::max(timeout_ms, 0));
  if (ready <= 0) return 0;
  int handled = 0;
  // fds[0] is the listening socket, so peer i has its events in fds[i + 1]. That holds only while
  // no peer is removed between the poll and the end of this loop.
  const size_t old_count = peers_.size();
  for (size_t i = 0; i < old_count; ++i) {
    Peer* p = peers_[i].get();
    const short re = fds[i + 1].revents;
    if (re & POLLOUT) p->conn.Flush();
    if (re & (POLLIN | POLLHUP | POLLERR)) {
      p->conn.ReadAvailable();
      // Frames that arrived before a close are still answered where possible.
      Frame f;
      FrameStatus s;
      while ((s = p->conn.Next(&f)) == FrameStatus::kFrame) {
        Handle(p, f);
        ++handled;
      }
      if (s == FrameStatus::kDamaged) closed_errors_.push_back(p->conn.error());
    }
  }
  if (fds[0].revents & POLLIN) {
    // At most 16 connections are taken in one call, so that a stream of them cannot keep Pump
    // here; the rest stay queued for the next call. With none left, the non-blocking accept fails
    // and ends the loop.
    for (int n = 0; n < 16; ++n) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) break;
      if (peers_.size() >= kMaxPeers || !SameUser(fd)) {
        ::close(fd);  // a runaway peer opening connections, or another user
        continue;
      }
      peers_.push_back(std::make_unique<Peer>(fd, next_peer_++));
    }
  }
  DropClosed();
  // Counts frames, including those that get no reply, but not accepted connections.
  return handled;
}

// While the handler runs, current_peer_ holds the id of the peer whose frame it is serving;
// afterwards it is back to 0.
void IpcServer::Handle(Peer* p, const Frame& f) {
  current_peer_ = p->id;
  HandleFrame(p, f);
  current_peer_ = 0;
}

bool IpcServer::PeerConnected(uint64_t peer) const {
  return std::any_of(peers_.begin(), peers_.end(),
                     [peer](const auto& p) { return p->id == peer && p->connected && p->conn.open(); });
}

// Needs an accepted topic but not an advise on the item: unlike Advise, it does not look at the
// peer's list.
bool IpcServer::PushTo(uint64_t peer, const std::string& item, uint32_t format, const std::string& data) {
  for (auto& p : peers_) {
    if (p->id != peer || !p->connected || !p->conn.open()) continue;
    Frame f;
    f.kind = FrameKind::kAdviseData;
    f.format = format;
    f.text = item;
    f.payload = data;
    return p->conn.Send(f);
  }
  return false;
}

void IpcServer::ClosePeer(uint64_t peer) {
  for (auto& p : peers_)
    if (p->id == peer) p->conn.Close();
}

void IpcServer::HandleFrame(Peer* p, const Frame& f) {
  Frame reply;
  // The id is echoed because the client finds its answer by it.
  reply.id = f.id;
  reply.format = f.format;
  reply.text = f.text;
  bool ok = false;
  switch (f.kind) {
    case FrameKind::kConnect:
      // A refused topic leaves an earlier accepted one in force.
      ok = handler_->AcceptTopic(f.text);
      if (ok) {
        p->connected = true;
        p->topic = f.text;
      }
      break;
    case FrameKind::kCopyData:
      // Needs no accepted topic: SendCopyData sends this as the first and only frame of its
      // connection.
      handler_->CopyData(f.number, f.payload);
      return;  // no reply: the sender does not wait
    case FrameKind::kRequest:
      if (p->connected) {
        if (auto data = handler_->Request(p->topic, f.text, f.format)) {
          ok = true;
          reply.payload = std::move(*data);
        }
      }
      break;
    case FrameKind::kPoke:
      ok = p->connected && handler_->Poke(p->topic, f.text, f.format, f.payload);
      break;
    case FrameKind::kExecute:
      ok = p->connected && handler_->Execute(p->topic, f.payload);
      break;
    case FrameKind::kAdviseStart:
      ok = p->connected && handler_->AdviseStart(p->topic, f.text, f.format);
      if (ok) {
        auto it = std::find_if(p->advised.begin(), p->advised.end(), [&](const auto& a) { return a.first == f.text; });
        // An item is listed once, so starting it again does not double its pushes.
        if (it == p->advised.end()) p->advised.emplace_back(f.text, f.format);
      }
      break;
    case FrameKind::kAdviseStop: {
      auto it = std::find_if(p->advised.begin(), p->advised.end(), [&](const auto& a) { return a.first == f.text; });
      // Stopping an item that was not started is refused without asking the handler.
      ok = it != p->advised.end();
      if (ok) {
        p->advised.erase(it);
        handler_->AdviseStop(p->topic, f.text);
      }
      break;
    }
    default:
      // Replies and pushes are not for a server: the peer is confused.
      p->conn.Close("unexpected frame kind");
      closed_errors_.push_back(p->conn.error());
      return;
  }
  reply.kind = ok ? FrameKind::kAck : FrameKind::kNack;
  p->conn.Send(reply);
}

// Sends the new data to the peers on this topic that started the item, each in the format it is
// listed with, and returns how many sends succeeded. With three peers on the topic, two of them
// listing the item, that is 2 at most.
int IpcServer::Advise(const std::string& topic, const std::string& item, const std::string& data) {
  int sent = 0;
  for (auto& p : peers_) {
    if (!p->connected || p->topic != topic || !p->conn.open()) continue;
    for (const auto& [name, format] : p->advised) {
      if (name != item) continue;
      Frame f;
      f.kind = FrameKind::kAdviseData;
      f.format = format;
      f.text = item;
      f.payload = data;
      if (p->conn.Send(f)) ++sent;
    }
  }
  return sent;
}

}  // namespace tebin::ipc
