// Network update files: the header checks, the line rules of each kind,
// and the real Monaco update applied to an empty network.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "netdb/db/network_seed.h"
#include "tests/netdb/netgeo_fixture.h"
#include "netdb/update/update_file.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using netgeo_test::DumpGraph;
using netgeo_test::GraphDump;
using netgeo_test::ScratchNet;

// ---- Header and line rules, on the sample network (id 7, version 3.1) ------------------

class UpdateTest : public ::testing::Test {
 protected:
  // Runs before each test, so every test starts from a fresh sample network at version 3.1,
  // whatever version another test's import left behind.
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path());
    ASSERT_EQ(testing::OpenNetwork(&db_, net_), 0);
  }
  // Writes head and body to one file, overwriting the last one, and returns the import's code. The
  // default head fits version 3.1 alone: once an import has moved the network to 3.2, a second
  // call needs SameVersion() or it ends in DBERR_OTHER_VERSION.
  int Apply(const std::string& body, const std::string& head = "Tebin Update File\r\nID Database 7\r\n"
                                                              "From version 3.1 to version 3.2\r\n",
            UpdateReport* report = nullptr) {
    const std::string path = dir_.File("change.upd");
    testing::WriteFile(path, head + body);
    return ImportUpdateFile(db_, path, report);
  }

  // Header lines that keep the network's current version.
  std::string SameVersion() {
    // Read from the header at the time of the call: after an import to 3.2 this gives "From
    // version 3.2 to version 3.2", so a test can apply file after file.
    const std::string v = std::to_string(db_.header().MajorVersion) + "." + std::to_string(db_.header().MinorVersion);
    return "Tebin Update File\r\nID Database 7\r\nFrom version " + v + " to version " + v + "\r\n";
  }

  testing::TempDir dir_;
  testing::SampleNetwork net_;
  CNetDB db_;
};

// Each head differs from the good one in one point: a trailing space, lower case, a wrong keyword,
// a missing number, a missing line, another id, another minor or major version. The match is
// therefore exact, and the return code tells a malformed file from a well-formed one meant for
// another network.
TEST_F(UpdateTest, HeaderLinesDecideAndARefusedFileChangesNothing) {
  const GraphDump before = DumpGraph(db_);
  const DBData header = db_.header();
  const std::string body = "NODE,DELETE,0,1\r\n";
  struct Case {
    const char* head;
    int rc;
  } cases[] = {
      {"Tebin Update File \r\nID Database 7\r\nFrom version 3.1 to version 3.2\r\n", DBERR_NOT_UPDATE_FILE},
      {"tebin update file\r\nID Database 7\r\nFrom version 3.1 to version 3.2\r\n", DBERR_NOT_UPDATE_FILE},
      {"Tebin Update File\r\nID Base 7\r\nFrom version 3.1 to version 3.2\r\n", DBERR_NOT_UPDATE_FILE},
      {"Tebin Update File\r\nID Database 7\r\nFrom version 3.1 to version\r\n", DBERR_NOT_UPDATE_FILE},
      {"Tebin Update File\r\nID Database 7\r\n", DBERR_NOT_UPDATE_FILE},
      {"Tebin Update File\r\nID Database 12\r\nFrom version 3.1 to version 3.2\r\n", DBERR_OTHER_DATABASE},
      {"Tebin Update File\r\nID Database 7\r\nFrom version 3.0 to version 3.2\r\n", DBERR_OTHER_VERSION},
      {"Tebin Update File\r\nID Database 7\r\nFrom version 2.1 to version 3.2\r\n", DBERR_OTHER_VERSION},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(body, c.head), c.rc) << c.head;
  // A binary file, however good its first lines.
  EXPECT_EQ(Apply(std::string("NODE,DELETE,0,1\r\n\0\x01\x02", 20)), DBERR_NOT_UPDATE_FILE);
  // A file that cannot be opened has its own code, apart from the one for bad contents.
  EXPECT_EQ(ImportUpdateFile(db_, dir_.File("missing.upd")), DBERR_READ);
  // Compared once after all ten attempts, so a change made by one of them would show here.
  EXPECT_EQ(DumpGraph(db_), before);
  EXPECT_EQ(db_.header(), header);
}

