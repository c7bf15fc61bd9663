#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tebin/ipc/program.h"
#include "tebin/ipc/socket_dir.h"
#include "tests/support/error_output.h"
#include "tests/support/hidden_proc.h"
#include "tests/support/temp_dir.h"

namespace tebin::ipc {
namespace {

// Restores an environment variable as the test found it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    had_ = std::getenv(name) != nullptr;
    Set(value);
  }
  ~ScopedEnv() { Set(had_ ? saved_.c_str() : nullptr); }
  void Set(const char* value) {
    if (value) ::setenv(name_, value, 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

TEST(IpcProgramTest, RunsArgumentVectorAndReportsExit) {
  struct Case {
    std::vector<std::string> argv;
    int exit_code;
  };
  // Arguments with blanks and quotes arrive unsplit: no shell in between.
  const Case cases[] = {
      {{"/bin/true"}, 0},
      {{"/bin/false"}, 1},
      {{"/usr/bin/test", "a b; rm x", "=", "a b; rm x"}, 0},
      {{"/usr/bin/test", "'a'", "=", "a"}, 1},
      {{"true"}, 0},  // searched on PATH
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0] + " " + std::to_string(c.argv.size()));
    ChildProcess child;
    std::string error;
    ASSERT_EQ(StartProgram(c.argv, nullptr, &child, &error), StartResult::kStarted) << error;
    EXPECT_GT(child.pid(), 0);
    ASSERT_TRUE(child.Wait(10000));
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.exit_code(), c.exit_code);
  }
}

TEST(IpcProgramTest, ConfirmationIsAskedAndCanDecline) {
  std::vector<std::string> shown;
  ChildProcess child;
  std::string error;
  auto decline = [&](const std::vector<std::string>& argv) {
    shown = argv;
    return false;
  };
  EXPECT_EQ(StartProgram({"/bin/true", "x"}, decline, &child, &error), StartResult::kDeclined);
  EXPECT_EQ(shown, (std::vector<std::string>{"/bin/true", "x"}));
  EXPECT_EQ(child.pid(), -1);

  auto accept = [](const std::vector<std::string>&) { return true; };
  ASSERT_EQ(StartProgram({"/bin/true"}, accept, &child, &error), StartResult::kStarted);
  ASSERT_TRUE(child.Wait(10000));
  EXPECT_EQ(child.exit_code(), 0);
}

TEST(IpcProgramTest, BadOrMissingProgramsFailCleanly) {
  tebin::testing::TempDir dir;
  ChildProcess child;
  std::string error;
  EXPECT_EQ(StartProgram({}, nullptr, &child, &error), StartResult::kInvalid);
  EXPECT_EQ(StartProgram({""}, nullptr, &child, &error), StartResult::kInvalid);
  EXPECT_EQ(StartProgram({dir.File("missing")}, nullptr, &child, &error), StartResult::kFailed);
  EXPECT_FALSE(error.empty());
  for (const char* entry : {"", "NAME", "=value"}) {
    EXPECT_EQ(StartProgram({"/bin/true"}, nullptr, &child, &error, ErrorOutput::kShared, {entry}),
              StartResult::kInvalid)
        << entry;
  }
}

// A program gets this program's environment with the entries given set in
// it, a variable both have taking the given value.
TEST(IpcProgramTest, AStartedProgramGetsTheEnvironmentGivenOverThisOne) {
  tebin::testing::TempDir dir;
  ScopedEnv kept("TEBIN_TEST_KEPT", "kept");
  ScopedEnv replaced("TEBIN_TEST_REPLACED", "before");
  ChildProcess child;
  std::string error;
  const std::string script =
      "printf '%s %s %s' \"$TEBIN_TEST_KEPT\" \"$TEBIN_TEST_REPLACED\" \"$TEBIN_TEST_ADDED\" > " + dir.File("seen");
  ASSERT_EQ(StartProgram({"/bin/sh", "-c", script}, nullptr, &child, &error, ErrorOutput::kShared,
                         {"TEBIN_TEST_REPLACED=after", "TEBIN_TEST_ADDED=a=b"}),
            StartResult::kStarted)
      << error;
  ASSERT_TRUE(child.Wait(60000));
  EXPECT_EQ(tebin::testing::ReadFile(dir.File("seen")), "kept after a=b");
}

