// Network database benchmarks: opening a network and random node+segment
// reads, on generated grid networks of growing size (up to 1,000,000 nodes,
// each segment with one shape point). Cache budgets are the map-set
// defaults (3,000,000 / 6,000,000 bytes per table).
//
// The networks are generated once into $TMPDIR/tebin_netdb_bench/<side>/
// (or NETDB_BENCH_DIR) and reused by later runs; delete the folder to
// regenerate. Opening should not depend on the network's size beyond the
// index files it reads (deletion lists and name indexes).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "netdb/db/net_db.h"
#include "netdb/db/network_create.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

std::array<uint32_t, kNetKinds> Budgets(uint32_t v) {
  std::array<uint32_t, kNetKinds> b;
  b.fill(v);
  return b;
}

std::string Root() {
  const char* dir = std::getenv("NETDB_BENCH_DIR");
  if (dir) return std::string(dir) + "/";
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/tebin_netdb_bench/";
}

constexpr int32_t kSpacing = 1000;  // units between grid nodes
constexpr int32_t kX0 = 30000000;
constexpr int32_t kY0 = 160000000;

// Node (r, c) has id r * side + c + 1. Horizontal segment (r, c)-(r, c+1)
// has id r * (side - 1) + c + 1; vertical segment (r, c)-(r+1, c) follows
// all horizontal ones. Each segment has one shape point, of the same id.
struct Grid {
  uint32_t side;
  uint32_t Node(uint32_t r, uint32_t c) const { return r * side + c + 1; }
  uint32_t Horizontal(uint32_t r, uint32_t c) const { return r * (side - 1) + c + 1; }
  uint32_t Vertical(uint32_t r, uint32_t c) const { return side * (side - 1) + r * side + c + 1; }
  uint32_t Segments() const { return 2 * side * (side - 1); }
};

bool Generate(const std::string& folder, uint32_t side) {
  Env* env = Env::Default();
  DBData h;
  h.MajorVersion = 3;
  h.MinorVersion = 1;
  h.ID = 1;
  h.Scala = 1;
  h.X1 = kX0 - kSpacing;
  h.Y1 = kY0 + kSpacing;
  h.X2 = kX0 + static_cast<int32_t>(side) * kSpacing;
  h.Y2 = kY0 - static_cast<int32_t>(side) * kSpacing;
  uint32_t cell = std::max<uint32_t>(5000, (side + 2) * kSpacing / 200 + 1);
  h.Larghezza = h.Altezza = cell;
  if (CreateNetworkFolder(env, folder + "net/", h, DefaultNetworkLayout(1)) != 0) return false;
  CNetDB db;
  if (db.Open(folder + "net/", folder + "tmp/", folder + "bak/", Budgets(3000000), Budgets(6000000)) != 0) {
    return false;
  }
  Grid g{side};
  StreetRecord street;
  for (uint32_t r = 0; r < side; ++r) {
    street.name = "Via " + std::to_string(r + 1);
    street.type = static_cast<uint8_t>(r % 44);
    if (db.AddStreet(&street) != 0) return false;
  }
  for (uint32_t r = 0; r < side; ++r) {
    for (uint32_t c = 0; c < side; ++c) {
      NodeRecord n;
      n.id = db.NewNodeId();
      n.longitude = kX0 + static_cast<int32_t>(c) * kSpacing;
      n.latitude = kY0 - static_cast<int32_t>(r) * kSpacing;
      int slot = 0;
      if (c + 1 < side) n.segments[slot++] = g.Horizontal(r, c);
      if (c > 0) n.segments[slot++] = g.Horizontal(r, c - 1);
      if (r + 1 < side) n.segments[slot++] = g.Vertical(r, c);
      if (r > 0) n.segments[slot++] = g.Vertical(r - 1, c);
      if (db.nodes().WriteRecord(n.id, &n) != 0) return false;
    }
  }
  for (uint32_t s = 1; s <= g.Segments(); ++s) {
    uint32_t r, c, a, b;
    if (s <= side * (side - 1)) {
      r = (s - 1) / (side - 1);
      c = (s - 1) % (side - 1);
      a = g.Node(r, c);
      b = g.Node(r, c + 1);
    } else {
      uint32_t v = s - side * (side - 1) - 1;
      r = v / side;
      c = v % side;
      a = g.Node(r, c);
      b = g.Node(r + 1, c);
    }
    SegPointRecord p;
    p.id = db.NewSegPointId();
    p.longitude = (db.nodes().GetLongitude(a) + db.nodes().GetLongitude(b)) / 2 + 37;
    p.latitude = (db.nodes().GetLatitude(a) + db.nodes().GetLatitude(b)) / 2 + 41;
    if (db.points().WriteRecord(p.id, &p) != 0) return false;
    SegmentRecord seg;
    seg.id = db.NewSegmentId();
    seg.node1 = a;
    seg.node2 = b;
    seg.point_id = p.id;
    seg.street_id = r + 1;
    seg.length = 1000;
    seg.class_byte = MakeClassByte(3, static_cast<uint8_t>(s % 3), static_cast<uint8_t>(s % 14));
    seg.times[0][0] = 72;
    seg.times[0][1] = 80;
    seg.times[0][2] = 90;
    if (db.segments().WriteRecord(seg.id, &seg) != 0) return false;
  }
  if (!db.BuildNodeIndex()) return false;
  if (db.Save(SAVE_ALL) != 0) return false;
  return db.Close() == 0;
}

std::string EnsureNetwork(uint32_t side) {
  const std::string folder = Root() + std::to_string(side) + "/";
  Env* env = Env::Default();
  if (env->FileExists(folder + "net/db.dat") && env->FileExists(folder + "ready")) return folder;
  std::fprintf(stderr, "generating a %u x %u grid network in %s ...\n", side, side, folder.c_str());
  env->CreateDir(folder);
  if (!Generate(folder, side)) {
    std::fprintf(stderr, "generation failed\n");
    std::abort();
  }
  env->ReplaceFileContents(folder + "ready", "1");
  return folder;
}

void BM_Open(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  const std::string folder = EnsureNetwork(side);
  for (auto _ : state) {
    CNetDB db;
    int rc = db.Open(folder + "net/", folder + "tmp/", folder + "bak/", Budgets(3000000), Budgets(6000000));
    if (rc != 0) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(db.is_open());
    state.PauseTiming();
    db.Close();
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(side) * side;
}
BENCHMARK(BM_Open)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RandomNodeAndSegmentReads(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  const std::string folder = EnsureNetwork(side);
  CNetDB db;
  if (db.Open(folder + "net/", folder + "tmp/", folder + "bak/", Budgets(3000000), Budgets(6000000)) != 0) {
    state.SkipWithError("open failed");
    return;
  }
  Grid g{side};
  std::mt19937 rng(42);
  std::uniform_int_distribution<uint32_t> node_id(1, side * side);
  std::uniform_int_distribution<uint32_t> seg_id(1, g.Segments());
  NodeRecord n;
  SegmentRecord s;
  for (auto _ : state) {
    db.GetNode(node_id(rng), &n);
    db.GetSegment(seg_id(rng), &s);
    benchmark::DoNotOptimize(n.longitude + s.length);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  db.Close();
}
BENCHMARK(BM_RandomNodeAndSegmentReads)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tebin

BENCHMARK_MAIN();
