// The map view of the Liechtenstein sample set as a user works it: a
// 1600 x 1200 view with the network overlay shown, at 1:25,000 and at the
// set's smallest scale (the largest value of its zoom list), centred on
// Vaduz.
//
//   WarmRedraw      a whole repaint (raster maps from the image cache, then
//                   the document's overlay pass), with the overlay or without
//   ColdRedraw      the same with the image cache emptied first
//   ScrollLine      one line down or up (alternately) through the scroll bar
//   RawPolylines    the limit: the network's segments with their shape
//                   points, turned into window points once, drawn with
//                   QPainter into the view's image in the pass's own pens
//   RawPicture      the limit of a whole redraw: a finished picture of the
//                   maps copied in, then the raw polylines
//   RedrawToRaw     the target's ratio: WarmRedraw with the overlay against
//                   RawPolylines, in turns, in thread processor time
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/view/view_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QPainter>
#include <QPolygon>

#include "bench/app_open/bench_app.h"
#include "app/doc_data.h"
#include "app/doc_overlays.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/window.h"
#include "view/ui/kestrin_view.h"

namespace tebin::bench {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
// Vaduz (the data's town position).
constexpr GeoPoint kVaduz{34282066, 169701430};

OpenView& Liechtenstein() {
  static OpenView set = BenchApp::Get().OpenSampleInView("liechtenstein", kWidth, kHeight);
  return set;
}

// Shows the set at `scale` around Vaduz with the overlay on or off, and
// draws it once, so that the image cache holds what the view shows.
CKestrinView* ShowAt(double scale, bool overlay) {
  OpenView& set = Liechtenstein();
  CKestrinView* view = set.view;
  if (view->network_shown() != overlay)
    BenchApp::Get().frame().SendCommand(CKestrinView::kCmdNetwork);
  view->ZoomAt(scale, kWidth / 2, kHeight / 2, false);
  view->ScrollToPoint(kVaduz.lon, kVaduz.lat, kWidth / 2, kHeight / 2, true, true);
  view->RedrawRect(view->ClientRect());
  BenchApp::ProcessEvents();
  return view;
}

bool Check(benchmark::State& state, CKestrinView* view, double scale, bool overlay) {
  if (view->zoom() != scale) {
    state.SkipWithError("the view did not take the scale");
    return false;
  }
  if (view->network_shown() != overlay) {
    state.SkipWithError("the network switch did not follow");
    return false;
  }
  return BenchApp::Get().CheckNoBoxes(state);
}

void BM_WarmRedraw(benchmark::State& state, double scale, bool overlay) {
  CKestrinView* view = ShowAt(scale, overlay);
  if (!Check(state, view, scale, overlay)) return;
  for (auto _ : state) view->RedrawRect(view->ClientRect());
  state.counters["cache_MB"] = static_cast<double>(view->raster_map()->cache_bytes()) / (1 << 20);
  BenchApp::Get().CheckNoBoxes(state);
}

void BM_ColdRedraw(benchmark::State& state, double scale) {
  CKestrinView* view = ShowAt(scale, true);
  if (!Check(state, view, scale, true)) return;
  for (auto _ : state) {
    state.PauseTiming();
    view->raster_map()->FreeBitmapCache(-1, -1);
    state.ResumeTiming();
    view->RedrawRect(view->ClientRect());
  }
  BenchApp::Get().CheckNoBoxes(state);
}

void BM_ScrollLine(benchmark::State& state, double scale) {
  CKestrinView* view = ShowAt(scale, true);
  if (!Check(state, view, scale, true)) return;
  // Down, then up: the view stays where it was, whatever the iterations.
  int step = 0;
  double moved = 0;
  for (auto _ : state) {
    const double before = view->viewport().position(Axis::kY);
    view->SendMessage(WM_VSCROLL, ScrollWParam(step++ % 2 == 0 ? SB_LINEDOWN : SB_LINEUP, 0), 0);
    moved += std::abs(view->viewport().position(Axis::kY) - before);
  }
  if (moved == 0) state.SkipWithError("the whole set fits the view at this scale: nothing to scroll");
  state.counters["px_per_step"] = moved / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  BenchApp::Get().CheckNoBoxes(state);
}

// The segments the view shows as window polylines, each with its level's
// pen from the document's pens (the pass built them for this zoom).
struct RawLines {
  std::vector<QPolygon> lines;
  std::vector<QPen> pens;
};

QPen ToQPen(const gdi::Pen& pen) {
  const uint32_t c = pen.color();  // 0x00BBGGRR
  return QPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), std::max(pen.width(), 1), Qt::SolidLine,
              Qt::RoundCap, Qt::RoundJoin);
}