// Every program kept is reaped once it ends, one started before the last
// and still running at that start included.
TEST(IpcProgramTest, StartedProgramsLeaveNoDefunctProcess) {
  StartedPrograms programs;
  std::string error;
  ASSERT_EQ(programs.Start({"/bin/sleep", "60"}, nullptr, &error), StartResult::kStarted) << error;
  const pid_t earlier = programs.last().pid();
  ASSERT_EQ(programs.Start({"/bin/true"}, nullptr, &error), StartResult::kStarted) << error;
  const pid_t last = programs.last().pid();
  ASSERT_NE(earlier, last);
  ASSERT_EQ(::kill(earlier, SIGTERM), 0);
  auto gone = [](pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(gone(earlier) && gone(last)) && std::chrono::steady_clock::now() < deadline) {
    programs.Reap();
    ::poll(nullptr, 0, 5);
  }
  EXPECT_TRUE(gone(earlier)) << "the earlier program is still there (defunct)";
  EXPECT_TRUE(gone(last)) << "the last program is still there (defunct)";
  // The last keeps its end for its holder to read.
  EXPECT_EQ(programs.last().pid(), last);
  EXPECT_EQ(programs.last().exit_code(), 0);
}

// This program's error output sent to a file while it lives.
using tebin::testing::CreatedFile;
using tebin::testing::ErrorOutputTo;
using tebin::testing::NullDevice;

// Runs `script` in a shell whose error output is watched, to its end.
void RunWatched(const std::string& script, ChildProcess* child) {
  std::string error;
  ASSERT_EQ(StartProgram({"/bin/sh", "-c", script}, nullptr, child, &error, ErrorOutput::kWatched),
            StartResult::kStarted)
      << error;
  ASSERT_TRUE(child->Wait(60000));
}

// A program that fails says why on its error output: what it wrote there is
// read, its last line kept for the user, and passed on to this program's
// own error output for a person at a terminal.
TEST(IpcProgramTest, WatchedErrorOutputIsReadKeptAndPassedOn) {
  tebin::testing::TempDir dir;
  ChildProcess child;
  RunWatched("echo first >&2; echo >&2; printf 'no track in x\r\n \n' >&2; exit 3", &child);
  EXPECT_EQ(child.exit_code(), 3);
  const std::string written = "first\n\nno track in x\r\n \n";
  {
    const ErrorOutputTo to_file(CreatedFile(dir.File("errors")));
    EXPECT_EQ(child.PassOnErrors(), written.size());
  }
  EXPECT_EQ(child.last_error_line(), "no track in x");
  EXPECT_EQ(tebin::testing::ReadFile(dir.File("errors")), written);
  EXPECT_EQ(child.PassOnErrors(), 0u);  // nothing is read twice
}

// A program that writes much to its watched error output is never held up
// waiting for this side to read it.
TEST(IpcProgramTest, WatchedErrorOutputNeverHoldsTheProgram) {
  ChildProcess child;
  std::string error;
  const std::string much = "head -c 300000 /dev/zero | tr '\\0' x >&2; echo >&2; echo last >&2";
  ASSERT_EQ(StartProgram({"/bin/sh", "-c", much}, nullptr, &child, &error, ErrorOutput::kWatched),
            StartResult::kStarted)
      << error;
  ASSERT_TRUE(child.Wait(60000)) << "the program waits for its error output to be read";
  EXPECT_EQ(child.exit_code(), 0);
  const ErrorOutputTo quiet(NullDevice());
  EXPECT_EQ(child.PassOnErrors(), 300000u + 1 + 5);
  EXPECT_EQ(child.last_error_line(), "last");
}

// A "Name:   N kB" line of a /proc file, in bytes; -1 without it.
int64_t ProcBytes(const std::string& file, const std::string& name) {
  const std::string text = tebin::testing::ReadFile(file);
  const size_t at = text.find("\n" + name + ":");
  return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + name.size() + 2) * 1024;
}

