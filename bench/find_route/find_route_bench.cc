// The Find command on the Liechtenstein sample set, as a user gives it: a
// route across the country from Ruggell in the north to Balzers in the south
// (sample route 1 of the data, reversed), in a 1600 x 1200 view that shows
// both ends. The user picks the start tool and clicks Ruggell, picks the end
// tool and clicks Balzers (each click snaps the stop to the nearest road),
// then gives Percorsi > Trova: the search, the itinerary rows and the views
// redrawn with the route.
//
//   FindRouteAcross  the whole of it, with a counter per step (the redraw
//                    is what the event loop runs after the command)
//   StopClick        one click of a stop tool
//   PhaseSearch      the route search alone on the placed stops
//   PhaseItinerary   the itinerary rows of the route found
//   PhaseRedraw      a repaint of the view with the route shown
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/find_route/find_route_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include <QApplication>
#include <QMouseEvent>

#include "bench/app_open/bench_app.h"
#include "route/commands/route_commands.h"
#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "route/engine/path.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "route/ui/report_frame.h"
#include "view/dispatch/tool_modes.h"
#include "view/ui/kestrin_view.h"

namespace tebin::bench {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
// The data's README, sample route 1: node 2333 in Ruggell, node 718 in
// Balzers, 19.4 km apart as the crow flies.
constexpr GeoPoint kRuggell{34292017, 170063501};
constexpr GeoPoint kBalzers{34200538, 169439800};
// Percorsi > Punto di partenza / Punto di arrivo.
constexpr int kCmdStartTool = 32792;
constexpr int kCmdEndTool = 32793;

struct Scene : OpenView {
  QPoint from, to;

  CMainFrame& frame() const { return BenchApp::Get().frame(); }
  RouteCommands& commands() const { return doc->data().route()->commands(); }
  CPath& path() const { return doc->data().path(); }
};

QPoint WindowOf(const CKestrinView* view, GeoPoint g) {
  WindowPoint w;
  if (!view->viewport().GeoToWindow(g.lon, g.lat, &w) || !view->ClientRect().contains(w.x, w.y)) {
    std::fprintf(stderr, "a route end lies outside the view\n");
    std::abort();
  }
  return QPoint(w.x, w.y);
}

// The set open in a 1600 x 1200 view that shows the whole route, with the
// network on show and the point-to-point route type.
Scene& Across() {
  static Scene scene;
  if (scene.doc) return scene;
  static_cast<OpenView&>(scene) = BenchApp::Get().OpenSampleInView("liechtenstein", kWidth, kHeight);
  if (!scene.view->network_shown()) scene.frame().SendCommand(CKestrinView::kCmdNetwork);
  scene.view->ZoomToArea(kRuggell, kBalzers);
  BenchApp::ProcessEvents();
  scene.view->UpdateWindow();
  scene.from = WindowOf(scene.view, kRuggell);
  scene.to = WindowOf(scene.view, kBalzers);
  scene.frame().SendCommand(kCmdTypePointToPoint);
  // Percorsi > Parametri, "fast algorithm" off: with the set's default
  // limits the fast search finds no path across the country (it keeps lower
  // road levels near the ends only), and the command would stop at its
  // question box.
  scene.doc->data().route()->route_settings().params.FastAlgorithm = 0;
  return scene;
}

void Click(QWidget* view, QPoint at) {
  const QPointF global = view->mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &release);
}

// The tool commands toggle: given while their tool is in hand, they put it
// down. A tool is chosen only when another one is in hand.
void ChooseTool(const Scene& s, int command, int32_t tool) {
  if (s.doc->data().tool_mode() != tool) s.frame().SendCommand(command);
}

void PlaceStops(const Scene& s) {
  ChooseTool(s, kCmdStartTool, TOOL_ROUTE_START);
  Click(s.view, s.from);
  ChooseTool(s, kCmdEndTool, TOOL_ROUTE_END);
  Click(s.view, s.to);
}

// Percorsi > Cancella, with the repaint it asks for.
void ClearRoute(const Scene& s) {
  s.frame().SendCommand(kCmdClearRoute);
  BenchApp::ProcessEvents();
  s.view->UpdateWindow();
}

bool CheckStops(benchmark::State& state, const Scene& s) {
  if (s.path().hasStart() && s.path().hasEnd()) return true;
  state.SkipWithError("the clicks placed no stops (are the map tools wired to the document?)");
  return false;
}

