// Random GetRecord by id over 1,000,000 records of 40-120 bytes, with a
// cache budget of 10% and of 100% of the table, against SQLite point
// lookups by rowid over the same records with the same page cache budget.
//
//   blockstore_bench [--benchmark_filter=...]
// The data is built once per run in a temporary folder (about 90 MB for each
// store) and removed at exit. With TEBIN_BENCH_DATA set to a folder, the data
// is built there once and kept for later runs. The descriptor limit is raised
// as the program does at start; TEBIN_BENCH_HANDLES=n then sets the capacity
// of the pool of open block-file handles (default: its own).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/alternating.h"
#include "foundation/blockstore/block_store.h"
#include "foundation/blockstore/descriptor_limit.h"
#include "tebin/core/coding.h"

namespace tebin {
namespace {

constexpr uint32_t kRecords = 1000000;
constexpr uint32_t kBlockSize = 4096;  // the same as SQLite's page size
constexpr uint32_t kIDBlockSize = 4096;

// Field 0: u32 fixed; field 1: length-prefixed payload.
class BenchTable : public CBlockStore {
 public:
  BenchTable() : CBlockStore(2) {
    SetFieldSize(0, 4);
    SetFieldSize(1, 255, true);
    SetDisplayName("bench");
  }
};

BlockStoreDefinition BenchDefinition() {
  BlockStoreDefinition d;
  d.BlockSize = kBlockSize;
  d.StartBlocks = 1;
  d.MaxBlocks = 32767;
  d.BlocksNum = 1;
  d.BlockBits = 16;
  d.OffsetBits = 16;
  d.IDBlockSize = kIDBlockSize;
  d.StartIDBlocks = 1;
  d.MaxIDBlocks = 32767;
  d.FixPartSize = 4;
  d.FixFields = {0};
  d.VarPartSize = 1;
  d.VarFields = {1};
  d.FileMask = MakeFileMask("BEN");
  d.Extension = "dat";
  d.IDExt = "idx";
  d.DefnFile = "bench.";
  return d;
}

struct Data {
  std::string root;
  std::string main, tmp, bak, db;
  uint64_t table_bytes = 0;
  std::vector<uint32_t> probes;

  bool keep = false;