// Success means that the file was accepted, not that its lines took effect: the import returns 0
// and moves the version although neither line changed an element. The report is the way for a
// caller to learn of it.
TEST_F(UpdateTest, SuccessTakesTheToVersionEvenWithRefusedLines) {
  UpdateReport report;
  // The first line names a node that does not exist, the second is refused
  // (a segment between nodes that do not exist).
  ASSERT_EQ(Apply("NODE,DELETE,0,999999\r\nSEGMENT,ADD,1,900000,2,900001,8,64\r\n", "Tebin Update File\r\n"
                  "ID Database 7\r\nFrom version 3.1 to version 3.2\r\n", &report),
            0);
  EXPECT_EQ(db_.header().MajorVersion, 3);
  EXPECT_EQ(db_.header().MinorVersion, 2);
  // Here, as in the Monaco test below, this field ends up equal to the minor number of the new
  // version.
  EXPECT_EQ(db_.header().Aggiornamento, 2);
  EXPECT_EQ(report.applied, 0u);
  // The two counts are separate: a delete of an absent node is skipped, while an added segment
  // whose end nodes do not exist is refused.
  EXPECT_EQ(report.refused, 1u);
  EXPECT_EQ(report.skipped, 1u);
}

// After the 0 and the id come pairs of field number and value; field 1 of a node is its longitude.
// The line ends in a bare newline, which is accepted as well as the pair used elsewhere.
TEST_F(UpdateTest, ModifyStartsFromTheRecordAndChangesOnlyTheListedFields) {
  const uint32_t node = net_.nodes[3];
  NodeRecord before;
  db_.GetNode(node, &before);
  ASSERT_EQ(Apply("NODE,MODIFY,0," + std::to_string(node) + ",1,33150000\n"), 0);
  NodeRecord after;
  db_.GetNode(node, &after);
  EXPECT_EQ(after.longitude, 33150000);
  // With the one listed field put back, the comparison covers the rest of the record, including
  // fields added to it later.
  after.longitude = before.longitude;
  EXPECT_EQ(after, before);
}

// An unknown kind, an unknown action, a space before the action, an absent node, a line cut short
// and an empty line do not stop the import. Of these lines just the first counts as refused, and
// the result is still 0.
TEST_F(UpdateTest, LinesThatChangeNothing) {
  const GraphDump before = DumpGraph(db_);
  UpdateReport report;
  ASSERT_EQ(Apply("NODE,MODIFY,1,7250000\r\n"  // a reset record with id 0: refused
                  "CAR,ADD,1,5\r\n"
                  "NODE,UPDATE,0,5\r\n"
                  "NODE, DELETE,0,5\r\n"
                  "NODE,DELETE,0,999999\r\n"
                  "NODE,DELETE\r\n"
                  "\r\n",
                  "Tebin Update File\r\nID Database 7\r\nFrom version 3.1 to version 3.2\r\n", &report),
            0);
  EXPECT_EQ(DumpGraph(db_), before);
  EXPECT_EQ(report.applied, 0u);
  EXPECT_EQ(report.refused, 1u);
}

