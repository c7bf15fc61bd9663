// Record codecs of the eleven tables: round trips through save and reopen,
// pinned bytes of encoded fields, the getter and setter rules and the node
// grid cell lists.
#include <gtest/gtest.h>

#include <cstring>

#include "netdb/db/net_db.h"
#include "netdb/db/network_create.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

using testing::DefaultMaxBudgets;
using testing::DefaultStartBudgets;
using testing::TempDir;

// An empty open network with a chosen layout.
class TableTest : public ::testing::Test {
 protected:
  // The callback edits the default layout before the folder is created, so the tables opened
  // afterwards already have the changed lists of fixed and optional fields. A test that passes no
  // callback gets the default layout for its scala.
  void Make(uint8_t scala = 0, const std::function<void(NetworkLayout*)>& change = {}) {
    NetworkLayout layout = DefaultNetworkLayout(scala);
    if (change) change(&layout);
    DBData header = testing::TestHeader(7, 3, 1, scala);
    ASSERT_EQ(CreateNetworkFolder(Env::Default(), dir_.path() + "net/", header, layout), 0);
    Open();
  }
  // Shared by Make and SaveAndReopen, so both open the same three folders with the same budgets.
  // It returns void because ASSERT_EQ can only be used in a function without a result.
  void Open() {
    ASSERT_EQ(db_.Open(dir_.path() + "net/", dir_.path() + "tmp/", dir_.path() + "bak/", DefaultStartBudgets(),
                       DefaultMaxBudgets()),
              0);
  }
  // Closing and opening again makes the reads that follow depend on what Save put in the folder,
  // not on what the tables held in memory.
  void SaveAndReopen() {
    ASSERT_EQ(db_.Save(SAVE_ALL), 0);
    ASSERT_EQ(db_.Close(), 0);
    Open();
  }
  // Gives the stored bytes of one field, before any getter decodes them. The string stays empty if
  // the read puts nothing into it.
  std::string Field(CNetTable& t, uint32_t id, uint16_t field) {
    std::string out;
    t.ReadFieldCopy(id, field, &out);
    return out;
  }

  // Declared before db_ and therefore destroyed after it: the network object goes first, while the
  // object owning its folder still exists.
  TempDir dir_;
  CNetDB db_;
};

