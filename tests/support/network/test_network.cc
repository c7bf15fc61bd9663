/*
 * Creates small road networks for tests, empty or filled with a fixed sample. NetworkBuilder adds
 * records through an open CNetDB, checks each result and hands back the new ids, which later calls
 * use as parents, so zones, streets and nodes come before the segments that name them.
 * BuildSampleContent drives it to make the sample. BuildSampleNetwork builds that sample once per
 * process for each pair of network id and scala, then copies the saved folders for each caller and
 * adjusts the paths.
 */
#include "tests/support/network/test_network.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "netdb/db/network_create.h"
#include "netdb/db/network_seed.h"
#include "foundation/geo/geometry.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {

// The qualified name reaches the library's function; unqualified, this one would call itself
// without end.
std::array<uint32_t, kNetKinds> DefaultStartBudgets() { return tebin::DefaultStartBudgets(); }

std::array<uint32_t, kNetKinds> DefaultMaxBudgets() { return tebin::DefaultMaxBudgets(); }

DBData TestHeader(uint16_t id, uint8_t major, uint8_t minor, uint8_t scala) {
  DBData h;
  h.MajorVersion = major;
  h.MinorVersion = minor;
  h.ID = id;
  h.Nome = "";
  h.Commento = "Rete di prova";
  h.Mese = 6;
  h.Anno = 99;
  h.Scala = scala;
  // Positions count 3,600,000 units to a degree, so 33,000,000 is 9.1667. The box is 300,000 units
  // wide and high, with Y1 the northern edge and Y2 the southern one.
  h.X1 = 33000000;   // 9.1667 E
  h.Y1 = 163800000;  // 45.5 N
  h.X2 = 33300000;
  h.Y2 = 163500000;
  h.Larghezza = 50000;
  h.Altezza = 50000;
  h.TimeMul = 2;
  h.StandardZoneName = "Milano";
  h.StandardZoneType = ZONE_TOWN;
  return h;
}

int CreateEmptyNetwork(const std::string& folder, uint16_t id, uint8_t major, uint8_t minor, uint8_t scala) {
  // Small blocks: the sample fits in one block per table, and saves copy
  // little.
  NetworkLayout layout = DefaultNetworkLayout(scala);
  for (uint32_t& size : layout.block_size) size = 8192;
  // The test network gives its segments priorities (the default layout,
  // made for update files, has no field for them).
  layout.tables[1].optional.push_back(segment_field::kPriority);
  return CreateNetworkFolder(Env::Default(), folder, TestHeader(id, major, minor, scala), layout);
}

int OpenNetwork(CNetDB* db, const SampleNetwork& net) {
  return db->Open(net.main, net.temp, net.backup, DefaultStartBudgets(), DefaultMaxBudgets());
}

int OpenEmptyNetwork(CNetDB* db, const std::string& root, uint16_t id) {
  // The folder names are appended directly, so root must end with '/'. A failed creation returns
  // its code before anything is opened.
  if (const int rc = CreateEmptyNetwork(root + "net/", id); rc != 0) return rc;
  Env::Default()->CreateDir(root + "bak/");
  return db->Open(root + "net/", root + "tmp/", root + "bak/", DefaultStartBudgets(), DefaultMaxBudgets());
}

// ---- NetworkBuilder ------------------------------------------------------------

uint16_t NetworkBuilder::Nation(const std::string& name, const char* code) {
  NationRecord r;
  r.name = name;
  r.longitude = r.latitude = kNoPosition;
  // Copies at most one byte less than the field holds, so a longer code is cut and the last byte
  // is not touched.
  std::strncpy(r.code, code, sizeof r.code - 1);
  // The id is read from the record after the call. A failure is recorded against the test but does
  // not stop the build, so the caller still gets whatever id the record holds.
  EXPECT_EQ(net_->AddNation(&r), 0) << name;
  return r.id;
}

uint16_t NetworkBuilder::State(const std::string& name, uint16_t nation) {
  StateRecord r;
  r.name = name;
  r.nation_id = nation;
  r.longitude = r.latitude = kNoPosition;
  EXPECT_EQ(net_->AddState(&r), 0) << name;
  return r.id;
}

uint16_t NetworkBuilder::County(const std::string& name, ZoneRef up) {
  CountyRecord r;
  r.name = name;
  r.up_zone = up;
  r.longitude = r.latitude = kNoPosition;
  EXPECT_EQ(net_->AddCounty(&r), 0) << name;
  return r.id;
}

