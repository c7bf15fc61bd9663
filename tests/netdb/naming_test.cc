// Names of every element kind, lookups by name, the mega index texts, the
// network enumerator and the address search, on the shared sample network.
#include <gtest/gtest.h>

#include <set>

#include "netdb/enumerate/mega_code.h"
#include "netdb/enumerate/net_enumerator.h"
#include "netdb/naming/element_names.h"
#include "netdb/naming/place_search.h"
#include "tests/netdb/netgeo_fixture.h"

namespace tebin {
namespace {

using netgeo_test::ScratchNet;

constexpr int32_t kLon0 = 33020000;
constexpr int32_t kLat0 = 163650000;

RoadTypeNames TestRoadTypes() {
  RoadTypeNames t;
  for (int i = 0; i < kRoadTypeCount; ++i) {
    t.full[i] = "Tipo" + std::to_string(i);
    t.abbreviation[i] = 'T' + std::to_string(i) + ".";
  }
  t.full[0] = "Via";
  t.abbreviation[0] = "";
  t.full[1] = "Galleria";
  t.abbreviation[1] = "Gall.";
  t.full[2] = "Viale";
  t.abbreviation[2] = "V.le";
  t.full[5] = "Piazza";
  t.abbreviation[5] = "P.za";
  return t;
}

class NamingTest : public ::testing::Test {
 protected:
  explicit NamingTest(uint8_t scala = 0) : scala_(scala) {}
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path(), 7, scala_);
    ASSERT_EQ(testing::OpenNetwork(&db_, net_), 0);
    names_ = std::make_unique<ElementNames>(db_, TestRoadTypes(), SearchRadii{500, 30000});
    // Zone rectangles bound the zone walks.
    const DBData& h = db_.header();
    db_.towns().SetRect(net_.town_milano, GeoRect{h.X1, h.Y1, h.X2, h.Y2});
    db_.boroughs().SetRect(net_.borough_brera, GeoRect{kLon0 - 1000, kLat0 + 10000, kLon0 + 81000, kLat0 - 1000});
  }
  // A street with one segment of house numbers odd 1-13 and even 2-40.
  uint32_t NumberedStreet() {
    testing::NetworkBuilder b(&db_);
    const uint32_t street = b.Street("Via dei Numeri", 0);
    testing::NetworkBuilder::SegmentOptions options;
    options.street = street;
    options.zone = MakeZoneRef(net_.town_milano, ZONE_TOWN);
    options.odd_first = 1;
    options.odd_last = 13;
    options.even_first = 2;
    options.even_last = 40;
    numbered_ = b.Segment(b.Node(kLon0 + 150000, kLat0 + 100000), b.Node(kLon0 + 160000, kLat0 + 100000), options);
    return street;
  }

  uint8_t scala_;
  testing::TempDir dir_;
  testing::SampleNetwork net_;
  CNetDB db_;
  std::unique_ptr<ElementNames> names_;
  uint32_t numbered_ = 0;
};

class InternationalNamingTest : public NamingTest {
 protected:
  InternationalNamingTest() : NamingTest(2) {}
};

class ExtraUrbanNamingTest : public NamingTest {
 protected:
  ExtraUrbanNamingTest() : NamingTest(1) {}
};

// ---- Names --------------------------------------------------------------------------