// The memory errors could pile up in: this process's own, and the
// system's shared memory (memory files, tmpfs).
int64_t MemoryErrorsCouldTake() {
  return ProcBytes("/proc/self/status", "VmRSS") + ProcBytes("/proc/meminfo", "Shmem");
}

// A program that floods its watched error output, watched as the program
// reaps its children: what was read is not kept, and its last line is
// still there when it ends.
TEST(IpcProgramTest, AFloodOfErrorsIsNotKept) {
  constexpr int64_t kFlood = 200ll << 20;
  ChildProcess child;
  std::string error;
  const std::string flood = "yes 'an error line' | head -c " + std::to_string(kFlood) +
                            " >&2; echo >&2; echo 'the last words' >&2";
  const int64_t before = MemoryErrorsCouldTake();
  ASSERT_EQ(StartProgram({"/bin/sh", "-c", flood}, nullptr, &child, &error, ErrorOutput::kWatched),
            StartResult::kStarted)
      << error;
  const ErrorOutputTo quiet(NullDevice());
  int64_t most = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    ended = child.Poll();
    child.PassOnErrors();
    most = std::max(most, MemoryErrorsCouldTake() - before);
    ::poll(nullptr, 0, 10);
  }
  ASSERT_TRUE(ended);
  EXPECT_LT(most, kFlood / 2) << "the error output read stays in memory";
  EXPECT_EQ(child.last_error_line(), "the last words");
}

// What a child wrote to its watched error output goes on to this program's
// own without waiting: an error output that is a pipe nobody reads, or
// whose reader is gone, drops what it does not take, and this program goes
// on (a write to a pipe without a reader would end it).
TEST(IpcProgramTest, ErrorsArePassedOnWithoutWaitingForAReader) {
  for (const bool reader_gone : {false, true}) {
    SCOPED_TRACE(reader_gone ? "reader gone" : "nobody reads");
    ChildProcess child;
    RunWatched("head -c 1000000 /dev/zero | tr '\\0' x >&2; echo >&2; echo last >&2", &child);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    if (reader_gone) ::close(pipe_fds[0]);
    else ::fcntl(pipe_fds[0], F_SETFL, ::fcntl(pipe_fds[0], F_GETFL) | O_NONBLOCK);
    bool passed_on = false;
    {
      const ErrorOutputTo to_pipe(pipe_fds[1]);
      std::future<void> passing = std::async(std::launch::async, [&child] { child.PassOnErrors(); });
      passed_on = passing.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
      // Let a pass that waits for a reader go.
      char buf[65536];
      while (!reader_gone && passing.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        [[maybe_unused]] ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
      passing.get();
    }
    EXPECT_TRUE(passed_on) << "the pass waited for a reader";
    EXPECT_EQ(child.last_error_line(), "last");
    if (!reader_gone) {
      // A person reading it later sees what was passed on.
      char c;
      EXPECT_EQ(::read(pipe_fds[0], &c, 1), 1);
      ::close(pipe_fds[0]);
    }
  }
}

// Without /proc (a sandbox, a container) what a child wrote still reaches
// a person reading this program's error output through a pipe.
TEST(IpcProgramTest, ErrorsArePassedOnWithoutProc) {
  if (::geteuid() != 0) GTEST_SKIP() << "hiding /proc needs root";
  ChildProcess child;
  RunWatched("echo 'no track in x' >&2", &child);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  {
    const ErrorOutputTo to_pipe(pipe_fds[1]);
    tebin::testing::HiddenProc proc("all of /proc");
    ASSERT_TRUE(proc.hidden()) << proc.why_not();
    EXPECT_EQ(child.PassOnErrors(), 14u);
  }
  char buf[64] = {};
  EXPECT_EQ(::read(pipe_fds[0], buf, sizeof buf), 14);
  EXPECT_STREQ(buf, "no track in x\n");
  ::close(pipe_fds[0]);
}

// A started program seen through /proc, whoever its parent is.
class ProcessView {
 public:
  explicit ProcessView(pid_t pid) : proc_("/proc/" + std::to_string(pid)) {}
  // Ended: gone, or a zombie nobody has reaped yet.
  bool ended() const {
    const std::string stat = tebin::testing::ReadFile(proc_ + "/stat");
    const size_t name_end = stat.rfind(')');
    return name_end == std::string::npos || stat.compare(name_end, 4, ") Z ") == 0;
  }
  // The memory what its error output goes to holds (a memory or tmpfs
  // file; nothing for a pipe), looked at without opening it: opening a
  // pipe here would make this test a reader.
  int64_t ErrorOutputInMemory() const {
    struct stat st;
    return ::stat((proc_ + "/fd/2").c_str(), &st) == 0 ? static_cast<int64_t>(st.st_blocks) * 512 : 0;
  }

 private:
  std::string proc_;
};

// The threads of this process.
int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Lets `holder` go on a thread of its own and waits at most `seconds` for
// it to be gone. A holder still waiting then (its reader waits for the
// child's end) is a failure: the child is killed, which ends that wait, so
// that the test fails instead of hanging; false then. The child, running
// or killed, stays unreaped.
bool LetGoWithin(std::unique_ptr<ChildProcess> holder, int seconds) {
  const pid_t pid = holder->pid();
  std::promise<void> gone;
  std::future<void> went = gone.get_future();
  std::thread letting_go([&holder, &gone] {
    holder.reset();
    gone.set_value();
  });
  const bool gone_in_time = went.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
  if (!gone_in_time) {
    ADD_FAILURE() << "its holder gone, the child's error output is still read: its holder waits for the child";
    ::kill(pid, SIGKILL);
  }
  letting_go.join();
  return gone_in_time;
}

// Waits at most `seconds` for `predicate`.
bool Within(int seconds, const std::function<bool()>& predicate) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::poll(nullptr, 0, 10);
  }
  return true;
}