uint16_t NetworkBuilder::Shire(const std::string& name, ZoneRef up, const char* code) {
  ShireRecord r;
  r.name = name;
  r.up_zone = up;
  r.longitude = r.latitude = kNoPosition;
  std::strncpy(r.code, code, sizeof r.code - 1);
  EXPECT_EQ(net_->AddShire(&r), 0) << name;
  return r.id;
}

uint32_t NetworkBuilder::Town(const std::string& name, uint16_t shire, int32_t lon, int32_t lat, uint8_t level,
                              uint32_t population) {
  TownRecord r;
  r.name = name;
  r.shire_id = shire;
  r.longitude = lon;
  r.latitude = lat;
  r.level = level;
  r.population = population;
  // Half the population, rounded down: 1,300,000 gives 650,000.
  r.core_population = population / 2;
  EXPECT_EQ(net_->AddTown(&r), 0) << name;
  return r.id;
}

uint32_t NetworkBuilder::Borough(const std::string& name, uint32_t town, int32_t lon, int32_t lat) {
  BoroughRecord r;
  r.name = name;
  r.town_id = town;
  r.longitude = lon;
  r.latitude = lat;
  EXPECT_EQ(net_->AddBorough(&r), 0) << name;
  return r.id;
}

uint32_t NetworkBuilder::Street(const std::string& name, uint8_t type) {
  StreetRecord r;
  r.name = name;
  r.type = type;
  EXPECT_EQ(net_->AddStreet(&r), 0) << name;
  return r.id;
}

uint32_t NetworkBuilder::Node(int32_t lon, int32_t lat, ZoneRef up_zone) {
  NodeRecord r;
  r.longitude = lon;
  r.latitude = lat;
  r.up_zone = up_zone;
  EXPECT_EQ(net_->ValidateNode(r, false, true), 0);
  // The id is taken only after the record has been checked. RefreshNodeCell gets nothing but the
  // id, so the record has to be written before it.
  r.id = net_->NewNodeId();
  EXPECT_EQ(net_->nodes().WriteRecord(r.id, &r), 0);
  EXPECT_EQ(net_->RefreshNodeCell(r.id), 0);
  return r.id;
}

// The slot of `node` that holds `segment`, or -1 when none does. Segment 0 marks a free slot, so
// asking for 0 finds the first free one.
int NetworkBuilder::SlotOf(uint32_t node, uint32_t segment) {
  for (int s = 0; s < kNodeSlots; ++s) {
    if (net_->nodes().GetSegment(node, s) == segment) return s;
  }
  return -1;
}

// Stores the shape points first, then the segment, then its id in a slot of each end node, so that
// nothing refers to a record not yet written. Both nodes must already be stored, as their
// positions are read back for the length.
uint32_t NetworkBuilder::Segment(uint32_t node1, uint32_t node2, const SegmentOptions& opts) {
  CNetDB& db = *net_;
  SegmentRecord r;
  r.node1 = node1;
  r.node2 = node2;
  r.street_id = opts.street;
  r.up_zone = opts.zone;
  r.class_byte = MakeClassByte(opts.capacity, opts.way, opts.level);
  r.priority = opts.priority;
  r.flags = opts.flags;
  r.even_first = opts.even_first;
  r.even_last = opts.even_last;
  r.odd_first = opts.odd_first;
  r.odd_last = opts.odd_last;
  // Length along the geometry.
  std::vector<GeoPoint> line;
  line.push_back({db.nodes().GetLongitude(node1), db.nodes().GetLatitude(node1)});
  line.insert(line.end(), opts.shape.begin(), opts.shape.end());
  line.push_back({db.nodes().GetLongitude(node2), db.nodes().GetLatitude(node2)});
  uint32_t length = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    // Each leg is cut to a whole number before it is added. Without shape points there is a single
    // leg, from node to node.
    length += static_cast<uint32_t>(SphereDistance(line[i - 1].lon, line[i - 1].lat, line[i].lon, line[i].lat));
  }
  r.length = opts.length ? opts.length : length;
  // Given length and seconds win over computed ones; 0 means compute. 500 m take 36 s and 400 m
  // take 28, rounded down. Multiplying first matters: dividing first would give 0 for lengths
  // below 500.
  uint32_t seconds = opts.seconds ? opts.seconds : r.length * 36 / 500;  // 50 km/h
  for (int row = 0; row < db.time_rows(); ++row) {
    // Spreads the times so that a test can tell cells apart: from 28 seconds, row 2 and column 3
    // hold 51. The values differ as long as there are at most ten columns.
    for (int col = 0; col < db.time_columns(); ++col) r.times[row][col] = seconds + row * 10 + col;
  }
  // Shape points, last first so that each knows its successor.
  uint32_t next = 0;
  for (auto it = opts.shape.rbegin(); it != opts.shape.rend(); ++it) {
    SegPointRecord p;
    p.longitude = it->lon;
    p.latitude = it->lat;
    p.next = next;
    EXPECT_EQ(db.AddSegPoint(&p), 0);
    next = p.id;
  }
  // Now the first shape point, or 0 without a shape. For points A and B, B was stored with next 0
  // and A with the id of B, and the segment starts at A.
  r.point_id = next;
  // Checked here before the nodes know the segment, and again with the other flags once both hold
  // it.
  EXPECT_EQ(db.ValidateSegment(r, false, false), 0);
  int slot1 = SlotOf(node1, 0);
  EXPECT_GE(slot1, 0) << "node " << node1 << " is full";
  r.id = db.NewSegmentId();
  EXPECT_EQ(db.segments().WriteRecord(r.id, &r), 0);
  db.nodes().SetSegment(node1, slot1, r.id);
  // Searched only after the first slot is filled, so a segment that starts and ends at the same
  // node gets two different slots.
  int slot2 = SlotOf(node2, 0);
  EXPECT_GE(slot2, 0) << "node " << node2 << " is full";
  db.nodes().SetSegment(node2, slot2, r.id);
  EXPECT_EQ(db.ValidateSegment(r, true, true), 0);
  db.RefreshNodeCell(node1);
  if (node2 != node1) db.RefreshNodeCell(node2);
  return r.id;
}