TEST_F(NamingTest, NamesOfEveryKind) {
  testing::NetworkBuilder b(&db_);
  const uint32_t roma = b.Street("Roma", 2);
  uint8_t type = 99;
  EXPECT_EQ(names_->GetStreetName(roma, true, &type), "Roma,V.le");
  EXPECT_EQ(type, 2);
  EXPECT_EQ(names_->GetStreetName(net_.streets.strasse, true), "Stra\xDF" "e S\xFC" "d,");
  EXPECT_EQ(names_->GetStreetName(net_.streets.via_rovigo, false), "Via Rovigo");
  EXPECT_EQ(names_->GetStreetName(0, true, &type), "");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(names_->GetBoroughName(net_.borough_brera, true), "Brera,Milano");
  EXPECT_EQ(names_->GetBoroughName(net_.borough_brera, false), "Brera");
  EXPECT_EQ(names_->GetTownName(net_.town_bergamo, true), "Bergamo,Bergamo");
  EXPECT_EQ(names_->GetTownName(0, true), "");
  EXPECT_EQ(names_->GetZoneName(MakeZoneRef(net_.borough_citta_alta, ZONE_BOROUGH), true), "Citt\xE0 Alta,Bergamo");
  EXPECT_EQ(names_->GetZoneName(MakeZoneRef(net_.shire_milano, ZONE_SHIRE), true), "Milano");
  EXPECT_EQ(names_->GetZoneName(MakeZoneRef(net_.county, ZONE_COUNTY), true), "Lombardia");
  EXPECT_EQ(names_->GetZoneName(MakeZoneRef(net_.state, ZONE_STATE), true), "Italia");
  EXPECT_EQ(names_->GetZoneName(MakeZoneRef(net_.nation, ZONE_NATION), true), "Italia");
  EXPECT_EQ(names_->GetZoneName(MakeZoneRef(net_.nation, 0), true), "");
  EXPECT_EQ(names_->GetZoneName(MakeZoneRef(net_.nation, 7), true), "");
  EXPECT_EQ(names_->GetSortedZoneId(ZONE_TOWN, 0), net_.town_bergamo);
  EXPECT_EQ(names_->GetSortedZoneId(ZONE_TOWN, 99), 0u);
  EXPECT_EQ(names_->GetSortedZoneId(0, 0), 0u);
}

TEST_F(InternationalNamingTest, InternationalNamesAddTheNation) {
  EXPECT_EQ(names_->GetTownName(net_.town_milano, true), "Milano,Milano,Italia");
  EXPECT_EQ(names_->GetBoroughName(net_.borough_brera, true), "Brera,Milano,Italia");
}

TEST_F(NamingTest, MegaIndexTexts) {
  NameKey key;
  CMegaIndexNamer namer(db_);
  namer.GetTexts(&key, MakeMegaCode(MEGA_TOWN_STREET, net_.town_milano), net_.streets.via_roma_5);
  EXPECT_EQ(key.name, "Milano");
  EXPECT_EQ(key.parent, "MI");
  EXPECT_EQ(key.grandparent, "Via Roma");
  EXPECT_EQ(key.type, 6);
  namer.GetTexts(&key, MakeMegaCode(9, net_.town_milano), 1);
  EXPECT_EQ(key.name, "");
  EXPECT_EQ(key.parent, "");
  EXPECT_EQ(key.grandparent, "");
  EXPECT_EQ(key.type, 9);
  EXPECT_EQ(names_->GetMegaIndexText(MakeMegaCode(MEGA_TOWN_STREET, net_.town_milano), net_.streets.via_roma_5),
            "Milano,MI,Via Roma,Str.");
  EXPECT_EQ(names_->GetMegaIndexText(MakeMegaCode(MEGA_BOROUGH, net_.borough_brera), 0), "Brera,Milano,Fra.");
  EXPECT_EQ(names_->GetMegaIndexText(MakeMegaCode(MEGA_NATION, net_.nation), 0), "Italia,Naz.");
  EXPECT_EQ(names_->GetMegaIndexText(MakeMegaCode(MEGA_SHIRE, 999), 0), ",Pro.");
}

// ---- Lookups ----------------------------------------------------------------------------

TEST_F(NamingTest, RoadTypesIgnoreCase) {
  EXPECT_EQ(names_->FindStreetType("v.le"), 2);
  EXPECT_EQ(names_->FindStreetType("VIALE"), 2);
  EXPECT_EQ(names_->FindStreetType("Nessuno"), 0);
  EXPECT_EQ(names_->FindStreetType(""), 0);
}