bool CheckRoute(benchmark::State& state, const Scene& s) {
  if (!BenchApp::Get().CheckNoBoxes(state)) return false;
  CReport* report = s.doc->data().route()->itinerary_report();
  if (s.path().routeDone() && report && report->table().row_count() > 0) return true;
  state.SkipWithError("no route found");
  return false;
}

void BM_FindRouteAcross(benchmark::State& state) {
  Scene& s = Across();
  double stops_ms = 0, find_ms = 0, redraw_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearRoute(s);
    state.ResumeTiming();

    const double t0 = NowMs();
    PlaceStops(s);
    const double t1 = NowMs();
    s.frame().SendCommand(kCmdFindRoute);
    const double t2 = NowMs();
    BenchApp::ProcessEvents();
    s.view->UpdateWindow();
    const double t3 = NowMs();
    stops_ms += t1 - t0;
    find_ms += t2 - t1;
    redraw_ms += t3 - t2;

    if (!CheckStops(state, s) || !CheckRoute(state, s)) break;
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["stops_ms"] = stops_ms / n;
    state.counters["find_ms"] = find_ms / n;
    state.counters["redraw_ms"] = redraw_ms / n;
  }
  if (CReport* report = s.doc->data().route()->itinerary_report())
    state.counters["rows"] = static_cast<double>(report->table().row_count());
}
BENCHMARK(BM_FindRouteAcross)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One stop click: the start tool picked, a click at Ruggell (the stop moves
// there again: its old marker and the new one are repainted).
void BM_StopClick(benchmark::State& state) {
  Scene& s = Across();
  ClearRoute(s);
  ChooseTool(s, kCmdStartTool, TOOL_ROUTE_START);
  Click(s.view, s.from);
  for (auto _ : state) Click(s.view, s.from);
  if (!s.path().hasStart()) state.SkipWithError("the click placed no stop");
  BenchApp::Get().CheckNoBoxes(state);
}
BENCHMARK(BM_StopClick)->Unit(benchmark::kMillisecond);

// The stops of the route placed and one search done, so that the phases
// below each repeat one step of it.
bool FindOnce(benchmark::State& state, const Scene& s) {
  ClearRoute(s);
  PlaceStops(s);
  if (!CheckStops(state, s)) return false;
  s.frame().SendCommand(kCmdFindRoute);
  BenchApp::ProcessEvents();
  s.view->UpdateWindow();
  return CheckRoute(state, s);
}

// The search on the working copy of the settings the command starts from
// (the weights the command set stay in the route object).
void BM_PhaseSearch(benchmark::State& state) {
  Scene& s = Across();
  if (!FindOnce(state, s)) return;
  RouteSettings& settings = s.doc->data().route()->route_settings();
  uint32_t nodes = 0;
  for (auto _ : state) {
    RouteParams work = settings.params;
    if (s.path().ComputeRoute(work, 1, &nodes) != PATH_OK) {
      state.SkipWithError("the search failed");
      break;
    }
  }
  state.counters["route_nodes"] = nodes;
}
BENCHMARK(BM_PhaseSearch)->Unit(benchmark::kMillisecond);

void BM_PhaseItinerary(benchmark::State& state) {
  Scene& s = Across();
  if (!FindOnce(state, s)) return;
  CReport* report = s.doc->data().route()->itinerary_report();
  for (auto _ : state) {
    state.PauseTiming();
    report->ClearAndHide();
    state.ResumeTiming();
    s.commands().ShowItinerary(false);
  }
  state.counters["rows"] = static_cast<double>(report->table().row_count());
}
BENCHMARK(BM_PhaseItinerary)->Unit(benchmark::kMillisecond);

// A repaint of the view with the route on show (1) or without a route (0).
void BM_PhaseRedraw(benchmark::State& state) {
  Scene& s = Across();
  if (state.range(0) != 0) {
    if (!FindOnce(state, s)) return;
  } else {
    ClearRoute(s);
  }
  for (auto _ : state) s.view->RedrawRect(s.view->ClientRect());
  BenchApp::Get().CheckNoBoxes(state);
}
BENCHMARK(BM_PhaseRedraw)->ArgName("route")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tebin::bench

int main(int argc, char** argv) { return tebin::bench::RunAppBenchmarks(argc, argv); }