// Writes one record of each kind under a fresh id, reopens the network and compares whole records,
// so a field that its codec forgets shows up as a difference. The exact bytes of a few fields are
// checked last, because a round trip alone would also pass if encoder and decoder changed
// together.
TEST_F(TableTest, EveryRecordKindSurvivesSaveAndReopen) {
  // Every segment field, Priority too (the default layout leaves it out).
  Make(0, [](NetworkLayout* layout) { layout->tables[1].optional.push_back(segment_field::kPriority); });
  NodeRecord node;
  node.id = db_.NewNodeId();
  node.longitude = 33010000;
  node.latitude = 163700000;
  node.segments[0] = 11;
  node.segments[4] = 15;
  node.signs[1] = 3;
  node.times[0][4] = 9;
  node.times[5][3] = 7;
  node.up_zone = MakeZoneRef(2, ZONE_TOWN);
  node.street_id = 4;
  node.hyper[1] = HyperLinkEnd{9, -1, 2, 3};
  ASSERT_EQ(db_.nodes().WriteRecord(node.id, &node), 0);

  SegmentRecord seg;
  seg.id = db_.NewSegmentId();
  seg.node1 = 1;
  seg.node2 = 2;
  seg.street_id = 3;
  seg.up_zone = MakeZoneRef(1, ZONE_BOROUGH);
  seg.point_id = 5;
  seg.length = 1234;
  // The values rise in steps of ten from 0 to 340. Each time is stored in one byte, so 340 does
  // not fit in whole seconds, but at two seconds a step it becomes 170.
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 5; ++c) seg.times[r][c] = 10 * (r * 5 + c);  // up to 340 s: scale 2
  seg.class_byte = 0x57;
  seg.even_first = 2;
  seg.even_last = 10;
  seg.odd_first = 1;
  seg.odd_last = 9;
  seg.slope = 0xFE;
  std::strcpy(seg.zip, "20100");
  seg.priority = 11;
  seg.flags = SEGF_TOLL | SEGF_MERGEABLE;
  ASSERT_EQ(db_.segments().WriteRecord(seg.id, &seg), 0);

  SegPointRecord point{db_.NewSegPointId(), 5, -6, 0};
  ASSERT_EQ(db_.points().WriteRecord(point.id, &point), 0);

  StreetRecord street;
  street.id = db_.NewStreetId();
  street.type = 43;
  street.rect = GeoRect{1, 4, 3, 2};
  street.name = "Via Citt\xE0";
  ASSERT_EQ(db_.streets().WriteRecord(street.id, &street), 0);

  TownRecord town;
  town.id = db_.NewTownId();
  town.longitude = 7;
  town.latitude = 8;
  town.shire_id = 2;
  town.area_code = 2;
  std::strcpy(town.zip, "24100");
  town.population = 50;
  town.height = 249;
  town.level = 4;
  town.rect = GeoRect{0, 10, 10, 0};
  town.core_population = 40;
  town.point_id = 3;
  town.name = "Bergamo";
  ASSERT_EQ(db_.towns().WriteRecord(town.id, &town), 0);

  BoroughRecord borough;
  borough.id = db_.NewBoroughId();
  borough.longitude = 1;
  borough.latitude = 2;
  borough.town_id = town.id;
  std::strcpy(borough.zip, "24129");
  borough.population = 3;
  borough.height = 4;
  borough.rect = GeoRect{0, 5, 5, 0};
  borough.name = "Citt\xE0 Alta";
  ASSERT_EQ(db_.boroughs().WriteRecord(borough.id, &borough), 0);

  ShireRecord shire;
  shire.id = db_.NewShireId();
  shire.up_zone = MakeZoneRef(1, ZONE_COUNTY);
  shire.rect = GeoRect{0, 9, 9, 0};
  shire.longitude = 3;
  shire.latitude = 4;
  std::strcpy(shire.code, "BG");
  shire.name = "Bergamo";
  ASSERT_EQ(db_.shires().WriteRecord(shire.id, &shire), 0);
  // The county takes over the shire's zone, rectangle, position and code; its own id and name are
  // set before it is written to its own table.
  CountyRecord county = shire;
  county.id = db_.NewCountyId();
  county.name = "Lombardia";
  ASSERT_EQ(db_.counties().WriteRecord(county.id, &county), 0);
  StateRecord state;
  state.id = db_.NewStateId();
  state.nation_id = 1;
  // kNoPosition marks a state without a position, so no LonLat field is stored for it; the reads
  // below show how that absence comes back.
  state.longitude = state.latitude = kNoPosition;
  state.name = "Italia";
  ASSERT_EQ(db_.states().WriteRecord(state.id, &state), 0);
  NationRecord nation;
  nation.id = db_.NewNationId();
  std::strcpy(nation.code, "I");
  nation.level = 1;
  nation.longitude = 100;
  nation.latitude = 200;
  nation.name = "Italia";
  ASSERT_EQ(db_.nations().WriteRecord(nation.id, &nation), 0);

  SaveAndReopen();

  NodeRecord n2;
  db_.nodes().ReadRecord(node.id, &n2);
  EXPECT_EQ(n2, node);
  SegmentRecord s2;
  db_.segments().ReadRecord(seg.id, &s2);
  SegmentRecord expected = seg;
  // Applies the loss of the two-second scale to the expected record. The times above are multiples
  // of ten, so they come through unchanged here; an odd one such as 15 would be expected back as
  // 14.
  for (auto& row : expected.times)
    for (uint32_t& t : row) t = t / 2 * 2;  // scale 2 drops odd seconds
  EXPECT_EQ(s2, expected);
  SegPointRecord p2;
  db_.points().ReadRecord(point.id, &p2);
  EXPECT_EQ(p2, point);
  StreetRecord st2;
  db_.streets().ReadRecord(street.id, &st2);
  EXPECT_EQ(st2, street);
  TownRecord t2;
  db_.towns().ReadRecord(town.id, &t2);
  EXPECT_EQ(t2, town);
  BoroughRecord b2;
  db_.boroughs().ReadRecord(borough.id, &b2);
  EXPECT_EQ(b2, borough);
  ShireRecord sh2;
  db_.shires().ReadRecord(shire.id, &sh2);
  EXPECT_EQ(sh2, shire);
  CountyRecord c2;
  db_.counties().ReadRecord(county.id, &c2);
  EXPECT_EQ(c2, county);
  StateRecord sta2;
  db_.states().ReadRecord(state.id, &sta2);
  StateRecord state_expected = state;
  state_expected.longitude = state_expected.latitude = 0;  // an absent LonLat reads as (0, 0)
  EXPECT_EQ(sta2, state_expected);
  // The single getter still tells a missing position from a real one at (0, 0), which the
  // whole-record read does not.
  EXPECT_EQ(db_.states().GetLongitude(state.id), kNoPosition);
  NationRecord na2;
  db_.nations().ReadRecord(nation.id, &na2);
  EXPECT_EQ(na2, nation);

  // Pinned bytes.
  EXPECT_EQ(Field(db_.segments(), seg.id, segment_field::kClass), std::string(1, '\x57'));
  // One scale byte is followed by the 7 x 5 times row by row, 36 bytes in all. Row 6, column 4
  // lies at 1 + 6 * 5 + 4 = 35. Its value 170 is above 127, hence the cast: a plain char may be
  // signed.
  std::string costs = Field(db_.segments(), seg.id, segment_field::kCostsUrban);
  ASSERT_EQ(costs.size(), 36u);
  EXPECT_EQ(costs[0], 1);                                // scale index 1: 2 seconds
  EXPECT_EQ(static_cast<uint8_t>(costs[35]), 340 / 2);  // row 6, column 4
  // First and last number are two bytes each, low byte first: 2 and 10. The length 4 is passed
  // explicitly because the string would otherwise end at its first zero byte.
  EXPECT_EQ(Field(db_.segments(), seg.id, segment_field::kEvenCivics), std::string("\x02\x00\x0A\x00", 4));
  EXPECT_EQ(Field(db_.nations(), nation.id, nation_field::kCode), std::string("I\0\0\0", 4));
  // A two-byte length comes before the name. It counts the 9 bytes of the text, where the accented
  // letter is a single byte, so the field has 11 bytes.
  EXPECT_EQ(Field(db_.streets(), street.id, street_field::kName), std::string("\x09\x00Via Citt\xE0", 11));
  // The link end is stored as a two-byte 9 and three four-byte numbers, -1, 2 and 3, low byte
  // first. Index 1 of the record's array is the field kHyper2.
  EXPECT_EQ(Field(db_.nodes(), node.id, node_field::kHyper2),
            std::string("\x09\x00\xFF\xFF\xFF\xFF\x02\x00\x00\x00\x03\x00\x00\x00", 14));
  // Capacity, way and level are all read out of the one class byte 0x57.
  EXPECT_EQ(db_.segments().GetCapacity(seg.id), 3);
  EXPECT_EQ(db_.segments().GetWay(seg.id), WAY_TO_END);
  EXPECT_EQ(db_.segments().GetLevel(seg.id), 5);
  EXPECT_EQ(db_.segments().GetTime(seg.id, 6, 4), 340u);
  // Rows run from 0 to 6, so row 7 is outside the table and reads as 0.
  EXPECT_EQ(db_.segments().GetTime(seg.id, 7, 0), 0u);
}