TEST_F(NamingTest, LookupsByNameTakeTheExactNameOrTheFirstThatBeginsWithIt) {
  TownRecord town;
  ASSERT_TRUE(names_->FindTownByName("Ses", &town));
  EXPECT_EQ(town.id, net_.town_sesto);
  ASSERT_TRUE(names_->FindTownByName("Milano", &town));
  EXPECT_EQ(town.id, net_.town_milano);
  ASSERT_TRUE(names_->FindTownByName("Bergamo,Berg", &town));
  EXPECT_EQ(town.id, net_.town_bergamo);
  EXPECT_FALSE(names_->FindTownByName("Zz", &town));
  EXPECT_EQ(town.id, net_.town_bergamo);  // left as it was
  BoroughRecord borough;
  ASSERT_TRUE(names_->FindBoroughByName("Citt\xE0", &borough));
  EXPECT_EQ(borough.id, net_.borough_citta_alta);
  ASSERT_TRUE(names_->FindBoroughByName("Citt\xE0 Studi,Milano", &borough));
  EXPECT_EQ(borough.id, net_.borough_citta_studi);
  StreetRecord street;
  ASSERT_TRUE(names_->FindStreetByName("Via Roma,P.za", &street));
  EXPECT_EQ(street.id, net_.streets.via_roma_5);
  ASSERT_TRUE(names_->FindStreetByName("Via Rov", &street));
  EXPECT_EQ(street.id, net_.streets.via_rovigo);
  EXPECT_EQ(names_->FindZoneByName("Lomb", ZONE_COUNTY), net_.county);
  EXPECT_EQ(names_->FindZoneByName("Berg", ZONE_SHIRE), net_.shire_bergamo);
  EXPECT_EQ(names_->FindZoneByName("Italia", ZONE_NATION), net_.nation);
  EXPECT_EQ(names_->FindZoneByName("Italia", ZONE_STATE), net_.state);
  EXPECT_EQ(names_->FindZoneByName("Brera", ZONE_BOROUGH), net_.borough_brera);
  EXPECT_EQ(names_->FindZoneByName("Italia", 7), 0u);
}

// ---- Enumerator ---------------------------------------------------------------------------

std::vector<std::pair<int, uint32_t>> Walk(CNetEnumerator& e) {
  std::vector<std::pair<int, uint32_t>> out;
  for (auto step = e.Next(); step.first != ENUM_END; step = e.Next()) out.push_back(step);
  return out;
}

TEST(EnumeratorTest, WholeNetworkWalkGivesSegmentsThenNodesSkippingDeletedIds) {
  ScratchNet net;
  testing::NetworkBuilder b = net.builder();
  uint32_t n[5];
  for (int i = 0; i < 5; ++i) n[i] = b.Node(33100000 + 10000 * i, 163650000);
  for (int i = 0; i < 3; ++i) b.Segment(n[i], n[i + 1], {});
  // A lone node deleted: its id is skipped.
  ASSERT_EQ(net.db().ReserveDeletion(kNodeKind), 0);
  net.db().nodes().DeleteRecord(n[4]);
  net.db().RecordDeletedId(kNodeKind, n[4]);
  CNetEnumerator e(net.db(), nullptr);
  e.StartAll();
  EXPECT_EQ(Walk(e), (std::vector<std::pair<int, uint32_t>>{
                         {2, 1}, {2, 2}, {2, 3}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}));
  EXPECT_EQ(e.Next(), (std::pair<int, uint32_t>{0, 0}));
  EXPECT_EQ(e.Next(), (std::pair<int, uint32_t>{0, 0}));
}

TEST_F(NamingTest, StreetFilterWalkGivesOnlyThatStreet) {
  CNetEnumerator e(db_, names_.get());
  PointAddress filter;
  filter.street = net_.streets.via_roma_5;
  e.Start(filter);
  // segments[0] and segments[8] carry streets[0]; no node has a street.
  EXPECT_EQ(Walk(e), (std::vector<std::pair<int, uint32_t>>{{2, net_.segments[0]}, {2, net_.segments[8]}}));
}

