// Record operations: id hand-out, validation codes, the name indexes kept
// by add/modify/delete, in-use tests and the derived town data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "netdb/db/net_db.h"
#include "tests/support/fault_env.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

using testing::OpenNetwork;
using testing::SampleNetwork;
using testing::TempDir;

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path());
    ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  }
  uint32_t AddStreet(const std::string& name, uint8_t type = 1) {
    StreetRecord s;
    s.name = name;
    s.type = type;
    EXPECT_EQ(db_.AddStreet(&s), 0);
    return s.id;
  }
  // The names of the street index in order.
  std::vector<std::string> StreetOrder() {
    std::vector<std::string> out;
    uint32_t n = 0;
    db_.GetStreetCount(&n);
    for (uint32_t i = 0; i < n; ++i) out.push_back(db_.streets().GetName(db_.NameIndexEntry(NAME_STREETS, i)));
    return out;
  }

  TempDir dir_;
  SampleNetwork net_;
  CNetDB db_;
};

TEST_F(RecordsTest, ClosedNetworkAnswersNotOpen) {
  CNetDB closed;
  StreetRecord s;
  s.name = "x";
  NodeRecord n;
  uint32_t id;
  uint16_t w;
  EXPECT_EQ(closed.AddStreet(&s), DBERR_NOT_OPEN);
  EXPECT_EQ(closed.ModifyStreet(s), DBERR_NOT_OPEN);
  EXPECT_EQ(closed.DeleteStreet(1, false), DBERR_NOT_OPEN);
  EXPECT_EQ(closed.GetNode(1, &n), DBERR_NOT_OPEN);
  EXPECT_EQ(closed.SearchStreetIndex("x", 0, &id, true), DBERR_NOT_OPEN);
  EXPECT_EQ(closed.GetNationCount(&w), DBERR_NOT_OPEN);
  EXPECT_EQ(closed.Save(), DBERR_NOT_OPEN);
}

TEST_F(RecordsTest, DeletedIdsComeBackLastDeletedFirst) {
  uint32_t last = 0;
  db_.GetStreetCount(&last);
  uint32_t a = AddStreet("Via A");
  uint32_t b = AddStreet("Via B");
  ASSERT_EQ(db_.DeleteStreet(a, false), 0);
  ASSERT_EQ(db_.DeleteStreet(b, false), 0);
  EXPECT_EQ(db_.LastId(kStreetKind) - db_.TotDel(kStreetKind), last);
  EXPECT_EQ(AddStreet("Via C"), b);
  EXPECT_EQ(AddStreet("Via D"), a);
  uint32_t e = AddStreet("Via E");
  EXPECT_EQ(e, b + 1);
  EXPECT_EQ(db_.LastId(kStreetKind), b + 1);
  // Deleting what is already deleted changes nothing.
  ASSERT_EQ(db_.DeleteStreet(a, false), 0);
  const uint32_t totdel = db_.TotDel(kStreetKind);
  EXPECT_EQ(db_.DeleteStreet(a, false), DBERR_USED_BY_SEGMENT);
  EXPECT_EQ(db_.TotDel(kStreetKind), totdel);
}

TEST_F(RecordsTest, NodeIdsAreNeverReused) {
  uint32_t first = db_.NewNodeId();
  ASSERT_NE(first, 0u);
  NodeRecord n;
  ASSERT_EQ(db_.nodes().WriteRecord(first, &n), 0);
  db_.ReserveDeletion(kNodeKind);
  db_.nodes().DeleteRecord(first);
  db_.RecordDeletedId(kNodeKind, first);
  EXPECT_EQ(db_.NewNodeId(), first + 1);
  uint32_t live = 0;
  db_.GetNodeCount(&live);
  EXPECT_EQ(live, 17u);  // LastID 18 (16 sample nodes + 2) minus 1 deleted
}

