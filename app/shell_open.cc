#include "app/shell_open.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>

#include <QTimer>

#include "tebin/ipc/client.h"
#include "tebin/ipc/socket_dir.h"

namespace tebin {
namespace {

constexpr char kOpenPrefix[] = "[open(\"";
constexpr char kOpenSuffix[] = "\")]";
// Hand-overs are answered within this many milliseconds.
constexpr int kPumpMs = 50;

std::string SocketFolder(const std::string& folder) {
  if (!folder.empty()) return folder;
  std::string error;
  return ipc::DefaultSocketFolder(&error);
}

std::string OpenCommand(const std::string& path) { return kOpenPrefix + path + kOpenSuffix; }

// The path an open command names, or nothing for any other command.
std::optional<std::string> OpenedPath(const std::string& command) {
  const std::string prefix = kOpenPrefix, suffix = kOpenSuffix;
  if (command.size() <= prefix.size() + suffix.size()) return std::nullopt;
  if (::strncasecmp(command.c_str(), prefix.c_str(), prefix.size()) != 0) return std::nullopt;
  if (command.compare(command.size() - suffix.size(), suffix.size(), suffix) != 0) return std::nullopt;
  // Everything between is the path, quotes in it included.
  return command.substr(prefix.size(), command.size() - prefix.size() - suffix.size());
}

enum class HandOverResult { kTaken, kNobody, kNotTaken };

HandOverResult HandOver(const std::string& path, const std::string& folder, int timeout_ms) {
  const std::string where = SocketFolder(folder);
  const std::string socket = where.empty() ? std::string() : ipc::SocketPath(where, ShellOpenServer::kService);
  if (socket.empty()) return HandOverResult::kNobody;
  // Nobody listens: no program serves this display.
  if (!ipc::ServerHolds(socket)) return HandOverResult::kNobody;
  // The socket is made when the service is taken.
  struct stat st;
  if (::stat(socket.c_str(), &st) == 0) {
    const int64_t starting_ms = (static_cast<int64_t>(st.st_mtime) + kStartingProgramSeconds - ::time(nullptr)) * 1000;
    timeout_ms = static_cast<int>(
        std::max<int64_t>(timeout_ms, std::min<int64_t>(starting_ms, kStartingProgramSeconds * 1000)));
  }
  ipc::IpcClient client;
  return client.Connect(where, ShellOpenServer::kService, ShellOpenServer::kTopic, timeout_ms) &&
                 client.Execute(OpenCommand(path), timeout_ms)
             ? HandOverResult::kTaken
             : HandOverResult::kNotTaken;
}

}  // namespace

ShellOpenServer::ShellOpenServer(std::function<void(const std::string&)> open) : open_(std::move(open)) {}

ShellOpenServer::~ShellOpenServer() = default;

bool ShellOpenServer::Register(const std::string& folder) {
  const std::string where = SocketFolder(folder);
  if (where.empty() || !server_.Register(where, kService)) return false;
  pump_ = std::make_unique<QTimer>();
  QObject::connect(pump_.get(), &QTimer::timeout, pump_.get(), [this] { server_.Pump(0); });
  pump_->start(kPumpMs);
  return true;
}

bool ShellOpenServer::AcceptTopic(const std::string& topic) { return ::strcasecmp(topic.c_str(), kTopic) == 0; }

bool ShellOpenServer::Execute(const std::string&, const std::string& command) {
  std::optional<std::string> path = OpenedPath(command);
  if (!path || path->front() != '/' || !pump_) return false;
  // Not from inside the conversation: the open shows boxes whose loops would
  // pump it again.
  undelivered_.push_back(*path);
  QTimer::singleShot(0, pump_.get(), [this, p = *path] {
    const auto it = std::find(undelivered_.begin(), undelivered_.end(), p);
    if (it == undelivered_.end()) return;  // passed on already
    undelivered_.erase(it);
    open_(p);
  });
  return true;
}

std::vector<std::string> ShellOpenServer::TakeUndelivered() { return std::exchange(undelivered_, {}); }

bool HandOverToRunningProgram(const std::string& path, const std::string& folder, int timeout_ms) {
  return HandOver(path, folder, timeout_ms) == HandOverResult::kTaken;
}

StartRole ClaimDisplay(ShellOpenServer* server, const std::string& path, const std::string& folder,
                       const RegisterShellOpen& register_server) {
  const auto registered = [&] { return register_server ? register_server(server, folder) : server->Register(folder); };
  // A program that ends between our offer and our registration frees the
  // service again; a few rounds settle any such order of events.
  for (int round = 0; round < 3; ++round) {
    if (!path.empty()) {
      switch (HandOver(path, folder, kHandOverTimeoutMs)) {
        case HandOverResult::kTaken: return StartRole::kHandedOver;
        case HandOverResult::kNotTaken: return StartRole::kAlone;
        case HandOverResult::kNobody: break;
      }
    }
    if (registered()) return StartRole::kServing;
    // Taken by a start made at the same moment: offered to it next round.
    if (!server->taken() || path.empty()) return StartRole::kAlone;
  }
  return StartRole::kAlone;
}

}  // namespace tebin