// Checks for several tables that an empty value leaves its field out of the record, and that the
// getters then give back the same empty value.
TEST_F(TableTest, OptionalFieldsAreStoredOnlyWhenNotZero) {
  Make(0);
  NodeRecord node;
  node.id = 1;
  node.segments[0] = 3;
  node.segments[4] = 8;
  ASSERT_EQ(db_.nodes().WriteRecord(1, &node), 0);
  std::string raw;
  ASSERT_TRUE(db_.nodes().ReadRecordCopy(1, &raw));
  // Fixed lon + lat (8), 6 presence bytes (46 optional fields), Seg1ID and Seg5ID.
  EXPECT_EQ(raw.size(), 8u + 6 + 4 + 4);
  EXPECT_TRUE(db_.nodes().HasField(1, node_field::kSeg1));
  EXPECT_TRUE(db_.nodes().HasField(1, node_field::kSeg5));
  EXPECT_FALSE(db_.nodes().HasField(1, node_field::kTime12));

  StreetRecord street;
  street.name = "Corso Como";
  ASSERT_EQ(db_.streets().WriteRecord(1, &street), 0);
  EXPECT_FALSE(db_.streets().HasField(1, street_field::kRect));
  // A street without a stored rectangle reads as the empty one. Setting a real rectangle adds the
  // field, and setting the empty one takes it away again.
  EXPECT_EQ(db_.streets().GetRect(1), GeoRect::Empty());
  db_.streets().SetRect(1, GeoRect{1, 2, 3, 0});
  EXPECT_EQ(db_.streets().GetRect(1), (GeoRect{1, 2, 3, 0}));
  db_.streets().SetRect(1, GeoRect::Empty());
  EXPECT_FALSE(db_.streets().HasField(1, street_field::kRect));
  db_.streets().SetName(1, "");
  EXPECT_EQ(db_.streets().GetName(1), "");

  SegPointRecord p{1, 1, 2, 0};
  ASSERT_EQ(db_.points().WriteRecord(1, &p), 0);
  EXPECT_FALSE(db_.points().HasField(1, point_field::kNext));

  TownRecord town;
  town.name = "Nowhere";
  ASSERT_EQ(db_.towns().WriteRecord(1, &town), 0);
  EXPECT_FALSE(db_.towns().HasField(1, town_field::kPopulation));
  EXPECT_EQ(db_.towns().GetPointId(1), 0u);

  BoroughRecord borough;
  borough.longitude = borough.latitude = kNoPosition;
  borough.name = "Vuota";
  ASSERT_EQ(db_.boroughs().WriteRecord(1, &borough), 0);
  EXPECT_FALSE(db_.boroughs().HasField(1, borough_field::kLonLat));
  // Zero is a real coordinate, so (0, 0) is stored. The mark for absence is kNoPosition, and
  // setting that removes the field.
  db_.boroughs().SetLonLat(1, 0, 0);
  EXPECT_TRUE(db_.boroughs().HasField(1, borough_field::kLonLat));
  db_.boroughs().SetLonLat(1, kNoPosition, kNoPosition);
  EXPECT_FALSE(db_.boroughs().HasField(1, borough_field::kLonLat));
}