// Turn times are kept by slot, not by segment id, so both segments must already be attached to the
// node. A failed ASSERT returns before anything is written.
void NetworkBuilder::TurnTime(uint32_t node, uint32_t from_segment, uint32_t to_segment, uint8_t time) {
  int from = SlotOf(node, from_segment);
  int to = SlotOf(node, to_segment);
  ASSERT_GE(from, 0);
  ASSERT_GE(to, 0);
  net_->nodes().SetTurnTime(node, from, to, time);
}

void NetworkBuilder::Sign(uint32_t node, uint32_t segment, uint8_t sign) {
  int slot = SlotOf(node, segment);
  ASSERT_GE(slot, 0);
  net_->nodes().SetSign(node, slot, sign);
}

// ---- The sample network -------------------------------------------------------

void BuildSampleContent(CNetDB* net, SampleNetwork* ids) {
  // The zones are made from the top down, because each record carries the id of the zone above it.
  // The ids go into `ids` for the tests to use.
  NetworkBuilder b(net);
  ids->network_id = net->network_id();
  ids->nation = b.Nation("Italia", "I");
  ids->state = b.State("Italia", ids->nation);
  ids->county = b.County("Lombardia", MakeZoneRef(ids->state, ZONE_STATE));
  ids->shire_milano = b.Shire("Milano", MakeZoneRef(ids->county, ZONE_COUNTY), "MI");
  ids->shire_bergamo = b.Shire("Bergamo", MakeZoneRef(ids->county, ZONE_COUNTY), "BG");

  // Halfway between the header's Y2 and Y1. With lon0, the 15 nodes of the main line run from
  // 20,000 units inside X1 to exactly X2: 33,020,000 + 14 * 20,000 = 33,300,000.
  const int32_t lat0 = 163650000;
  const int32_t lon0 = 33020000;
  ids->town_milano = b.Town("Milano", ids->shire_milano, lon0 + 100000, lat0, 3, 1300000);
  ids->town_sesto = b.Town("Sesto San Giovanni", ids->shire_milano, lon0 + 150000, lat0 + 60000, 2, 80000);
  ids->town_cinisello = b.Town("Cinisello-Balsamo", ids->shire_milano, lon0 + 120000, lat0 + 80000, 2, 75000);
  ids->town_bergamo = b.Town("Bergamo", ids->shire_bergamo, lon0 + 250000, lat0 + 100000, 4, 120000);
  // Accented letters are single Latin-1 bytes, here E0, not UTF-8.
  ids->borough_citta_studi = b.Borough("Citt\xE0 Studi", ids->town_milano, lon0 + 110000, lat0 + 5000);
  ids->borough_brera = b.Borough("Brera", ids->town_milano, lon0 + 90000, lat0 + 3000);
  ids->borough_citta_alta = b.Borough("Citt\xE0 Alta", ids->town_bergamo, lon0 + 250000, lat0 + 110000);

  // Two streets share this name and differ only in type, so a search by name alone finds both.
  ids->streets.via_roma_5 = b.Street("Via Roma", 5);
  ids->streets.via_roma_7 = b.Street("Via Roma", 7);
  ids->streets.via_rovigo = b.Street("Via Rovigo", 5);
  ids->streets.viale_monza = b.Street("Viale Monza", 6);
  ids->streets.corso_santagostino = b.Street("Corso Sant'Agostino", 2);
  ids->streets.piazza_citta = b.Street("Piazza Citt\xE0", 9);
  ids->streets.vico_lungo = b.Street("Vico-Lungo", 12);
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the e and
  // the d would become part of the escapes.
  ids->streets.strasse = b.Street("Stra\xDF" "e S\xFC" "d", 0);
  const uint32_t streets[] = {ids->streets.via_roma_5,  ids->streets.via_roma_7,         ids->streets.via_rovigo,
                              ids->streets.viale_monza, ids->streets.corso_santagostino, ids->streets.piazza_citta,
                              ids->streets.vico_lungo,  ids->streets.strasse};

  // The main line west to east, 15 nodes 20,000 units apart (about 400 m).
  const ZoneRef milano = MakeZoneRef(ids->town_milano, ZONE_TOWN);
  const ZoneRef brera = MakeZoneRef(ids->borough_brera, ZONE_BOROUGH);
  for (int i = 0; i < 15; ++i) ids->nodes.push_back(b.Node(lon0 + 20000 * i, lat0 + (i % 2) * 3000));
  for (int i = 0; i < 14; ++i) {
    NetworkBuilder::SegmentOptions opts;
    // The remainders by different numbers mix the attributes along the line. Eight streets over 14
    // segments give the first six streets two segments each and the last two one each.
    opts.street = streets[i % 8];
    opts.zone = i < 4 ? brera : milano;
    opts.level = static_cast<uint8_t>(i);
    opts.way = static_cast<uint8_t>(i % 3);
    opts.capacity = static_cast<uint8_t>(i % 4 == 0 ? 2 : 3);
    opts.priority = static_cast<uint8_t>(i % 12);
    // Segments 0, 5 and 10 get the automatic flags, 7 the toll flag and the others none.
    opts.flags = i % 5 == 0 ? (SEGF_AUTO_TIMES | SEGF_AUTO_LENGTH) : (i == 7 ? SEGF_TOLL : 0);
    // Even segments bend through two shape points; odd ones run straight from node to node.
    if (i % 2 == 0) {
      int32_t x = lon0 + 20000 * i;
      opts.shape = {{x + 7000, lat0 + 4000}, {x + 14000, lat0 + 5000}};
    }
    // The only segment with house numbers: even from 2 to 40, odd from 1 to 39.
    if (i == 2) {
      opts.even_first = 2;
      opts.even_last = 40;
      opts.odd_first = 1;
      opts.odd_last = 39;
    }
    ids->segments.push_back(b.Segment(ids->nodes[i], ids->nodes[i + 1], opts));
  }
  // A branch north at nodes[5]: a three-way junction with lights.
  ids->branch_node = b.Node(lon0 + 100000, lat0 + 40000, milano);
  NetworkBuilder::SegmentOptions branch;
  branch.street = ids->streets.viale_monza;
  branch.zone = milano;
  branch.level = 3;
  branch.way = WAY_TO_END;
  branch.shape = {{lon0 + 101000, lat0 + 20000}};
  ids->branch_segment = b.Segment(ids->nodes[5], ids->branch_node, branch);
  const uint32_t junction = ids->nodes[5];
  // All six turns between the three segments get a time, each a different value, so that swapping
  // the from and to segments shows up in a test.
  b.TurnTime(junction, ids->segments[4], ids->segments[5], 4);
  b.TurnTime(junction, ids->segments[4], ids->branch_segment, 15);
  b.TurnTime(junction, ids->segments[5], ids->segments[4], 5);
  b.TurnTime(junction, ids->segments[5], ids->branch_segment, 12);
  b.TurnTime(junction, ids->branch_segment, ids->segments[4], 20);
  b.TurnTime(junction, ids->branch_segment, ids->segments[5], 17);
  for (uint32_t s : {ids->segments[4], ids->segments[5], ids->branch_segment}) {
    b.Sign(junction, s, SIGN_TRAFFIC_LIGHTS);
  }
  // Segments 7 and 8 meet at nodes[8], and each gets its own sign there.
  b.Sign(ids->nodes[8], ids->segments[7], SIGN_STOP);
  b.Sign(ids->nodes[8], ids->segments[8], SIGN_GIVE_WAY);
}

