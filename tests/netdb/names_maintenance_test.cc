// Maintenance tools on the sample network: the text export, segment counts
// by road level, the total length, the population check and wide streets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "netdb/db/read_check.h"
#include "netdb/names/maintenance.h"
#include "tests/netdb/names_fixture.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

using names_test::SampleNet;

class MaintenanceTest : public ::testing::Test, public SampleNet {
 protected:
  void SetPopulation(uint32_t borough, uint32_t population) {
    BoroughRecord r;
    ASSERT_EQ(db().GetBorough(borough, &r), 0);
    r.population = population;
    ASSERT_EQ(db().boroughs().WriteRecord(borough, &r), 0);
  }
};

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(MaintenanceTest, TextExportWritesOneLinePerRecord) {
  testing::TempDir out;
  std::string error;
  ASSERT_EQ(ExportNetworkText(db(), names(), out.path(), Env::Default(), NullProgress(), &error), 6) << error;
  std::string nodes, segments, streets, towns;
  ASSERT_TRUE(Env::Default()->ReadFileToString(out.path() + "nodes.txt", &nodes));
  ASSERT_TRUE(Env::Default()->ReadFileToString(out.path() + "segments.txt", &segments));
  ASSERT_TRUE(Env::Default()->ReadFileToString(out.path() + "streets.txt", &streets));
  ASSERT_TRUE(Env::Default()->ReadFileToString(out.path() + "towns.txt", &towns));
  EXPECT_EQ(Lines(nodes), 16u);
  EXPECT_EQ(Lines(segments), 15u);
  EXPECT_EQ(Lines(streets), 8u);
  EXPECT_EQ(Lines(towns), 4u);
  EXPECT_NE(streets.find(std::to_string(ids().streets.via_roma_5) + ",Via Roma,Piazza\n"), std::string::npos);
  // A segment line has 19 fields.
  const std::string first = segments.substr(0, segments.find('\n'));
  EXPECT_EQ(std::count(first.begin(), first.end(), ','), 18);
}

std::string LastLine(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);  // the whole text when it has one line
}

