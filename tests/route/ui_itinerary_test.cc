// Lines, numbering and cell texts of the itinerary table.
#include <gtest/gtest.h>

#include "route/ui/itinerary_table.h"
#include "route/ui/network_places.h"
#include "tests/support/temp_dir.h"
#include "tests/route/ui_report_fixture.h"

namespace tebin {
namespace {

using testing::FakeOwner;
using testing::LadderRoute;
using testing::Street;
using testing::TempDir;

// Builds a route row by hand. FakeOwner finds the place by segment and the cross street by turn.
// Time and metres are totals from the route's start, not differences from the previous row.
RouteStep Step(uint32_t time, uint32_t metres, uint32_t segment, float cost = 0, uint32_t turn = 0) {
  RouteStep s;
  s.stepTime = time;
  s.stepLength = metres;
  s.stepSegment = segment;
  s.stepCost = cost;
  s.stepTurn = turn;
  return s;
}

// Reduces a layout to the row index behind each line, so one expectation can check both which rows
// were chosen and their order.
std::vector<uint32_t> LineRows(const std::vector<ItineraryLine>& lines) {
  std::vector<uint32_t> rows;
  for (const ItineraryLine& l : lines) rows.push_back(l.row);
  return rows;
}

// Runs the real ladder route for each test and names its segments so that one street change falls
// inside the leg. Members are destroyed in reverse order, so the directory the network was built
// in outlives route_.
class LadderItinerary : public ::testing::Test {
 protected:
  void SetUp() override {
    route_ = std::make_unique<LadderRoute>(dir_.path());
    ASSERT_EQ(route_->result, PATH_OK);
    ASSERT_EQ(route_->rows.size(), 6u);
    owner_.places[route_->ab] = Street("Roma");
    // be and ef get equal texts on purpose: a new segment with the same place texts is no street
    // change, so passing from one to the other starts no line.
    owner_.places[route_->be] = Street("Po");
    owner_.places[route_->ef] = Street("Po");
    table_.SetOwner(&owner_);
    // The clock starts at 12:00:00 and the last argument does not move it. It shows up in the
    // driver cost instead: 230 s at 3600 an hour is 230, rounded up to the 250 expected for row 5.
    ASSERT_TRUE(table_.SetRoute(route_->rows, route_->first_rows, 12 * 3600, 3600));
  }
  TempDir dir_;
  std::unique_ptr<LadderRoute> route_;
  FakeOwner owner_;
  ItineraryTable table_;
};

TEST_F(LadderItinerary, ExpandedLegShowsStreetChangesAndTheFinalRow) {
  // Rows 0 and 1 are on "Roma"; row 2 starts "Po", which rows 3 and 4 keep.
  EXPECT_EQ(LineRows(table_.Layout()), (std::vector<uint32_t>{0, 2, 5}));
  // Mean speed runs from the start: row 5 is 2500 m in 230 s, 39.13 km/h. Instant speed covers the
  // stretch since the previous shown line: from row 2 to row 5 that is 1500 m in 130 s, 41.54.
  // Speed to go at row 0 spans the whole route, so it is 39.13 again.
  struct Case { uint32_t row; int column; const char* text; } cases[] = {
      {0, kColRow, "1.1"},           {2, kColRow, "1.2"},          {5, kColRow, "2.1"},
      {0, kColClock, "12:00:00"},    {2, kColClock, "12:01:40"},   {5, kColClock, "12:03:50"},
      {2, kColChrono, "000:01:40"},  {5, kColChrono, "000:03:50"}, {0, kColStreet, "Roma"},
      {2, kColStreet, "Po"},         {2, kColStreetType, "Via"},   {2, kColTown, "Torino"},
      {0, kColMeanSpeed, "0.00"},    {2, kColMeanSpeed, "36.00"},  {5, kColMeanSpeed, "39.13"},
      {0, kColInstSpeed, "0.00"},    {5, kColInstSpeed, "41.54"},  {0, kColSpeedToGo, "39.13"},
      {2, kColKmAbs, "1.000"},       {2, kColKmRel, "1.000"},      {0, kColKmRel, "0.000"},
      {2, kColKmToGo, "1.500"},      {5, kColVehicleCost, "2500"}, {2, kColVehicleCost, "1000"},
      {5, kColDriverCost, "250"},    {0, kColSignal, ""},          {0, kColDirection, "Prosegui"},
  };
  for (const Case& c : cases) EXPECT_EQ(table_.CellText(c.row, c.column), c.text) << c.row << "/" << c.column;
}

TEST_F(LadderItinerary, TheStatusTextOfARowNamesEachFigure) {
  owner_.places[route_->be].province = "Torino";  // a province named as its town is said once
  table_.Layout();
  EXPECT_EQ(table_.RowCaption(2),
            "1.2,  Orologio: 12:01:40,  Cronometro: 000:01:40,  Via Po,  Torino,  Svolta a destra,  "
            "N. traverse: 1,  Km/h media: 36.00,  Km/h istant.: 36.00,  Km/h a finire: 41.54,  \xa3 automezzo: 1000");
  // Columns taken away are not spoken of; the order is the window's.
  table_.enabled()[kColStreetType] = 0;
  // No Layout call follows these two changes: RowCaption reads the enabled and order arrays as
  // they stand, so the swapped columns and the missing "Via" appear at once.
  std::swap(table_.order()[1], table_.order()[2]);
  const std::string caption = table_.RowCaption(2);
  EXPECT_EQ(caption.rfind("1.2,  Cronometro: 000:01:40,  Orologio: 12:01:40,  Po,  ", 0), 0u) << caption;
}

TEST_F(LadderItinerary, CollapsedLegShowsLegRowAndFinalRow) {
  table_.SetExpanded(0, false);
  EXPECT_EQ(LineRows(table_.Layout()), (std::vector<uint32_t>{0, 5}));
  EXPECT_EQ(table_.CellText(0, kColRow), "1.1");
  EXPECT_EQ(table_.CellText(5, kColRow), "2.1");
  // Only rows of the last layout carry the shown bit.
  EXPECT_FALSE(table_.rows()[2].stepFlags & ItineraryTable::kShownBit);
  // With row 2 hidden, the previous shown line is row 0, so the instant speed becomes 2500 m over
  // 230 s, 39.13 instead of 41.54. The cell depends on the last layout, not on the row alone.
  EXPECT_EQ(table_.CellText(5, kColInstSpeed), "39.13");
}

// The leg is still expanded, but with these four columns off row 2 has no change left to show, so
// the result equals that of a collapsed leg.
TEST_F(LadderItinerary, WithoutPlaceColumnsAnExpandedLegShowsNoDetails) {
  for (int c : {kColStreet, kColStreetType, kColBorough, kColTown}) table_.enabled()[c] = 0;
  EXPECT_EQ(LineRows(table_.Layout()), (std::vector<uint32_t>{0, 5}));
}

// Stop 0 belongs to the first row and stop 1 to the final one. A detail row such as 2 has no stop,
// gives -1 and leaves its parameter cells empty. A stop's house number is appended to the street
// text of its row.
TEST_F(LadderItinerary, ParameterColumnsFollowTheStops) {
  StopTexts start;
  start.params = {"p1", "p2", "p3", "p4"};
  start.house_number = 12;
  StopTexts end;
  end.params = {"q1", "", "", ""};
  owner_.stops[0] = start;
  owner_.stops[1] = end;
  table_.Layout();
  EXPECT_EQ(table_.StopOfRow(0), 0);
  EXPECT_EQ(table_.StopOfRow(2), -1);
  EXPECT_EQ(table_.StopOfRow(5), 1);
  EXPECT_EQ(table_.CellText(0, kColParam1 + 3), "p4");
  EXPECT_EQ(table_.CellText(0, kColStreet), "Roma, 12");
  EXPECT_EQ(table_.CellText(2, kColParam1), "");
  EXPECT_EQ(table_.CellText(5, kColParam1), "q1");
}

TEST(ItineraryTable, TwoLegsNumberingStopsAndLastRowOfEachLeg) {
  FakeOwner owner;
  owner.places[1] = Street("A");
  owner.places[2] = Street("B");
  owner.places[3] = Street("C");
  ItineraryTable table;
  table.SetOwner(&owner);
  // Leg 1: rows 0-3, leg 2: rows 4-7 (7 the final row).
  std::vector<RouteStep> rows = {Step(0, 0, 1),    Step(10, 100, 1),  Step(20, 200, 2),  Step(30, 300, 2),
                                 Step(40, 400, 3), Step(50, 500, 3), Step(60, 600, 1), Step(70, 700, 1)};
  ASSERT_TRUE(table.SetRoute(rows, {0, 4}, 0, 0));
  table.SetExpanded(1, true);
  // Leg 1: row 2 differs from row 0, row 3 is the leg's last row (always).
  // Leg 2: row 6 differs from row 4; row 7 is the final row.
  EXPECT_EQ(LineRows(table.Layout()), (std::vector<uint32_t>{0, 2, 3, 4, 6, 7}));
  // The second figure counts shown lines within the leg, not route rows: row 3 comes third after
  // rows 0 and 2, and row 6 second after row 4.
  EXPECT_EQ(table.CellText(3, kColRow), "1.3");
  EXPECT_EQ(table.CellText(6, kColRow), "2.2");
  EXPECT_EQ(table.StopOfRow(3), 1);  // the stop it arrives at
  EXPECT_EQ(table.StopOfRow(4), 1);
  EXPECT_EQ(table.StopOfRow(7), 2);
  // Rows hold totals, so a leg's own figures subtract its first row: 60 - 40 = 20 s, and 600 - 400
  // = 200 m.
  EXPECT_EQ(table.CellText(6, kColChrono), "000:00:20");  // since the leg row
  EXPECT_EQ(table.CellText(6, kColKmRel), "0.200");
  // Main points: leg rows and the final row; all details: every change.
  EXPECT_EQ(LineRows(table.Layout(kPrintMainPoints)), (std::vector<uint32_t>{0, 4, 7}));
  // Both legs are closed first, which shows that the all-details layout does not depend on the
  // expanded flags.
  table.SetExpanded(0, false);
  table.SetExpanded(1, false);
  EXPECT_EQ(LineRows(table.Layout(kPrintAllDetails)), (std::vector<uint32_t>{0, 2, 3, 4, 6, 7}));
  // Both translations use the latest layout, here rows 0, 2, 3, 4, 6, 7. A line past its end gives
  // -1.
  EXPECT_EQ(table.LineToRow(2), 3);
  EXPECT_EQ(table.RowToLine(6), 4);
  EXPECT_EQ(table.LineToRow(99), -1);
}

TEST(ItineraryTable, CrossStreetCountStopsAtTheFirstChange) {
  FakeOwner owner;
  owner.places[1] = Street("A");
  owner.places[2] = Street("B");
  owner.cross[9] = "Traversa";
  ItineraryTable table;
  table.SetOwner(&owner);
  // Row 4 has a cross street too, but it lies beyond the change to "B" at row 3, so the count for
  // row 0 leaves it out.
  std::vector<RouteStep> rows = {Step(0, 0, 1), Step(1, 1, 1, 0, 9), Step(2, 2, 1, 0, 9), Step(3, 3, 2, 0, 9),
                                 Step(4, 4, 2, 0, 9), Step(5, 5, 2)};
  ASSERT_TRUE(table.SetRoute(rows, {0}, 0, 0));
  table.Layout();
  EXPECT_EQ(table.CellText(0, kColCrossCount), "3");  // rows 1, 2 and 3, where "B" begins
  EXPECT_EQ(table.CellText(1, kColCross), "Traversa");
  EXPECT_EQ(table.CellText(0, kColCross), "");
  EXPECT_EQ(table.CellText(5, kColCrossCount), "");
}

TEST(ItineraryTable, FormatsAndRoundings) {
  // The clock wraps at midnight: 23:30 plus one hour is 00:30. Rounding goes up to the next
  // multiple of 50 and leaves an exact multiple, 0 included, as it is.
  EXPECT_EQ(FormatClock(23 * 3600 + 30 * 60, 3600), "00:30:00");
  EXPECT_EQ(FormatChrono(3 * 3600 + 61), "003:01:01");
  EXPECT_EQ(FormatSpeed(0, 500), "0.00");
  EXPECT_EQ(RoundUpTo50(101.7), 150);
  EXPECT_EQ(RoundUpTo50(100), 100);
  EXPECT_EQ(RoundUpTo50(0), 0);
}

TEST(ItineraryTable, BadLegStartsAndIndexesAreRefusedNotRead) {
  ItineraryTable table;
  std::vector<RouteStep> rows = {Step(0, 0, 1), Step(1, 1, 1), Step(2, 2, 1)};
  EXPECT_FALSE(table.SetRoute(rows, {0, 5}, 0, 0));    // past the rows
  EXPECT_FALSE(table.SetRoute(rows, {0, 2, 1}, 0, 0)); // not ascending
  EXPECT_FALSE(table.SetRoute(rows, {1}, 0, 0));       // not from 0
  EXPECT_EQ(table.row_count(), 0u);
  EXPECT_TRUE(table.Layout().empty());
  EXPECT_EQ(table.CellText(0, 0), "");
  ASSERT_TRUE(table.SetRoute(rows, {}, 0, 0));  // one leg
  table.Layout();
  EXPECT_EQ(table.CellText(7, 0), "");
  EXPECT_EQ(table.CellText(0, 29), "");
  EXPECT_EQ(table.CellText(0, -1), "");
  // A one-row leg is shown once, not twice.
  ASSERT_TRUE(table.SetRoute(rows, {0, 1}, 0, 0));
  // Leg 1 is row 0 alone, at once its first and its last row. Leg 2 is closed and adds its leg row
  // 1 and the final row 2.
  table.SetExpanded(0, true);
  EXPECT_EQ(LineRows(table.Layout()), (std::vector<uint32_t>{0, 1, 2}));
}

TEST(ItineraryTable, LongNamesAreCutTo99Characters) {
  FakeOwner owner;
  owner.places[1] = Street(std::string(150, 'x'));
  ItineraryTable table;
  table.SetOwner(&owner);
  ASSERT_TRUE(table.SetRoute({Step(0, 0, 1), Step(1, 1, 1)}, {0}, 0, 0));
  table.Layout();
  EXPECT_EQ(table.CellText(0, kColStreet).size(), 99u);
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

// Names read from the network itself, as the document gives them.
class NetworkOwner : public testing::FakeOwner {
 public:
  // The database is kept by reference, so it must outlive this owner; the type names are handed
  // over to names_.
  NetworkOwner(CNetDB& db, RoadTypeNames types) : db_(db), names_(db, std::move(types)) {}
  RowPlaces GetRowPlaces(const RouteStep& row) override { return ResolveRowPlaces(db_, names_, row); }
  std::string GetCrossStreetName(const RouteStep& row) override {
    return SegmentStreetName(db_, names_, row.stepTurn);
  }
  // Returning false means the stop has no texts, so the street cells stay plain names without a
  // house number.
  bool GetStopTexts(uint16_t, StopTexts*) override { return false; }

 private:
  CNetDB& db_;
  ElementNames names_;
};

// Builds zones from nation down to borough and hangs the segments on different levels. The cells
// are filled by climbing from there: be starts at the borough and also gets its town, while ab
// starts at the town and so has no borough. The shire fills the province cell and the county the
// region cell.
TEST(NetworkPlaces, LadderRouteNamesComeFromTheNetwork) {
  testing::TempDir dir;
  LadderRoute route(dir.path());
  ASSERT_EQ(route.result, PATH_OK);
  CNetDB& db = route.net->db();
  testing::NetworkBuilder& b = route.net->builder();
  const uint16_t nation = b.Nation("Italia");
  const uint16_t state = b.State("Italia", nation);
  const uint16_t county = b.County("Piemonte", MakeZoneRef(state, ZONE_STATE));
  const uint16_t shire = b.Shire("Torino", MakeZoneRef(county, ZONE_COUNTY), "TO");
  const uint32_t town = b.Town("Moncalieri", shire, 0, 0);
  const uint32_t borough = b.Borough("Borgo San Pietro", town, 0, 0);
  db.segments().SetStreetId(route.ab, b.Street("Roma", 0));
  const uint32_t po = b.Street("Po", 2);
  db.segments().SetStreetId(route.be, po);
  db.segments().SetStreetId(route.ef, po);
  db.segments().SetUpZone(route.ab, MakeZoneRef(town, ZONE_TOWN));
  db.segments().SetUpZone(route.be, MakeZoneRef(borough, ZONE_BOROUGH));
  db.segments().SetUpZone(route.ef, MakeZoneRef(borough, ZONE_BOROUGH));

  RoadTypeNames types;
  // The second argument of Street is an index into these names, so "Roma" with 0 is a "Via" and
  // "Po" with 2 a "Viale".
  types.full[0] = "Via";
  types.full[2] = "Viale";
  NetworkOwner owner(db, types);
  ItineraryTable table;
  table.SetOwner(&owner);
  std::vector<RouteStep> rows = route.rows;
  for (RouteStep& r : rows) r.stepStreet = r.stepZone = 0;  // taken from the segments
  ASSERT_TRUE(table.SetRoute(rows, route.first_rows, 0, 0));
  EXPECT_EQ(LineRows(table.Layout()), (std::vector<uint32_t>{0, 2, 5}));
  struct Case { uint32_t row; int column; const char* text; } cases[] = {
      {0, kColStreet, "Roma"},     {0, kColStreetType, "Via"},   {0, kColBorough, ""},
      {0, kColTown, "Moncalieri"}, {0, kColProvince, "Torino"},  {0, kColRegion, "Piemonte"},
      {0, kColNation, "Italia"},   {2, kColStreet, "Po"},        {2, kColStreetType, "Viale"},
      {2, kColBorough, "Borgo San Pietro"}, {2, kColTown, "Moncalieri"}, {5, kColStreet, "Po"},
  };
  for (const Case& c : cases) EXPECT_EQ(table.CellText(c.row, c.column), c.text) << c.row << "/" << c.column;

  // A segment without an up-zone leaves the six zone cells empty.
  db.segments().SetUpZone(route.ab, 0);
  // The street name survives the missing zone because it comes from the segment's street id, which
  // is still set.
  ItineraryTable bare;
  bare.SetOwner(&owner);
  ASSERT_TRUE(bare.SetRoute(rows, route.first_rows, 0, 0));
  bare.Layout();
  for (int c = kColBorough; c <= kColNation; ++c) EXPECT_EQ(bare.CellText(0, c), "") << c;
  EXPECT_EQ(bare.CellText(0, kColStreet), "Roma");
}

}  // namespace
}  // namespace tebin