TEST_F(RecordsTest, ShapePointDeletesAreBoundedAndNeverRecordedTwice) {
  std::vector<SegPointRecord> chain;
  ASSERT_TRUE(db_.GetSegmentPoints(net_.segments[0], &chain));
  ASSERT_EQ(chain.size(), 2u);
  // A loop: the last point leads back to the first.
  db_.points().SetNext(chain[1].id, chain[0].id);
  EXPECT_FALSE(db_.GetSegmentPoints(net_.segments[0], &chain));
  const uint32_t before = db_.TotDel(kSegPointKind);
  EXPECT_EQ(db_.DeleteSegPoint(chain[0].id, true), DBERR_BAD_POINT_ID);
  EXPECT_EQ(db_.TotDel(kSegPointKind), before + 2);
  EXPECT_EQ(db_.DeleteSegPoint(chain[0].id, true), DBERR_USED_BY_SEGMENT);
  EXPECT_EQ(db_.DeleteSegPoint(chain[1].id, false), DBERR_USED_BY_SEGMENT);
  EXPECT_EQ(db_.TotDel(kSegPointKind), before + 2);
  // Reading a deleted point inside 1..LastID is not refused.
  SegPointRecord p;
  EXPECT_EQ(db_.GetSegPoint(chain[0].id, &p), 0);
  EXPECT_EQ(db_.GetSegPoint(db_.LastId(kSegPointKind) + 1, &p), DBERR_USED_BY_SEGMENT);
}

TEST_F(RecordsTest, LongChainsAreDeletedWithoutRecursion) {
  uint32_t next = 0;
  for (int i = 0; i < 20000; ++i) {
    SegPointRecord p{0, i, i, next};
    ASSERT_EQ(db_.AddSegPoint(&p), 0);
    next = p.id;
  }
  const uint32_t before = db_.TotDel(kSegPointKind);
  EXPECT_EQ(db_.DeleteSegPoint(next, true), 0);
  EXPECT_EQ(db_.TotDel(kSegPointKind), before + 20000);
}

TEST_F(RecordsTest, SegmentValidationCodes) {
  SegmentRecord good;
  db_.segments().ReadRecord(net_.segments[2], &good);
  ASSERT_EQ(db_.ValidateSegment(good, true, true), 0);
  struct Case {
    const char* name;
    std::function<void(SegmentRecord*)> change;
    int code;
  };
  const Case cases[] = {
      {"unknown id", [](SegmentRecord* r) { r->id = 999; }, DBERR_USED_BY_SEGMENT},
      {"end node missing", [](SegmentRecord* r) { r->node2 = 999; }, DBERR_BAD_NODE_ID},
      {"end node without the segment", [this](SegmentRecord* r) { r->node2 = net_.nodes[9]; }, DBERR_BAD_NODE_ID},
      {"shape point beyond LastID", [](SegmentRecord* r) { r->point_id = 99999; }, DBERR_BAD_POINT_ID},
      {"street missing", [](SegmentRecord* r) { r->street_id = 999; }, DBERR_BAD_STREET_ID},
      {"zone of type 9", [](SegmentRecord* r) { r->up_zone = MakeZoneRef(1, 9); }, DBERR_BAD_UPZONE},
      {"town missing", [](SegmentRecord* r) { r->up_zone = MakeZoneRef(99, ZONE_TOWN); }, DBERR_BAD_UPZONE},
      {"way 3", [](SegmentRecord* r) { r->class_byte = MakeClassByte(3, 3, 1); }, DBERR_BAD_WAY},
      {"level 14", [](SegmentRecord* r) { r->class_byte = MakeClassByte(3, 0, 14); }, DBERR_BAD_LEVEL},
      {"priority 12", [](SegmentRecord* r) { r->priority = 12; }, DBERR_BAD_PRIORITY},
      {"odd first even number", [](SegmentRecord* r) { r->even_first = 3; }, DBERR_BAD_CIVIC},
      {"even 0 to 10", [](SegmentRecord* r) { r->even_first = 0; }, DBERR_BAD_CIVIC},
      {"odd 3 to 1", [](SegmentRecord* r) { r->odd_first = 3; r->odd_last = 1; }, DBERR_BAD_CIVIC},
      {"even odd last", [](SegmentRecord* r) { r->odd_last = 8; }, DBERR_BAD_CIVIC},
  };
  for (const Case& c : cases) {
    SegmentRecord r = good;
    c.change(&r);
    EXPECT_EQ(db_.ValidateSegment(r, true, true), c.code) << c.name;
  }
  SegmentRecord r = good;
  r.even_first = 2;
  r.even_last = 10;
  r.odd_first = r.odd_last = 0;
  r.class_byte = MakeClassByte(3, 2, 13);
  r.priority = 11;
  EXPECT_EQ(db_.ValidateSegment(r, true, true), 0);
}