// A holder that lets a running child go stops reading its error output at
// once: by the time the holder is gone, so is the thread that read it, and
// the child's next write there fails. Each is waited for a bounded time.
TEST(IpcProgramTest, AHolderThatGoesStopsReadingTheErrorsAtOnce) {
  tebin::testing::TempDir dir;
  const std::string go_on = dir.File("go-on"), wrote = dir.File("wrote"), failed = dir.File("failed");
  const int threads_before = ThreadCount();
  auto holder = std::make_unique<ChildProcess>();
  std::string error;
  // The write's failure is its result, not the end of the shell.
  ASSERT_EQ(StartProgram({"/bin/sh", "-c",
                          "trap '' PIPE; echo started >&2; while [ ! -e " + go_on +
                              " ]; do sleep 0.01; done; if echo late >&2; then : > " + wrote + "; else : > " + failed +
                              "; fi; exec sleep 60"},
                         nullptr, holder.get(), &error, ErrorOutput::kWatched),
            StartResult::kStarted)
      << error;
  const pid_t pid = holder->pid();
  EXPECT_TRUE(Within(10, [&holder] {
    const ErrorOutputTo quiet(NullDevice());
    holder->PassOnErrors();
    return holder->last_error_line() == "started";
  }));
  EXPECT_EQ(ThreadCount(), threads_before + 1) << "a thread reads the child's errors";

  if (!LetGoWithin(std::move(holder), 10)) {
    ::waitpid(pid, nullptr, 0);
    return;
  }
  EXPECT_EQ(ThreadCount(), threads_before) << "the thread that read the child's errors is still there";
  tebin::testing::WriteFile(go_on, "");
  EXPECT_TRUE(Within(10, [&] { return std::filesystem::exists(wrote) || std::filesystem::exists(failed); }))
      << "the child did not write";
  EXPECT_TRUE(std::filesystem::exists(failed)) << "the child's write went on into a pipe nobody reads any more";
  EXPECT_FALSE(std::filesystem::exists(wrote));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// How a program stops reading what a child of its writes to its watched
// error output.
enum class ReaderEnd { kGivesTheChildUp, kEnds, kIsKilled };

// Starts `script` with its error output watched by a program that then
// stops reading it as `end` says; returns the child, still running or not.
// The script waits for `go_on` to exist before it runs.
pid_t StartWatchedThenStopReading(const std::string& script, const std::string& go_on, ReaderEnd end) {
  const std::vector<std::string> argv{"/bin/sh", "-c",
                                      "while [ ! -e " + go_on + " ]; do sleep 0.01; done; " + script};
  std::string error;
  if (end == ReaderEnd::kGivesTheChildUp) {
    auto child = std::make_unique<ChildProcess>();
    EXPECT_EQ(StartProgram(argv, nullptr, child.get(), &error, ErrorOutput::kWatched), StartResult::kStarted)
        << error;
    const pid_t pid = child->pid();
    LetGoWithin(std::move(child), 10);  // the holder goes, the child runs on
    return pid;
  }
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t program = ::fork();
  if (program == 0) {
    ::close(fds[0]);
    pid_t started = -1;
    {
      ChildProcess child;
      if (StartProgram(argv, nullptr, &child, &error, ErrorOutput::kWatched) == StartResult::kStarted)
        started = child.pid();
      [[maybe_unused]] ssize_t n = ::write(fds[1], &started, sizeof started);
      if (end == ReaderEnd::kIsKilled) ::pause();
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  pid_t started = -1;
  if (::read(fds[0], &started, sizeof started) != sizeof started) started = -1;
  ::close(fds[0]);
  if (end == ReaderEnd::kIsKilled) ::kill(program, SIGKILL);
  // A program whose end waits for its child's is a failure, not a hang.
  if (!Within(10, [program] { return ::waitpid(program, nullptr, WNOHANG) == program; })) {
    ADD_FAILURE() << "the program's end waits for its child";
    ::kill(started, SIGKILL);
    ::waitpid(program, nullptr, 0);
  }
  return started;
}

// A child that writes errors without end, from a program that no longer
// reads them (it gave the child up, it ended, or it was killed): they pile
// up nowhere, neither where the child's error output goes nor in shared
// memory, and the child is not held up for good: it ends, or its writes
// fail.
TEST(IpcProgramTest, ErrorsNobodyReadsAnyMoreTakeNoMoreMemory) {
  constexpr int64_t kSmall = 2 << 20;
  // Others' work on this machine moves the shared memory too.
  constexpr int64_t kSharedMemoryNoise = 256 << 20;
  const struct {
    const char* name;
    ReaderEnd end;
  } ends[] = {{"given up", ReaderEnd::kGivesTheChildUp},
              {"ended", ReaderEnd::kEnds},
              {"killed", ReaderEnd::kIsKilled}};
  // One that ends when a write fails, one that writes on regardless,
  // leaving a mark when a write fails.
  const auto writers = [](const std::string& failed) {
    return std::vector<std::string>{
        "exec yes an error line >&2",
        "line=$(head -c 4000 /dev/zero | tr '\\0' x); while :; do echo $line >&2 || : > " + failed + "; done"};
  };
  for (const auto& end : ends) {
    tebin::testing::TempDir dir;
    const std::string failed = dir.File("failed");
    for (const std::string& writer : writers(failed)) {
      SCOPED_TRACE(std::string(end.name) + ": " + writer);
      const std::string go_on = dir.File("go-on");
      std::filesystem::remove(go_on);
      std::filesystem::remove(failed);
      const pid_t pid = StartWatchedThenStopReading(writer, go_on, end.end);
      ASSERT_GT(pid, 0);
      const ProcessView child(pid);
      const int64_t shared_before = ProcBytes("/proc/meminfo", "Shmem");
      tebin::testing::WriteFile(go_on, "");
      int64_t most_held = 0, most_shared = 0;
      bool stopped = false;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!stopped && most_held <= kSmall && std::chrono::steady_clock::now() < deadline) {
        most_held = std::max(most_held, child.ErrorOutputInMemory());
        most_shared = std::max(most_shared, ProcBytes("/proc/meminfo", "Shmem") - shared_before);
        stopped = child.ended() || std::filesystem::exists(failed);
        ::poll(nullptr, 0, 10);
      }
      ::kill(pid, SIGKILL);
      if (end.end == ReaderEnd::kGivesTheChildUp) ::waitpid(pid, nullptr, 0);
      EXPECT_LE(most_held, kSmall) << "the errors nobody reads fill memory";
      EXPECT_LE(most_shared, kSharedMemoryNoise) << "the errors nobody reads fill shared memory";
      EXPECT_TRUE(stopped) << "the child waits for a reader that will never come";
    }
  }
}

// A child gets SIGPIPE as a shell gives it, whatever this program does with
// it: one whose errors nobody reads any more ends at its next write there.
TEST(IpcProgramTest, AChildWhoseErrorsNobodyReadsEndsAtItsNextWrite) {
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved), 0);
  tebin::testing::TempDir dir;
  const pid_t pid = StartWatchedThenStopReading("echo late >&2; : > " + dir.File("went-on"), dir.File("go-on"),
                                                ReaderEnd::kGivesTheChildUp);
  ::sigaction(SIGPIPE, &saved, nullptr);
  ASSERT_GT(pid, 0);
  tebin::testing::WriteFile(dir.File("go-on"), "");
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
  EXPECT_FALSE(std::filesystem::exists(dir.File("went-on")));
}