// Added elements carry no id in their line, so the test finds the streets by name and works out
// the segment's id beforehand.
TEST_F(UpdateTest, StreetsAndCostValues) {
  uint32_t streets = db_.LiveCount(kStreetKind);
  ASSERT_EQ(Apply("STREET,ADD,1,Via Nuova,2,0\r\nSTREET,ADD,1,Via Verdi, Giuseppe,2,5\r\n"), 0);
  EXPECT_EQ(db_.LiveCount(kStreetKind), streets + 2);
  uint32_t id = 0;
  db_.SearchStreetIndex("Via Nuova", 0, &id, true);
  ASSERT_NE(id, 0u);
  StreetRecord s;
  db_.GetStreet(id, &s);
  EXPECT_EQ(s.type, 0);
  // No segment uses the street yet, so its rectangle is still the empty one.
  EXPECT_EQ(s.rect, GeoRect::Empty());
  // The comma cut the name; " Giuseppe" was read as a field number (none)
  // and "2" as its value, so the type stayed 0 and "5" is a field number
  // without a value.
  db_.SearchStreetIndex("Via Verdi", 0, &id, true);
  EXPECT_NE(id, 0u);

  // Field 6 takes 35 values; a line with 34 leaves the last cell 0; a line
  // that goes on after 34 takes the next field number as the 35th.
  std::string costs;
  // Builds ",1,2,...,34" with a leading comma, which is why the text it is appended to ends in
  // ",6" without one.
  for (int i = 1; i <= 34; ++i) costs += ',' + std::to_string(i);
  const std::string ends = "SEGMENT,ADD,1," + std::to_string(net_.nodes[14]) + ",2," +
                           std::to_string(net_.branch_node) + ",6";
  for (int k = 0; k < 3; ++k) {
    std::string line = ends + costs;
    // The list is complete with 35, so "8,64" is read as field 8 with value 64, which reads back
    // as level 4. In the case k == 2 the "8" is used up as a cost and "64" is left as a field
    // number without a value, so the level stays 0.
    if (k == 0) line += ",35,8,64";
    // k == 1: the line ends after 34 values.
    if (k == 2) line += ",8,64";    // 34 values: "8" becomes the 35th
    // The id has to be worked out before the import: a new segment takes the last entry of the
    // deleted list, or the next number after the last id when that list is empty. Later passes can
    // meet the id freed by the pass before.
    const uint32_t dels = db_.TotDel(kSegmentKind);
    const uint32_t id = dels > 0 ? db_.DeletedId(kSegmentKind, dels - 1) : db_.LastId(kSegmentKind) + 1;
    UpdateReport report;
    ASSERT_EQ(Apply(line + "\r\n", SameVersion(), &report), 0);
    ASSERT_EQ(report.applied, 1u) << k;
    // The 35 values fill 7 rows of 5 cells in order, each cell holding its own position: cell (6,
    // 3) is 6 * 5 + 3 = 33 counted from 0, so the 34th value, and (6, 4) is the 35th. They stay
    // below 256, so no scale rounds them.
    EXPECT_EQ(db_.segments().GetTime(id, 0, 0), 1u);
    EXPECT_EQ(db_.segments().GetTime(id, 6, 3), 34u);
    EXPECT_EQ(db_.segments().GetTime(id, 6, 4), k == 0 ? 35u : (k == 1 ? 0u : 8u)) << k;
    EXPECT_EQ(db_.segments().GetLevel(id), k == 0 ? 4 : 0) << k;
    // Removing the segment lets the next pass join the same two nodes again.
    ASSERT_EQ(Apply("SEGMENT,DELETE,0," + std::to_string(id) + "\r\n", SameVersion()), 0);
    EXPECT_FALSE(db_.IsValidSegmentId(id));
  }
}

// ---- The real Monaco update ------------------------------------------------------------

std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  // Splits on plain commas without quoting, which is enough for the numeric tables read here. A
  // file that does not open gives no rows, and the totals checked after the segment loop would
  // then come out as 0.
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // header row
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Ends in a slash, so a file name can be appended directly.
const std::string kMonaco = std::string(TEBIN_SOURCE_DIR) + "/samples/monaco/";

// Coordinates count 3600000 to the degree: X1 is about 7.41 degrees east and Y1 about 43.75 north.
// Y1 is the northern edge and so the larger of the two Y values. The id and version must fit the
// first lines of the sample update, or the import refuses it.
DBData MonacoHeader() {
  DBData h = testing::TestHeader(1, 3, 0, 0);
  h.X1 = 26662000;
  h.Y1 = 157517000;
  h.X2 = 26793000;
  h.Y2 = 157399000;
  h.Larghezza = 10000;
  h.Altezza = 10000;
  h.StandardZoneName = "Monaco";
  return h;
}

