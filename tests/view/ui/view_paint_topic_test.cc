// Painting of the map view over the real Monaco set, offscreen: the
// landmarks' colours where the conversions put them, the overlays through
// the view transform and only with a network, one repaint without overlays.
#include <QImage>

#include <gtest/gtest.h>

#include "tests/view/ui/monaco_view.h"

namespace tebin {
namespace {

using testing::kMonacoLandmarks;
using testing::MonacoViewTest;
using testing::Rgb;

TEST_F(MonacoViewTest, DrawsLandmarkColoursWhereTheConversionsPutThem) {
  for (double zoom : {5000.0, 10000.0, 20000.0}) {
    view_->ZoomAt(zoom, 200, 150, false);
    for (const auto& lm : kMonacoLandmarks) {
      view_->ScrollToPoint(lm.geo.lon, lm.geo.lat, -1, -1, true, true);
      const QImage image = view_->CaptureClientBitmap();
      WindowPoint w;
      ASSERT_TRUE(view_->viewport().GeoToWindow(lm.geo.lon, lm.geo.lat, &w));
      ASSERT_TRUE(image.rect().contains(w.x, w.y)) << lm.name;
      EXPECT_EQ(image.pixel(w.x, w.y) & 0xFFFFFF, Rgb(lm.rgb) & 0xFFFFFF) << lm.name << " at " << zoom;
    }
  }
}

TEST_F(MonacoViewTest, OverlaysDrawOnlyWithANetworkAndThroughTheViewTransform) {
  view_->ScrollToPoint(kMonacoLandmarks[0].geo.lon, kMonacoLandmarks[0].geo.lat, -1, -1, true, true);
  view_->CaptureClientBitmap();
  EXPECT_EQ(doc_->overlay_passes, 0);
  doc_->network_open = true;
  const QImage image = view_->CaptureClientBitmap();
  EXPECT_EQ(doc_->overlay_passes, 1);
  WindowPoint w;
  ASSERT_TRUE(view_->viewport().GeoToWindow(kMonacoLandmarks[0].geo.lon, kMonacoLandmarks[0].geo.lat, &w));
  EXPECT_EQ(image.pixel(w.x, w.y) & 0xFFFFFF, 0u);
}

TEST_F(MonacoViewTest, OverlaySuppressionBelongsToItsOwnRepaint) {
  doc_->network_open = true;
  view_->RedrawRectWithoutOverlays(QRect(0, 0, 50, 50));
  EXPECT_EQ(doc_->overlay_passes, 0);
  // The next, unrelated repaint draws the overlays again.
  view_->RedrawRect(QRect(0, 0, 50, 50));
  EXPECT_EQ(doc_->overlay_passes, 1);
}

}  // namespace
}  // namespace tebin
