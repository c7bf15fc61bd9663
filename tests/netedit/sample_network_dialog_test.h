// Fixture of the network editing windows: the shared dialog fixture plus
// the sample network, open, and element names over numbered road types.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "netdb/naming/element_names.h"
#include "tests/support/dialog_test.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {

// Road type names "T<n>" and abbreviations "A<n>".
inline RoadTypeNames TypeNames() {
  RoadTypeNames t;
  for (int i = 0; i < kRoadTypeCount; ++i) {
    t.full[i] = 'T' + std::to_string(i);
    t.abbreviation[i] = 'A' + std::to_string(i);
  }
  return t;
}

class SampleNetworkDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    net_ = BuildSampleNetwork(dir_.path());
    ASSERT_EQ(OpenNetwork(&db_, net_), 0);
    names_ = std::make_unique<ElementNames>(db_, TypeNames());
  }

  TempDir dir_;
  SampleNetwork net_;
  CNetDB db_;
  std::unique_ptr<ElementNames> names_;
};

}  // namespace tebin::testing
