#include "tebin/ipc/program.h"

#include <errno.h>
#include <limits.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace tebin::ipc {

namespace {

// A longer line of a program's error output is kept by its end.
constexpr size_t kMaxErrorLine = 1000;
// Of what a program wrote to its watched error output since the last look,
// at most this much, its end, is kept and passed on: the last line lies
// there, and a person at a terminal needs no more of a flood.
constexpr size_t kMaxErrorsKept = 64 * 1024;
// A look from the window thread reads at most this much of the pipe, so
// that a child that writes without end never holds the window up.
constexpr size_t kMaxErrorsReadByALook = 1 << 20;
constexpr int kErrorsPipeSize = 1 << 20;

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
  // Without /proc (a container, a sandbox) the shared descriptor is written
  // only while it takes a pipe's atomic share at once, which never waits.
  bool only_what_fits_at_once = false;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      fd = STDERR_FILENO;
      only_what_fits_at_once = true;
    }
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
    size_t size = text.size();
    if (only_what_fits_at_once) {
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) break;
      size = std::min<size_t>(size, PIPE_BUF);
    }
    const ssize_t n = ::write(fd, text.data(), size);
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

// The last kMaxErrorsKept bytes of what was added since the last Take.
class ErrorsTail {
 public:
  void Add(std::string_view bytes) {
    added_ += bytes.size();
    if (bytes.size() > ring_.size()) bytes.remove_prefix(bytes.size() - ring_.size());
    while (!bytes.empty()) {
      const size_t n = std::min(bytes.size(), ring_.size() - end_);
      std::memcpy(ring_.data() + end_, bytes.data(), n);
      end_ = (end_ + n) % ring_.size();
      held_ = std::min(ring_.size(), held_ + n);
      bytes.remove_prefix(n);
    }
  }
  // What is held, oldest first; `added` is how much was added in all:
  // where that is more, the start was dropped.
  std::string Take(size_t* added) {
    const size_t start = (end_ + ring_.size() - held_) % ring_.size();
    const size_t first = std::min(held_, ring_.size() - start);
    std::string text(ring_.data() + start, first);
    text.append(ring_.data(), held_ - first);
    *added = std::exchange(added_, 0);
    held_ = 0;
    return text;
  }

 private:
  std::array<char, kMaxErrorsKept> ring_;
  size_t end_ = 0;   // where the next byte goes
  size_t held_ = 0;  // bytes before end_, round the ring
  size_t added_ = 0;
};

// Drains the read end of the pipe a child's error output goes to, on a
// thread of its own, so that the child never waits for the window thread;
// of what it reads it keeps the tail. Going, it stops the thread and closes
// the read end: the child's later writes fail, and nothing piles up.
class ErrorsReader {
 public:
  // Takes `read_end`, non-blocking; nullptr when no thread can be had.
  static std::unique_ptr<ErrorsReader> Start(int read_end) {
    const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0) {
      ::close(read_end);
      return nullptr;
    }
    std::unique_ptr<ErrorsReader> reader(new ErrorsReader(read_end, stop));
    try {
      reader->thread_ = std::thread(&ErrorsReader::Run, reader.get());
    } catch (const std::system_error&) {
      return nullptr;
    }
    return reader;
  }
  ~ErrorsReader() {
    if (thread_.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = ::write(stop_fd_, &one, sizeof one);
      thread_.join();
    }
    ::close(stop_fd_);
    ::close(fd_);
  }
  ErrorsReader(const ErrorsReader&) = delete;
  ErrorsReader& operator=(const ErrorsReader&) = delete;

  // What was written since the last call, its tail (see ErrorsTail::Take).
  // What lies in the pipe now is read first, without waiting: a child seen
  // ended has all it wrote taken.
  std::string Take(size_t* written) {
    const std::lock_guard lock(mutex_);
    ReadAvailable(kMaxErrorsReadByALook);
    return tail_.Take(written);
  }

 private:
  ErrorsReader(int read_end, int stop) : fd_(read_end), stop_fd_(stop) {}

  void Run() {
    pollfd fds[] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    while (true) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      const std::lock_guard lock(mutex_);
      if (!ReadAvailable(kMaxErrorsKept)) return;
    }
  }
  // Reads up to about `most` bytes into the tail; false once the pipe has
  // ended (every write end closed) or failed.
  // REQUIRES: mutex_ held.
  bool ReadAvailable(size_t most) {
    for (size_t got = 0; !ended_ && got < most;) {
      const ssize_t n = ::read(fd_, chunk_.data(), chunk_.size());
      if (n > 0) {
        tail_.Add(std::string_view(chunk_.data(), static_cast<size_t>(n)));
        got += static_cast<size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        break;
      } else if (!(n < 0 && errno == EINTR)) {
        ended_ = true;
      }
    }
    return !ended_;
  }

  const int fd_;
  const int stop_fd_;  // an eventfd: written once, it ends the thread
  std::mutex mutex_;
  ErrorsTail tail_;
  std::array<char, 64 * 1024> chunk_;
  bool ended_ = false;
  std::thread thread_;
};

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess() {
  if (running()) Poll();
}

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)),
      ended_(o.ended_),
      exit_code_(o.exit_code_),
      errors_(std::move(o.errors_)),
      partial_line_(std::move(o.partial_line_)),
      last_error_line_(std::move(o.last_error_line_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
  if (this != &o) {
    if (running()) Poll();
    pid_ = std::exchange(o.pid_, -1);
    ended_ = o.ended_;
    exit_code_ = o.exit_code_;
    errors_ = std::move(o.errors_);
    partial_line_ = std::move(o.partial_line_);
    last_error_line_ = std::move(o.last_error_line_);
  }
  return *this;
}

size_t ChildProcess::PassOnErrors() {
  if (!errors_) return 0;
  size_t taken = 0;
  std::string text = errors_->Take(&taken);
  if (taken > text.size()) partial_line_.clear();  // its start is among what is dropped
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
  // Without a pipe and a reader for it, the error output stays shared:
  // the program still starts.
  int errors_pipe[2] = {-1, -1};
  std::unique_ptr<ErrorsReader> errors_reader;
  if (errors == ErrorOutput::kWatched && ::pipe2(errors_pipe, O_CLOEXEC) == 0) {
    ::fcntl(errors_pipe[0], F_SETFL, O_NONBLOCK);
    // Room for a burst while the reader is not running; as it was made
    // where the system allows no more.
    ::fcntl(errors_pipe[0], F_SETPIPE_SZ, kErrorsPipeSize);
    errors_reader = ErrorsReader::Start(errors_pipe[0]);
    if (!errors_reader) {
      ::close(errors_pipe[1]);
      errors_pipe[1] = -1;
    }
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (errors_pipe[1] >= 0) ::posix_spawn_file_actions_adddup2(&actions, errors_pipe[1], STDERR_FILENO);
  // The child takes SIGPIPE and SIGXFSZ as a shell would give them,
  // whatever this program does with them: a child whose errors nobody reads
  // any more ends at its next write there unless it chose to ignore the
  // signal, and one that writes past a file size limit ends as it expects.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigaddset(&pipe_signal, SIGXFSZ);
  ::posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const bool search = argv[0].find('/') == std::string::npos;
  int rc = search ? ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data())
                  : ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  // The child holds the write end now; with none left here, the reader
  // sees the pipe end when the child's last holder goes.
  if (errors_pipe[1] >= 0) ::close(errors_pipe[1]);
  if (rc != 0) {
    *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return StartResult::kFailed;
  }
  *child = ChildProcess();
  child->pid_ = pid;
  child->errors_ = std::move(errors_reader);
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