TEST_F(NamingTest, ZoneWalkGivesTheZonesElementsOnce) {
  CNetEnumerator e(db_, names_.get());
  PointAddress filter;
  filter.zone = MakeZoneRef(net_.borough_brera, ZONE_BOROUGH);
  e.Start(filter);
  std::set<uint32_t> segments;
  for (auto [kind, id] : Walk(e)) {
    EXPECT_EQ(kind, ENUM_SEGMENT);  // no node lies in the borough
    EXPECT_TRUE(segments.insert(id).second) << "twice: " << id;
  }
  EXPECT_EQ(segments, (std::set<uint32_t>{net_.segments[0], net_.segments[1], net_.segments[2], net_.segments[3]}));
  // The town holds every segment of the sample (the borough's through its
  // town) and the one node with a zone.
  filter.zone = MakeZoneRef(net_.town_milano, ZONE_TOWN);
  e.Start(filter);
  segments.clear();
  std::vector<uint32_t> nodes;
  for (auto [kind, id] : Walk(e)) {
    if (kind == ENUM_SEGMENT) {
      EXPECT_TRUE(segments.insert(id).second);
    } else {
      nodes.push_back(id);
    }
  }
  EXPECT_EQ(segments.size(), 15u);
  EXPECT_EQ(nodes, std::vector<uint32_t>{net_.branch_node});
}

// ---- Addresses -------------------------------------------------------------------------

TEST_F(NamingTest, HouseNumberOutsideTheRangesFindsTheNearest) {
  PointAddress a;
  a.street = NumberedStreet();
  a.zone = MakeZoneRef(net_.town_milano, ZONE_TOWN);
  a.house_number = 15;
  EXPECT_EQ(names_->FindAddressSegment(&a, false, false), ADDRESS_NEAREST_NUMBER);
  EXPECT_EQ(a.segment, numbered_);
  a.segment = 0;
  a.house_number = 16;
  EXPECT_EQ(names_->FindAddressSegment(&a, true, false), ADDRESS_FOUND);
  EXPECT_EQ(a.segment, numbered_);
  EXPECT_EQ(db_.search_radius(), 500u);
}

TEST_F(ExtraUrbanNamingTest, WideAreaNetworksAcceptTheNearestNumber) {
  PointAddress a;
  a.street = NumberedStreet();
  a.zone = MakeZoneRef(net_.town_milano, ZONE_TOWN);
  a.house_number = 15;
  EXPECT_EQ(names_->FindAddressSegment(&a, false, false), ADDRESS_FOUND);
  EXPECT_EQ(a.segment, numbered_);
}

TEST_F(NamingTest, ZoneWithoutStreetTakesTheSegmentNearestTheZone) {
  PointAddress a;
  a.zone = MakeZoneRef(net_.town_milano, ZONE_TOWN);
  EXPECT_EQ(names_->FindAddressSegment(&a, false, false), ADDRESS_FOUND);
  // The town lies 3,000 units south of nodes[5]; segments[5] passes nearest.
  EXPECT_EQ(a.segment, net_.segments[5]);
  EXPECT_EQ(a.street, net_.streets.piazza_citta);
  EXPECT_EQ(db_.search_radius(), 500u);
}

TEST_F(NamingTest, AddressWithoutValidZoneIsRefusedUntouched) {
  PointAddress a;
  a.zone = MakeZoneRef(net_.town_milano, 0);
  a.segment = 77;
  a.node = 5;
  EXPECT_EQ(names_->FindAddressSegment(&a, false, false), ADDRESS_NO_ZONE);
  EXPECT_EQ(a.segment, 77u);
  EXPECT_EQ(a.node, 0u);
}

