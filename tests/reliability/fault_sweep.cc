#include "tests/reliability/fault_sweep.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin::testing {

FileStates Snapshot(const std::vector<std::string>& files) {
  FileStates states;
  for (const std::string& f : files) {
    if (Env::Default()->FileExists(f)) {
      states[f] = ReadFile(f);
    } else {
      states[f] = std::nullopt;
    }
  }
  return states;
}

namespace {

std::string Describe(const FileStates& states, const FileStates& old_states, const FileStates& new_states) {
  std::string out;
  for (const auto& [path, bytes] : states) {
    const char* which = bytes == old_states.at(path) ? "old" : bytes == new_states.at(path) ? "new" : "neither";
    out += ' ' + path.substr(path.find_last_of('/') + 1) + "=" + which;
  }
  return out;
}

bool EachOldOrNew(const FileStates& states, const FileStates& old_states, const FileStates& new_states) {
  for (const auto& [path, bytes] : states) {
    if (bytes != old_states.at(path) && bytes != new_states.at(path)) return false;
  }
  return true;
}

}  // namespace

SweepResult SweepFaults(const FaultedSave& s) {
  SweepResult result;
  s.write_old();
  const FileStates old_states = Snapshot(s.files);
  FaultEnv counter;
  if (!s.save(&counter)) {
    result.faults.push_back("the save fails on a healthy disk");
    return result;
  }
  result.operations = counter.count();
  const FileStates new_states = Snapshot(s.files);
  if (new_states == old_states) result.faults.push_back("a clean save changes nothing");

  for (int n = 1; n <= result.operations; ++n) {
    s.write_old();
    FaultEnv env;
    env.FailAt(n);
    const bool reported = s.save(&env);
    const FileStates states = Snapshot(s.files);
    const std::string where = "operation " + std::to_string(n) + "/" + std::to_string(result.operations) + ":";
    const bool consistent = s.files_independent ? EachOldOrNew(states, old_states, new_states)
                                                : states == old_states || states == new_states;
    if (!consistent) {
      result.faults.push_back(where + " mixed state" + Describe(states, old_states, new_states));
    } else if (reported && states != new_states) {
      result.faults.push_back(where + " reported saved, files unchanged");
    }
    if (s.reopen && !s.reopen()) result.faults.push_back(where + " the files do not reopen");
  }
  return result;
}

void ExpectNoFaults(const SweepResult& result) {
  EXPECT_GT(result.operations, 0);
  for (const std::string& fault : result.faults) ADD_FAILURE() << fault;
}

}  // namespace tebin::testing
