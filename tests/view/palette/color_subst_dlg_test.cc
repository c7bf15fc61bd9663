// The colour substitution dialog and its embedded pen chooser.
#include <QAbstractButton>

#include "view/palette/color_edit_dlg.h"
#include "view/palette/color_subst_dlg.h"
#include "tebin/ui/messages.h"
#include "tests/support/next_modal.h"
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

TEST_F(ColorSubstDlgTest, InA190PixelFrameTheSeventhPairStartsAtX80) {
  CColorSubstDlg dialog(Grey());
  RunModal(dialog, [&] {
    // Six pairs of (10 + n, 100 + n) fill the first column, 30 pixels apart.
    for (int n = 0; n < 7; ++n) {
      dialog.OnPick(10 + n);
      dialog.OnPick(100 + n);
    }
    const QImage& s = dialog.swatches();
    ASSERT_EQ(s.height(), 190);
    // Pair 6 (the seventh): its source at (80, 10), its substitute over the
    // source's right half from x = 90.
    EXPECT_EQ(QColor(s.pixel(81, 11)), QColor(16, 16, 16));
    EXPECT_EQ(QColor(s.pixel(95, 11)), QColor(106, 106, 106));
    EXPECT_EQ(QColor(s.pixel(109, 29)), QColor(106, 106, 106));
    // Pair 5, the last of the first column, at y = 160.
    EXPECT_EQ(QColor(s.pixel(11, 161)), QColor(15, 15, 15));
    EXPECT_NE(QColor(s.pixel(11, 185)), QColor(15, 15, 15));
    dialog.ItemAs<QAbstractButton>(IDCANCEL)->click();
  });
  EXPECT_EQ(dialog.pairs().pair_count(), 7);
  EXPECT_EQ(dialog.table()[16], 106);
}

TEST_F(ColorSubstDlgTest, EachSampleErasesItsOwnBarWhateverTheOtherPickerDrewLast) {
  CPenDlg a, b;
  a.SetPalette(Grey());
  b.SetPalette(Grey());
  ASSERT_TRUE(a.Create());
  a.SetThickness(10);
  EXPECT_EQ(CPenDlg::previous_sample_thickness(), 10);
  ASSERT_TRUE(b.Create());  // its sample draws a bar of 1
  EXPECT_EQ(CPenDlg::previous_sample_thickness(), 1);
  a.SetThickness(5);
  EXPECT_EQ(CPenDlg::previous_sample_thickness(), 5);
  const QImage& s = a.sample_image();
  const int x = s.width() / 2, y = s.height() / 2;
  const QRgb background = s.pixel(s.width() / 8, y);
  EXPECT_EQ(QColor(s.pixel(x, y)), QColor(0, 0, 0));  // entry 0 of the grey palette
  EXPECT_EQ(QColor(s.pixel(x, y + 4)), QColor(0, 0, 0));
  // Rows 5 to 9 of the old bar of 10 are background again.
  EXPECT_EQ(s.pixel(x, y + 5), background);
  EXPECT_EQ(s.pixel(x, y + 9), background);
  a.DestroyWindow();
  b.DestroyWindow();
}

TEST_F(ColorSubstDlgTest, ADoubleClickInThePickerEditsTheSelectedColourForTheOwnerToo) {
  CColorSubstDlg dialog(Grey());
  int edited = -1;
  PaletteEntry colour{};
  dialog.SetOnPaletteEdit([&](int index, const PaletteEntry& e) {
    edited = index;
    colour = e;
  });
  RunModal(dialog, [&] {
    CPenDlg* picker = dialog.picker();
    const QImage& grid = picker->grid_image();
    const int cw = grid.width() / CPenDlg::kCells, ch = grid.height() / CPenDlg::kCells;
    ASSERT_TRUE(picker->PickAt(cw * 2 + 1, ch * 1 + 1, grid.width(), grid.height()));  // entry 1
    testing::OnNextModal([](Dialog* d) {
      auto* tint = dynamic_cast<CColorEditDlg*>(d);
      ASSERT_NE(tint, nullptr);
      tint->SetComponents(250, 20, 30);
      d->ItemAs<QAbstractButton>(IDOK)->click();
    });
    picker->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, (5 << 16) | 5);
    EXPECT_EQ(picker->colours()[1].red, 250);
    EXPECT_EQ(QColor(picker->grid_image().pixel(cw * 2 + 1, ch * 1 + 1)), QColor(250, 20, 30));
    EXPECT_EQ(picker->selected_colour(), 0x1E14FAu);
    dialog.ItemAs<QAbstractButton>(IDCANCEL)->click();
  });
  EXPECT_EQ(edited, 1);
  EXPECT_EQ(colour.red, 250);
  EXPECT_EQ(colour.green, 20);
  EXPECT_EQ(colour.blue, 30);
}

}  // namespace
}  // namespace tebin
