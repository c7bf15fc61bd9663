// A long session in one process: the Liechtenstein sample set opened through
// the application and closed again 200 times, with 10 routes between nodes
// picked at random (the same ones every run) computed in each round, 2,000
// in all. The resident memory (VmRSS) is taken after rounds 10, 50, 100 and
// 200; after the first rounds have filled the caches that live for the
// program, it should stay flat. growth_MB is what rounds 10 to 200 added.
// To look for what grows under a heap profiler, TEBIN_SOAK_ROUNDS and
// TEBIN_SOAK_ROUTES (routes a round; 0 leaves only the open and close) make
// the run shorter.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/soak/soak_bench
//   TEBIN_SOAK_ROUNDS=20 TEBIN_SOAK_ROUTES=0 heaptrack build/release/bench/soak/soak_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "bench/app_open/bench_app.h"
#include "foundation/blockstore/descriptor_limit.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "route/engine/path.h"
#include "app/kestrin_doc.h"
#include "view/ui/kestrin_view.h"

namespace tebin::bench {
namespace {

constexpr int kRounds = 200;
constexpr int kRoutesPerRound = 10;
constexpr int kSampleAfter[] = {10, 50, 100, 200};

// A count from the environment variable `name`; `fallback` when it is unset
// or not a count.
int CountFromEnv(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value >= 0 && value <= 100000 ? static_cast<int>(value) : fallback;
}

// Resident memory in MB from /proc/self/status; -1 when it cannot be read.
double ResidentMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

// A stop on a node picked at random, with the node's first segment; none
// when the node is gone or joins no segment.
bool RandomStop(CNetDB& net, uint32_t last_node, std::mt19937& rng, RouteStop* stop) {
  std::uniform_int_distribution<uint32_t> pick(1, last_node);
  for (int tries = 0; tries < 100; ++tries) {
    const uint32_t node = pick(rng);
    const uint32_t segment = net.nodes().GetSegment(node, 0);
    if (segment == 0) continue;
    *stop = RouteStop{};
    stop->networkId = net.network_id();
    stop->nodeId = node;
    stop->segmentId = segment;
    return true;
  }
  return false;
}

// Computes `count` routes on the open set; the number found.
int ComputeRoutes(CKestrinDoc* doc, std::mt19937& rng, int count) {
  CNetDB& net = doc->data().network();
  CPath& path = doc->data().path();
  RouteParams params = doc->data().route()->route_settings().params;
  params.FastAlgorithm = 0;  // the fast search skips lower roads far from the ends
  uint32_t last_node = 0;
  if (net.GetLastNodeId(&last_node) != 0 || last_node == 0) return 0;
  int found = 0;
  for (int i = 0; i < count; ++i) {
    RouteStop from, to;
    if (!RandomStop(net, last_node, rng, &from) || !RandomStop(net, last_node, rng, &to)) continue;
    path.ClearStops();
    path.SetRouteType(ROUTE_POINT_TO_POINT);
    if (path.AppendStop(from) != 0 || path.AppendStop(to) != 0) continue;
    RouteParams work = params;
    if (path.ComputeRoute(work, 0, nullptr) == PATH_OK) ++found;
  }
  path.ClearStops();
  return found;
}

void BM_SoakOpenCloseAndRoute(benchmark::State& state) {
  BenchApp& env = BenchApp::Get();
  const std::string ktr = env.CopySample("liechtenstein");
  std::mt19937 rng(2024);
  const int rounds = CountFromEnv("TEBIN_SOAK_ROUNDS", kRounds);
  const int routes_per_round = CountFromEnv("TEBIN_SOAK_ROUTES", kRoutesPerRound);
  for (auto _ : state) {
    int found = 0, opened = 0;
    size_t next_sample = 0;
    for (int round = 1; round <= rounds; ++round) {
      CKestrinDoc* doc = env.Open(ktr);
      if (doc && doc->network_open()) {
        ++opened;
        found += ComputeRoutes(doc, rng, routes_per_round);
      }
      env.CloseAll();
      const bool sample = (next_sample < std::size(kSampleAfter) && round == kSampleAfter[next_sample]) ||
                          (round == rounds && rounds != kRounds);
      if (sample) {
        const double mb = ResidentMb();
        state.counters["rss_MB_" + std::to_string(round)] = mb;
        std::fprintf(stderr, "after round %3d: %.1f MB resident, %d routes found\n", round, mb, found);
        ++next_sample;
      }
    }
    // A closed set's frame and view must be gone, or each round keeps them.
    state.counters["views_left"] = CKestrinView::view_count();
    state.counters["opened"] = opened;
    state.counters["routes_found"] = found;
    if (rounds == kRounds) state.counters["growth_MB"] = state.counters["rss_MB_200"] - state.counters["rss_MB_10"];
    if (opened != rounds) state.SkipWithError("the set did not open with its network every round");
    else if (CKestrinView::view_count() != 0) state.SkipWithError("closed sets left their views behind");
    env.TakeBoxes();
  }
}
BENCHMARK(BM_SoakOpenCloseAndRoute)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tebin::bench

int main(int argc, char** argv) {
  tebin::RaiseOpenFileLimit();
  return tebin::bench::RunAppBenchmarks(argc, argv);
}
