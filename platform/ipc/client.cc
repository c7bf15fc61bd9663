/*
 * Runs the client end of a conversation over a local socket: a transaction sends one frame, then
 * waits in short polls for the ack or nack that carries its id. Connect opens the socket and sends
 * the topic as the first transaction; the later calls use the connection it leaves in conn_.
 * Advise data that arrives during a wait is queued in pushes_, and Pump hands it to the handler.
 * SendCopyData stands apart: it opens a connection of its own, sends one frame and waits for no
 * reply.
 */
#include "tebin/ipc/client.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace tebin::ipc {

namespace {
using Clock = std::chrono::steady_clock;
// SendCopyData polls by it too: 2000 / 5 gives at most 400 rounds.
constexpr int kSlice = 5;  // ms per poll while a transaction waits
// How long a copy-data message waits for its peer to take it.
constexpr int kCopyDataWaitMs = 2000;
}  // namespace

bool IpcClient::Connect(const std::string& folder, const std::string& service, const std::string& topic,
                        int timeout_ms) {
  // An earlier conversation ends here even if the new one then fails, and its undelivered pushes
  // go with it.
  Disconnect();
  error_.clear();
  std::string path = SocketPath(folder, service);
  if (path.empty()) {
    error_ = "invalid service name";
    return false;
  }
  const auto start = Clock::now();
  int fd = ConnectSocket(path, &error_, timeout_ms);
  if (fd < 0) return false;
  conn_ = std::make_unique<Connection>(fd);
  Frame f;
  f.kind = FrameKind::kConnect;
  f.text = topic;
  Frame reply;
  // Opening the socket and the topic's transaction share one budget: of a timeout_ms of 1000 with
  // 300 spent connecting, 700 remain. An overspent budget is passed on as 0.
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  if (!Transact(std::move(f), &reply, static_cast<int>(std::max<int64_t>(timeout_ms - spent, 0)))) {
    if (error_.empty()) error_ = "topic refused";
    conn_.reset();
    return false;
  }
  return true;
}

void IpcClient::Disconnect() {
  conn_.reset();
  pushes_.clear();
}

// Reports a broken connection to the handler once: conn_ is reset before the call, so a later Lost
// finds nothing to report and the handler may connect again. The error is copied first, as it goes
// with the connection.
void IpcClient::Lost() {
  if (conn_ && !conn_->open() && on_disconnect_) {
    error_ = conn_->error();
    conn_.reset();
    on_disconnect_();
  }
}

// Reads what has arrived and sorts it. A reply with another id is dropped, such as the late answer
// to a transaction that timed out. Pump passes a null `got`, so it takes no reply. The result
// tells whether the connection is still open, not whether the reply came.
bool IpcClient::ReadFrames(uint32_t want_id, Frame* reply, bool* got) {
  conn_->ReadAvailable();
  Frame f;
  FrameStatus s;
  while ((s = conn_->Next(&f)) == FrameStatus::kFrame) {
    if (f.kind == FrameKind::kAdviseData) {
      pushes_.push_back(std::move(f));
    } else if ((f.kind == FrameKind::kAck || f.kind == FrameKind::kNack) && f.id == want_id && got && !*got) {
      *reply = std::move(f);
      *got = true;
    }
  }
  if (s == FrameStatus::kDamaged) error_ = conn_->error();
  return conn_->open();
}

