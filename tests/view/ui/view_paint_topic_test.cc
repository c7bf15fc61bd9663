// Painting of the map view over the real Monaco set, offscreen: the
// landmarks' colours where the conversions put them, the overlays through
// the view transform and only with a network, one repaint without overlays,
// and the status text a pass leaves behind.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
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

// A pass that draws no overlays (whose status would end the wait text) gives
// the status bar back the text it had, here a route's time.
TEST_F(MonacoViewTest, PassesWithoutOverlaysGiveTheStatusBarBackItsText) {
  const std::string wait = LoadResString(res::kStrDrawingWait);
  const std::string route_time = "0h 12' 4,3 km";
  const QRect all = view_->ClientRect();
  const std::pair<const char*, std::function<void()>> passes[] = {
      {"no network", [&] { view_->RedrawRect(all); }},
      {"overlays left out",
       [&] {
         doc_->network_open = true;
         view_->RedrawRectWithoutOverlays(all);
       }},
      {"copy of the kept picture",
       [&] {
         // The first unchanged pass draws into the copy, the next only copies it.
         view_->EnableMapBitmap(true);
         view_->RedrawRect(all);
         view_->RedrawRect(all);
         SetStatusText(route_time);
         const int drawn = doc_->overlay_passes;
         view_->RedrawRect(all);
         EXPECT_EQ(doc_->overlay_passes, drawn);
       }},
  };
  for (const auto& [name, pass] : passes) {
    SetStatusText(route_time);
    const size_t first = hooks_.status_texts().size();
    pass();
    const std::vector<std::string>& texts = hooks_.status_texts();
    EXPECT_NE(std::find(texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end(), wait), texts.end()) << name;
    EXPECT_EQ(GetUiHooks().StatusText(), route_time) << name;
  }
}

}  // namespace
}  // namespace tebin
