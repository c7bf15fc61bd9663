// Starting outside programs: an argument vector handed to posix_spawn, never
// a shell command line. A program named by a data file is shown to the user
// first through the confirmation callback.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tebin::ipc {

// Shown the argument vector; false declines the start.
using ConfirmStart = std::function<bool(const std::vector<std::string>& argv)>;

enum class StartResult { kStarted, kDeclined, kInvalid, kFailed };

// Where a started program's error output goes.
enum class ErrorOutput {
  kShared,   // this program's own
  kWatched,  // kept for this program to read (ChildProcess::PassOnErrors)
};

// Reads a child's watched error output while its ChildProcess holds it.
class ErrorsReader;

class ChildProcess {
 public:
  ChildProcess();
  // Reaps the child if it has ended; a running child is left running, its
  // watched error output read no more (its writes there fail).
  ~ChildProcess();
  ChildProcess(ChildProcess&& o) noexcept;
  ChildProcess& operator=(ChildProcess&& o) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !ended_; }
  // True once the child has ended; exit_code() is then its status (128 +
  // signal number for a killed child).
  bool Poll();
  // Waits at most `timeout_ms` for the end.
  bool Wait(int timeout_ms);
  int exit_code() const { return exit_code_; }

  // A child whose error output is watched: takes what it has written there
  // since the last call, without waiting, and passes it on to this
  // program's own error output, so that a person at a terminal still sees
  // it. Of a flood only its end is kept, as much as the last line needs,
  // and what this program's error output does not take at once is dropped.
  // Returns how many bytes were taken (0 for a child whose output is
  // shared).
  size_t PassOnErrors();
  // The last line, not blank, the child has written to its watched error
  // output by the last PassOnErrors: a program that fails says why there.
  const std::string& last_error_line() const { return last_error_line_; }

 private:
  friend StartResult StartProgram(const std::vector<std::string>&, const ConfirmStart&, ChildProcess*, std::string*,
                                  ErrorOutput, const std::vector<std::string>&);

  pid_t pid_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
  // Reads the pipe the child's error output goes to while this object
  // holds the child; once it goes, nobody reads and the child's writes fail.
  std::unique_ptr<ErrorsReader> errors_;
  std::string partial_line_;
  std::string last_error_line_;
};

// Starts argv[0] (searched on PATH when it has no '/') with the vector as its
// arguments. With a `confirm` callback, it is asked first. kInvalid for an
// empty vector or an empty program name. The program gets this program's
// environment, with the "NAME=value" entries of `environment` set in it.
StartResult StartProgram(const std::vector<std::string>& argv, const ConfirmStart& confirm, ChildProcess* child,
                         std::string* error, ErrorOutput errors = ErrorOutput::kShared,
                         const std::vector<std::string>& environment = {});

// The programs one object started, such as the client or supplier of a
// conversation. Each is reaped by the first Reap() after it ends, so that
// none stays a defunct process while this program runs; one still running
// when the holder goes is left running.
class StartedPrograms {
 public:
  // Starts a program as StartProgram does and keeps it as last().
  StartResult Start(const std::vector<std::string>& argv, const ConfirmStart& confirm, std::string* error,
                    ErrorOutput errors = ErrorOutput::kShared, const std::vector<std::string>& environment = {});
  // The program started last, ended or not (no process before any start).
  ChildProcess& last() { return last_; }
  const ChildProcess& last() const { return last_; }
  // Passes on what the kept programs wrote to their watched error output,
  // then reaps every one that has ended.
  void Reap();

 private:
  ChildProcess last_;
  std::vector<ChildProcess> earlier_;  // still running when a later one started
};

}  // namespace tebin::ipc
