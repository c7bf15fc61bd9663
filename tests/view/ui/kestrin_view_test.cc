// The map view over the real Monaco set, offscreen: it opens at the stored
// zoom and centre and hands its drawing zoom to the document.
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/view/ui/monaco_view.h"

namespace tebin {
namespace {

using testing::kMonacoLandmarks;
using testing::MonacoViewTest;

TEST_F(MonacoViewTest, OpensAtTheStoredZoomAndCentre) {
  ASSERT_EQ(view_->ClientRect().size(), QSize(400, 300));
  EXPECT_EQ(view_->zoom(), 10000);  // [Records] PreviusZoom = 10.000
  // PreviusMousePosLon/Lat: the Port Hercule entrance, at the client centre.
  WindowPoint w;
  ASSERT_TRUE(view_->viewport().GeoToWindow(kMonacoLandmarks[2].geo.lon, kMonacoLandmarks[2].geo.lat, &w));
  EXPECT_LE(std::abs(w.x - 200), 2);
  EXPECT_LE(std::abs(w.y - 150), 2);
  EXPECT_EQ(doc_->drawing_zoom, 10000);
}

}  // namespace
}  // namespace tebin
