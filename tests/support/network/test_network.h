// The shared network fixture: small but complete road networks built
// through CNetDB's own operations, for the tests of every subsystem that
// reads or edits a network (routing, drawing, names, editing).
//
//   TempDir dir;
//   SampleNetwork net = BuildSampleNetwork(dir.path());   // saved and closed
//   CNetDB db;
//   ASSERT_EQ(OpenNetwork(&db, net), 0);
//   ... net.segments[3], net.streets.via_roma ...
//
// To extend it, add elements in BuildSampleContent (test_network.cc) and
// ids to SampleNetwork; NetworkBuilder has the verbs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "netdb/db/net_db.h"

namespace tebin::testing {

// Cache budgets of the map-set defaults ("3000000, 6000000" per table).
std::array<uint32_t, kNetKinds> DefaultStartBudgets();
std::array<uint32_t, kNetKinds> DefaultMaxBudgets();

// The header of a test network: the Milan area, 50,000-unit cells.
DBData TestHeader(uint16_t id, uint8_t major, uint8_t minor, uint8_t scala);

// An empty network (id and version chosen by the caller) in `folder`, for
// update files to fill. Returns the CreateNetworkFolder code.
int CreateEmptyNetwork(const std::string& folder, uint16_t id, uint8_t major = 3, uint8_t minor = 1,
                       uint8_t scala = 0);

// Verbs over an open CNetDB. Each asserts (gtest) that the operation
// succeeded and returns the new id.
class NetworkBuilder {
 public:
  explicit NetworkBuilder(CNetDB* net) : net_(net) {}

  uint16_t Nation(const std::string& name, const char* code = "");
  uint16_t State(const std::string& name, uint16_t nation);
  uint16_t County(const std::string& name, ZoneRef up);
  uint16_t Shire(const std::string& name, ZoneRef up, const char* code = "");
  uint32_t Town(const std::string& name, uint16_t shire, int32_t lon, int32_t lat, uint8_t level = 2,
                uint32_t population = 1000);
  uint32_t Borough(const std::string& name, uint32_t town, int32_t lon, int32_t lat);
  uint32_t Street(const std::string& name, uint8_t type);

  // A node at the position, put into its grid cell.
  uint32_t Node(int32_t lon, int32_t lat, ZoneRef up_zone = 0);

  struct SegmentOptions {
    uint32_t street = 0;
    ZoneRef zone = 0;
    uint8_t level = 5;
    uint8_t way = WAY_BOTH;
    uint8_t capacity = 3;
    uint8_t priority = 0;
    uint8_t flags = 0;
    uint32_t length = 0;  // 0: the straight great-circle length
    uint32_t seconds = 0;  // 0: from the length at 50 km/h
    std::vector<GeoPoint> shape;  // shape points from node 1 towards node 2
    uint16_t even_first = 0, even_last = 0, odd_first = 0, odd_last = 0;
  };

  // A segment between two existing nodes, in the first free slot of each,
  // with its shape points; both nodes' grid entries are refreshed.
  uint32_t Segment(uint32_t node1, uint32_t node2, const SegmentOptions& opts);

  // Turn time from segment a into segment b at node n; sign of a's slot.
  void TurnTime(uint32_t node, uint32_t from_segment, uint32_t to_segment, uint8_t time);
  void Sign(uint32_t node, uint32_t segment, uint8_t sign);

  CNetDB& net() { return *net_; }

 private:
  int SlotOf(uint32_t node, uint32_t segment);
  CNetDB* net_;
};

struct SampleNetwork {
  std::string main, temp, backup;  // folders, each ending with '/'
  uint16_t network_id = 0;
  uint16_t nation = 0, state = 0, county = 0;
  uint16_t shire_milano = 0, shire_bergamo = 0;
  uint32_t town_milano = 0, town_sesto = 0, town_cinisello = 0, town_bergamo = 0;
  uint32_t borough_citta_studi = 0, borough_brera = 0, borough_citta_alta = 0;
  // Street names that exercise the collation (cp1252).
  struct {
    uint32_t via_roma_5 = 0, via_roma_7 = 0, via_rovigo = 0, viale_monza = 0, corso_santagostino = 0,
             piazza_citta = 0, vico_lungo = 0, strasse = 0;
  } streets;
  // The main line: nodes[i] -> nodes[i + 1] by segments[i], of road level i
  // (0..13), ways cycling both / to end / to start, shape points on the
  // even ones.
  std::vector<uint32_t> nodes;
  std::vector<uint32_t> segments;
  // A branch north from nodes[5]: junction with signs and turn times.
  uint32_t branch_node = 0;
  uint32_t branch_segment = 0;
};

// Creates, fills, saves and closes the sample network under `root`
// ("net/", "tmp/", "bak/"). `scala` selects the class (time-table form).
// Each id and class is built once per process and copied from then on.
SampleNetwork BuildSampleNetwork(const std::string& root, uint16_t network_id = 7, uint8_t scala = 0);
// Opens a built network with the default budgets; the CNetDB::Open code.
int OpenNetwork(CNetDB* db, const SampleNetwork& net);
// Creates an empty network under `root` ("net/", "tmp/", "bak/") and opens
// it with the default budgets; the first failing code.
int OpenEmptyNetwork(CNetDB* db, const std::string& root, uint16_t id);
// Fills an open, empty network with the sample content.
void BuildSampleContent(CNetDB* net, SampleNetwork* ids);

}  // namespace tebin::testing
