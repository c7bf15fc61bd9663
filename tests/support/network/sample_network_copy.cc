/*
 * Copies a sample network the build made into a temporary folder of the object's own and opens it
 * there, so that a test's changes go to the copy. The constructor sets the folder paths, which
 * Open then relies on.
 */
#include "tests/support/network/sample_network_copy.h"

#include <gtest/gtest.h>

#include "tebin/core/env.h"
#include "tests/support/build_paths.h"

namespace tebin::testing {

namespace {

// The network folder of a map set that names none (`dirOfNet`).
constexpr const char* kNetFolder = "rete/";

}  // namespace

std::string BuiltSampleSet(const std::string& name) { return std::string(TEBIN_SAMPLE_DIR) + "/" + name + "/"; }

SampleNetworkCopy::SampleNetworkCopy(const std::string& name) {
  folders_.main = dir_.path() + "net/";
  folders_.temp = dir_.path() + "tmp/";
  folders_.backup = dir_.path() + "bak/";
  Env::Default()->CreateDir(folders_.backup);
  const std::string built = BuiltSampleSet(name) + kNetFolder;
  if (!Env::Default()->IsDirectory(built)) {
    ADD_FAILURE() << "no built sample network in " << built << " (build the target sample_sets)";
    // The paths in folders_ are already set, so Open can still be called, but nothing has been
    // copied to main.
    return;
  }
  CopyTree(built, folders_.main);
}

int SampleNetworkCopy::Open(CNetDB* db) const {
  return db->Open(folders_.main, folders_.temp, folders_.backup, DefaultStartBudgets(), DefaultMaxBudgets());
}

}  // namespace tebin::testing