  Data() {
    if (const char* dir = std::getenv("TEBIN_BENCH_DATA"); dir && *dir) {
      root = std::string(dir) + "/";
      keep = true;
    } else {
      root = (std::filesystem::temp_directory_path() / ("blockstore_bench_" + std::to_string(getpid()))).string() +
             "/";
    }
    main = root + "main/";
    tmp = root + "tmp/";
    bak = root + "bak/";
    db = root + "sqlite.db";
    const std::string done = root + "complete";
    for (const std::string& d : {main, tmp, bak}) std::filesystem::create_directories(d);
    std::mt19937 rng(42);
    if (keep && std::filesystem::exists(done)) {
      BlockStoreDefinition d;
      if (CBlockStore::ReadDefinition(nullptr, main + "bench.dat", &d) != 0) std::abort();
      table_bytes = static_cast<uint64_t>(d.BlocksNum) * kBlockSize + static_cast<uint64_t>(d.IDBlocksNum) * kIDBlockSize;
      MakeProbes();
      return;
    }
    std::uniform_int_distribution<int> size(40, 120);
    std::vector<std::string> payloads(kRecords);
    for (auto& p : payloads) {
      p.resize(size(rng));
      for (char& c : p) c = static_cast<char>(rng());
    }
    // The block store: records of fixed part 4 + presence 1 + 2 + L bytes.
    {
      BenchTable t;
      if (t.Setup(main, tmp, bak, BenchDefinition(), 0) != 0) std::abort();
      for (uint32_t id = 1; id <= kRecords; ++id) {
        const std::string& p = payloads[id - 1];
        const uint32_t value = static_cast<uint32_t>(p.size()) - 7;
        WriteSpan w = t.WriteRecord(id, 4 + 1 + 2 + value);
        if (!w) std::abort();
        EncodeFixed32(w.data(), id);
        w.data()[4] = 1;
        EncodeFixed16(w.data() + 5, static_cast<uint16_t>(value));
        std::memcpy(w.data() + 7, p.data(), value);
      }
      if (t.StageSave() != 0 || t.CommitSave() != 0) std::abort();
      table_bytes = static_cast<uint64_t>(t.definition().BlocksNum) * kBlockSize +
                    static_cast<uint64_t>(t.definition().IDBlocksNum) * kIDBlockSize;
    }
    // SQLite: the same bytes by rowid.
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) std::abort();
    sqlite3_exec(h, "PRAGMA page_size=4096; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(h, "CREATE TABLE r(id INTEGER PRIMARY KEY, data BLOB); BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO r VALUES(?, ?)", -1, &ins, nullptr);
    for (uint32_t id = 1; id <= kRecords; ++id) {
      const std::string& p = payloads[id - 1];
      sqlite3_bind_int64(ins, 1, id);
      sqlite3_bind_blob(ins, 2, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
      if (sqlite3_step(ins) != SQLITE_DONE) std::abort();
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(h, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(h);

    MakeProbes();
    if (keep) std::ofstream(done) << "1";
  }
  ~Data() {
    if (!keep) std::filesystem::remove_all(root);
  }

  // The same probes whether the data was built now or kept from a run.
  void MakeProbes() {
    std::mt19937 rng(7);
    probes.resize(1 << 20);
    std::uniform_int_distribution<uint32_t> pick(1, kRecords);
    for (uint32_t& id : probes) id = pick(rng);
  }
};

const bool kHandlesSet = [] {
  RaiseOpenFileLimit();
  if (const char* n = std::getenv("TEBIN_BENCH_HANDLES"); n && *n)
    BlockFileHandles::Default()->SetCapacity(std::strtoul(n, nullptr, 10));
  return true;
}();

Data& TheData() {
  static Data data;
  return data;
}

void BM_BlockStoreGetRecord(benchmark::State& state) {
  Data& data = TheData();
  const uint64_t budget = data.table_bytes * state.range(0) / 100;
  BenchTable t;
  if (t.Open(data.main, data.tmp, data.bak, "bench.dat", budget, budget, 0) != 0) {
    state.SkipWithError("open failed");
    return;
  }
  // Warm the caches: the whole table, or one pass of random probes.
  if (state.range(0) == 100)
    for (uint32_t id = 1; id <= kRecords; ++id) benchmark::DoNotOptimize(t.GetRecord(id).size());
  else
    for (uint32_t id : data.probes) benchmark::DoNotOptimize(t.GetRecord(id).size());
  size_t i = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    RecordView r = t.GetRecord(data.probes[i++ & (data.probes.size() - 1)]);
    sum += r.size() + static_cast<uint8_t>(r.data()[7]);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  state.counters["cache_MB"] = budget / 1e6;
  state.counters["handles"] = static_cast<double>(BlockFileHandles::Default()->capacity());
}

// Point lookups by rowid with a page cache of `budget` bytes, in one read
// transaction kept open so that the cache survives between lookups.
class SqliteReader {
 public:
  SqliteReader(const std::string& path, uint64_t budget) {
    if (sqlite3_open_v2(path.c_str(), &h_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
    const std::string pragma = "PRAGMA cache_size=-" + std::to_string(budget / 1024) + "; PRAGMA mmap_size=0;";
    sqlite3_exec(h_, pragma.c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(h_, "SELECT data FROM r WHERE id=?", -1, &q_, nullptr);
    sqlite3_exec(h_, "BEGIN;", nullptr, nullptr, nullptr);
  }
  ~SqliteReader() {
    sqlite3_exec(h_, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_finalize(q_);
    sqlite3_close(h_);
  }
  SqliteReader(const SqliteReader&) = delete;
  SqliteReader& operator=(const SqliteReader&) = delete;

  bool ok() const { return q_ != nullptr; }
  // The record's size plus its first byte.
  uint64_t Lookup(uint32_t id) {
    sqlite3_bind_int64(q_, 1, id);
    uint64_t v = 0;
    if (sqlite3_step(q_) == SQLITE_ROW) {
      const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(q_, 0));
      v = static_cast<uint64_t>(sqlite3_column_bytes(q_, 0)) + blob[0];
    }
    sqlite3_reset(q_);
    return v;
  }

 private:
  sqlite3* h_ = nullptr;
  sqlite3_stmt* q_ = nullptr;
};

void BM_SqliteRowidLookup(benchmark::State& state) {
  Data& data = TheData();
  const uint64_t budget = data.table_bytes * state.range(0) / 100;
  SqliteReader sqlite(data.db, budget);
  if (!sqlite.ok()) {
    state.SkipWithError("sqlite open failed");
    return;
  }
  if (state.range(0) == 100)
    for (uint32_t id = 1; id <= kRecords; ++id) benchmark::DoNotOptimize(sqlite.Lookup(id));
  else
    for (uint32_t id : data.probes) benchmark::DoNotOptimize(sqlite.Lookup(id));
  size_t i = 0;
  uint64_t sum = 0;
  for (auto _ : state) sum += sqlite.Lookup(data.probes[i++ & (data.probes.size() - 1)]);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  state.counters["cache_MB"] = budget / 1e6;
}

// The target's ratio: the same random ids read from both stores in turns,
// 256 at a time, in processor time of this thread (system time included:
// the block reads are the kernel's); ratio = the store's time / SQLite's.
void BM_GetRecordToSqlite(benchmark::State& state) {
  Data& data = TheData();
  const uint64_t budget = data.table_bytes * state.range(0) / 100;
  BenchTable t;
  SqliteReader sqlite(data.db, budget);
  if (t.Open(data.main, data.tmp, data.bak, "bench.dat", budget, budget, 0) != 0 || !sqlite.ok()) {
    state.SkipWithError("open failed");
    return;
  }
  for (uint32_t id : data.probes) {
    benchmark::DoNotOptimize(t.GetRecord(id).size());
    benchmark::DoNotOptimize(sqlite.Lookup(id));
  }
  constexpr int kTurn = 256;
  size_t i = 0;
  uint64_t sum = 0;
  bench::AlternatingTimer timer;
  for (auto _ : state) {
    const size_t from = i;
    timer.Ours([&] {
      for (int k = 0; k < kTurn; ++k) sum += t.GetRecord(data.probes[i++ & (data.probes.size() - 1)]).size();
    });
    i = from;
    timer.Reference([&] {
      for (int k = 0; k < kTurn; ++k) sum += sqlite.Lookup(data.probes[i++ & (data.probes.size() - 1)]);
    });
  }
  benchmark::DoNotOptimize(sum);
  // Microseconds a read: milliseconds per thousandth of an iteration's reads.
  timer.Report(state, "store_us", "sqlite_us", kTurn / 1000.0);
}

BENCHMARK(BM_BlockStoreGetRecord)->Arg(10)->Arg(100)->MinTime(2.0);
BENCHMARK(BM_GetRecordToSqlite)->Arg(10)->Arg(100)->MinTime(2.0)->Apply(bench::RatioRepetitions);
BENCHMARK(BM_SqliteRowidLookup)->Arg(10)->Arg(100)->MinTime(2.0);

}  // namespace
}  // namespace tebin

BENCHMARK_MAIN();