// The last record of every table, each field with a value of its own: a
// field written in another's place, or a last record left out, shows.
TEST_F(MaintenanceTest, TextExportWritesEveryFieldOfTheLastRecords) {
  using names_test::kLat0;  // 45.27.30.000
  using names_test::kLon0;  // 09.10.20.000
  testing::NetworkBuilder b(&db());
  const uint32_t street = b.Street("Via Ultima", 3);
  const uint32_t borough = b.Borough("Borgo Ultimo", ids().town_bergamo, kLon0 + 251000, kLat0 + 111000);
  const uint32_t town = b.Town("Ultima", ids().shire_bergamo, kLon0 + 260000, kLat0 + 120000, 1);
  TownRecord t;
  ASSERT_EQ(db().GetTown(town, &t), 0);
  t.area_code = 35;
  std::memcpy(t.zip, "24100", 6);
  t.population = 4321;
  t.core_population = 1234;
  t.height = static_cast<uint16_t>(-12);
  ASSERT_EQ(db().towns().WriteRecord(town, &t), 0);

  // A crossing of four roads, made last, with a sign of its own on each.
  uint32_t ends[4];
  for (int k = 0; k < 4; ++k) ends[k] = b.Node(kLon0 + 190000 + 1000 * k, kLat0 + 30000);
  const uint32_t cross = b.Node(kLon0 + 201000, kLat0 + 25000);
  testing::NetworkBuilder::SegmentOptions plain;
  uint32_t roads[4];
  for (int k = 0; k < 3; ++k) roads[k] = b.Segment(cross, ends[k], plain);
  testing::NetworkBuilder::SegmentOptions last;
  last.street = street;
  last.zone = MakeZoneRef(borough, ZONE_BOROUGH);
  last.capacity = 1;
  last.way = WAY_TO_START;
  last.level = 9;
  last.even_first = 4;
  last.even_last = 18;
  last.odd_first = 7;
  last.odd_last = 21;
  last.flags = SEGF_TUNNEL | SEGF_TOLL;
  last.length = 777;
  last.seconds = 50;  // row 0: 50, 51, 52
  last.shape = {{kLon0 + 198000, kLat0 + 27000}, {kLon0 + 199000, kLat0 + 28000}};
  roads[3] = b.Segment(cross, ends[3], last);
  const uint8_t signs[4] = {SIGN_STOP, SIGN_TRAFFIC_LIGHTS, SIGN_GIVE_WAY, SIGN_NONE};
  for (int k = 0; k < 4; ++k) b.Sign(cross, roads[k], signs[k]);
  SegmentRecord s;
  ASSERT_EQ(db().GetSegment(roads[3], &s), 0);
  s.slope = static_cast<uint8_t>(-10);  // a signed byte: downhill
  ASSERT_EQ(db().segments().WriteRecord(roads[3], &s), 0);
  // The shape points go in last first: the first one is the last record.
  const uint32_t point = s.point_id;
  ASSERT_EQ(point, db().LastId(kSegPointKind));

  testing::TempDir out;
  std::string error;
  ASSERT_EQ(ExportNetworkText(db(), names(), out.path(), Env::Default(), NullProgress(), &error), 6) << error;
  const auto id = [](uint32_t v) { return std::to_string(v); };
  const struct {
    const char* file;
    std::string line;
  } cases[] = {
      {"nodes.txt", id(cross) + ",09.13.41.000,45.27.55.000," + id(roads[0]) + "," + id(roads[1]) + "," +
                        id(roads[2]) + "," + id(roads[3]) + ",2,3,1,0"},
      {"segments.txt", id(roads[3]) + "," + id(cross) + "," + id(ends[3]) + "," + id(point) + "," + id(street) + "," +
                           id(MakeZoneRef(borough, ZONE_BOROUGH)) + ",777,1,2,9,4,18,7,21,1,-10,50,51,52"},
      {"segpoint.txt", id(point) + ",09.13.38.000,45.27.57.000," + id(point - 1)},
      {"streets.txt", id(street) + ",Via Ultima,Tipo3"},
      {"boroughs.txt", id(borough) + ",Borgo Ultimo"},
      // The postal code's first four bytes "2410", little-endian.
      {"towns.txt",
       id(town) + ",Ultima,09.14.40.000,45.29.30.000,1," + id(ids().shire_bergamo) + ",35,808530994,4321,-12"},
  };
  for (const auto& c : cases) {
    std::string text;
    ASSERT_TRUE(Env::Default()->ReadFileToString(out.path() + c.file, &text)) << c.file;
    EXPECT_EQ(LastLine(text), c.line) << c.file;
  }
}

TEST_F(MaintenanceTest, TextExportIntoAMissingFolderFails) {
  std::string error;
  EXPECT_EQ(ExportNetworkText(db(), names(), "/nonexistent/folder/", Env::Default(), NullProgress(), &error), 0);
  EXPECT_EQ(error, "Errore nella creazione del file /nonexistent/folder/nodes.txt!");
}

// A table whose file cannot be read gives no text file of what could be
// read: the export stops before it with the read error naming the file.
TEST(MaintenanceExport, ATableThatCannotBeReadIsNotExportedAndTheErrorNamesItsFile) {
  testing::RecordingHooks hooks;  // the question about the file answered Annulla
  testing::TempDir dir;
  const testing::SampleNetwork net = testing::BuildSampleNetwork(dir.path());
  testing::FaultEnv env;
  CNetDB db(&env);
  ASSERT_EQ(testing::OpenNetwork(&db, net), DBERR_OK);
  ElementNames names(db, names_test::TestRoadTypes(), SearchRadii{500, 30000});
  env.FailReadsOf("SEG00000");
  testing::TempDir out;
  std::string error;
  EXPECT_EQ(ExportNetworkText(db, names, out.path(), Env::Default(), NullProgress(), &error), 1);
  EXPECT_EQ(error.rfind(NetworkReadErrorText({net.main + "SEG00000"}), 0), 0u) << error;
  EXPECT_TRUE(Env::Default()->FileExists(out.path() + "nodes.txt"));
  EXPECT_FALSE(Env::Default()->FileExists(out.path() + "segments.txt"));
}

