// Runs a save on a disk that fails each of the save's file operations in
// turn and checks, after each, what a reopen would find: the files exactly
// as they were before the save or exactly as a clean save leaves them, never
// a mixture, and never the old state when the save reported success.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fault_env.h"

namespace tebin::testing {

struct FaultedSave {
  // The files the save replaces; a missing file is part of a state too.
  std::vector<std::string> files;
  // Puts the old state on a healthy disk (called before every run).
  std::function<void()> write_old;
  // The save under test through `env`; true when it reports success.
  std::function<bool(Env* env)> save;
  // Optional: reopens the files with the program's own reader (healthy disk).
  std::function<bool()> reopen = nullptr;
  // Files the program reads on their own (settings of different owners):
  // each must be old or new, not necessarily all together.
  bool files_independent = false;
};

struct SweepResult {
  int operations = 0;                // counted file operations of a clean save
  std::vector<std::string> faults;   // one line per failed operation that broke the rule
};

// Fails operation 1, 2, ... of the save until every one has been failed once.
SweepResult SweepFaults(const FaultedSave& save);
// A test failure for each fault of the sweep, and for a save that did nothing.
void ExpectNoFaults(const SweepResult& result);

// The bytes of each file, or nullopt when it is missing.
using FileStates = std::map<std::string, std::optional<std::string>>;
FileStates Snapshot(const std::vector<std::string>& files);

}  // namespace tebin::testing
