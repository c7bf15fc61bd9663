// Importing the Liechtenstein update file (the project sample) into an empty
// network: the tables grow from nothing, so this measures how the record
// caches follow them. Each iteration starts from a fresh empty network;
// the save is part of the import.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "netdb/db/net_db.h"
#include "netdb/db/network_seed.h"
#include "bench/support/liechtenstein_network.h"
#include "netdb/update/update_file.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;

void BM_ImportLiechtenstein(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / "tebin_import_bench";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root);
    fs::create_directories(root);
    const NetworkFolders folders{root.string() + "/net/", root.string() + "/tmp/", root.string() + "/bak/"};
    CNetDB db;
    db.SetProfilePath((root / "profile.ini").string());
    if (bench::CreateEmptyLiechtenstein(db, folders) != 0) {
      state.SkipWithError("cannot create the empty network");
      return;
    }
    state.ResumeTiming();
    UpdateReport report;
    if (ImportUpdateFile(db, bench::LiechtensteinUpdateFile(), &report) != 0 || db.Save(SAVE_ALL) != 0) {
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
