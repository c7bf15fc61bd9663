#include "tests/route/liechtenstein_net.h"

#include <gtest/gtest.h>

#include "tests/support/network/sample_network_copy.h"

namespace tebin::testing {

CNetDB* LiechtensteinNetwork() {
  // Kept for the whole program: the network and its folder outlive every test.
  static SampleNetworkCopy* copy = nullptr;
  static CNetDB* db = nullptr;
  if (copy == nullptr) {
    copy = new SampleNetworkCopy("liechtenstein");
    db = new CNetDB();
    EXPECT_EQ(copy->Open(db), 0);
    EXPECT_EQ(db->LiveCount(kNodeKind), 4708u);
    EXPECT_EQ(db->LiveCount(kSegmentKind), 5415u);
  }
  return db->is_open() ? db : nullptr;
}

RouteStop LiechtensteinStop(uint32_t node) {
  RouteStop s;
  CNetDB* db = LiechtensteinNetwork();
  if (db == nullptr) return s;
  s.networkId = db->network_id();
  s.nodeId = node;
  s.segmentId = db->nodes().GetSegment(node, 0);
  return s;
}

}  // namespace tebin::testing
