// Transfers of a street's, a locality's or a town's users to another
// element: what moves, and that a refused or failing transfer leaves every
// record as it was.
#include "netdb/edit/zone_transfer.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "netdb/edit/edit_journal.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

class ZoneTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path());
    ASSERT_EQ(testing::OpenNetwork(&db_, net_), 0);
  }
  void TearDown() override { EditJournal::SetFaultHook({}); }

  // Every node, segment and locality record.
  auto Snapshot() {
    std::vector<NodeRecord> nodes;
    std::vector<SegmentRecord> segments;
    std::vector<BoroughRecord> boroughs;
    for (uint32_t id = 1; id <= db_.LastId(kNodeKind); ++id)
      if (NodeRecord r; db_.GetNode(id, &r) == 0) nodes.push_back(r);
    for (uint32_t id = 1; id <= db_.LastId(kSegmentKind); ++id)
      if (SegmentRecord r; db_.GetSegment(id, &r) == 0) segments.push_back(r);
    for (uint32_t id = 1; id <= db_.LastId(kBoroughKind); ++id)
      if (BoroughRecord r; db_.GetBorough(id, &r) == 0) boroughs.push_back(r);
    return std::make_tuple(nodes, segments, boroughs);
  }
  int SegmentsOf(ZoneRef zone, bool street = false) {
    int n = 0;
    for (uint32_t id = 1; id <= db_.LastId(kSegmentKind); ++id)
      if (SegmentRecord r; db_.GetSegment(id, &r) == 0 && (street ? r.street_id : r.up_zone) == zone) ++n;
    return n;
  }

  testing::TempDir dir_;
  testing::SampleNetwork net_;
  CNetDB db_;
};

TEST_F(ZoneTransferTest, TownHandsOverItsSegmentsAndLocalities) {
  const ZoneRef milano = MakeZoneRef(net_.town_milano, ZONE_TOWN);
  const ZoneRef sesto = MakeZoneRef(net_.town_sesto, ZONE_TOWN);
  const int moving = SegmentsOf(milano), staying = SegmentsOf(sesto);
  ASSERT_GT(moving, 0);
  ASSERT_EQ(TransferTown(db_, net_.town_milano, net_.town_sesto), 0);
  EXPECT_EQ(SegmentsOf(milano), 0);
  EXPECT_EQ(SegmentsOf(sesto), moving + staying);
  BoroughRecord brera;
  ASSERT_EQ(db_.GetBorough(net_.borough_brera, &brera), 0);
  EXPECT_EQ(brera.town_id, net_.town_sesto);
  EXPECT_FALSE(db_.IsZoneUsed(ZONE_TOWN, net_.town_milano));
  EXPECT_EQ(db_.DeleteTown(net_.town_milano, true), 0);
}

TEST_F(ZoneTransferTest, LocalitiesOfATransferredTownKeepTheirIndexInOrder) {
  // Equal locality names in three towns: the index orders them by town name
  // (Cinisello-Balsamo, Milano, Sesto San Giovanni). Moving Sesto's to
  // Bergamo puts it first.
  testing::NetworkBuilder b(&db_);
  const uint32_t in_cinisello = b.Borough("Centro", net_.town_cinisello, 33140000, 163730000);
  b.Borough("Centro", net_.town_milano, 33120000, 163650000);
  const uint32_t in_sesto = b.Borough("Centro", net_.town_sesto, 33170000, 163710000);
  ASSERT_EQ(TransferTown(db_, net_.town_sesto, net_.town_bergamo), 0);
  EXPECT_EQ(db_.boroughs().GetTownId(in_sesto), net_.town_bergamo);
  EXPECT_EQ(db_.boroughs().GetTownId(in_cinisello), net_.town_cinisello);
  const uint32_t n = db_.LiveCount(kBoroughKind);
  for (uint32_t i = 1; i < n; ++i) {
    const uint32_t a = db_.NameIndexEntry(NAME_BOROUGHS, i - 1);
    const uint32_t z = db_.NameIndexEntry(NAME_BOROUGHS, i);
    EXPECT_LE(CompareNamePairs(db_.BoroughKeyOf(a), db_.BoroughKeyOf(z)), 0) << "entries " << a << ", " << z;
  }
  uint32_t found = 0;
  ASSERT_EQ(db_.SearchBoroughIndex("Centro", net_.town_bergamo, &found, true), 0);
  EXPECT_EQ(found, in_sesto);
}

TEST_F(ZoneTransferTest, StreetHandsOverItsSegments) {
  const uint32_t from = net_.streets.via_rovigo, to = net_.streets.viale_monza;
  const int moving = SegmentsOf(from, true), staying = SegmentsOf(to, true);
  ASSERT_GT(moving, 0);
  ASSERT_EQ(TransferStreet(db_, from, to), 0);
  EXPECT_EQ(SegmentsOf(from, true), 0);
  EXPECT_EQ(SegmentsOf(to, true), moving + staying);
  EXPECT_FALSE(db_.IsStreetUsed(from));
}

TEST_F(ZoneTransferTest, ARefusedOrFailingTransferChangesNothing) {
  // A locality of the same name in the receiving town refuses the move.
  BoroughRecord twin;
  twin.name = "Brera";
  twin.town_id = net_.town_sesto;
  ASSERT_EQ(db_.AddBorough(&twin), 0);
  const auto before = Snapshot();
  EXPECT_EQ(TransferTown(db_, net_.town_milano, net_.town_sesto), DBERR_NAME_USED);
  EXPECT_TRUE(Snapshot() == before);

  // Ids that name nothing, or the element itself.
  EXPECT_EQ(TransferTown(db_, net_.town_milano, net_.town_milano), DBERR_BAD_UPZONE);
  EXPECT_EQ(TransferBorough(db_, net_.borough_brera, 9999), DBERR_BAD_UPZONE);
  EXPECT_EQ(TransferStreet(db_, 9999, net_.streets.viale_monza), DBERR_BAD_UPZONE);
  EXPECT_TRUE(Snapshot() == before);

  // A write that fails part way through rolls every change back.
  for (int fail_at : {1, 2}) {
    int changes = 0;
    EditJournal::SetFaultHook([&] { return ++changes == fail_at; });
    EXPECT_NE(TransferTown(db_, net_.town_milano, net_.town_cinisello), 0) << fail_at;
    EXPECT_TRUE(Snapshot() == before) << "town, fault at change " << fail_at;
    changes = 0;
    EXPECT_NE(TransferStreet(db_, net_.streets.via_rovigo, net_.streets.viale_monza), 0) << fail_at;
    EditJournal::SetFaultHook({});
    EXPECT_TRUE(Snapshot() == before) << "street, fault at change " << fail_at;
  }
}

}  // namespace
}  // namespace tebin
