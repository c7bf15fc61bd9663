#include "app/shell_open.h"

#include <strings.h>

#include <cstdlib>
#include <optional>

#include <QTimer>

#include "tebin/ipc/client.h"
#include "tebin/ipc/socket_dir.h"

namespace tebin {
namespace {

constexpr char kServiceBase[] = "TebinShell";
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

}  // namespace

ShellOpenServer::ShellOpenServer(std::function<void(const std::string&)> open) : open_(std::move(open)) {}

ShellOpenServer::~ShellOpenServer() = default;

std::string ShellOpenServer::ServiceName() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) display = std::getenv("DISPLAY");
  const std::string name = display && *display ? std::string(kServiceBase) + "@" + display : kServiceBase;
  return ipc::ValidServiceName(name) ? name : kServiceBase;
}

bool ShellOpenServer::Register(const std::string& folder) {
  const std::string where = SocketFolder(folder);
  if (where.empty() || !server_.Register(where, ServiceName())) return false;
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
  QTimer::singleShot(0, pump_.get(), [this, p = *path] { open_(p); });
  return true;
}

bool HandOverToRunningProgram(const std::string& path, const std::string& folder, int timeout_ms) {
  const std::string where = SocketFolder(folder);
  if (where.empty()) return false;
  ipc::IpcClient client;
  return client.Connect(where, ShellOpenServer::ServiceName(), ShellOpenServer::kTopic, timeout_ms) &&
         client.Execute(OpenCommand(path), timeout_ms);
}

}  // namespace tebin
