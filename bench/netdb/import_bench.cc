// Importing the Liechtenstein update file (../shared/data) into an empty
// network: the tables grow from nothing, so this measures how the record
// caches follow them. Each iteration starts from a fresh empty network;
// the save is part of the import.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/net_db.h"
#include "db/network_seed.h"
#include "tebin/core/env.h"
#include "update/update_file.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;

const std::string kUpdateFile = std::string(TEBIN_SHARED_DATA_DIR) + "/liechtenstein/liechtenstein.upd";

// The network the Liechtenstein update file applies to (samples/liechtenstein/network.ini).
DBData LiechtensteinHeader() {
  DBData h;
  h.ID = 2;
  h.MajorVersion = 3;
  h.MinorVersion = 0;
  h.Scala = 1;
  h.Commento = "Liechtenstein";
  h.Mese = 7;
  h.Anno = 15;
  h.X1 = 34105000;
  h.Y1 = 170168000;
  h.X2 = 34695000;
  h.Y2 = 169365000;
  h.Larghezza = 10000;
  h.Altezza = 10000;
  h.TimeMul = 2;
  h.StandardZoneName = "Vaduz";
  h.StandardZoneType = 2;
  return h;
}

void BM_ImportLiechtenstein(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / "tebin_import_bench";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root);
    fs::create_directories(root);
    const NetworkFolders folders{root.string() + "/net/", root.string() + "/tmp/", root.string() + "/bak/"};
    CNetDB db;
    db.SetProfilePath((root / "profile.ini").string());
    const DBData header = LiechtensteinHeader();
    if (CreateSeededNetwork(Env::Default(), db, folders, header, DefaultNetworkLayout(header.Scala), "Liechtenstein",
                            "FL") != 0) {
      state.SkipWithError("cannot create the empty network");
      return;
    }
    state.ResumeTiming();
    UpdateReport report;
    if (ImportUpdateFile(db, kUpdateFile, &report) != 0 || db.Save(SAVE_ALL) != 0) {
      state.SkipWithError("import failed");
      return;
    }
    state.PauseTiming();
    state.counters["lines"] = report.applied;
    db.Close();
    state.ResumeTiming();
  }
  fs::remove_all(root);
}
BENCHMARK(BM_ImportLiechtenstein)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tebin

BENCHMARK_MAIN();