TEST_F(MaintenanceTest, SegmentsByLevel) {
  auto counts = CountSegmentsByLevel(db(), NullProgress());
  // Segment i of the main line is of level i; the branch is of level 3.
  EXPECT_EQ(counts[0].count, 1u);
  EXPECT_EQ(counts[3].count, 2u);
  EXPECT_EQ(counts[3].first, ids().segments[3]);
  EXPECT_EQ(counts[3].last, ids().branch_segment);
  EXPECT_EQ(counts[13].count, 1u);
  const std::string text = FormatLevelCounts(counts);
  EXPECT_EQ(Lines(text), 14u);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Livello   0: da " + std::string(7 - std::to_string(ids().segments[0]).size(), ' ') +
                std::to_string(ids().segments[0]) + " a " +
                std::string(7 - std::to_string(ids().segments[0]).size(), ' ') + std::to_string(ids().segments[0]) +
                ". Totale 1");
  uint64_t sum = 0;
  for (uint32_t s : ids().segments) {
    SegmentRecord r;
    ASSERT_EQ(db().GetSegment(s, &r), 0);
    sum += r.length;
  }
  SegmentRecord branch;
  ASSERT_EQ(db().GetSegment(ids().branch_segment, &branch), 0);
  const uint64_t total = sum + branch.length;
  EXPECT_EQ(TotalSegmentLength(db(), NullProgress()), total);
  // The header keeps whole kilometres (the sample has some 6).
  EXPECT_EQ(StoreTotalLength(db(), NullProgress()), total);
  EXPECT_EQ(db().header().TotalLength, total / 1000);
  EXPECT_GT(db().header().TotalLength, 0u);
}

TEST_F(MaintenanceTest, PopulationCheck) {
  SetPopulation(ids().borough_brera, 1000);
  SetPopulation(ids().borough_citta_studi, 2000);
  SetPopulation(ids().borough_citta_alta, 200000);  // more than Bergamo's 120000
  std::string report;
  // Milano, and the towns without boroughs: Sesto and Cinisello.
  EXPECT_EQ(CheckTownPopulations(db(), &report, NullProgress()), 3);
  // The core population: the population less the boroughs' (none: all of it);
  // a town whose boroughs outnumber it keeps its own.
  const struct {
    uint32_t town;
    uint32_t core;
  } cores[] = {{ids().town_milano, 1300000u - 3000u},
               {ids().town_sesto, 80000u},
               {ids().town_cinisello, 75000u},
               {ids().town_bergamo, 120000u / 2}};
  for (const auto& c : cores) {
    TownRecord town;
    ASSERT_EQ(db().GetTown(c.town, &town), 0);
    EXPECT_EQ(town.core_population, c.core) << town.name;
  }
  EXPECT_EQ(report,
            "Comune Bergamo: Popolaz.: 120000, Popolaz. Fraz.: 200000\n"
            "\t\tFrazione: Citt\xE0 Alta: Popolaz.: 200000\n");
}