// The four upper zones come from AddZoneChain; the town, boroughs, streets, nodes, points and
// segments come from the update. The result is then compared with the totals, the CSV tables and
// the links between nodes and segments.
TEST(MonacoUpdateTest, BuildsTheWholeNetworkFromAnEmptyOne) {
  ScratchNet net(MonacoHeader());
  ASSERT_EQ(AddZoneChain(net.db(), "Monaco"), 0);
  // A copy, as a user's file would be.
  const std::string copy = net.dir().File("monaco.upd");
  testing::WriteFile(copy, testing::ReadFile(kMonaco + "monaco.upd"));
  UpdateReport report;
  ASSERT_EQ(ImportUpdateFile(net.db(), copy, &report), 0);
  // One applied line for each element: 1 town + 9 boroughs + 214 streets + 1749 nodes + 4846
  // points + 2295 segments = 9114, the counts checked below.
  EXPECT_EQ(report.applied, 9114u);
  EXPECT_EQ(report.refused, 0u);
  EXPECT_EQ(report.skipped, 0u);
  // The checks from here on read the reopened network, not the state the import left in memory.
  net.Reopen(true);
  CNetDB& db = net.db();
  EXPECT_EQ(db.header().MajorVersion, 3);
  EXPECT_EQ(db.header().MinorVersion, 1);
  EXPECT_EQ(db.header().Aggiornamento, 1);
  EXPECT_EQ(db.LiveCount(kTownKind), 1u);
  EXPECT_EQ(db.LiveCount(kBoroughKind), 9u);
  EXPECT_EQ(db.LiveCount(kStreetKind), 214u);
  EXPECT_EQ(db.LiveCount(kNodeKind), 1749u);
  EXPECT_EQ(db.LiveCount(kSegPointKind), 4846u);
  EXPECT_EQ(db.LiveCount(kSegmentKind), 2295u);

  TownRecord town;
  ASSERT_EQ(db.GetTown(1, &town), 0);
  EXPECT_EQ(town.name, "Monaco");
  EXPECT_EQ(town.population, 36371u);
  EXPECT_STREQ(town.zip, "98000");
  BoroughRecord borough;
  ASSERT_EQ(db.GetBorough(9, &borough), 0);
  // Names hold one byte per character, so the accented letter is the single byte E9 and not a
  // UTF-8 pair.
  EXPECT_EQ(borough.name, "Sainte-D\xE9vote");
  EXPECT_EQ(borough.longitude, 26712212);
  ASSERT_EQ(db.GetBorough(8, &borough), 0);
  EXPECT_EQ(borough.population, 15507u);

  // The columns are id, longitude and latitude.
  for (const auto& row : ReadCsv(kMonaco + "monaco-nodes.csv")) {
    const uint32_t id = std::stoul(row[0]);
    ASSERT_TRUE(db.IsValidNodeId(id)) << id;
    EXPECT_EQ(db.nodes().GetLongitude(id), std::stol(row[1])) << id;
    EXPECT_EQ(db.nodes().GetLatitude(id), std::stol(row[2])) << id;
  }
  uint64_t total_length = 0;
  int with_points = 0;
  // The columns are id, first node, second node, length, level, way and the seconds expected in
  // time cell 0.
  for (const auto& row : ReadCsv(kMonaco + "monaco-segments.csv")) {
    const uint32_t id = std::stoul(row[0]);
    ASSERT_TRUE(db.IsValidSegmentId(id)) << id;
    EXPECT_EQ(db.segments().GetNode1(id), std::stoul(row[1])) << id;
    EXPECT_EQ(db.segments().GetNode2(id), std::stoul(row[2])) << id;
    EXPECT_EQ(db.segments().GetLength(id), std::stoul(row[3])) << id;
    EXPECT_EQ(db.segments().GetLevel(id), std::stoi(row[4])) << id;
    EXPECT_EQ(db.segments().GetWay(id), std::stoi(row[5])) << id;
    // Times are stored in bytes with one scale per segment: where another
    // cell passes 255 s (the longest is 642 s, scale 5), cell 0 reads back
    // rounded down to the scale.
    const uint32_t seconds = std::stoul(row[6]);
    const uint32_t stored = db.segments().GetTime(id, 0, 0);
    EXPECT_LE(stored, seconds) << id;
    // With scale 5 a time of 7 s reads back as 5, so the loss is at most 4. The values are
    // unsigned, so the difference has a meaning only because the line above holds stored to at
    // most seconds.
    EXPECT_LT(seconds - stored, 5u) << id;
    total_length += db.segments().GetLength(id);
    with_points += db.segments().GetPointId(id) != 0;
  }
  EXPECT_EQ(total_length, 91484u);
  EXPECT_EQ(with_points, 1379);
  // Node degrees as the data's description gives them.
  std::map<int, int> degrees;
  for (uint32_t n = 1; n <= db.LastId(kNodeKind); ++n) {
    int d = 0;
    for (int slot = 0; slot < kNodeSlots; ++slot) d += db.nodes().GetSegment(n, slot) != 0;
    ++degrees[d];
  }
  // The counts add up to the 1749 nodes, none of them without a segment. Weighted by degree they
  // give 4590, twice the 2295 segments, as each segment fills one slot at either end.
  EXPECT_EQ(degrees, (std::map<int, int>{{1, 250}, {2, 375}, {3, 913}, {4, 205}, {5, 5}, {6, 1}}));
  // Every segment stands in a slot of both of its end nodes.
  for (uint32_t s = 1; s <= db.LastId(kSegmentKind); ++s) {
    // The degrees above count filled slots whatever they hold; this checks that the slots name the
    // right segments.
    for (uint32_t n : {db.segments().GetNode1(s), db.segments().GetNode2(s)}) {
      bool found = false;
      for (int slot = 0; slot < kNodeSlots; ++slot) found |= db.nodes().GetSegment(n, slot) == s;
      ASSERT_TRUE(found) << s;
    }
  }
}

