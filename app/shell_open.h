// A second start of the program with a map set hands the set to the program
// already running on the same display, over the conversation sockets:
// topic "System" of the shell service, the execute command
// [open("<path>")], as a desktop's open of a document reaches a running
// program. The running program opens the set as Cartine > Apri does; the
// second start then ends.
//
//   ShellOpenServer server([](const std::string& path) { ... });
//   server.Register();                      // answered from the event loop
//   if (HandOverToRunningProgram(path)) return 0;   // in a second start
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tebin/ipc/server.h"

class QTimer;

namespace tebin {

// How long a second start waits for the running program to take its set. A
// program that does not answer by then (stopped, or busy past it) is left
// alone, and the set is opened by the second start, which refuses it while
// the other program holds it.
inline constexpr int kHandOverTimeoutMs = 3000;

class ShellOpenServer final : public ipc::ServiceHandler {
 public:
  static constexpr const char* kTopic = "System";

  // `open` gets each set handed over, from the event loop, never from inside
  // the conversation.
  explicit ShellOpenServer(std::function<void(const std::string& path)> open);
  ~ShellOpenServer() override;
  ShellOpenServer(const ShellOpenServer&) = delete;
  ShellOpenServer& operator=(const ShellOpenServer&) = delete;

  // Listens in `folder` (empty: the user's socket folder) and answers from
  // the event loop. False when another program already answers on this
  // display, or the folder is unusable.
  bool Register(const std::string& folder = {});

  // The service's name: one per display, so that a set opened on one screen
  // never comes up on another the person may not be looking at.
  static std::string ServiceName();

  // ServiceHandler
  bool AcceptTopic(const std::string& topic) override;
  bool Execute(const std::string& topic, const std::string& command) override;

 private:
  std::function<void(const std::string&)> open_;
  ipc::IpcServer server_{this};
  // Pumps the service; the opens it leaves for the loop go with it.
  std::unique_ptr<QTimer> pump_;
};

// Hands `path` (absolute) to the program running on this display for this
// user. True when it took the set; false when none answered within
// `timeout_ms`.
bool HandOverToRunningProgram(const std::string& path, const std::string& folder = {},
                              int timeout_ms = kHandOverTimeoutMs);

}  // namespace tebin