// Bergamo (120000) against its one borough around the same population: only
// boroughs that outnumber the town are reported; boroughs as many as the
// town leave it a core of none.
TEST_F(MaintenanceTest, PopulationCheckAtTheBoroughsSum) {
  SetPopulation(ids().borough_brera, 1000);
  SetPopulation(ids().borough_citta_studi, 2000);
  std::string report;
  ASSERT_EQ(CheckTownPopulations(db(), &report, NullProgress()), 4);  // every town, Bergamo's borough empty
  const struct {
    uint32_t boroughs;
    int changed;
    uint32_t core;
    bool reported;
  } cases[] = {{119999, 1, 1, false}, {120000, 1, 0, false}, {120001, 0, 777, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "boroughs of " << c.boroughs);
    SetPopulation(ids().borough_citta_alta, c.boroughs);
    db().towns().SetCorePopulation(ids().town_bergamo, 777);
    EXPECT_EQ(CheckTownPopulations(db(), &report, NullProgress()), c.changed);
    TownRecord bergamo;
    ASSERT_EQ(db().GetTown(ids().town_bergamo, &bergamo), 0);
    EXPECT_EQ(bergamo.core_population, c.core);
    EXPECT_EQ(report.find("Comune Bergamo:") != std::string::npos, c.reported) << report;
  }
}

TEST_F(MaintenanceTest, WideStreets) {
  const DBData& h = db().header();
  ASSERT_EQ(db().GetCellCount(), 36u) << "six columns and six rows of 50,000 units";
  for (uint32_t id = 1; id <= db().LastId(kStreetKind); ++id) {
    if (db().IsValidStreetId(id)) db().streets().SetRect(id, GeoRect{h.X1, h.Y1, h.X1 + 10, h.Y1 - 10});
  }
  // The last street over three columns and two rows, Vico-Lungo over two
  // rows of one column.
  const uint32_t strasse = ids().streets.strasse, vico = ids().streets.vico_lungo;
  db().streets().SetRect(strasse, GeoRect{h.X1 + 10000, h.Y1 - 10000, h.X1 + 140000, h.Y1 - 90000});
  db().streets().SetRect(vico, GeoRect{h.X1 + 10000, h.Y1 - 10000, h.X1 + 20000, h.Y1 - 90000});
  const struct {
    size_t max_cells;
    std::vector<uint32_t> wide;
  } cases[] = {{1, {vico, strasse}}, {2, {strasse}}, {5, {strasse}}, {6, {}}};
  for (const auto& c : cases) {
    std::vector<uint32_t> found;
    for (const auto& [id, text] : FindWideStreets(db(), names(), c.max_cells)) found.push_back(id);
    EXPECT_EQ(found, c.wide) << "more than " << c.max_cells << " cells";
  }
  const auto wide = FindWideStreets(db(), names(), 5);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].second, "Stra\xDF" "e S\xFC" "d,Via");
}

TEST_F(MaintenanceTest, RectanglesAndCentresFromTheSegments) {
  using names_test::kLat0;
  using names_test::kLon0;
  TownRecord sesto_before;
  ASSERT_EQ(db().GetTown(ids().town_sesto, &sesto_before), 0);
  ASSERT_EQ(RecomputeRectsAndCentres(db(), 0x7F, 0x7E, NullProgress()), 0);

  // Via Rovigo: segments 2 and 10 with their shape points.
  StreetRecord rovigo;
  ASSERT_EQ(db().GetStreet(ids().streets.via_rovigo, &rovigo), 0);
  EXPECT_EQ(rovigo.rect, (GeoRect{kLon0 + 40000, kLat0 + 5000, kLon0 + 220000, kLat0}));
  // Brera: segments 0-3; its centre the middle.
  BoroughRecord brera;
  ASSERT_EQ(db().GetBorough(ids().borough_brera, &brera), 0);
  EXPECT_EQ(brera.rect, (GeoRect{kLon0, kLat0 + 5000, kLon0 + 80000, kLat0}));
  EXPECT_EQ(brera.longitude, kLon0 + 40000);
  EXPECT_EQ(brera.latitude, kLat0 + 2500);
  // Milano reaches north to the branch's end.
  TownRecord milano;
  ASSERT_EQ(db().GetTown(ids().town_milano, &milano), 0);
  EXPECT_EQ(milano.rect, (GeoRect{kLon0, kLat0 + 40000, kLon0 + 280000, kLat0}));
  // Sesto has no segment: empty rectangle, position kept.
  TownRecord sesto;
  ASSERT_EQ(db().GetTown(ids().town_sesto, &sesto), 0);
  EXPECT_TRUE(sesto.rect.IsEmpty());
  EXPECT_EQ(sesto.longitude, sesto_before.longitude);
  EXPECT_EQ(sesto.latitude, sesto_before.latitude);
}

