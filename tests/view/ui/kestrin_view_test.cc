// The map view over the real Monaco set, offscreen: it opens at the stored
// zoom and centre, draws the landmarks' colours where the conversions put
// them, steps through the set's scale list, and keeps its settings 32-bit.
#include "tebin/gdi/device_context.h"

#include "view/ui/kestrin_view.h"

#include <cstdlib>

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "rastermap/map/tebin_map.h"
#include "tests/support/dialog_test.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/messages.h"
#include "tests/view/viewport/monaco_set.h"
#include "tests/view/ui/monaco_view.h"

namespace tebin {
namespace {

using testing::kMonacoLandmarks;
using testing::MonacoSet;
using testing::MonacoViewTest;
using testing::Rgb;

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

TEST_F(MonacoViewTest, ZoomStepsWalkTheScaleList) {
  // [SCALES]: 2.500, 5.000, 10.000, 20.000, 40.000; the view opened at 10.000.
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  ASSERT_NE(zoom, nullptr);
  ASSERT_EQ(zoom->scale_list().size(), 5u);
  view_->OnScaleUp();
  EXPECT_EQ(view_->zoom(), 20000);
  view_->OnScaleUp();
  EXPECT_EQ(view_->zoom(), 40000);
  view_->OnScaleUp();  // last entry: refused
  EXPECT_EQ(view_->zoom(), 40000);
  for (int i = 0; i < 3; ++i) view_->OnScaleDown();
  EXPECT_EQ(view_->zoom(), 5000);
  view_->OnScaleDown();
  EXPECT_EQ(view_->zoom(), 2500);
  view_->OnScaleDown();  // at the minimum scale
  EXPECT_EQ(view_->zoom(), 2500);
  EXPECT_EQ(zoom->NextFinerZoom(), 2500);
}

TEST_F(MonacoViewTest, FactorStepsPassTheLimitOnceAndRefuseZeroFactors) {
  view_->zoom_state().step_text = "2";
  view_->zoom_state().step = 2;
  view_->OnScaleDown();
  EXPECT_EQ(view_->zoom(), 5000);
  view_->OnScaleDown();
  EXPECT_EQ(view_->zoom(), 2500);
  view_->OnScaleDown();  // at the minimum
  EXPECT_EQ(view_->zoom(), 2500);
  view_->zoom_state().step_text = "0";
  view_->OnScaleUp();
  EXPECT_EQ(view_->zoom(), 2500);
}

TEST_F(MonacoViewTest, SettingsRoundTripAndRefuseAZeroZoom) {
  view_->ZoomAt(20000, 200, 150, false);
  view_->TrackMousePosition(200, 150);
  const GeoPoint centre = view_->centre_position();
  view_->WriteViewSettings();
  IniFile ini(set_.ktr());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.GetString("Records", "PreviusZoom", ""), "20.000");
  EXPECT_EQ(ini.GetString("Records", "PreviusMousePosLon", ""), std::to_string(static_cast<uint32_t>(centre.lon)));
  EXPECT_EQ(ini.GetString("USER FLAGS", "viewFlags", ""), "1,1,0,0,0");
  // A zoom of 0 in the file is refused: the default scale.
  ini.SetString("Records", "PreviusZoom", "0");
  ini.SetString("Records", "PreviusStepZoom", "2");
  ASSERT_TRUE(ini.Save());
  view_->ReadViewSettings();
  EXPECT_EQ(view_->zoom(), 250000);
}

TEST_F(MonacoViewTest, LineScrollsMoveThePictureAndDrawTheUncoveredStripAsAWholeRedrawWould) {
  doc_->network_open = true;
  view_->ZoomAt(5000, 200, 150, false);
  view_->RedrawRect(view_->ClientRect());
  QApplication::processEvents();
  const std::pair<uint32_t, int> steps[] = {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEDOWN},
                                            {WM_HSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEUP},
                                            {WM_HSCROLL, SB_LINEUP},   {WM_HSCROLL, SB_LINEUP}};
  int moved = 0;
  for (const auto& [message, code] : steps) {
    const double x = view_->viewport().position(Axis::kX), y = view_->viewport().position(Axis::kY);
    view_->SendMessage(message, ScrollWParam(code, 0), 0);
    QApplication::processEvents();
    moved += x != view_->viewport().position(Axis::kX) || y != view_->viewport().position(Axis::kY);
    const QImage whole = view_->CaptureClientBitmap();
    ASSERT_TRUE(view_->BackingImage().convertToFormat(QImage::Format_RGB32) ==
                whole.convertToFormat(QImage::Format_RGB32))
        << "after step " << moved;
  }
  EXPECT_GE(moved, 4);  // the view did scroll
}

TEST_F(MonacoViewTest, ClicksGoToTheDocumentUnlessTheLensIsOn) {
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, (150 << 16) | 200);
  const int before = doc_->dispatched;
  EXPECT_GT(before, 0);
  view_->OnLens();
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, (150 << 16) | 200);
  EXPECT_EQ(doc_->dispatched, before);
  view_->OnLens();
  EXPECT_TRUE(view_->clicks_to_document());
}

}  // namespace
}  // namespace tebin
