// Finding places by name, measured:
// - the prefix search of a street name in the street name index of a
//   network of 1,000,000 generated streets (target: under 20 us);
// - the zone contents survey of the Liechtenstein town with the most
//   segments, on the network its update file makes (target: under 50 ms).
// The networks are made once into $TMPDIR/tebin_names_bench/ (or
// NAMES_BENCH_DIR) and reused; delete the folder to make them again.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/db/network_create.h"
#include "netdb/db/network_seed.h"
#include "bench/support/liechtenstein_network.h"
#include "netdb/names/maintenance.h"
#include "netdb/names/zone_survey.h"
#include "netdb/naming/element_names.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "netdb/update/update_file.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kStreets = 1000000;

std::string Root() {
  if (const char* dir = std::getenv("NAMES_BENCH_DIR")) return std::string(dir) + "/";
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/tebin_names_bench/";
}

std::array<uint32_t, kNetKinds> Budgets(uint32_t v) {
  std::array<uint32_t, kNetKinds> b;
  b.fill(v);
  return b;
}

// The map-set default cache budgets per table, or a larger one.
int OpenIn(CNetDB* db, const std::string& folder, uint32_t budget = 3000000) {
  return db->Open(folder + "net/", folder + "tmp/", folder + "bak/", Budgets(budget), Budgets(2 * budget));
}

// A street name of a few syllables, different for most ids.
std::string StreetName(uint32_t id) {
  static const char* const kSyllables[] = {"ba", "ce", "di", "fo", "gu", "la", "me", "ni", "po", "ru",
                                           "sa", "te", "vi", "zo", "ca", "re", "to", "mi", "na", "lo"};
  std::string name = "Via ";
  uint32_t v = id * 2654435761u;
  for (int i = 0; i < 5; ++i) {
    name += kSyllables[v % 20];
    v /= 20;
  }
  if (name.size() > 4) name[4] = static_cast<char>(name[4] - 32);
  return name + " " + std::to_string(id % 97);
}

bool MakeStreetNetwork(const std::string& folder) {
  DBData h;
  h.MajorVersion = 3;
  h.MinorVersion = 1;
  h.ID = 1;
  h.Scala = 0;
  h.X1 = 30000000;
  h.Y1 = 160100000;
  h.X2 = 30100000;
  h.Y2 = 160000000;
  h.Larghezza = h.Altezza = 10000;
  if (CreateNetworkFolder(Env::Default(), folder + "net/", h, DefaultNetworkLayout(0)) != 0) return false;
  CNetDB db;
  if (OpenIn(&db, folder) != 0) return false;
  StreetRecord street;
  for (uint32_t i = 0; i < kStreets; ++i) {
    street.id = db.NewStreetId();
    street.name = StreetName(street.id);
    street.type = static_cast<uint8_t>(street.id % 44);
    if (db.streets().WriteRecord(street.id, &street) != 0) return false;
  }
  if (db.RebuildNameIndexes() != 0) return false;
  return db.Save(SAVE_ALL) == 0 && db.Close() == 0;
}

std::string EnsureStreetNetwork() {
  const std::string folder = Root() + "streets/";
  if (fs::exists(folder + "net/db.dat")) return folder;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return MakeStreetNetwork(folder) ? folder : std::string();
}

void BM_StreetPrefixSearch(benchmark::State& state) {
  const std::string folder = EnsureStreetNetwork();
  CNetDB db;
  if (folder.empty() || OpenIn(&db, folder, static_cast<uint32_t>(state.range(0))) != 0) {
    state.SkipWithError("no street network");
    return;
  }
  // Prefixes of existing names, as a person types them: "Via Bacedi".
  std::mt19937 random(17);
  std::vector<std::string> prefixes;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t id = 1 + random() % kStreets;
    prefixes.push_back(db.streets().GetName(id).substr(0, 4 + 2 + random() % 8));
  }
  // The first search after the open makes the index's name prefixes; it is
  // timed apart from the rest.
  const auto t0 = std::chrono::steady_clock::now();
  uint32_t first = 0;
  db.SearchStreetIndex(prefixes[0], 0, &first, false);
  state.counters["first_search_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  size_t next = 0;
  uint32_t found = 0;
  for (auto _ : state) {
    uint32_t id = 0;
    db.SearchStreetIndex(prefixes[next], 0, &id, false);
    found += id != 0;
    next = (next + 1) % prefixes.size();
  }
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  uint32_t live = 0;
  db.GetStreetCount(&live);
  state.counters["streets"] = live;
}
// Arg: the street table's cache budget in bytes (the default, then one
// that holds the whole table).
BENCHMARK(BM_StreetPrefixSearch)->Unit(benchmark::kMicrosecond)->Arg(3000000)->Arg(64000000);

std::string EnsureLiechtenstein() {
  const std::string folder = Root() + "liechtenstein/";
  if (fs::exists(folder + "net/db.dat")) return folder;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const NetworkFolders folders{folder + "net/", folder + "tmp/", folder + "bak/"};
  CNetDB db;
  db.SetProfilePath(folder + "profile.ini");
  if (bench::CreateEmptyLiechtenstein(db, folders) != 0) return {};
  UpdateReport report;
  if (ImportUpdateFile(db, bench::LiechtensteinUpdateFile(), &report) != 0) return {};
  // The file gives no zone rectangles; the zone walks need them.
  if (RecomputeRectsAndCentres(db, 0x7F, 0, NullProgress()) != 0 || db.Save(SAVE_ALL) != 0) return {};
  db.Close();
  return folder;
}

RoadTypeNames PlainRoadTypes() {
  RoadTypeNames t;
  for (int i = 0; i < kRoadTypeCount; ++i) t.full[i] = 'T' + std::to_string(i);
  return t;
}

void BM_SurveyLargestTown(benchmark::State& state) {
  const std::string folder = EnsureLiechtenstein();
  CNetDB db;
  if (folder.empty() || OpenIn(&db, folder) != 0) {
    state.SkipWithError("no Liechtenstein network");
    return;
  }
  ElementNames names(db, PlainRoadTypes());
  // The town with the most segments.
  std::vector<uint32_t> per_town(db.LastId(kTownKind) + 1, 0);
  for (uint32_t s = 1; s <= db.LastId(kSegmentKind); ++s) {
    if (!db.IsValidSegmentId(s)) continue;
    const uint32_t town = db.ResolveZones(0, s, ZONE_TOWN);
    if (town < per_town.size()) ++per_town[town];
  }
  uint32_t largest = 1;
  for (uint32_t t = 1; t < per_town.size(); ++t)
    if (per_town[t] > per_town[largest]) largest = t;
  const NameListScratch scratch{folder + "tmp/"};
  ZoneSurvey survey;
  for (auto _ : state) {
    SurveyZone(db, &names, MakeZoneRef(largest, ZONE_TOWN), scratch, nullptr, NullProgress(), &survey);
    benchmark::DoNotOptimize(survey.segments);
  }
  state.SetLabel(db.towns().GetName(largest));
  state.counters["segments"] = survey.segments;
  state.counters["streets"] = static_cast<double>(survey.contents[0].size());
}
BENCHMARK(BM_SurveyLargestTown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tebin

BENCHMARK_MAIN();
