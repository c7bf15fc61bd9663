// Scrolling and zoom of the map view over the real Monaco set, offscreen:
// the zoom steps through the set's scale list and by factors, and line
// scrolls that move the picture as a whole redraw would draw it.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "tebin/ui/messages.h"
#include "tests/view/ui/monaco_view.h"

namespace tebin {
namespace {

using testing::MonacoViewTest;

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
  view_->zoom_state().step_text = '2';
  view_->zoom_state().step = 2;
  view_->OnScaleDown();
  EXPECT_EQ(view_->zoom(), 5000);
  view_->OnScaleDown();
  EXPECT_EQ(view_->zoom(), 2500);
  view_->OnScaleDown();  // at the minimum
  EXPECT_EQ(view_->zoom(), 2500);
  view_->zoom_state().step_text = '0';
  view_->OnScaleUp();
  EXPECT_EQ(view_->zoom(), 2500);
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

}  // namespace
}  // namespace tebin