TEST_F(RecordsTest, NodeValidationCodes) {
  NodeRecord good;
  db_.nodes().ReadRecord(net_.nodes[5], &good);
  ASSERT_EQ(db_.ValidateNode(good, true, true), 0);
  NodeRecord r = good;
  r.id = 999;
  EXPECT_EQ(db_.ValidateNode(r, true, false), DBERR_USED_BY_SEGMENT);
  r = good;
  r.segments[5] = net_.segments[9];
  EXPECT_EQ(db_.ValidateNode(r, true, true), DBERR_BAD_SEGMENT_ID);
  EXPECT_EQ(db_.ValidateNode(r, true, false), 0);
  r = good;
  r.signs[2] = 4;
  EXPECT_EQ(db_.ValidateNode(r, true, true), DBERR_BAD_SIGN);
  r = good;
  r.up_zone = MakeZoneRef(1, 9);
  EXPECT_TRUE(db_.IsValidZoneRef(r.up_zone));
  EXPECT_EQ(db_.ValidateNode(r, true, true), DBERR_BAD_UPZONE);
  r = good;
  r.street_id = 999;
  EXPECT_EQ(db_.ValidateNode(r, true, true), DBERR_BAD_STREET_ID);
}

TEST_F(RecordsTest, ZoneValidationCodes) {
  TownRecord town;
  db_.towns().ReadRecord(net_.town_sesto, &town);
  struct Case {
    const char* name;
    std::function<void(TownRecord*)> change;
    int code;
  };
  const Case cases[] = {
      {"empty name", [](TownRecord* r) { r->name.clear(); }, DBERR_EMPTY_NAME},
      {"shire missing", [](TownRecord* r) { r->shire_id = 77; }, DBERR_BAD_UPZONE},
      {"position outside its rectangle",
       [](TownRecord* r) { r->rect = GeoRect{r->longitude + 1, r->latitude + 5, r->longitude + 5, r->latitude}; },
       DBERR_BAD_RECT},
      {"level 5", [](TownRecord* r) { r->level = 5; }, DBERR_BAD_TOWN_LEVEL},
      {"population below core", [](TownRecord* r) { r->core_population = r->population + 1; },
       DBERR_BAD_POPULATION},
      {"name of another town of the shire", [](TownRecord* r) { r->name = "MILANO"; }, DBERR_NAME_USED},
  };
  for (const Case& c : cases) {
    TownRecord r = town;
    c.change(&r);
    EXPECT_EQ(db_.ValidateTown(r, true), c.code) << c.name;
  }
  TownRecord r = town;
  r.level = 4;
  r.core_population = r.population;
  r.rect = GeoRect{r.longitude, r.latitude, r.longitude, r.latitude};  // edges included
  EXPECT_EQ(db_.ValidateTown(r, true), 0);

  StreetRecord street;
  street.name = "Via X";
  street.type = 44;
  EXPECT_EQ(db_.ValidateStreet(street, false), DBERR_BAD_STREET_TYPE);
  BoroughRecord borough;
  borough.name = "Orfano";
  EXPECT_EQ(db_.ValidateBorough(borough, false), DBERR_BAD_UPZONE);
  StateRecord state;
  state.name = "Stato";
  state.nation_id = 9;
  EXPECT_EQ(db_.ValidateState(state, false), DBERR_BAD_UPZONE);
  ShireRecord shire;
  shire.name = "P";
  shire.up_zone = MakeZoneRef(1, 8);
  EXPECT_EQ(db_.ValidateShire(shire, false), DBERR_BAD_UPZONE);
}

TEST_F(RecordsTest, RenamingToTheSameNameInOtherLettersIsNotADuplicate) {
  ShireRecord shire;
  ASSERT_EQ(db_.GetShire(net_.shire_bergamo, &shire), 0);
  shire.name = "BERGAMO";
  bool changed = true;
  EXPECT_EQ(db_.ValidateShire(shire, true, &changed), 0);
  EXPECT_FALSE(changed);
  EXPECT_EQ(db_.ModifyShire(shire), 0);
  shire.name = "milano";
  EXPECT_EQ(db_.ModifyShire(shire), DBERR_NAME_USED);
}

