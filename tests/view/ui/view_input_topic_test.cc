// Mouse and keys of the map view over the real Monaco set, offscreen.
#include <string>

#include <gtest/gtest.h>

#include "tebin/ui/messages.h"
#include "tests/view/ui/monaco_view.h"

namespace tebin {
namespace {

using testing::MonacoViewTest;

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

TEST_F(MonacoViewTest, MapTipTextNeedsANetworkAndFitsTheBuffer) {
  doc_->tip_text = std::string(200, 'a');
  EXPECT_EQ(view_->ToolTipText(CKestrinView::kMapTipTool), "");
  doc_->network_open = true;
  EXPECT_EQ(view_->ToolTipText(CKestrinView::kMapTipTool), std::string(79, 'a'));
  EXPECT_EQ(view_->ToolTipText(7), "");
}

}  // namespace
}  // namespace tebin