RawLines CollectLines(CKestrinDoc* doc, const CKestrinView* view) {
  RawLines raw;
  CNetDB& net = doc->data().network();
  const ScalePens& pens = doc->data().overlays().pens();
  const Viewport& vp = view->viewport();
  const QRect client = view->ClientRect();
  uint32_t count = 0;
  net.GetSegmentCount(&count);
  std::vector<SegPointRecord> points;
  for (uint32_t seg = 1; seg <= count; ++seg) {
    SegmentRecord r;
    NodeRecord a, b;
    if (net.GetSegment(seg, &r) != 0 || net.GetNode(r.node1, &a) != 0 || net.GetNode(r.node2, &b) != 0) continue;
    const gdi::Pen& pen = pens.level(net.segments().GetLevel(seg));
    if (pen.width() < 0 || pen.IsNull()) continue;
    points.clear();
    net.GetSegmentPoints(seg, &points);
    QPolygon line;
    WindowPoint w;
    auto add = [&](int32_t lon, int32_t lat) {
      if (vp.GeoToWindow(lon, lat, &w)) line << QPoint(w.x, w.y);
    };
    add(a.longitude, a.latitude);
    for (const SegPointRecord& p : points) add(p.longitude, p.latitude);
    add(b.longitude, b.latitude);
    if (line.size() < 2 || !line.boundingRect().intersects(client)) continue;
    raw.lines.push_back(std::move(line));
    raw.pens.push_back(ToQPen(pen));
  }
  return raw;
}

void DrawLines(QPainter& p, const RawLines& raw) {
  for (size_t i = 0; i < raw.lines.size(); ++i) {
    p.setPen(raw.pens[i]);
    p.drawPolyline(raw.lines[i]);
  }
}

void BM_RawPolylines(benchmark::State& state, double scale) {
  CKestrinView* view = ShowAt(scale, true);
  if (!Check(state, view, scale, true)) return;
  OpenView& set = Liechtenstein();
  const RawLines raw = CollectLines(set.doc, view);
  QImage& image = view->BackingImage();
  for (auto _ : state) {
    QPainter p(&image);
    DrawLines(p, raw);
  }
  state.counters["segments"] = static_cast<double>(raw.lines.size());
}

// The target's ratio: a whole redraw with the overlay against the raw
// polylines of the same segments, in turns within one run, in processor
// time of this thread (the machine may be loaded by others).
void BM_RedrawToRaw(benchmark::State& state, double scale) {
  CKestrinView* view = ShowAt(scale, true);
  if (!Check(state, view, scale, true)) return;
  OpenView& set = Liechtenstein();
  const RawLines raw = CollectLines(set.doc, view);
  AlternatingTimer timer;
  for (auto _ : state) {
    timer.Ours([&] { view->RedrawRect(view->ClientRect()); });
    timer.Reference([&] {
      QPainter p(&view->BackingImage());
      DrawLines(p, raw);
    });
  }
  timer.Report(state, "redraw_ms", "raw_ms");
  BenchApp::Get().CheckNoBoxes(state);
}

void BM_RawPicture(benchmark::State& state, double scale) {
  CKestrinView* view = ShowAt(scale, false);
  if (!Check(state, view, scale, false)) return;
  const QImage maps = view->BackingImage().copy();
  view = ShowAt(scale, true);
  OpenView& set = Liechtenstein();
  const RawLines raw = CollectLines(set.doc, view);
  QImage& image = view->BackingImage();
  for (auto _ : state) {
    QPainter p(&image);
    p.drawImage(0, 0, maps);
    DrawLines(p, raw);
  }
  state.counters["segments"] = static_cast<double>(raw.lines.size());
}

// The largest value of the set's zoom list ([SCALES], "200.000" style).
double LargestZoomScale(const std::string& ktr) {
  IniFile ini(ktr);
  double largest = 0;
  if (ini.Load()) {
    for (const std::string& key : ini.Keys("SCALES")) {
      std::string digits;
      for (char c : ini.GetString("SCALES", key, "")) {
        if (c >= '0' && c <= '9') digits += c;
      }
      if (!digits.empty()) largest = std::max(largest, std::stod(digits));
    }
  }
  if (largest <= 0) {
    std::fprintf(stderr, "the set has no zoom list\n");
    std::abort();
  }
  return largest;
}

void RegisterAll() {
  const double smallest = LargestZoomScale(Liechtenstein().doc->map_set_path());
  for (const double scale : {25000.0, smallest}) {
    const std::string at = "/scale:" + std::to_string(static_cast<int>(scale));
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    ms(benchmark::RegisterBenchmark(("WarmRedraw" + at + "/overlay").c_str(), BM_WarmRedraw, scale, true));
    ms(benchmark::RegisterBenchmark(("WarmRedraw" + at + "/maps_only").c_str(), BM_WarmRedraw, scale, false));
    ms(benchmark::RegisterBenchmark(("ColdRedraw" + at).c_str(), BM_ColdRedraw, scale));
    ms(benchmark::RegisterBenchmark(("ScrollLine" + at).c_str(), BM_ScrollLine, scale));
    ms(benchmark::RegisterBenchmark(("RawPolylines" + at).c_str(), BM_RawPolylines, scale));
    ms(benchmark::RegisterBenchmark(("RawPicture" + at).c_str(), BM_RawPicture, scale));
    ms(benchmark::RegisterBenchmark(("RedrawToRaw" + at).c_str(), BM_RedrawToRaw, scale)->Apply(RatioRepetitions));
  }
}

}  // namespace
}  // namespace tebin::bench

int main(int argc, char** argv) { return tebin::bench::RunAppBenchmarks(argc, argv, tebin::bench::RegisterAll); }