// Setters ignore slots that make no sense: a turn from slot 2 back into slot 2, and slot 6, which
// is past the last one. The node must still equal an empty record afterwards.
TEST_F(TableTest, NodeSettersFollowTheSlotRules) {
  Make(0);
  NodeRecord node;
  ASSERT_EQ(db_.nodes().WriteRecord(1, &node), 0);
  db_.nodes().SetTurnTime(1, 2, 2, 9);
  db_.nodes().SetSegment(1, 6, 9);
  NodeRecord back;
  db_.nodes().ReadRecord(1, &back);
  NodeRecord empty;
  // The record read back carries the id it was asked for, so the expected one needs it too.
  empty.id = 1;
  EXPECT_EQ(back, empty);
  db_.nodes().SetTurnTime(1, 0, 5, 9);
  EXPECT_TRUE(db_.nodes().HasField(1, node_field::TurnTimeField(0, 5)));
  // The field names count slots from one while the code counts from zero: the turn from slot 0 to
  // slot 5 is Time16.
  EXPECT_EQ(db_.nodes().field_name(node_field::TurnTimeField(0, 5)), "Time16");
  EXPECT_EQ(db_.nodes().field_name(node_field::TurnTimeField(5, 4)), "Time65");
  EXPECT_EQ(db_.nodes().field_name(node_field::TurnTimeField(3, 2)), "Time43");
  EXPECT_EQ(db_.nodes().GetTurnTime(1, 0, 5), 9);
  // A turn time of zero is the same as none, so the setter drops the field.
  db_.nodes().SetTurnTime(1, 0, 5, 0);
  EXPECT_FALSE(db_.nodes().HasField(1, node_field::TurnTimeField(0, 5)));
}

