// The lens of the map view over the real Monaco set, offscreen: it takes the
// clicks from the document, is drawn where the mouse clicks with its black
// rim, and a click at its centre zooms in one step.
#include <gtest/gtest.h>

#include "tests/view/ui/monaco_view.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::MonacoViewTest;

constexpr int kRadius = ViewLensTopic::kLensSize / 2;

TEST_F(MonacoViewTest, LensIsDrawnAtTheClickAndZoomsInAtItsCentre) {
  view_->OnLens();
  ASSERT_TRUE(view_->lens_on());
  EXPECT_FALSE(view_->clicks_to_document());
  const int dispatched = doc_->dispatched;
  view_->SendMessage(WM_LBUTTONUP, 0, MakeLParam(200, 150));
  EXPECT_EQ(doc_->dispatched, dispatched);
  // The rim: 8 pixels of black around the 300-pixel circle.
  EXPECT_EQ(view_->BackingImage().pixel(200, 150 - kRadius + 2) & 0xFFFFFF, 0u);
  EXPECT_EQ(view_->zoom(), 10000);

  view_->SendMessage(WM_LBUTTONUP, 0, MakeLParam(200, 150));
  EXPECT_EQ(view_->zoom(), 5000);  // one step of the set's scale list
}

}  // namespace
}  // namespace tebin
