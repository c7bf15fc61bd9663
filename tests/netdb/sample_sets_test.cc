// The sample map sets as the build leaves them: each opens as a raster set
// and its road network, made from the set's update file, opens with the
// record counts its data description gives and passes the integrity check.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "netdb/db/net_db.h"
#include "netdb/db/network_seed.h"
#include "rastermap/map/tebin_map.h"
#include "netdb/names/maintenance.h"
#include "netdb/names/net_check.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

struct SampleSet {
  const char* name;
  int total_maps;
  uint16_t network_id;
  uint8_t scala;
  // Towns, boroughs, streets, nodes, shape points, segments.
  std::array<uint32_t, 6> counts;
  // A town and its inhabitants outside its boroughs.
  uint32_t town;
  uint32_t core_population;
};

const SampleSet kSets[] = {
    {"monaco", 38, 1, 0, {1, 9, 214, 1749, 4846, 2295}, 1, 36371 - 15507},  // Monaco less Monte-Carlo
    {"liechtenstein", 44, 2, 1, {11, 8, 749, 4708, 30288, 5415}, 1, 4539},   // Balzers, no boroughs
};

class SampleSetTest : public ::testing::TestWithParam<SampleSet> {
 protected:
  // Opening writes into the set's folder: a copy keeps the built one as
  // the build left it.
  void SetUp() override {
    const std::string built = std::string(TEBIN_SAMPLE_DIR) + "/" + GetParam().name + "/";
    ASSERT_TRUE(Env::Default()->IsDirectory(built)) << built << " was not built";
    testing::CopyTree(built, dir_.path());
  }
  std::string Ktr() const { return dir_.File(std::string(GetParam().name) + ".ktr"); }
  std::string Net() const { return dir_.File("rete/"); }

  testing::TempDir dir_;
};

TEST_P(SampleSetTest, OpensAsARasterMapSet) {
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(Ktr()), kMapOk) << map.error_text();
  EXPECT_EQ(map.total_maps(), GetParam().total_maps);
}

TEST_P(SampleSetTest, NetworkHoldsTheWholeUpdateFileAndIsSound) {
  const SampleSet& set = GetParam();
  CNetDB db;
  // The folders the program gives a map set's network.
  ASSERT_EQ(db.Open(Net(), Net() + "Temp/", Net() + "Backup/", DefaultStartBudgets(), DefaultMaxBudgets()), 0);
  const DBData& h = db.header();
  EXPECT_EQ(h.ID, set.network_id);
  EXPECT_EQ(h.Scala, set.scala);
  EXPECT_EQ(h.MajorVersion, 3);
  EXPECT_EQ(h.MinorVersion, 1);
  EXPECT_EQ(h.Aggiornamento, 1);
  const int kinds[] = {kTownKind, kBoroughKind, kStreetKind, kNodeKind, kSegPointKind, kSegmentKind};
  for (size_t i = 0; i < set.counts.size(); ++i) {
    EXPECT_EQ(db.LiveCount(kinds[i]), set.counts[i]) << "kind " << kinds[i];
  }
  for (int kind : {kShireKind, kCountyKind, kStateKind, kNationKind}) EXPECT_EQ(db.LiveCount(kind), 1u);

  std::array<bool, kCheckKinds> all;
  all.fill(true);
  NetCheck check;
  EXPECT_EQ(check.Run(db, all, {}, NullProgress()), NetCheck::Result::kClean) << check.total() << " errors";
  for (const CheckList& list : check.lists())
    for (const CheckErrorKind& kind : list.kinds)
      if (kind.count != 0) ADD_FAILURE() << list.title << ": " << kind.text << " x" << kind.count;
  EXPECT_EQ(db.Close(), 0);
}

// Update files carry no core population: the build works it out, so the
// population check finds every town as it should be and the summaries of
// what a route reaches count inhabitants.
TEST_P(SampleSetTest, TownsHoldTheirCorePopulation) {
  const SampleSet& set = GetParam();
  CNetDB db;
  ASSERT_EQ(db.Open(Net(), Net() + "Temp/", Net() + "Backup/", DefaultStartBudgets(), DefaultMaxBudgets()), 0);
  EXPECT_EQ(db.towns().GetCorePopulation(set.town), set.core_population);
  std::string report;
  EXPECT_EQ(CheckTownPopulations(db, &report, NullProgress()), 0) << "towns the check would still change";
  EXPECT_EQ(report, "");
  EXPECT_EQ(db.Close(), 0);
}

// The built set's README tells what the built set holds, not the raster set
// the build starts from: its table names every file and folder at the top
// of the set and nothing else, it speaks of every section of the map-set
// file, and no word says the set has no network.
TEST_P(SampleSetTest, ReadmeTellsWhatTheBuiltSetHolds) {
  const std::string readme = testing::ReadFile(dir_.File("README.md"));
  for (const char* raw : {"no road network", "opens without its network", "are empty"})
    EXPECT_EQ(readme.find(raw), std::string::npos) << raw;

  std::set<std::string> named, present;
  const size_t table = readme.find("\n## What the set holds\n");
  ASSERT_NE(table, std::string::npos);
  std::istringstream lines(readme.substr(table + 1));
  for (std::string line; std::getline(lines, line) && (line.empty() || line[0] != '#' || named.empty());) {
    if (line.rfind("| `", 0) == 0) named.insert(line.substr(3, line.find('`', 3) - 3));
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    present.insert(entry.is_directory() ? name + "/" : name);
  }
  EXPECT_EQ(named, present);

  IniFile ktr(Ktr());
  ASSERT_TRUE(ktr.Load());
  for (const std::string& section : ktr.Sections())
    EXPECT_NE(readme.find("`[" + section), std::string::npos) << "[" << section << "]";
}

INSTANTIATE_TEST_SUITE_P(Built, SampleSetTest, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<SampleSet>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tebin
