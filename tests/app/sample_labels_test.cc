// The Liechtenstein sample's thematic names: placed from the polygons'
// centres in pixels, so that zooming moves no name off its polygon, and a
// municipality of several parts named in its largest part.
#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QImage>

#include "app/doc_data.h"
#include "app/doc_gis_topic.h"
#include "app/kestrin_doc.h"
#include "tests/app/app_fixture.h"
#include "tebin/gdi/device_context.h"
#include "thematic/engine/gis_polygon.h"
#include "thematic/engine/municipalities.h"
#include "thematic/engine/polygon.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

class SampleLabelsTest : public testing::AppFixture {};

// At every scale each name is centred on its polygon's centre (its text
// offsets are pixels, the same at every zoom), which lies in the polygon's
// largest part and in no neighbour: no name stands in a neighbour, zoomed
// out or not.
TEST_F(SampleLabelsTest, EveryNameIsCentredOnItsPolygonAtEveryScale) {
  auto* doc = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("liechtenstein")));
  ASSERT_NE(doc, nullptr);
  auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
  ASSERT_NE(view, nullptr);
  app_->main_window()->resize(1200, 900);
  QApplication::processEvents();
  CGisProject& project = doc->data().gis_topic().project();
  ASSERT_EQ(project.Polygons.size(), 11u);
  ASSERT_EQ(project.UseDefault, 0);  // names at their own place

  // The labels' font: the drawing context's default one.
  QImage scratch(8, 8, QImage::Format_RGB32);
  gdi::DeviceContext dc(&scratch);
  const int h = dc.GetTextExtent("A").cy;
  std::vector<std::vector<CPolygon>> outlines(project.Polygons.size());
  for (size_t j = 0; j < project.Polygons.size(); ++j) {
    for (const std::vector<GeoPoint>& ring : SplitRings(project.GetPoints(static_cast<int>(j)))) {
      outlines[j].emplace_back();
      outlines[j].back().SetPoints(ring);
    }
  }
  auto owner = [&](GeoPoint g) {
    std::vector<size_t> in;
    for (size_t j = 0; j < outlines.size(); ++j)
      for (const CPolygon& ring : outlines[j])
        if (ring.Contains(g.lon, g.lat)) {
          in.push_back(j);
          break;
        }
    return in;
  };
  // Each centre lies in its own polygon alone, in its largest part.
  for (size_t i = 0; i < project.Polygons.size(); ++i) {
    const CGisPolygon& p = project.Polygons[i];
    const GeoPoint centre = project.GetCentre(static_cast<int>(i));
    EXPECT_EQ(owner(centre), std::vector<size_t>{i}) << p.Name;
    const auto largest = std::max_element(outlines[i].begin(), outlines[i].end(), [](const CPolygon& a, const CPolygon& b) {
      return RingAreaKm2(a.points()) < RingAreaKm2(b.points());
    });
    EXPECT_TRUE(largest->Contains(centre.lon, centre.lat)) << p.Name << " of " << outlines[i].size() << " parts";
  }
  // Schaan lies north of Vaduz: so do their names.
  const int schaan = project.FindPolygon("Schaan"), vaduz = project.FindPolygon("Vaduz");
  ASSERT_GE(schaan, 0);
  ASSERT_GE(vaduz, 0);
  EXPECT_GT(project.GetCentre(schaan).lat, project.GetCentre(vaduz).lat);

  for (const double scale : {50000.0, 100000.0, 200000.0}) {
    view->scroll().ZoomAt(scale, view->ClientRect().width() / 2, view->ClientRect().height() / 2, false);
    QApplication::processEvents();
    ASSERT_EQ(view->viewport().zoom(), scale);
    for (size_t i = 0; i < project.Polygons.size(); ++i) {
      const CGisPolygon& p = project.Polygons[i];
      const GeoPoint centre = project.GetCentre(static_cast<int>(i));
      WindowPoint c;
      ASSERT_TRUE(view->viewport().GeoToWindow(centre.lon, centre.lat, &c));
      // The middle of the name as the painter places it.
      const int w = dc.GetTextExtent(p.Name).cx;
      const int mx = c.x + p.TextDx + w / 2, my = c.y + p.TextDy - h / 2;
      EXPECT_LE(std::abs(mx - c.x), std::max(4, w / 4)) << p.Name << " at 1:" << scale;
      EXPECT_LE(std::abs(my - c.y), 4) << p.Name << " at 1:" << scale;
      GeoPoint middle;
      ASSERT_TRUE(view->viewport().WindowToGeo(mx, my, &middle));
      EXPECT_EQ(owner(middle), std::vector<size_t>{i}) << p.Name << " at 1:" << scale;
    }
  }
}

}  // namespace
}  // namespace tebin
