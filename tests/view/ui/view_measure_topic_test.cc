// The ruler and the measurer driven through the map view's commands and
// mouse messages over the real Monaco set: their distances against the
// great circle between the same places, their drawing and repaints and the
// measurer's tip.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "foundation/geo/geometry.h"
#include "tebin/ui/messages.h"
#include "view/tools/measure_tool.h"
#include "tests/view/ui/monaco_view.h"

namespace tebin {
namespace {

using testing::kMonacoLandmarks;
using testing::MonacoViewTest;

constexpr uint32_t kRulerBody = 0xFFFFEB;  // RGB(255, 255, 235)

uint32_t PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

WindowPoint WindowOf(const CKestrinView& view, GeoPoint g) {
  WindowPoint w;
  EXPECT_TRUE(view.viewport().GeoToWindow(g.lon, g.lat, &w));
  return w;
}

double GreatCircle(GeoPoint a, GeoPoint b) { return GreatCircleDistance(a.lon, a.lat, b.lon, b.lat); }

// Metres per window pixel near the landmarks, from two of them.
double MetresPerPixel(const CKestrinView& view) {
  const GeoPoint a = kMonacoLandmarks[0].geo, b = kMonacoLandmarks[1].geo;
  const WindowPoint wa = WindowOf(view, a), wb = WindowOf(view, b);
  return GreatCircle(a, b) / std::hypot(wb.x - wa.x, wb.y - wa.y);
}

class ViewToolsTest : public MonacoViewTest {
 protected:
  void Send(uint32_t message, int x, int y, uint32_t flags = 0) {
    view_->SendMessage(message, flags, MakeLParam(x, y));
  }
  void Click(WindowPoint p) { Send(WM_LBUTTONUP, p.x, p.y); }
};

TEST_F(ViewToolsTest, RulerMeasuresTheGroundBetweenItsTopCorners) {
  view_->OnRuler();
  ASSERT_TRUE(view_->ruler_shown());
  EXPECT_FALSE(view_->clicks_to_document());
  const auto corners = view_->ruler().Corners();
  EXPECT_EQ(corners[0], (gdi::Point{50, 50}));
  EXPECT_EQ(corners[1], (gdi::Point{400, 50}));

  // 350 pixels of this view at the scale the landmarks give.
  const double expected = 350 * MetresPerPixel(*view_);
  const uint32_t length = view_->ruler().GroundLength(view_->viewport());
  EXPECT_NEAR(length, expected, expected * 0.02);
  GeoPoint a, b;
  ASSERT_TRUE(view_->viewport().WindowToGeo(50, 50, &a));
  ASSERT_TRUE(view_->viewport().WindowToGeo(400, 50, &b));
  EXPECT_EQ(length, static_cast<uint32_t>(GreatCircle(a, b)));

  // Drawn on screen at once and by every later drawing of the view.
  EXPECT_EQ(PixelAt(view_->BackingImage(), 120, 95), kRulerBody);
  EXPECT_EQ(PixelAt(view_->CaptureClientBitmap(), 120, 95), kRulerBody);

  view_->OnRuler();
  EXPECT_FALSE(view_->ruler_shown());
  EXPECT_TRUE(view_->clicks_to_document());
  EXPECT_NE(PixelAt(view_->BackingImage(), 120, 95), kRulerBody);
}

TEST_F(ViewToolsTest, DraggedRulerLeavesNoPictureWhereItStood) {
  view_->OnRuler();
  Send(WM_LBUTTONDOWN, 200, 80, MK_LBUTTON);
  Send(WM_MOUSEMOVE, 205, 90, MK_LBUTTON);
  Send(WM_MOUSEMOVE, 210, 100, MK_LBUTTON);
  Send(WM_LBUTTONUP, 210, 100);
  EXPECT_EQ(view_->ruler().Corners()[0], (gdi::Point{60, 70}));
  EXPECT_EQ(view_->ruler().length(), 350.0f);
  const QImage& screen = view_->BackingImage();
  EXPECT_NE(PixelAt(screen, 55, 60), kRulerBody);   // only the old place
  EXPECT_EQ(PixelAt(screen, 200, 115), kRulerBody);  // only the new place
  // A double click on it hides it and gives the clicks back.
  Send(WM_LBUTTONDBLCLK, 200, 115);
  EXPECT_FALSE(view_->ruler_shown());
  EXPECT_TRUE(view_->clicks_to_document());
}

TEST_F(ViewToolsTest, MeasurerAddsTheGreatCircleLegsBetweenClicks) {
  view_->ZoomAt(20000, 200, 150, false);
  // The map point between the palace, the casino and the station.
  view_->ScrollToPoint(1625, 2902, -1, -1, false, true);
  const GeoPoint stops[3] = {kMonacoLandmarks[0].geo, kMonacoLandmarks[1].geo, kMonacoLandmarks[4].geo};
  for (const GeoPoint& g : stops) {
    const WindowPoint w = WindowOf(*view_, g);
    ASSERT_TRUE(view_->ClientRect().adjusted(6, 6, -6, -6).contains(w.x, w.y));
  }
  const int resets = doc_->tool_resets;
  view_->OnMeasurer();
  ASSERT_TRUE(view_->measurer_on());
  EXPECT_EQ(doc_->tool_resets, resets + 1);  // the document's tool ends first

  for (const GeoPoint& g : stops) Click(WindowOf(*view_, g));
  const CMeasureTool& tool = *view_->measurer();
  ASSERT_EQ(tool.points().size(), 3u);
  // Each click lands within a pixel of its place.
  const double slack = 2 * MetresPerPixel(*view_);
  const double leg1 = GreatCircle(stops[0], stops[1]), leg2 = GreatCircle(stops[1], stops[2]);
  EXPECT_NEAR(tool.points()[1].length, leg1, slack);
  EXPECT_NEAR(tool.points()[2].length, leg2, slack);
  EXPECT_EQ(tool.total(), tool.points()[1].length + tool.points()[2].length);

  // The tip: the leg to the mouse and the running total.
  const WindowPoint palace = WindowOf(*view_, stops[0]);
  view_->TrackMousePosition(palace.x, palace.y);
  Send(WM_MOUSEMOVE, palace.x, palace.y);
  const uint32_t back = MeasureLegLength(tool.points()[2].lon, tool.points()[2].lat, view_->mouse_position().lon,
                                         view_->mouse_position().lat);
  EXPECT_EQ(view_->ToolTipText(CKestrinView::kMeasurerTipTool), MeasureLabel(back, back + tool.total()));

  // Escape takes the last point and its leg away.
  view_->SendMessage(WM_KEYUP, CMeasureTool::kEscapeKey, 0);
  EXPECT_EQ(tool.points().size(), 2u);
  EXPECT_EQ(tool.total(), tool.points()[1].length);

  // A right click ends the polyline; the next click starts anew.
  Send(WM_RBUTTONUP, palace.x, palace.y);
  EXPECT_TRUE(tool.finished());
  Click(palace);
  EXPECT_EQ(tool.points().size(), 1u);
  EXPECT_EQ(tool.total(), 0u);

  view_->OnMeasurer();
  EXPECT_FALSE(view_->measurer_on());
  EXPECT_EQ(view_->ToolTipText(CKestrinView::kMeasurerTipTool), "");
}

TEST_F(ViewToolsTest, MeasurerPolylineIsPartOfTheCapture) {
  view_->OnMeasurer();
  Click({100, 150});
  Click({300, 150});
  const QImage image = view_->CaptureClientBitmap();
  // The legs are drawn red, white and dotted black: the middle is white.
  EXPECT_EQ(PixelAt(image, 200, 150), 0xFFFFFFu);
}

}  // namespace
}  // namespace tebin
