// A private, writable copy of the road network of a sample map set the
// build makes (tools/make_sample_set: the set's update file applied to an
// empty network by the program's own importer). Tests on real data start
// from it: copying the folder takes milliseconds, importing the update file
// again takes seconds under the sanitizers, and every test process runs it.
//
//   SampleNetworkCopy copy("liechtenstein");   // removed with the object
//   CNetDB db;
//   ASSERT_EQ(copy.Open(&db), 0);
//
// The sample networks have no segment Priority field (the default layout
// defines none).
// Linking test_network is enough: the library depends on the sets' target.
#pragma once

#include <string>

#include "netdb/db/net_db.h"
#include "netdb/db/network_seed.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {

// The folder of the built sample map set `name`, ending with '/'.
std::string BuiltSampleSet(const std::string& name);

class SampleNetworkCopy {
 public:
  // Copies the network folder of the built set `name`; a missing set is a
  // test failure (the build target sample_sets makes it).
  explicit SampleNetworkCopy(const std::string& name);
  SampleNetworkCopy(const SampleNetworkCopy&) = delete;
  SampleNetworkCopy& operator=(const SampleNetworkCopy&) = delete;

  // Main, temporary and backup folders of the copy.
  const NetworkFolders& folders() const { return folders_; }
  // Opens the copy with the default budgets; the CNetDB::Open code (an
  // error when there was nothing to copy).
  int Open(CNetDB* db) const;

 private:
  TempDir dir_;
  NetworkFolders folders_;
};

}  // namespace tebin::testing