TEST_F(NamingTest, OtherStreetIsAcceptedWhenAsked) {
  PointAddress a;
  a.street = NumberedStreet();
  a.zone = MakeZoneRef(net_.borough_brera, ZONE_BOROUGH);  // the street is not there
  a.house_number = 3;
  EXPECT_EQ(names_->FindAddressSegment(&a, false, false), 0);
  EXPECT_EQ(names_->FindAddressSegment(&a, false, true), ADDRESS_FOUND);
  EXPECT_NE(a.segment, 0u);
}

TEST_F(NamingTest, SnappingMovesOntoTheNearestRoad) {
  int32_t lon = kLon0 + 30000, lat = kLat0 + 1600;  // 100 units above segments[1]
  ASSERT_TRUE(names_->SnapToNetwork(&lon, &lat));
  EXPECT_NEAR(lat, kLat0 + 1500, 20);
  EXPECT_NEAR(lon, kLon0 + 30000, 20);
  int32_t far_lon = kLon0 + 150000, far_lat = kLat0 + 250000;
  EXPECT_FALSE(names_->SnapToNetwork(&far_lon, &far_lat));
  EXPECT_EQ(far_lon, kLon0 + 150000);
  EXPECT_EQ(db_.search_radius(), 500u);
}

TEST_F(NamingTest, MistypedRoadTypeIsNotTakenForTypeZero) {
  EXPECT_EQ(names_->LookUpStreetType("Nessuno"), ElementNames::kUnknownRoadType);
  EXPECT_EQ(names_->LookUpStreetType(""), 0);  // type 0's empty abbreviation
  StreetRecord street;
  EXPECT_FALSE(names_->FindStreetByName("Via Roma,Nessuno", &street));
  EXPECT_TRUE(names_->FindStreetByName("Via Roma,P.za", &street));
}

// ---- Place search ----------------------------------------------------------------------

class PlaceSearchTest : public NamingTest {
 protected:
  // A street of `ranges.size()` segments side by side in Milano, each with
  // the even range given (0-0: no numbers).
  uint32_t EvenStreet(const std::vector<std::pair<uint16_t, uint16_t>>& ranges) {
    testing::NetworkBuilder b(&db_);
    const uint32_t street = b.Street("Via dei Pari", 0);
    int32_t lon = kLon0 + 150000;
    uint32_t node = b.Node(lon, kLat0 + 120000);
    for (auto [first, last] : ranges) {
      testing::NetworkBuilder::SegmentOptions options;
      options.street = street;
      options.zone = MakeZoneRef(net_.town_milano, ZONE_TOWN);
      options.even_first = first;
      options.even_last = last;
      lon += 10000;
      const uint32_t next = b.Node(lon, kLat0 + 120000);
      segments_.push_back(b.Segment(node, next, options));
      node = next;
    }
    return street;
  }
  GeoRect SegmentRect(uint32_t segment) {
    GeoRect r;
    for (uint32_t n : {db_.segments().GetNode1(segment), db_.segments().GetNode2(segment)})
      r.Include(GeoPoint{db_.nodes().GetLongitude(n), db_.nodes().GetLatitude(n)});
    return r;
  }
  PointAddress Address(uint32_t street, uint16_t number) {
    PointAddress a;
    a.street = street;
    a.house_number = number;
    a.zone = MakeZoneRef(net_.town_milano, ZONE_TOWN);
    return a;
  }
  // The street's segments in the order the zone walk meets them.
  std::vector<uint32_t> MetOrder(uint32_t street) {
    CNetEnumerator walk(db_, names_.get());
    walk.Start(Address(street, 0));
    std::vector<uint32_t> met;
    for (auto [kind, id] : Walk(walk))
      if (kind == ENUM_SEGMENT && db_.segments().GetStreetId(id) == street) met.push_back(id);
    return met;
  }
  std::vector<uint32_t> segments_;
};

