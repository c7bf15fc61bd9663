// The Monaco sample in its map view: the road network drawn over the raster
// maps at every scale of the set, where the set's projection puts it.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include <QApplication>

#include "tests/app/app_fixture.h"
#include "app/doc_data.h"
#include "app/doc_overlays.h"
#include "app/kestrin_doc.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

class MapViewTest : public testing::AppFixture {};

// A segment's two end nodes and the far end of its first leg (its first
// shape point, or node 2), where its line is drawn whatever its shape.
bool FirstLeg(CNetDB& net, uint32_t id, GeoPoint ends[2], GeoPoint* leg_end, int* level) {
  SegmentRecord s;
  NodeRecord a, z;
  if (net.GetSegment(id, &s) != 0 || net.GetNode(s.node1, &a) != 0 || net.GetNode(s.node2, &z) != 0) return false;
  ends[0] = {a.longitude, a.latitude};
  ends[1] = {z.longitude, z.latitude};
  *leg_end = ends[1];
  if (s.point_id != 0) {
    SegPointRecord p;
    if (net.GetSegPoint(s.point_id, &p) != 0) return false;
    *leg_end = {p.longitude, p.latitude};
  }
  *level = s.class_byte >> 4;
  return true;
}

// The middle of the cell, half a window wide and high at `zoom`, that holds
// the most first-leg starts: a built-up place, wherever the set was left.
GeoPoint BusiestPlace(CNetDB& net, uint32_t segments, CKestrinView* view, double zoom) {
  view->ZoomAt(zoom, view->width() / 2, view->height() / 2, false);
  const GeoRect shown = view->viewport().VisibleArea();
  const int64_t cell_lon = std::max<int64_t>((int64_t{shown.east} - shown.west) / 2, 1);
  const int64_t cell_lat = std::max<int64_t>((int64_t{shown.north} - shown.south) / 2, 1);
  std::map<std::pair<int64_t, int64_t>, int> starts;
  for (uint32_t id = 1; id <= segments; ++id) {
    GeoPoint ends[2], leg_end;
    int level = 0;
    if (FirstLeg(net, id, ends, &leg_end, &level)) ++starts[{ends[0].lon / cell_lon, ends[0].lat / cell_lat}];
  }
  if (starts.empty()) return {};
  const auto busiest = std::max_element(starts.begin(), starts.end(),
                                        [](const auto& x, const auto& y) { return x.second < y.second; });
  return GeoPoint{static_cast<int32_t>(busiest->first.first * cell_lon + cell_lon / 2),
                  static_cast<int32_t>(busiest->first.second * cell_lat + cell_lat / 2)};
}

TEST_F(MapViewTest, NetworkLinesLieOnTheirSegmentsAtEveryScale) {
  auto* doc = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("monaco")));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->network_open());
  auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
  ASSERT_NE(view, nullptr);
  app_->main_window()->resize(1200, 900);
  QApplication::processEvents();
  ASSERT_TRUE(view->network_shown());
  CNetDB& net = doc->data().network();
  uint32_t segments = 0;
  net.GetSegmentCount(&segments);
  // The set opens where it was left (the sample: over its harbour's water);
  // the lines are looked at where there are streets to draw.
  const GeoPoint town = BusiestPlace(net, segments, view, 2500.0);
  view->ScrollToPoint(town.lon, town.lat, -1, -1, true, true);

  for (double zoom : {2500.0, 5000.0, 10000.0, 20000.0, 40000.0}) {
    view->ZoomAt(zoom, view->width() / 2, view->height() / 2, false);
    const QImage picture = view->CaptureClientBitmap();
    // The same picture without the network, to tell overlay ink from map.
    app_->main_window()->SendCommand(CKestrinView::kCmdNetwork);
    const QImage maps = view->CaptureClientBitmap();
    app_->main_window()->SendCommand(CKestrinView::kCmdNetwork);
    ASSERT_TRUE(view->network_shown());
    doc->data().overlays().PreparePens(zoom);
    const ScalePens& pens = doc->data().overlays().pens();
    int checked = 0, on_line = 0, own_colour = 0;
    // Node marks shrink with the zoom, as the symbols do.
    const int min_leg = std::clamp(static_cast<int>(15 * 5000 / zoom), 3, 15);
    for (uint32_t id = 1; id <= segments; ++id) {
      GeoPoint ends[2], leg_end;
      int level = 0;
      if (!FirstLeg(net, id, ends, &leg_end, &level)) continue;
      // The network draws the segments found through their end nodes.
      bool end_inside = false;
      for (const GeoPoint& e : ends) {
        WindowPoint w;
        end_inside |= view->viewport().GeoToWindow(e.lon, e.lat, &w) && picture.rect().contains(w.x, w.y);
      }
      if (!end_inside) continue;
      // Node marks (filled circles and squares) cover the whole of a short leg.
      // The line runs between its ends as the view places them, whole map
      // units apart: at 1:2,500 one unit is four pixels, so the middle is
      // taken between the placed ends, not placed from the middle on the
      // ground (that lands up to a unit off the line).
      WindowPoint a, z;
      if (!view->viewport().GeoToWindow(ends[0].lon, ends[0].lat, &a) ||
          !view->viewport().GeoToWindow(leg_end.lon, leg_end.lat, &z))
        continue;
      const WindowPoint p{(a.x + z.x) / 2, (a.y + z.y) / 2};
      if (std::abs(a.x - p.x) + std::abs(a.y - p.y) < min_leg) continue;
      const gdi::Pen& pen = pens.level(level);
      if (pen.GetLogPen().width < 0) continue;  // hidden at this zoom class
      if (p.x < 2 || p.y < 2 || p.x >= picture.width() - 2 || p.y >= picture.height() - 2) continue;
      ++checked;
      // Symbols (arrows, house numbers) and crossings may cover a midpoint:
      // overlay ink counts there, the segment's own colour most of the time.
      const QRgb own = gdi::ToQRgb(pen.color());
      bool ink = false, own_found = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const QRgb c = picture.pixel(p.x + dx, p.y + dy);
          own_found |= c == own;
          ink |= c != maps.pixel(p.x + dx, p.y + dy);
        }
      // A line in its own colour over a map road of the same colour leaves
      // no difference: its colour is there all the same.
      on_line += ink || own_found ? 1 : 0;
      own_colour += own_found ? 1 : 0;
    }
    ASSERT_GT(checked, 10) << "zoom " << zoom;
    EXPECT_GE(on_line * 100, checked * 90) << "zoom " << zoom << ": " << on_line << " of " << checked;
    EXPECT_GE(own_colour * 100, checked * 60) << "zoom " << zoom << ": " << own_colour << " of " << checked;
  }
}

}  // namespace
}  // namespace tebin