// This program ignores SIGXFSZ; a child gets it as a shell gives it, so one
// that writes past its file size limit ends by the signal as it expects.
TEST(IpcProgramTest, AChildWritingPastItsFileSizeLimitEndsByTheSignal) {
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &saved), 0);
  tebin::testing::TempDir dir;
  ChildProcess child;
  std::string error;
  const StartResult started = StartProgram(
      {"/bin/sh", "-c", "ulimit -f 1 && head -c 8192 /dev/zero > " + dir.File("big")}, nullptr, &child, &error);
  ::sigaction(SIGXFSZ, &saved, nullptr);
  ASSERT_EQ(started, StartResult::kStarted) << error;
  ASSERT_TRUE(child.Wait(10000));
  EXPECT_EQ(child.exit_code(), 128 + SIGXFSZ);
}

TEST(IpcSocketFolderTest, PrivateRuntimeFolderIsUsedOthersAreNot) {
  tebin::testing::TempDir dir;
  std::string folder = dir.path().substr(0, dir.path().size() - 1);
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  ScopedEnv runtime("XDG_RUNTIME_DIR", folder.c_str());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv display("DISPLAY", nullptr);
  std::string error;
  EXPECT_EQ(DefaultSocketFolder(&error), folder);

  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);  // open to others: not ours alone
  std::string fallback = DefaultSocketFolder(&error);
  EXPECT_NE(fallback, folder);
  if (!fallback.empty()) {
    struct stat st;
    ASSERT_EQ(::stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
  }
}