// A road in Città Alta on a new street makes the last record of every
// level one that a segment reaches, and the last town has a border: each
// gets its rectangle and centre.
TEST_F(MaintenanceTest, RectanglesAndCentresReachTheLastRecordOfEveryLevel) {
  using names_test::kLat0;
  using names_test::kLon0;
  testing::NetworkBuilder b(&db());
  testing::NetworkBuilder::SegmentOptions road;
  road.street = b.Street("Via Colleoni", 0);
  road.zone = MakeZoneRef(ids().borough_citta_alta, ZONE_BOROUGH);
  road.shape = {{kLon0 + 252000, kLat0 + 112000}};
  b.Segment(b.Node(kLon0 + 250000, kLat0 + 108000), b.Node(kLon0 + 256000, kLat0 + 109000), road);
  // Bergamo's border reaches past its road.
  uint32_t point = 0;
  while (db().boundary_points().Exists(point + 1) != 0) ++point;
  const GeoPoint border[] = {{kLon0 + 248000, kLat0 + 115000}, {kLon0 + 258000, kLat0 + 107000}};
  for (int i = 0; i < 2; ++i) {
    SegPointRecord r{point + 1 + i, border[i].lon, border[i].lat, i == 0 ? point + 2 : 0};
    ASSERT_EQ(db().boundary_points().WriteRecord(r.id, &r), 0);
  }
  db().towns().SetPointId(ids().town_bergamo, point + 1);
  ASSERT_EQ(RecomputeRectsAndCentres(db(), 0x7F, 0x7E, NullProgress()), 0);

  const GeoRect alta{kLon0 + 250000, kLat0 + 112000, kLon0 + 256000, kLat0 + 108000};
  const GeoPoint alta_middle{kLon0 + 253000, kLat0 + 110000};
  const GeoRect bergamo{kLon0 + 248000, kLat0 + 115000, kLon0 + 258000, kLat0 + 107000};
  const GeoPoint bergamo_middle{kLon0 + 253000, kLat0 + 111000};
  // Above the shire, the main line in Milano too.
  const GeoRect all{kLon0, kLat0 + 112000, kLon0 + 280000, kLat0};
  const GeoPoint all_middle{kLon0 + 140000, kLat0 + 56000};
  auto place = [](auto& table, uint32_t id) {
    return std::pair{table.GetRect(id), GeoPoint{table.GetLongitude(id), table.GetLatitude(id)}};
  };
  const struct {
    const char* level;
    std::pair<GeoRect, GeoPoint> got;
    GeoRect rect;
    GeoPoint centre;
  } cases[] = {
      {"borough", place(db().boroughs(), db().LastId(kBoroughKind)), alta, alta_middle},
      {"town", place(db().towns(), db().LastId(kTownKind)), bergamo, bergamo_middle},
      {"shire", place(db().shires(), db().LastId(kShireKind)), alta, alta_middle},
      {"county", place(db().counties(), db().LastId(kCountyKind)), all, all_middle},
      {"state", place(db().states(), db().LastId(kStateKind)), all, all_middle},
      {"nation", place(db().nations(), db().LastId(kNationKind)), all, all_middle},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.first, c.rect) << c.level;
    EXPECT_EQ(c.got.second.lon, c.centre.lon) << c.level;
    EXPECT_EQ(c.got.second.lat, c.centre.lat) << c.level;
  }
  EXPECT_EQ(db().streets().GetRect(db().LastId(kStreetKind)), alta);
}

}  // namespace
}  // namespace tebin