// GetSegments and GetPosition read several fields in one call and must agree with the getters for
// one slot or coordinate, also where there is no node to read.
TEST_F(TableTest, ANodesSlotsAndPositionReadTogetherMatchTheirSingleReads) {
  Make(0);
  NodeRecord node;
  node.longitude = -7;
  node.latitude = 123456789;
  node.segments[0] = 11;
  node.segments[4] = 55;  // an optional slot present; the others absent
  ASSERT_EQ(db_.nodes().WriteRecord(1, &node), 0);
  for (uint32_t id : {1u, 2u, 999999u}) {  // a node, an empty id, an id past the table
    uint32_t slots[kNodeSlots];
    db_.nodes().GetSegments(id, slots);
    for (int s = 0; s < kNodeSlots; ++s) EXPECT_EQ(slots[s], db_.nodes().GetSegment(id, s)) << id << " slot " << s;
    const GeoPoint p = db_.nodes().GetPosition(id);
    EXPECT_EQ(p.lon, db_.nodes().GetLongitude(id)) << id;
    EXPECT_EQ(p.lat, db_.nodes().GetLatitude(id)) << id;
  }
  uint32_t slots[kNodeSlots];
  db_.nodes().GetSegments(1, slots);
  // The loop only compares two ways of reading with each other. These fixed values catch the case
  // where both are wrong in the same way; the negative longitude checks the sign.
  EXPECT_EQ(slots[0], 11u);
  EXPECT_EQ(slots[4], 55u);
  EXPECT_EQ(db_.nodes().GetPosition(1).lon, -7);
}

// The scale is the smallest one at which the longest time fits in a byte. 255 fits at index 0;
// 1000 would be 500 at two seconds a step, so index 2 is taken, where it is stored as 200, five
// seconds a step.
TEST_F(TableTest, TimeScaleFollowsTheLongestTime) {
  uint32_t times[7][5] = {};
  times[0][0] = 255;
  EXPECT_EQ(CSegmentTable::ChooseTimeScale(times, 7, 5), 0);
  times[3][3] = 1000;
  EXPECT_EQ(CSegmentTable::ChooseTimeScale(times, 7, 5), 2);
  // With one row and three columns the 1000 at row 3, column 3 is not looked at, so 255 is again
  // the longest time.
  EXPECT_EQ(CSegmentTable::ChooseTimeScale(times, 1, 3), 0);  // outside the form
  std::string field = CSegmentTable::EncodeTimes(times, TimeForm::kUrban);
  EXPECT_EQ(static_cast<uint8_t>(field[1 + 3 * 5 + 3]), 200);
  times[0][0] = 300000;  // beyond the largest scale: saturates
  field = CSegmentTable::EncodeTimes(times, TimeForm::kInternational);
  // The international form holds a single time: the scale index 7 and one byte, held at its
  // maximum of 255.
  EXPECT_EQ(field, std::string("\x07\xFF", 2));
}

