#include "tebin/ipc/program.h"

#include <errno.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

extern char** environ;

namespace tebin::ipc {

ChildProcess::~ChildProcess() {
  if (running()) Poll();
}

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)), ended_(o.ended_), exit_code_(o.exit_code_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
  if (this != &o) {
    if (running()) Poll();
    pid_ = std::exchange(o.pid_, -1);
    ended_ = o.ended_;
    exit_code_ = o.exit_code_;
  }
  return *this;
}

bool ChildProcess::Poll() {
  if (pid_ <= 0) return false;
  if (ended_) return true;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    ended_ = true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  } else if (r < 0 && errno == ECHILD) {
    ended_ = true;  // reaped elsewhere; the status is lost
  }
  return ended_;
}

bool ChildProcess::Wait(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!Poll()) {
    if (pid_ <= 0 || std::chrono::steady_clock::now() >= deadline) return false;
    ::poll(nullptr, 0, 2);
  }
  return true;
}

StartResult StartProgram(const std::vector<std::string>& argv, const ConfirmStart& confirm, ChildProcess* child,
                         std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    *error = "no program named";
    return StartResult::kInvalid;
  }
  for (const std::string& a : argv) {
    if (a.find('\0') != std::string::npos) {
      *error = "argument with a zero byte";
      return StartResult::kInvalid;
    }
  }
  if (confirm && !confirm(argv)) return StartResult::kDeclined;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const bool search = argv[0].find('/') == std::string::npos;
  int rc = search ? ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ)
                  : ::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return StartResult::kFailed;
  }
  *child = ChildProcess();
  child->pid_ = pid;
  return StartResult::kStarted;
}

StartResult StartedPrograms::Start(const std::vector<std::string>& argv, const ConfirmStart& confirm,
                                   std::string* error) {
  ChildProcess child;
  const StartResult result = StartProgram(argv, confirm, &child, error);
  if (result != StartResult::kStarted) return result;
  if (last_.running()) earlier_.push_back(std::move(last_));
  last_ = std::move(child);
  return result;
}

void StartedPrograms::Reap() {
  if (last_.running()) last_.Poll();
  std::erase_if(earlier_, [](ChildProcess& child) { return child.Poll(); });
}

}  // namespace tebin::ipc
