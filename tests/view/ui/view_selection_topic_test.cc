// Region selection on the map view over the real Monaco set, offscreen: a
// drag gives the north-west and south-east corners under its ends, whichever
// way it goes, and ending the mode takes the frame away.
#include <gtest/gtest.h>

#include "tests/view/ui/monaco_view.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::MonacoViewTest;

TEST_F(MonacoViewTest, DraggedRegionGivesItsCornersWhicheverWayItGoes) {
  view_->OnSelection();
  ASSERT_TRUE(view_->selection_mode());
  EXPECT_FALSE(view_->clicks_to_document());
  // Dragged from the south-east corner up to the north-west one.
  view_->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(250, 200));
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(250, 200));
  view_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(180, 150));
  view_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(100, 80));
  view_->SendMessage(WM_LBUTTONUP, 0, MakeLParam(100, 80));
  ASSERT_TRUE(view_->selection_shown());
  GeoPoint nw, se;
  ASSERT_TRUE(view_->viewport().WindowToGeo(100, 80, &nw));
  ASSERT_TRUE(view_->viewport().WindowToGeo(250, 200, &se));
  EXPECT_EQ(view_->selection_north_west(), nw);
  EXPECT_EQ(view_->selection_south_east(), se);

  view_->OnSelection();
  EXPECT_FALSE(view_->selection_shown());
  EXPECT_TRUE(view_->clicks_to_document());
}

}  // namespace
}  // namespace tebin
