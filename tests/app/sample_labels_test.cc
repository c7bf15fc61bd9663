// The Liechtenstein sample as it opens: each municipality's name is drawn
// inside its own polygon, also for the municipalities of several parts whose
// bounding box is centred on a neighbour.
#include <QApplication>
#include <QImage>

#include "app/doc_data.h"
#include "app/doc_gis_topic.h"
#include "app/kestrin_doc.h"
#include "tests/app/app_fixture.h"
#include "tebin/gdi/device_context.h"
#include "thematic/engine/gis_polygon.h"
#include "thematic/engine/polygon.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

class SampleLabelsTest : public testing::AppFixture {};

TEST_F(SampleLabelsTest, EveryMunicipalityNameLiesInsideItsOwnPolygon) {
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
  for (size_t i = 0; i < project.Polygons.size(); ++i) {
    const CGisPolygon& p = project.Polygons[i];
    const GeoPoint centre = project.GetCentre(static_cast<int>(i));
    WindowPoint c;
    ASSERT_TRUE(view->viewport().GeoToWindow(centre.lon, centre.lat, &c));
    // The middle of the name as the painter places it.
    const int w = dc.GetTextExtent(p.Name).cx;
    GeoPoint middle;
    ASSERT_TRUE(view->viewport().WindowToGeo(c.x + p.TextDx + w / 2, c.y + p.TextDy - h / 2, &middle));
    for (size_t j = 0; j < outlines.size(); ++j) {
      bool inside = false;
      for (const CPolygon& ring : outlines[j]) inside = inside || ring.Contains(middle.lon, middle.lat);
      EXPECT_EQ(inside, i == j) << p.Name << " and " << project.Polygons[j].Name;
    }
  }
}

}  // namespace
}  // namespace tebin