namespace {

// Builds the sample under `root`, which must end with '/', and leaves it saved and closed, so the
// folders can be copied as plain files. Failed checks do not stop it; Get detects them by
// counting.
SampleNetwork BuildSampleNetworkInPlace(const std::string& root, uint16_t network_id, uint8_t scala) {
  SampleNetwork ids;
  ids.main = root + "net/";
  ids.temp = root + "tmp/";
  ids.backup = root + "bak/";
  Env::Default()->CreateDir(ids.backup);
  EXPECT_EQ(CreateEmptyNetwork(ids.main, network_id, 3, 1, scala), 0);
  CNetDB db;
  EXPECT_EQ(OpenNetwork(&db, ids), 0);
  BuildSampleContent(&db, &ids);
  EXPECT_EQ(db.Save(SAVE_ALL), 0);
  EXPECT_EQ(db.Close(), 0);
  return ids;
}

// `folder` with its links resolved, ending with '/'.
std::string CanonicalFolder(const std::string& folder) {
  std::error_code ec;
  // weakly_canonical accepts a path whose last parts do not exist. On an error the folder is used
  // as given.
  const std::filesystem::path path = std::filesystem::weakly_canonical(folder, ec);
  return WithTrailingSlash(ec ? folder : path.string());
}

// The failed checks of the running test so far.
int FailedChecks() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // With no test running there is no result to read, and the count is 0.
  if (!test) return 0;
  int failed = 0;
  for (int i = 0; i < test->result()->total_part_count(); ++i)
    if (test->result()->GetTestPartResult(i).failed()) ++failed;
  return failed;
}