// Follows the links upwards from the shire to the nation. The optional code goes to the shire.
TEST(ZoneChainTest, ChainsTheFourUpperZonesWithIdOne) {
  ScratchNet net(MonacoHeader());
  ASSERT_EQ(AddZoneChain(net.db(), "Monaco", "MC"), 0);
  net.Reopen(true);
  ShireRecord shire;
  ASSERT_EQ(net.db().GetShire(1, &shire), 0);
  EXPECT_EQ(shire.up_zone, MakeZoneRef(1, ZONE_COUNTY));
  EXPECT_STREQ(shire.code, "MC");
  CountyRecord county;
  ASSERT_EQ(net.db().GetCounty(1, &county), 0);
  EXPECT_EQ(county.up_zone, MakeZoneRef(1, ZONE_STATE));
  StateRecord state;
  ASSERT_EQ(net.db().GetState(1, &state), 0);
  // A state holds the plain id of its nation, while shire and county hold a reference that
  // combines id and zone kind.
  EXPECT_EQ(state.nation_id, 1);
  NationRecord nation;
  ASSERT_EQ(net.db().GetNation(1, &nation), 0);
  EXPECT_EQ(nation.name, "Monaco");
}

// The refusal must come before anything is added: the last ids stay at 1, so no part of a second
// chain is left behind.
TEST(ZoneChainTest, RefusesANetworkThatHasUpperZones) {
  ScratchNet net(MonacoHeader());
  ASSERT_EQ(AddZoneChain(net.db(), "Monaco"), 0);
  EXPECT_EQ(AddZoneChain(net.db(), "Again"), DBERR_IN_USE);
  EXPECT_EQ(net.db().LastId(kNationKind), 1u);
  EXPECT_EQ(net.db().LastId(kShireKind), 1u);
}

TEST(MonacoUpdateTest, AppliedTwiceIsRefusedByVersion) {
  ScratchNet net(MonacoHeader());
  const GraphDump before = DumpGraph(net.db());
  // Puts the header at version 3.1, where a first import leaves it, without running that import.
  // The file's starting version then no longer fits.
  net.db().mutable_header().MinorVersion = 1;
  EXPECT_EQ(ImportUpdateFile(net.db(), kMonaco + "monaco.upd"), DBERR_OTHER_VERSION);
  EXPECT_EQ(DumpGraph(net.db()), before);
}

}  // namespace
}  // namespace tebin
