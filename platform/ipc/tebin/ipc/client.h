// The client side of a conversation with a named service, and copy-data
// sending. Transactions are synchronous with a time-out; while one waits,
// the optional idle hook runs (a test pumps its in-process server there).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "tebin/ipc/socket_dir.h"

namespace tebin::ipc {

class IpcClient {
 public:
  using AdviseFn = std::function<void(const std::string& item, uint32_t format, const std::string& data)>;

  IpcClient() = default;
  ~IpcClient() = default;
  IpcClient(const IpcClient&) = delete;
  IpcClient& operator=(const IpcClient&) = delete;

  void set_idle_hook(std::function<void()> hook) { idle_ = std::move(hook); }
  // Receives advise data, from Pump().
  void set_advise_handler(AdviseFn fn) { on_advise_ = std::move(fn); }
  // Told once when the service ends the conversation (seen in Pump or a
  // transaction).
  void set_disconnect_handler(std::function<void()> fn) { on_disconnect_ = std::move(fn); }

  // Opens a conversation on `topic` of `service` in `folder`. False when the
  // name is invalid, nobody listens or the topic is refused.
  bool Connect(const std::string& folder, const std::string& service, const std::string& topic,
               int timeout_ms = 5000);
  void Disconnect();
  bool connected() const { return conn_ && conn_->open(); }
  const std::string& error() const { return error_; }

  bool Request(const std::string& item, uint32_t format, std::string* data, int timeout_ms = 5000);
  bool Poke(const std::string& item, uint32_t format, const std::string& data, int timeout_ms = 5000);
  bool Execute(const std::string& command, int timeout_ms = 5000);
  bool StartAdvise(const std::string& item, uint32_t format, int timeout_ms = 5000);
  bool StopAdvise(const std::string& item, int timeout_ms = 5000);

  // Reads for at most `timeout_ms` and hands advise data to the handler.
  // Returns the number of advise pushes delivered.
  int Pump(int timeout_ms);

 private:
  bool Transact(Frame f, Frame* reply, int timeout_ms);
  // Reads and sorts frames: replies to `want_id` into `reply`, pushes queued.
  bool ReadFrames(uint32_t want_id, Frame* reply, bool* got);
  void Lost();

  std::unique_ptr<Connection> conn_;
  uint32_t next_id_ = 1;
  std::deque<Frame> pushes_;
  std::function<void()> idle_;
  AdviseFn on_advise_;
  std::function<void()> on_disconnect_;
  std::string error_;
};

// Sends one copy-data message to the service `peer` in `folder` and closes.
bool SendCopyData(const std::string& folder, const std::string& peer, uint64_t dw_data, const std::string& bytes,
                  std::string* error);

}  // namespace tebin::ipc
