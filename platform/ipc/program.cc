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
// at most this much, its end, is read: the last line lies there, and a
// person at a terminal needs no more of a flood.
constexpr off_t kMaxErrorsRead = 64 * 1024;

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
      errors_read_(o.errors_read_),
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
    errors_read_ = o.errors_read_;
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
  struct stat st;
  if (::fstat(errors_fd_, &st) != 0 || st.st_size <= errors_read_) return 0;
  const off_t end = st.st_size;
  const size_t taken = static_cast<size_t>(end - errors_read_);
  off_t from = errors_read_;
  if (end - from > kMaxErrorsRead) {
    from = end - kMaxErrorsRead;
    partial_line_.clear();  // its start is among what is skipped
  }
  std::string text(static_cast<size_t>(end - from), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(errors_fd_, text.data() + got, text.size() - got, from + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  errors_read_ = end;
  // What is read goes from memory; the child writes on past it.
  ::fallocate(errors_fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, end);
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
                         std::string* error, ErrorOutput errors) {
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
  // Without a memory file for it, the error output stays shared: the
  // program still starts.
  const int errors_fd = errors == ErrorOutput::kWatched ? ::memfd_create("program-errors", MFD_CLOEXEC) : -1;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (errors_fd >= 0) ::posix_spawn_file_actions_adddup2(&actions, errors_fd, STDERR_FILENO);
  pid_t pid = -1;
  const bool search = argv[0].find('/') == std::string::npos;
  int rc = search ? ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                  : ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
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
                                   std::string* error, ErrorOutput errors) {
  ChildProcess child;
  const StartResult result = StartProgram(argv, confirm, &child, error, errors);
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