// The networks built so far in this process, each in a folder of its own,
// kept until the process that built them ends (a forked child leaves them).
class BuiltNetworks {
 public:
  ~BuiltNetworks() {
    // A forked child inherits this object; if it ran the removal at its exit, it would delete
    // folders the parent still uses.
    if (::getpid() != owner_) return;
    std::error_code ec;
    for (const auto& [key, built] : built_) std::filesystem::remove_all(built.root, ec);
  }

  // The network of `key`, built on first use; null when the build failed.
  const SampleNetwork* Get(std::pair<uint16_t, uint8_t> key) {
    // Held through the whole build, so a second thread asking for the same key waits instead of
    // building it again.
    std::lock_guard<std::mutex> lock(mu_);
    auto it = built_.find(key);
    if (it == built_.end()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "tebin-network-XXXXXX").string();
      // mkdtemp makes the folder and writes its final name into pattern. A failure here is not
      // remembered, so the next call tries again.
      if (!::mkdtemp(pattern.data())) return nullptr;
      Built built{pattern + "/", {}, false};
      const int failed_before = FailedChecks();
      built.ids = BuildSampleNetworkInPlace(built.root, key.first, key.second);
      // Only failures added during the build count: a test that already had one failed check still
      // gets a good network if the number stays at one.
      built.good = FailedChecks() == failed_before;
      // A bad build is kept as well, so later calls return null without repeating it.
      it = built_.emplace(key, std::move(built)).first;
    }
    // The pointer stays valid after the lock is released: map entries do not move when others are
    // added, and none is erased.
    return it->second.good ? &it->second.ids : nullptr;
  }

 private:
  struct Built {
    std::string root;
    SampleNetwork ids;
    bool good;
  };
  const pid_t owner_ = ::getpid();
  std::mutex mu_;
  std::map<std::pair<uint16_t, uint8_t>, Built> built_;
};

}  // namespace

SampleNetwork BuildSampleNetwork(const std::string& root, uint16_t network_id, uint8_t scala) {
  // Built through the database once per process and copied for each test:
  // the build costs far more than the copy under the sanitizers.
  static BuiltNetworks built;
  const SampleNetwork* sample = built.Get({network_id, scala});
  // Building in the caller's folder repeats the checks, so the failures are reported in the test
  // that asked.
  if (!sample) return BuildSampleNetworkInPlace(root, network_id, scala);
  // The copied files hold the same records, so the ids stay valid and only the three paths change.
  SampleNetwork ids = *sample;
  const std::string from = ids.main.substr(0, ids.main.size() - 4);  // the root, before "net/"
  ids.main = root + "net/";
  ids.temp = root + "tmp/";
  ids.backup = root + "bak/";
  CopyTree(from, root);
  // The temporary folder's marker names the main folder it belongs to: the
  // copy's, as the build in place would have written it.
  const std::string marker = ids.temp + kTempFolderMarker;
  // Rewritten only when it names exactly the built network's main folder; any other content stays
  // as copied. This follows CopyTree, which brings the marker over.
  if (ReadFile(marker) == CanonicalFolder(sample->main) + "\r\n") WriteFile(marker, CanonicalFolder(ids.main) + "\r\n");
  return ids;
}

}  // namespace tebin::testing
