// A second start of the program with a map set hands the set to the program
// already running on the same display, over the conversation sockets:
// topic "System" of the shell service, the execute command
// [open("<path>")], as a desktop's open of a document reaches a running
// program. The running program opens the set as Cartine > Apri does; the
// second start then ends.
//
//   ShellOpenServer server([](const std::string& path) { ... });
//   if (ClaimDisplay(&server, path) == StartRole::kHandedOver) return 0;
//   // else the server answers from the event loop, if it registered
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tebin/ipc/server.h"

class QTimer;

namespace tebin {

// How long a second start waits for the running program to take its set. A
// program that does not answer by then (stopped, or busy past it) is left
// alone, and the set is opened by the second start, which refuses it while
// the other program holds it.
inline constexpr int kHandOverTimeoutMs = 3000;
// A program answers once its windows are up: one that took the service
// less than this long ago is waited for until it is this old, so that a
// start made just after it (or with it) hands its set over all the same.
inline constexpr int kStartingProgramSeconds = 30;

class ShellOpenServer final : public ipc::ServiceHandler {
 public:
  // The service lives in the display's socket folder, so that a set opened
  // on one screen never comes up on another the person may not be looking
  // at.
  static constexpr const char* kService = "TebinShell";
  static constexpr const char* kTopic = "System";

  // `open` gets each set handed over, from the event loop, never from inside
  // the conversation.
  explicit ShellOpenServer(std::function<void(const std::string& path)> open);
  ~ShellOpenServer() override;
  ShellOpenServer(const ShellOpenServer&) = delete;
  ShellOpenServer& operator=(const ShellOpenServer&) = delete;

  // Listens in `folder` (empty: the display's socket folder) and answers from
  // the event loop. False when another program already answers on this
  // display (taken()), or the folder is unusable.
  bool Register(const std::string& folder = {});
  bool registered() const { return server_.registered(); }
  bool taken() const { return server_.taken(); }

  // ServiceHandler
  bool AcceptTopic(const std::string& topic) override;
  bool Execute(const std::string& topic, const std::string& command) override;

  // The sets taken whose open the event loop has not run yet, oldest first;
  // they are no longer this server's to give. A program ending before its
  // loop runs again passes them on.
  std::vector<std::string> TakeUndelivered();

 private:
  std::function<void(const std::string&)> open_;
  std::vector<std::string> undelivered_;
  ipc::IpcServer server_{this};
  // Pumps the service; the opens it leaves for the loop go with it.
  std::unique_ptr<QTimer> pump_;
};

// Hands `path` (absolute) to the program running on this display for this
// user. True when it took the set; false when none answered within
// `timeout_ms` (or until a program still starting is
// kStartingProgramSeconds old), or it refused the set.
bool HandOverToRunningProgram(const std::string& path, const std::string& folder = {},
                              int timeout_ms = kHandOverTimeoutMs);

enum class StartRole {
  kHandedOver,  // the program of this display took the set: this start ends
  kServing,     // `server` is registered: this start is the display's program
  kAlone,       // a program holds the service but does not take the set
                // (stopped, or busy past the wait): this start runs on its
                // own and opens its set
};

// Registers `server` in `folder` (empty: the display's socket folder) and
// says whether it took the service, as ShellOpenServer::Register does.
using RegisterShellOpen = std::function<bool(ShellOpenServer* server, const std::string& folder)>;

// Settles what a start of the program is on this display, also for starts
// made at the same moment: exactly one of them registers `server`, and
// those with a set hand it to that one. `path` is absolute, or empty for a
// start without a set (which never hands over). `register_server` takes the
// place of the server's own Register where given, so that a test can set
// what other starts do between a probe and a registration.
StartRole ClaimDisplay(ShellOpenServer* server, const std::string& path, const std::string& folder = {},
                       const RegisterShellOpen& register_server = {});

}  // namespace tebin