TEST_F(RecordsTest, BoroughNamesAreUniqueWithinTheirTown) {
  BoroughRecord b;
  b.name = "Brera";
  b.town_id = net_.town_bergamo;
  b.longitude = b.latitude = kNoPosition;
  EXPECT_EQ(db_.AddBorough(&b), 0);
  b.town_id = net_.town_milano;
  EXPECT_EQ(db_.AddBorough(&b), DBERR_NAME_USED);
  uint32_t id = 0;
  db_.SearchBoroughIndex("brera", net_.town_bergamo, &id, true);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, net_.borough_brera);
  db_.SearchBoroughIndex("brera", net_.town_milano, &id, true);
  EXPECT_EQ(id, net_.borough_brera);
  // By the town's name: exact, then with the beginning of the town's name.
  const uint32_t in_bergamo = b.id;
  ASSERT_EQ(db_.SearchBoroughIndexByTownName("Brera", "BERGAMO", &id, true), 0);
  EXPECT_EQ(id, in_bergamo);
  ASSERT_EQ(db_.SearchBoroughIndexByTownName("Brera", "Mil", &id, true), 0);
  EXPECT_EQ(id, 0u);
  ASSERT_EQ(db_.SearchBoroughIndexByTownName("Brera", "Mil", &id, false), 0);
  EXPECT_EQ(id, net_.borough_brera);
}

TEST_F(RecordsTest, StreetIndexFollowsAddsRenamesAndDeletes) {
  std::vector<std::string> order = StreetOrder();
  ASSERT_EQ(order.size(), 8u);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LE(CompareNames(order[i - 1], order[i]), 0) << i;
  uint32_t id = AddStreet("VIA ROMA", 6);  // between the types 5 and 7
  uint32_t pos = db_.LastInsertPosition(NAME_STREETS);
  EXPECT_EQ(db_.NameIndexEntry(NAME_STREETS, pos - 1), net_.streets.via_roma_5);
  EXPECT_EQ(db_.NameIndexEntry(NAME_STREETS, pos), id);
  EXPECT_EQ(db_.NameIndexEntry(NAME_STREETS, pos + 1), net_.streets.via_roma_7);
  StreetRecord dup;
  dup.name = "via roma";
  dup.type = 5;
  EXPECT_EQ(db_.AddStreet(&dup), DBERR_NAME_USED);
  // Prefix search: the leftmost "Via Ro..." whatever the type.
  uint32_t found = 0;
  db_.SearchStreetIndex("via ro", 0, &found, false);
  EXPECT_EQ(db_.streets().GetName(found), "Via Roma");
  db_.SearchStreetIndex("Vico Lungo", 12, &found, true);
  EXPECT_EQ(found, net_.streets.vico_lungo);
  db_.SearchStreetIndex("STRASSE SUD", 0, &found, true);
  EXPECT_EQ(found, net_.streets.strasse);
  db_.SearchStreetIndex("Via Roma", 3, &found, false);  // type 5 is two above: no prefix
  EXPECT_EQ(found, 0u);

  StreetRecord s;
  db_.GetStreet(id, &s);
  s.name = "Abbazia";
  ASSERT_EQ(db_.ModifyStreet(s), 0);
  EXPECT_EQ(db_.NameIndexEntry(NAME_STREETS, 0), id);
  ASSERT_EQ(db_.DeleteStreet(id, true), 0);
  order = StreetOrder();
  EXPECT_EQ(order.size(), 8u);
  EXPECT_EQ(order.front(), "Corso Sant'Agostino");
  // A street in use is refused with the check, deleted without it.
  EXPECT_EQ(db_.DeleteStreet(net_.streets.via_roma_5, true), DBERR_IN_USE);
  EXPECT_EQ(db_.DeleteStreet(net_.streets.via_roma_5, false), 0);
}

