// A new network folder on a disk that fails each operation of its creation
// in turn: the creation says so, and the folder holds no "db.dat" (the file
// that makes it a network) unless every other file is whole.
#include <gtest/gtest.h>

#include "netdb/db/net_db.h"
#include "netdb/db/network_create.h"
#include "tests/reliability/fault_sweep.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

TEST(NetworkCreateFaults, ANetworkExistsOnlyWhenItsCreationSucceeded) {
  TempDir dir;
  const std::string folder = dir.File("net/");
  ExpectNoFaults(SweepFaults({
      .files = {folder + "db.dat"},
      .write_old = [&] { Env::Default()->RemoveFile(folder + "db.dat"); },
      .save =
          [&](Env* env) {
            return CreateNetworkFolder(env, folder, TestHeader(7, 3, 1, 0), DefaultNetworkLayout(0)) == DBERR_OK;
          },
      .reopen =
          [&] {
            if (!Env::Default()->FileExists(folder + "db.dat")) return true;
            CNetDB db;
            return db.Open(folder, dir.File("tmp/"), dir.File("bak/"), DefaultStartBudgets(), DefaultMaxBudgets()) ==
                       DBERR_OK &&
                   db.Close() == DBERR_OK;
          },
  }));
}

}  // namespace
}  // namespace tebin::testing