TEST_F(TableTest, OptionalClassByteMeansEveryVehicleAndSetWayKeepsIt) {
  Make(1, [](NetworkLayout* l) {
    // Here the class byte is an optional field and the times use the extra-urban form, one row of
    // three columns, so the time at row 1 is dropped on writing.
    l->tables[kSegmentKind].fixed = {segment_field::kNode1, segment_field::kNode2, segment_field::kCostsExtraUrban};
    l->tables[kSegmentKind].optional = {segment_field::kClass, segment_field::kFlags};
  });
  SegmentRecord seg;
  seg.class_byte = 0x57;
  seg.times[0][2] = 30;
  seg.times[1][0] = 99;  // not in the extra-urban form
  ASSERT_EQ(db_.segments().WriteRecord(1, &seg), 0);
  // The class byte is written only when it is a fixed field.
  EXPECT_EQ(db_.segments().GetCapacity(1), 3);
  EXPECT_EQ(db_.segments().GetTime(1, 0, 2), 30u);
  EXPECT_EQ(db_.segments().GetTime(1, 1, 0), 0u);
  // The way lives in the class byte together with the capacity, so changing it must leave the
  // capacity at 3.
  db_.segments().SetWay(1, WAY_TO_START);
  EXPECT_EQ(db_.segments().GetWay(1), WAY_TO_START);
  EXPECT_EQ(db_.segments().GetCapacity(1), 3);
  EXPECT_EQ(db_.time_rows(), 1);
  EXPECT_EQ(db_.time_columns(), 3);
}

// The international field decides the size of the time table even when it is merely optional: the
// urban field in the same layout would give 7 x 5, yet the result is 1 x 1.
TEST_F(TableTest, InternationalFieldMakesAOneByOneTable) {
  Make(0, [](NetworkLayout* l) {
    l->tables[kSegmentKind].fixed = {segment_field::kNode1, segment_field::kNode2, segment_field::kCostsUrban,
                                     segment_field::kClass, segment_field::kFlags};
    l->tables[kSegmentKind].optional = {segment_field::kCostsInternational};
  });
  EXPECT_EQ(db_.time_rows(), 1);
  EXPECT_EQ(db_.time_columns(), 1);
}

TEST_F(TableTest, StateTableTakesTheLowSixteenBitsOfAnId) {
  Make(0);
  StateRecord state;
  state.name = "Stato";
  ASSERT_EQ(db_.states().WriteRecord(5, &state), 0);
  // 0x10005 has 5 in its low sixteen bits, so it finds the record written under id 5.
  EXPECT_EQ(db_.states().GetName(0x10005), "Stato");
}

TEST_F(TableTest, CellListsKeepNodesByLevel) {
  Make(0);
  CNodeTable& nodes = db_.nodes();
  ASSERT_EQ(nodes.AddToCell(3, 101, 3), 0);
  ASSERT_EQ(nodes.AddToCell(3, 102, 7), 0);
  ASSERT_EQ(nodes.AddToCell(3, 103, 3), 0);
  std::vector<uint32_t> list = nodes.GetList(3)->ids();
  EXPECT_EQ(list.size(), 3u);
  // Node 102 was added second but stands first, because its level 7 is higher than the level 3 of
  // the others.
  EXPECT_EQ(list[0], 102u);
  // A larger level argument takes in more of the list: 0 counts nothing, 7 counts node 102 alone
  // and 11 counts all three.
  EXPECT_EQ(nodes.GetCellCountFromLevel(3, 7), 1u);
  EXPECT_EQ(nodes.GetCellCountFromLevel(3, 11), 3u);
  EXPECT_EQ(nodes.GetCellCountFromLevel(3, 0), 0u);
  ASSERT_EQ(nodes.RemoveFromCell(3, 102), 0);
  EXPECT_EQ(nodes.GetCellCountFromLevel(3, 7), 0u);
  EXPECT_EQ(nodes.GetCellCountFromLevel(3, 11), 2u);
  // A cell that was never given a node counts as empty.
  EXPECT_EQ(nodes.GetCellCountFromLevel(4, 11), 0u);
  // Saved with the node lists and read back.
  SaveAndReopen();
  // The table is fetched from db_ again after the reopen instead of through the reference taken
  // before the close.
  EXPECT_EQ(db_.nodes().ListCount(3), 2u);
  EXPECT_EQ(db_.nodes().GetCellCountFromLevel(3, 11), 2u);
}

}  // namespace
}  // namespace tebin
