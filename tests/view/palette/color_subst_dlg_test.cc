// The colour substitution dialog and its embedded pen chooser.
#include <QAbstractButton>

#include "view/palette/color_subst_dlg.h"
#include "tests/support/dialog_test.h"

namespace tebin {
namespace {

class ColorSubstDlgTest : public testing::DialogTest {
 protected:
  static Palette Grey() {
    Palette p(256);
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return p;
  }
};

TEST_F(ColorSubstDlgTest, PicksInTheGridMakePairsAndTheRingPicksNothing) {
  CColorSubstDlg dialog(Grey());
  const int ended = RunModal(dialog, [&] {
    CPenDlg* picker = dialog.picker();
    ASSERT_NE(picker, nullptr);
    const QImage& grid = picker->grid_image();
    const int cw = grid.width() / CPenDlg::kCells;
    const int ch = grid.height() / CPenDlg::kCells;
    // The outer ring and beyond the cells pick nothing.
    EXPECT_FALSE(picker->PickAt(cw / 2, ch * 5, grid.width(), grid.height()));
    EXPECT_FALSE(picker->PickAt(cw * 5, ch / 2, grid.width(), grid.height()));
    EXPECT_FALSE(picker->PickAt(cw * 17 + 1, ch * 5, grid.width(), grid.height()));
    // Entry 18 (row 1, column 2) becomes entry 35 (row 2, column 3).
    EXPECT_TRUE(picker->PickAt(cw * 3 + 1, ch * 2 + 1, grid.width(), grid.height()));
    EXPECT_EQ(picker->selected_index(), 18);
    EXPECT_TRUE(picker->PickAt(cw * 4 + 1, ch * 3 + 1, grid.width(), grid.height()));
    EXPECT_EQ(picker->selected_index(), 35);
    // The grid shows each entry in its own colour.
    EXPECT_EQ(QColor(grid.pixel(cw * 3 + 1, ch * 2 + 1)), QColor(18, 18, 18));
    dialog.ItemAs<QAbstractButton>(IDOK)->click();
  });
  ASSERT_EQ(ended, IDOK);
  EXPECT_EQ(dialog.pairs().pair_count(), 1);
  EXPECT_EQ(dialog.table()[18], 35);
  EXPECT_EQ(dialog.table()[35], 35);  // unpaired colours keep their own index
  EXPECT_EQ(dialog.table()[0], 0);
}

TEST_F(ColorSubstDlgTest, ABrokenLineStyleBringsTheThicknessBackToOne) {
  CPenDlg pen;
  pen.SetPalette(Grey());
  ASSERT_TRUE(pen.Create());
  pen.SetThickness(10);
  EXPECT_EQ(pen.thickness(), 10);
  pen.ChooseStyle(0);  // "Normale" keeps it
  EXPECT_EQ(pen.thickness(), 10);
  pen.ChooseStyle(2);  // "Punteggiato"
  EXPECT_EQ(pen.thickness(), 1);
  pen.DestroyWindow();
}

}  // namespace
}  // namespace tebin