// Each display has a private folder of its own, so that the programs of two
// displays never answer each other; and one, however DISPLAY spells it: the
// screen number, and the host names and protocols that reach this
// machine's server through its local socket, are left out, and the number
// is a number. A named host stays: "localhost:N" is a TCP display, another
// machine's where ssh forwards it. A name that is no display stays as it
// is, made fit for a folder's name.
TEST(IpcSocketFolderTest, EachDisplayHasItsOwnPrivateFolder) {
  tebin::testing::TempDir dir;
  const std::string folder = dir.path().substr(0, dir.path().size() - 1);
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  ScopedEnv runtime("XDG_RUNTIME_DIR", folder.c_str());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv display("DISPLAY", nullptr);
  const std::string long_name = "/run/user/1000/" + std::string(60, 'w') + "/wayland-1";
  struct Case {
    const char* display;
    const char* wayland_display;
    std::string expected;
  } cases[] = {
      {":0", nullptr, folder + "/display-:0"},
      {":1", nullptr, folder + "/display-:1"},
      {":0", "wayland-0", folder + "/display-wayland-0"},
      {nullptr, long_name.c_str(), folder + "/display-" + std::string(22, 'w') + "_wayland-1"},
      {":21", nullptr, folder + "/display-:21"},
      {":21.0", nullptr, folder + "/display-:21"},
      {":21.1", nullptr, folder + "/display-:21"},
      {"unix:21", nullptr, folder + "/display-:21"},
      {"unix:21.0", nullptr, folder + "/display-:21"},
      {"localhost:21", nullptr, folder + "/display-localhost:21"},
      {"localhost:21.0", nullptr, folder + "/display-localhost:21"},
      {"atlante.example:10.0", nullptr, folder + "/display-atlante.example:10"},
      {"[::1]:21.0", nullptr, folder + "/display-[::1]:21"},
      {":021", nullptr, folder + "/display-:21"},
      {":021.0", nullptr, folder + "/display-:21"},
      {"unix/:21", nullptr, folder + "/display-:21"},
      {"local/:21", nullptr, folder + "/display-:21"},
      {"unix/unix:21", nullptr, folder + "/display-:21"},
      {"tcp/localhost:21", nullptr, folder + "/display-localhost:21"},
      {"inet6/[::1]:21", nullptr, folder + "/display-[::1]:21"},
      {"tcp/:21", nullptr, folder + "/display-localhost:21"},
      {"unix/atlante.example:21", nullptr, folder + "/display-unix_atlante.example:21"},
      {"odd", nullptr, folder + "/display-odd"},
      {":x.0", nullptr, folder + "/display-:x.0"},
      {":", nullptr, folder + "/display-:"},
      {":x", nullptr, folder + "/display-:x"},
      {":21.", nullptr, folder + "/display-:21."},
      {":-1", nullptr, folder + "/display-:-1"},
      {":21.0.0", nullptr, folder + "/display-:21.0.0"},
      {"host::21", nullptr, folder + "/display-host::21"},
      {":99999999999999999999", nullptr, folder + "/display-:99999999999999999999"},
      {"/", nullptr, folder + "/display-_"},
      {"", nullptr, folder},
      {":21.0", "wayland-1.0", folder + "/display-wayland-1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display ? c.display : "") + " " + c.expected);
    display.Set(c.display);
    wayland.Set(c.wayland_display);
    std::string error;
    EXPECT_EQ(DefaultSocketFolder(&error), c.expected) << error;
    struct stat st;
    ASSERT_EQ(::stat(c.expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_FALSE(SocketPath(c.expected, "TebinShell").empty()) << "too long for a socket";
  }
}

// Where XDG_RUNTIME_DIR is unset, the runtime folder the login made for the
// user is the user's folder when it is one only the user can open; else the
// fallback in /tmp, as for a runtime folder named that is not.
TEST(IpcSocketFolderTest, TheLoginsRuntimeFolderServesWhereNoneIsNamed) {
  tebin::testing::TempDir root_dir;
  const std::string root = root_dir.path() + "user";
  const std::string login = root + "/" + std::to_string(::getuid());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  const std::string fallback = "/tmp/tebin-" + std::to_string(::getuid());
  tebin::testing::TempDir named_dir;
  const std::string named = named_dir.path().substr(0, named_dir.path().size() - 1);
  ASSERT_EQ(::chmod(named.c_str(), 0700), 0);
  const std::string elsewhere = named_dir.path() + "elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);

  const struct Case {
    const char* name;
    std::function<void()> make;
    const char* xdg;
    std::string expected;
  } cases[] = {
      {"private", [&] { ::mkdir(login.c_str(), 0700); }, nullptr, login},
      {"empty variable", [&] { ::mkdir(login.c_str(), 0700); }, "", login},
      {"open to others", [&] { ::mkdir(login.c_str(), 0755); }, nullptr, fallback},
      {"another user's", [&] { ::mkdir(login.c_str(), 0700), ::chown(login.c_str(), 4321, 4321); }, nullptr,
       fallback},
      {"a link", [&] { ::symlink(elsewhere.c_str(), login.c_str()); }, nullptr, fallback},
      {"missing", [] {}, nullptr, fallback},
      {"named", [&] { ::mkdir(login.c_str(), 0700); }, named.c_str(), named},
  };
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(login);
    c.make();
    runtime.Set(c.xdg);
    std::string error;
    EXPECT_EQ(DefaultSocketFolder(&error, root), c.expected) << error;
  }
}

}  // namespace
}  // namespace tebin::ipc
