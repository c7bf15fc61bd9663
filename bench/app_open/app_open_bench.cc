// Opening the Monaco sample set as a user does: File > Open through the
// application (the raster maps, the road network with everything the
// document builds around it, the child frame and its map view), then the
// first picture of a 1600 x 1200 view with the network overlay. Each
// iteration opens a fresh private copy, as the first open of a set does
// work (index caches, work folders) that later opens skip.
//
// The phases on their own: the raster maps alone (CTebinMap::OpenProject),
// the document without frame or view (raster maps and network), and the
// first drawing pass; the frame and view are what the whole open takes
// beyond the document.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/app_open/app_open_bench
#include <benchmark/benchmark.h>

#include "bench/app_open/bench_app.h"
#include "app/kestrin_doc.h"
#include "rastermap/map/tebin_map.h"
#include "view/ui/kestrin_view.h"

namespace tebin::bench {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// Gives the main frame the size at which a set's maximised frame holds a
// 1600 x 1200 view, once, so that every later open draws at that size.
void PrepareFrame() {
  static bool done = false;
  if (done) return;
  BenchApp& env = BenchApp::Get();
  // Twice, sizing again once events have run: the catalogs tree bar docks
  // beside the view after the open, and from the second open on at once.
  for (int round = 0; round < 2; ++round) {
    OpenView open = env.OpenSampleInView("monaco", kWidth, kHeight);
    BenchApp::ProcessEvents();
    env.SizeView(open.doc, kWidth, kHeight);
    env.CloseAll();
  }
  env.TakeBoxes();
  done = true;
}

// The whole open and the first picture, timed in two counters as well.
void BM_OpenMonacoAndDraw(benchmark::State& state) {
  BenchApp& env = BenchApp::Get();
  PrepareFrame();
  double open_ms = 0, draw_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    env.CloseAll();
    const std::string ktr = env.CopySample("monaco");
    state.ResumeTiming();

    const double t0 = NowMs();
    CKestrinDoc* doc = env.Open(ktr);
    const double t1 = NowMs();
    if (!doc || doc->views().empty() || !doc->network_open()) {
      state.SkipWithError("the set did not open with its network");
      break;
    }
    auto* view = static_cast<CKestrinView*>(doc->views().front());
    // The first pass runs from the event loop, as it does for a user.
    BenchApp::ProcessEvents();
    view->UpdateWindow();
    const double t2 = NowMs();
    open_ms += t1 - t0;
    draw_ms += t2 - t1;

    if (view->ClientRect().size() != QSize(kWidth, kHeight)) {
      state.SkipWithError("the view is not 1600 x 1200");
      break;
    }
    if (!view->network_shown()) {
      state.SkipWithError("the set opened without its network overlay");
      break;
    }
    if (!env.CheckNoBoxes(state)) break;
  }
  env.CloseAll();
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["open_ms"] = open_ms / n;
    state.counters["first_draw_ms"] = draw_ms / n;
  }
}
BENCHMARK(BM_OpenMonacoAndDraw)->Unit(benchmark::kMillisecond)->Iterations(20);

// Phase: the raster maps alone.
void BM_PhaseRasterOpen(benchmark::State& state) {
  BenchApp& env = BenchApp::Get();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string ktr = env.CopySample("monaco");
    CTebinMap map;
    state.ResumeTiming();
    if (map.OpenProject(ktr) != kMapOk) {
      state.SkipWithError(map.error_text().c_str());
      break;
    }
    state.PauseTiming();
    map.DeleteContents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PhaseRasterOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// Phase: the document without a frame or view (raster maps, then the road
// network and everything the document data object opens with it).
void BM_PhaseDocumentOpen(benchmark::State& state) {
  BenchApp& env = BenchApp::Get();
  env.app();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string ktr = env.CopySample("monaco");
    auto doc = std::make_unique<CKestrinDoc>();
    state.ResumeTiming();
    const bool ok = doc->OnOpenDocument(ktr) && doc->network_open();
    if (!ok) {
      state.SkipWithError("the document did not open with its network");
      break;
    }
    state.PauseTiming();
    doc.reset();
    BenchApp::ProcessEvents();
    state.ResumeTiming();
  }
  env.CheckNoBoxes(state);
}
BENCHMARK(BM_PhaseDocumentOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tebin::bench

int main(int argc, char** argv) { return tebin::bench::RunAppBenchmarks(argc, argv); }