TEST_F(RecordsTest, ZonesInUseAreRefusedWithTheCheck) {
  EXPECT_EQ(db_.DeleteTown(net_.town_bergamo, true), DBERR_IN_USE);  // its borough
  EXPECT_EQ(db_.DeleteShire(net_.shire_milano, true), DBERR_IN_USE);
  EXPECT_EQ(db_.DeleteNation(net_.nation, true), DBERR_IN_USE);
  EXPECT_EQ(db_.DeleteCounty(net_.county, true), DBERR_IN_USE);
  EXPECT_EQ(db_.DeleteBorough(net_.borough_brera, true), DBERR_IN_USE);  // segments lie in it
  EXPECT_EQ(db_.DeleteBorough(net_.borough_citta_alta, true), 0);
  EXPECT_EQ(db_.DeleteTown(net_.town_bergamo, true), 0);
  uint16_t n = 0;
  db_.GetShireCount(&n);
  EXPECT_EQ(n, 2);
}

TEST_F(RecordsTest, TownsAreFoundByExactNameOnly) {
  EXPECT_EQ(db_.ScanTownsByName("Bergamo"), net_.town_bergamo);
  EXPECT_EQ(db_.ScanTownsByName("bergamo"), 0u);
}

TEST_F(RecordsTest, TownCentresAreTheMeanOfTheirSegments) {
  ASSERT_TRUE(db_.RecomputeTownCentres());
  // Milano (level 3) counts its own segments and those of Brera.
  int64_t sum_lon = 0, sum_lat = 0, count = 0;
  for (uint32_t s : net_.segments) {
    uint32_t a = db_.segments().GetNode1(s), b = db_.segments().GetNode2(s);
    sum_lon += (static_cast<int64_t>(db_.nodes().GetLongitude(a)) + db_.nodes().GetLongitude(b)) / 2;
    sum_lat += (static_cast<int64_t>(db_.nodes().GetLatitude(a)) + db_.nodes().GetLatitude(b)) / 2;
    ++count;
  }
  uint32_t a = db_.segments().GetNode1(net_.branch_segment), b = db_.segments().GetNode2(net_.branch_segment);
  sum_lon += (static_cast<int64_t>(db_.nodes().GetLongitude(a)) + db_.nodes().GetLongitude(b)) / 2;
  sum_lat += (static_cast<int64_t>(db_.nodes().GetLatitude(a)) + db_.nodes().GetLatitude(b)) / 2;
  ++count;
  EXPECT_NEAR(db_.towns().GetLongitude(net_.town_milano), sum_lon / count, 20);
  EXPECT_NEAR(db_.towns().GetLatitude(net_.town_milano), sum_lat / count, 20);
  EXPECT_EQ(db_.towns().GetLongitude(net_.town_bergamo), 0);  // no segment
}

TEST_F(RecordsTest, ZoneChainsWalkUpToTheNation) {
  ZoneChain chain;
  EXPECT_EQ(db_.ResolveZones(0, net_.segments[0], 6, &chain), net_.nation);
  EXPECT_EQ(chain.borough, net_.borough_brera);
  EXPECT_EQ(chain.town, net_.town_milano);
  EXPECT_EQ(chain.shire, net_.shire_milano);
  EXPECT_EQ(chain.county, net_.county);
  EXPECT_EQ(chain.state, net_.state);
  EXPECT_EQ(db_.ResolveZones(0, net_.segments[0], 2), net_.town_milano);
  EXPECT_EQ(db_.ResolveZones(0, 0, 2), 0u);
  int32_t lon = 1, lat = 1;
  db_.GetZonePosition(MakeZoneRef(net_.town_sesto, ZONE_TOWN), &lon, &lat);
  EXPECT_EQ(lon, db_.towns().GetLongitude(net_.town_sesto));
  db_.GetZonePosition(MakeZoneRef(1, 9), &lon, &lat);
  EXPECT_EQ(lon, 0);
}

