#include "view/tools/legend_dlg.h"

#include "view/styles/scale_pens.h"
#include "tests/support/dialog_test.h"

namespace tebin {
namespace {

class LegendDlgTest : public testing::DialogTest {};

TEST_F(LegendDlgTest, SamplesTakeThePensOfTheCurrentZoomClass) {
  RoadStyleTable styles;
  styles.set_cell(7, 2, {gdi::RGB(0, 128, 0), 3});
  styles.set_cell(3, 2, {0, -1});
  ScalePens pens = ScalePens::Build(styles, 16000);  // class 0
  std::array<const gdi::Pen*, kLegendRows> refs;
  for (int r = 0; r < kLegendRows; ++r) refs[r] = &pens.levels[r];
  CLegendDlg dlg(nullptr, kLegendRows, refs);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.sample(7).pixel(10, 5), qRgb(255, 0, 0));  // level 7 default red
  EXPECT_EQ(dlg.sample(3).pixel(10, 5), qRgb(0, 0, 255));

  // Zooming to class 2 rebuilds the pens the dialog refers to.
  pens = ScalePens::Build(styles, 100000);
  dlg.grab();  // paints
  EXPECT_EQ(dlg.sample(7).pixel(10, 5), qRgb(0, 128, 0));
  EXPECT_EQ(dlg.sample(7).pixel(10, 4), qRgb(0, 128, 0));  // 3 pixels wide
  // A level hidden in this class draws no line.
  EXPECT_NE(dlg.sample(3).pixel(10, 5), qRgb(0, 0, 255));
}

}  // namespace
}  // namespace tebin
