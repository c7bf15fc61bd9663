#include "tebin/ipc/program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace tebin::ipc {

namespace {

// A longer line of a program's error output is kept by its end.
constexpr size_t kMaxErrorLine = 1000;
// Of what a program wrote to its watched error output since the last look,
// at most this much, its end, is passed on: a person at a terminal needs no
// more of a flood.
constexpr size_t kMaxErrorsPassedOn = 64 * 1024;
// The memory file of a watched error output has this size for good, sealed
// against growth from the start: what the child writes between two looks
// past it fails, so that a child nobody reads any more (this program gave
// it up, ended or was killed) never takes more memory than this.
constexpr off_t kErrorsFileSize = 1 << 20;

// A memory file for a child's error output, sealed at kErrorsFileSize; -1
// when there is none.
int SealedErrorsFile() {
  const int fd = ::memfd_create("program-errors", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (::ftruncate(fd, kErrorsFileSize) != 0 ||
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// Writes what this program's error output takes now and drops the rest: a
// pipe nobody reads, or a stopped terminal, never holds up the window
// thread. A descriptor of its own is opened on the pipe or terminal, so
// that the non-blocking flag touches no other program sharing it.
void PassOnWithoutWaiting(std::string_view text) {
  struct stat st;
  if (::fstat(STDERR_FILENO, &st) != 0) return;
  if (S_ISSOCK(st.st_mode)) {
    [[maybe_unused]] ssize_t n = ::send(STDERR_FILENO, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    return;
  }
  int fd = STDERR_FILENO;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
  }
  // A reader gone is a failed write here, not the end of this program: the
  // signal the write raises is taken back unless one was waiting already.
  sigset_t pipe_signal, saved, pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved);
  ::sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE);
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE && !was_pending) {
      const timespec no_wait{};
      ::sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    if (n <= 0) break;
    text.remove_prefix(static_cast<size_t>(n));
  }
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  if (fd != STDERR_FILENO) ::close(fd);
}

// This program's environment with the "NAME=value" entries of `added` set,
// null-terminated; it points into `environ` and `added`.
std::vector<char*> Environment(const std::vector<std::string>& added) {
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view name = name_of(*e);
    if (std::none_of(added.begin(), added.end(), [&](const std::string& a) { return name_of(a) == name; }))
      env.push_back(*e);
  }
  for (const std::string& a : added) env.push_back(const_cast<char*>(a.c_str()));
  env.push_back(nullptr);
  return env;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (running()) Poll();
  CloseErrors();
}

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)),
      ended_(o.ended_),
      exit_code_(o.exit_code_),
      errors_fd_(std::exchange(o.errors_fd_, -1)),
      partial_line_(std::move(o.partial_line_)),
      last_error_line_(std::move(o.last_error_line_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
  if (this != &o) {
    if (running()) Poll();
    CloseErrors();
    pid_ = std::exchange(o.pid_, -1);
    ended_ = o.ended_;
    exit_code_ = o.exit_code_;
    errors_fd_ = std::exchange(o.errors_fd_, -1);
    partial_line_ = std::move(o.partial_line_);
    last_error_line_ = std::move(o.last_error_line_);
  }
  return *this;
}

void ChildProcess::CloseErrors() {
  if (errors_fd_ >= 0) ::close(errors_fd_);
  errors_fd_ = -1;
}

size_t ChildProcess::PassOnErrors() {
  if (errors_fd_ < 0) return 0;
  // The child writes at the file position it shares with this descriptor:
  // what lies before it is unread. Read, punched out, and the position
  // moved back to the start, the file has room again. What the child
  // writes between the last look at the position and the move is lost.
  const auto written_to = [this] { return std::min(::lseek(errors_fd_, 0, SEEK_CUR), kErrorsFileSize); };
  off_t end = written_to();
  if (end <= 0) return 0;
  std::string text;
  for (off_t read_to = 0; read_to < end;) {
    text.resize(static_cast<size_t>(end));
    while (read_to < end) {
      const ssize_t n = ::pread(errors_fd_, text.data() + read_to, static_cast<size_t>(end - read_to), read_to);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      read_to += n;
    }
    if (read_to < end) break;
    end = std::max(end, written_to());  // written meanwhile
  }
  ::fallocate(errors_fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, kErrorsFileSize);
  ::lseek(errors_fd_, 0, SEEK_SET);
  const size_t taken = text.size();
  if (text.size() > kMaxErrorsPassedOn) {
    text.erase(0, text.size() - kMaxErrorsPassedOn);
    partial_line_.clear();  // its start is among what is skipped
  }
  PassOnWithoutWaiting(text);
  // Every line the text completes, then what it leaves unfinished: a
  // program may end without a line end.
  partial_line_ += text;
  size_t start = 0;
  for (size_t line_end; (line_end = partial_line_.find('\n', start)) != std::string::npos; start = line_end + 1) {
    const std::string_view line(partial_line_.data() + start, line_end - start);
    if (!IsBlankLine(line)) last_error_line_ = line;
  }
  partial_line_.erase(0, start);
  if (partial_line_.size() > kMaxErrorLine) partial_line_.erase(0, partial_line_.size() - kMaxErrorLine);
  if (!IsBlankLine(partial_line_)) last_error_line_ = partial_line_;
  if (!last_error_line_.empty() && last_error_line_.back() == '\r') last_error_line_.pop_back();
  if (last_error_line_.size() > kMaxErrorLine) last_error_line_.erase(0, last_error_line_.size() - kMaxErrorLine);
  return taken;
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
                         std::string* error, ErrorOutput errors, const std::vector<std::string>& environment) {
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
  for (const std::string& e : environment) {
    if (e.find('\0') != std::string::npos || e.find('=') == std::string::npos || e.front() == '=') {
      *error = "not an environment entry: " + e;
      return StartResult::kInvalid;
    }
  }
  if (confirm && !confirm(argv)) return StartResult::kDeclined;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env = Environment(environment);
  // Without a memory file for it, the error output stays shared: the
  // program still starts.
  const int errors_fd = errors == ErrorOutput::kWatched ? SealedErrorsFile() : -1;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (errors_fd >= 0) ::posix_spawn_file_actions_adddup2(&actions, errors_fd, STDERR_FILENO);
  pid_t pid = -1;
  const bool search = argv[0].find('/') == std::string::npos;
  int rc = search ? ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data())
                  : ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (errors_fd >= 0) ::close(errors_fd);
    *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return StartResult::kFailed;
  }
  *child = ChildProcess();
  child->pid_ = pid;
  child->errors_fd_ = errors_fd;
  return StartResult::kStarted;
}

StartResult StartedPrograms::Start(const std::vector<std::string>& argv, const ConfirmStart& confirm,
                                   std::string* error, ErrorOutput errors,
                                   const std::vector<std::string>& environment) {
  ChildProcess child;
  const StartResult result = StartProgram(argv, confirm, &child, error, errors, environment);
  if (result != StartResult::kStarted) return result;
  if (last_.running()) earlier_.push_back(std::move(last_));
  last_ = std::move(child);
  return result;
}

void StartedPrograms::Reap() {
  // Polled first: what an ended program wrote is all there to pass on.
  if (last_.running()) last_.Poll();
  last_.PassOnErrors();
  std::erase_if(earlier_, [](ChildProcess& child) {
    const bool ended = child.Poll();
    child.PassOnErrors();
    return ended;
  });
}

}  // namespace tebin::ipc
