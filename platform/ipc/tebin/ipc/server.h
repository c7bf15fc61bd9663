// A named service answering conversations (topic/item: request, poke,
// execute, advise) and copy-data messages, driven by Pump() from the UI
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tebin/ipc/socket_dir.h"

namespace tebin::ipc {

// What a service answers. Every call runs inside IpcServer::Pump.
class ServiceHandler {
 public:
  virtual ~ServiceHandler() = default;
  virtual bool AcceptTopic(const std::string& topic) { return true; }
  // Data of an item, or nothing to refuse.
  virtual std::optional<std::string> Request(const std::string& topic, const std::string& item, uint32_t format) {
    return std::nullopt;
  }
  virtual bool Poke(const std::string& topic, const std::string& item, uint32_t format, const std::string& data) {
    return false;
  }
  virtual bool Execute(const std::string& topic, const std::string& command) { return false; }
  // Whether an advise loop on the item may start.
  virtual bool AdviseStart(const std::string& topic, const std::string& item, uint32_t format) { return true; }
  virtual void AdviseStop(const std::string& topic, const std::string& item) {}
  virtual void CopyData(uint64_t dw_data, const std::string& bytes) {}
  // A conversation's peer went away (closed, refused or dropped).
  virtual void PeerClosed(uint64_t peer) {}
};

class IpcServer {
 public:
  // `handler` must outlive the server.
  explicit IpcServer(ServiceHandler* handler);
  ~IpcServer();
  IpcServer(const IpcServer&) = delete;
  IpcServer& operator=(const IpcServer&) = delete;

  // Listens as `service` in `folder`. Refuses names with path separators or
  // "..", and a name another live server holds; a stale socket file left by
  // a dead server is replaced. Servers registering one name at the same
  // moment, in any processes, leave one registered. Connections of other
  // users are refused.
  bool Register(const std::string& folder, const std::string& service);
  void Unregister();
  bool registered() const { return listen_fd_ >= 0; }
  // The last Register failed because another live server holds the name.
  bool taken() const { return taken_; }
  const std::string& error() const { return error_; }

  // Accepts, reads and answers for at most `timeout_ms` (0: only what is
  // ready). Returns the number of frames handled.
  int Pump(int timeout_ms);

  // Pushes new data of an item to every conversation with an advise loop on
  // it. Returns how many received it.
  int Advise(const std::string& topic, const std::string& item, const std::string& data);

  // Peers are numbered from 1 as they connect. Inside a handler call, the
  // peer whose frame is being answered (0 outside).
  uint64_t current_peer() const { return current_peer_; }
  bool PeerConnected(uint64_t peer) const;
  // Pushes unasked data of an item to one peer with an accepted topic, as
  // advise data. False when the peer is gone or the data too large.
  bool PushTo(uint64_t peer, const std::string& item, uint32_t format, const std::string& data);
  // Ends one peer's conversation from this side (its socket is closed).
  void ClosePeer(uint64_t peer);

  size_t connection_count() const;
  // Errors of connections closed for bad input, oldest first.
  const std::vector<std::string>& closed_errors() const { return closed_errors_; }

 private:
  struct Peer;
  void Handle(Peer* p, const Frame& f);
  void HandleFrame(Peer* p, const Frame& f);
  void DropClosed();

  ServiceHandler* handler_;
  uint64_t next_peer_ = 1;
  uint64_t current_peer_ = 0;
  int listen_fd_ = -1;
  bool taken_ = false;
  std::string path_;
  std::string error_;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::vector<std::string> closed_errors_;
};

}  // namespace tebin::ipc