TEST_F(RecordsTest, MegaIndexListsReachedZonesInNameOrder) {
  // The namer of the zone-namer part, written out for the test.
  auto namer = [this](uint32_t code, uint32_t second) {
    NameKey k;
    k.type = static_cast<int>(code & 0xF);
    uint32_t id = (code >> 4) & 0xFFFFF;
    auto town_code = [this](uint32_t t) { return db_.shires().GetCode(db_.towns().GetShireId(t)); };
    switch (k.type) {
      case 0: k.name = db_.nations().GetName(id); break;
      case 1: k.name = db_.states().GetName(id); break;
      case 2: k.name = db_.counties().GetName(id); break;
      case 3: k.name = db_.shires().GetName(id); break;
      case 4: k.name = db_.towns().GetName(id); k.parent = town_code(id); break;
      case 5: k.name = db_.towns().GetName(id); k.parent = town_code(id); k.grandparent = db_.boroughs().GetName(second); break;
      case 6: k.name = db_.towns().GetName(id); k.parent = town_code(id); k.grandparent = db_.streets().GetName(second); break;
      case 7: k.name = db_.boroughs().GetName(id); k.parent = db_.towns().GetName(db_.boroughs().GetTownId(id)); break;
    }
    return k;
  };
  std::vector<ZoneRef> unreached;
  ASSERT_EQ(db_.BuildMegaIndex(namer, &unreached), 0);
  const std::vector<MegaEntry>& mega = db_.mega_index();
  // Reached: nation, state, county, shire Milano, town Milano with its
  // borough Brera (kinds 7 and 5) and its 8 streets.
  EXPECT_EQ(mega.size(), 4u + 1 + 2 + 8);
  for (size_t i = 1; i < mega.size(); ++i) {
    EXPECT_LE(CompareNameKeys(namer(mega[i - 1].code, mega[i - 1].second), namer(mega[i].code, mega[i].second)), 0);
  }
  // Town before the entries that share its name.
  size_t town_at = 0, borough_in_town_at = 0;
  for (size_t i = 0; i < mega.size(); ++i) {
    if (mega[i].code == MakeZoneRef(net_.town_milano, 4)) town_at = i;
    if (mega[i].code == MakeZoneRef(net_.town_milano, 5)) borough_in_town_at = i;
  }
  EXPECT_LT(town_at, borough_in_town_at);
  EXPECT_EQ(unreached.size(), 6u);  // 2 boroughs, 3 towns, shire Bergamo
  EXPECT_NE(std::find(unreached.begin(), unreached.end(), MakeZoneRef(net_.shire_bergamo, ZONE_SHIRE)),
            unreached.end());
  // Written, and read back by the next open.
  ASSERT_EQ(db_.Close(), 0);
  ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  EXPECT_EQ(db_.mega_index(), mega);
}

// Id lists grow through a spill file; when that fails the operation is
// refused whole instead of losing an index entry or a deleted id.
TEST(IdListGrowth, FailedGrowthRefusesTheAddOrDelete) {
  TempDir dir;
  SampleNetwork net = testing::BuildSampleNetwork(dir.path());
  testing::FaultEnv env;
  CNetDB db(&env);
  ASSERT_EQ(OpenNetwork(&db, net), 0);
  // Street index: LastID 8 + 100 places. Fill them, then the disk breaks.
  for (int i = 0; i < 100; ++i) {
    StreetRecord s;
    s.name = "Via " + std::to_string(i);
    ASSERT_EQ(db.AddStreet(&s), 0);
  }
  env.FailFrom(env.count() + 1);
  StreetRecord s;
  s.name = "Via Troppo";
  EXPECT_EQ(db.AddStreet(&s), DBERR_NO_MEMORY);
  uint32_t n = 0;
  db.GetStreetCount(&n);
  EXPECT_EQ(n, 108u);
  for (uint32_t i = 0; i < n; ++i) EXPECT_NE(db.NameIndexEntry(NAME_STREETS, i), 0u) << i;
  uint32_t found = 0;
  db.SearchStreetIndex("Via 99", 0, &found, true);
  EXPECT_NE(found, 0u);
  // Street deletion list: TotDel 0 + 10 places.
  for (uint32_t id = 99; id <= 108; ++id) ASSERT_EQ(db.DeleteStreet(id, false), 0) << id;
  EXPECT_EQ(db.DeleteStreet(98, false), DBERR_NO_MEMORY);
  EXPECT_TRUE(db.IsValidStreetId(98));
  EXPECT_EQ(db.TotDel(kStreetKind), 10u);
}

}  // namespace
}  // namespace tebin