TEST_F(PlaceSearchTest, HouseNumberRanges) {
  const uint32_t street = EvenStreet({{2, 10}, {14, 30}});
  PlaceSearch places(db_, *names_);
  GeoRect r;
  struct Case {
    uint16_t number;
    int flags;
    bool found;
    int segment;  // index into segments_
  };
  const Case cases[] = {
      {6, 0, true, 0},              // inside the first range
      {30, 0, true, 1},             // the last number of the second
      {12, 0, false, -1},           // between the ranges, no nearest asked
      {12, kNearestRange, true, -2}, // distance 2 from both: the first met
      {40, kNearestRange, true, 1}, // nearest to 30
  };
  const uint32_t first_met = MetOrder(street).front();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(places.FindHouseNumber(Address(street, c.number), c.flags, &r), c.found);
    const uint32_t expected = c.segment == -2 ? first_met : c.segment >= 0 ? segments_[static_cast<size_t>(c.segment)] : 0;
    if (c.found) { EXPECT_EQ(r, SegmentRect(expected)); }
  }
}

TEST_F(PlaceSearchTest, UnnumberedSegmentsEachReplaceTheLast) {
  const uint32_t street = EvenStreet({{0, 0}, {0, 0}, {0, 0}});
  PlaceSearch places(db_, *names_);
  GeoRect r;
  ASSERT_TRUE(places.FindHouseNumber(Address(street, 8), kNearestRange, &r));
  EXPECT_EQ(r, SegmentRect(MetOrder(street).back()));
  // Without a number: every element of the street in the zone.
  ASSERT_TRUE(places.FindHouseNumber(Address(street, 0), 0, &r));
  GeoRect all = SegmentRect(segments_[0]);
  all.Include(SegmentRect(segments_[2]));
  EXPECT_EQ(r, all);
}

TEST_F(PlaceSearchTest, ZoneAloneAndIncompleteZones) {
  PlaceSearch places(db_, *names_);
  GeoRect r;
  PointAddress a;
  a.zone = MakeZoneRef(net_.town_milano, ZONE_TOWN);
  ASSERT_TRUE(places.FindHouseNumber(a, 0, &r));
  int32_t lon = 0, lat = 0;
  ASSERT_EQ(db_.GetZonePosition(a.zone, &lon, &lat), 0);
  EXPECT_EQ(r, GeoRect::Of(GeoPoint{lon, lat}));
  a.street = net_.streets.via_rovigo;
  a.zone = ZONE_TOWN;  // no id, no completion asked
  EXPECT_FALSE(places.FindHouseNumber(a, kNearestRange, &r));
}

TEST_F(PlaceSearchTest, MegaIndexEntriesAreBoundChecked) {
  PlaceSearch places(db_, *names_);
  PointAddress a;
  GeoRect r;
  const int count = static_cast<int>(db_.mega_index().size());
  for (int index : {-1, -3, count, count + 1}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(places.MegaEntryAddress(index, &a));
    EXPECT_FALSE(places.FindPlace("x", index, &r));
  }
  if (count > 0) {
    EXPECT_TRUE(places.MegaEntryAddress(0, &a));
    EXPECT_NE(a.segment, 0u);
  }
}

TEST_F(PlaceSearchTest, AddressAtPointTakesTheNearestSegment) {
  const uint32_t street = EvenStreet({{2, 10}});
  PlaceSearch places(db_, *names_);
  PointAddress a;
  ASSERT_TRUE(places.FindAddressAtPoint(kLon0 + 155000, kLat0 + 120100, 0, 500, &a));
  EXPECT_EQ(a.segment, segments_[0]);
  EXPECT_EQ(a.street, street);
  EXPECT_EQ(a.house_number, 2u);
  EXPECT_EQ(a.zone, MakeZoneRef(net_.town_milano, ZONE_TOWN));
  EXPECT_EQ(db_.search_radius(), 500u);
}

}  // namespace
}  // namespace tebin