bool IpcClient::Transact(Frame f, Frame* reply, int timeout_ms) {
  if (!connected()) {
    error_ = "not connected";
    return false;
  }
  f.id = next_id_++;
  if (!conn_->Send(f)) {
    error_ = conn_->error();
    Lost();
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  bool got = false;
  while (!got) {
    if (idle_) idle_();
    // idle_ may have ended the conversation, so conn_ is looked at again before its descriptor is
    // used.
    if (!conn_ || !conn_->open()) break;
    pollfd pfd{conn_->fd(), static_cast<short>(POLLIN | (conn_->wants_write() ? POLLOUT : 0)), 0};
    if (::poll(&pfd, 1, kSlice) > 0) {
      if (pfd.revents & POLLOUT) conn_->Flush();
      if ((pfd.revents & (POLLIN | POLLHUP | POLLERR)) && !ReadFrames(f.id, reply, &got)) break;
    }
    // Checked after a poll, so even a timeout of 0 gives the answer one slice to arrive. Running
    // out of time leaves the connection open.
    if (!got && Clock::now() >= deadline) {
      error_ = "no answer in time";
      return false;
    }
  }
  // An answer read together with the close of the connection still counts, as `got` is then set.
  if (!got) {
    if (error_.empty()) error_ = "conversation ended";
    Lost();
    return false;
  }
  if (reply->kind != FrameKind::kAck) {
    error_ = "refused";
    return false;
  }
  return true;
}

bool IpcClient::Request(const std::string& item, uint32_t format, std::string* data, int timeout_ms) {
  Frame f, reply;
  f.kind = FrameKind::kRequest;
  f.format = format;
  f.text = item;
  if (!Transact(std::move(f), &reply, timeout_ms)) return false;
  *data = std::move(reply.payload);
  return true;
}

bool IpcClient::Poke(const std::string& item, uint32_t format, const std::string& data, int timeout_ms) {
  Frame f, reply;
  f.kind = FrameKind::kPoke;
  f.format = format;
  f.text = item;
  f.payload = data;
  return Transact(std::move(f), &reply, timeout_ms);
}

bool IpcClient::Execute(const std::string& command, int timeout_ms) {
  Frame f, reply;
  f.kind = FrameKind::kExecute;
  f.payload = command;
  return Transact(std::move(f), &reply, timeout_ms);
}

bool IpcClient::StartAdvise(const std::string& item, uint32_t format, int timeout_ms) {
  Frame f, reply;
  f.kind = FrameKind::kAdviseStart;
  f.format = format;
  f.text = item;
  return Transact(std::move(f), &reply, timeout_ms);
}

// Pushes for the item that are already queued are still delivered by the next Pump.
bool IpcClient::StopAdvise(const std::string& item, int timeout_ms) {
  Frame f, reply;
  f.kind = FrameKind::kAdviseStop;
  f.text = item;
  return Transact(std::move(f), &reply, timeout_ms);
}

// Waits only when nothing is queued, so pushes gathered during a transaction go out at once. The
// result counts the pushes taken from the queue, also when no handler is set.
int IpcClient::Pump(int timeout_ms) {
  if (connected() && pushes_.empty()) {
    pollfd pfd{conn_->fd(), static_cast<short>(POLLIN | (conn_->wants_write() ? POLLOUT : 0)), 0};
    if (::poll(&pfd, 1, std::max(timeout_ms, 0)) > 0) {
      if (pfd.revents & POLLOUT) conn_->Flush();
      if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) ReadFrames(0, nullptr, nullptr);
    }
  }
  int delivered = 0;
  // Take the queue first: a handler may start another transaction.
  std::deque<Frame> ready;
  // Pushes that arrive while the handlers run go to the emptied pushes_ and wait for the next
  // Pump.
  ready.swap(pushes_);
  for (const Frame& f : ready) {
    if (on_advise_) on_advise_(f.text, f.format, f.payload);
    ++delivered;
  }
  // Comes last, so that data received before a close is delivered before the loss is reported.
  Lost();
  return delivered;
}

bool SendCopyData(const std::string& folder, const std::string& peer, uint64_t dw_data, const std::string& bytes,
                  std::string* error) {
  std::string path = SocketPath(folder, peer);
  if (path.empty()) {
    *error = "invalid peer name";
    return false;
  }
  int fd = ConnectSocket(path, error, kCopyDataWaitMs);
  if (fd < 0) return false;
  Connection conn(fd);
  Frame f;
  f.kind = FrameKind::kCopyData;
  f.number = dw_data;
  f.payload = bytes;
  if (!conn.Send(f)) {
    *error = conn.error().empty() ? "cannot send" : conn.error();
    return false;
  }
  // A large message may not fit the socket buffer at once; wait a bounded time.
  for (int i = 0; i < kCopyDataWaitMs / kSlice && conn.open() && conn.wants_write(); ++i) {
    pollfd pfd{conn.fd(), POLLOUT, 0};
    if (::poll(&pfd, 1, kSlice) > 0) conn.Flush();
  }
  if (conn.wants_write()) {
    *error = "peer did not take the message";
    return false;
  }
  return true;
}

}  // namespace tebin::ipc
