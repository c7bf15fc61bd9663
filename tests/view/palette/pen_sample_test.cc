// The pen sample control and the style grid window, offscreen.
#include <QFont>
#include <QPushButton>
#include <QScrollBar>

#include "foundation/listwnd/style_dialogs.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/messages.h"
#include "tests/support/dialog_test.h"
#include "tests/support/next_modal.h"
#include "view/palette/color_edit_dlg.h"
#include "view/palette/pen_sample.h"
#include "view/palette/style_grid.h"

namespace tebin {
namespace {

QRgb Rgb(gdi::COLORREF c) { return qRgb(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

// The font dialog answered with a fixed font.
class FontAnswer : public CommonDialogHooks {
 public:
  explicit FontAnswer(QFont font) : font_(std::move(font)), previous_(SetCommonDialogHooks(this)) {}
  ~FontAnswer() override { SetCommonDialogHooks(previous_); }
  int Font(QFont& font, QWidget*) override {
    ++asked;
    font = font_;
    return IDOK;
  }
  int asked = 0;

 private:
  QFont font_;
  CommonDialogHooks* previous_;
};

class PenSampleTest : public testing::DialogTest {};

TEST_F(PenSampleTest, DrawsItsLineAcrossTheMiddleAndTheFocusFrameInsideItsEdge) {
  CPenSample sample;
  sample.resize(80, 30);
  sample.SetPen(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(200, 0, 0)));
  const QImage plain = sample.Render(false);
  const QRgb background = plain.pixel(1, 1);
  // From a quarter of the width (20) to three quarters (60), the last pixel
  // left out, at half the height (15).
  EXPECT_EQ(plain.pixel(20, 15), Rgb(gdi::RGB(200, 0, 0)));
  EXPECT_EQ(plain.pixel(59, 15), Rgb(gdi::RGB(200, 0, 0)));
  EXPECT_EQ(plain.pixel(19, 15), background);
  EXPECT_EQ(plain.pixel(60, 15), background);
  EXPECT_EQ(plain.pixel(40, 14), background);
  EXPECT_EQ(plain.pixel(2, 2), background);

  const QImage focused = sample.Render(true);
  const QRgb black = qRgb(0, 0, 0);
  EXPECT_EQ(focused.pixel(2, 2), black);
  EXPECT_EQ(focused.pixel(77, 27), black);
  EXPECT_EQ(focused.pixel(40, 2), black);
  EXPECT_EQ(focused.pixel(1, 1), background);
  EXPECT_EQ(focused.pixel(3, 3), background);
  EXPECT_EQ(focused.pixel(78, 28), background);
}

TEST_F(PenSampleTest, AClickTakesTheFocus) {
  QWidget window;
  auto* other = new QPushButton(&window);
  auto* sample = new CPenSample(&window);
  sample->setGeometry(0, 40, 80, 30);
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  other->setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(sample->hasFocus());
  sample->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, (15 << 16) | 40);
  QApplication::processEvents();
  EXPECT_TRUE(sample->hasFocus());
}

TEST_F(PenSampleTest, ADoubleClickEditsColourAndWidthInTheLineStyleDialog) {
  CPenSample sample;
  sample.resize(80, 30);
  sample.SetPen(gdi::Pen(gdi::PS_DASH, 1, gdi::RGB(0, 0, 0)));
  gdi::COLORREF shown = 1;
  int shown_width = 0;
  testing::OnNextModal([&](Dialog* d) {
    auto* line = dynamic_cast<CLineStyleDlg*>(d);
    ASSERT_NE(line, nullptr);
    shown = line->color;
    shown_width = line->width;
    d->ItemAs<QScrollBar>(CLineStyleDlg::kRedBar)->setValue(10);
    d->ItemAs<QScrollBar>(CLineStyleDlg::kGreenBar)->setValue(120);
    d->ItemAs<QScrollBar>(CLineStyleDlg::kBlueBar)->setValue(240);
    d->ItemAs<QScrollBar>(CLineStyleDlg::kWidthBar)->setValue(5);
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  sample.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, (15 << 16) | 40);
  EXPECT_EQ(shown, gdi::RGB(0, 0, 0));
  EXPECT_EQ(shown_width, 1);
  EXPECT_EQ(sample.pen().color(), gdi::RGB(10, 120, 240));
  EXPECT_EQ(sample.pen().width(), 5);
  EXPECT_EQ(sample.pen().style(), gdi::PS_DASH);
  // The wide line shows in the new colour.
  EXPECT_EQ(sample.Render(false).pixel(40, 15), Rgb(gdi::RGB(10, 120, 240)));

  // "Nessun colore": the sample draws no line.
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(CLineStyleDlg::kNoColor)->click(); });
  EXPECT_TRUE(sample.EditPen());
  EXPECT_TRUE(sample.pen().IsNull());
  const QImage none = sample.Render(false);
  EXPECT_EQ(none.pixel(40, 15), none.pixel(1, 1));
  // Cancel keeps the pen.
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(IDCANCEL)->click(); });
  EXPECT_FALSE(sample.EditPen());
  EXPECT_TRUE(sample.pen().IsNull());
}

class StyleGridTest : public testing::DialogTest {
 protected:
  StyleGridTest() { grid_.resize(6 * 60, 6 * 40); }
  QPoint Centre(int i, int dx = 0) const { return grid_.CellRect(i).center() + QPoint(dx, 0); }
  void Click(QPoint p, uint32_t message = WM_LBUTTONDOWN) {
    grid_.SendMessage(message, MK_LBUTTON, (p.y() << 16) | p.x());
  }
  CStyleGridWnd grid_;
};

TEST_F(StyleGridTest, AClickSelectsTheCellUnderItAndItsFrameTurnsRed) {
  EXPECT_EQ(grid_.CellAt(QPoint(0, 0)), 0);
  EXPECT_EQ(grid_.CellAt(QPoint(359, 239)), 35);
  EXPECT_EQ(grid_.CellAt(QPoint(360, 10)), -1);
  Click(Centre(14));
  EXPECT_EQ(grid_.selected(), 14);
  Click(QPoint(400, 10));  // outside the cells: the selection stays
  EXPECT_EQ(grid_.selected(), 14);
  const QImage image = grid_.Render();
  const QRect r = grid_.CellRect(14);
  EXPECT_EQ(image.pixel(r.left(), r.center().y()), Rgb(CStyleGridWnd::kSelectedFrame));
  EXPECT_EQ(image.pixel(r.right(), r.top()), Rgb(CStyleGridWnd::kSelectedFrame));
  const QRect other = grid_.CellRect(0);
  EXPECT_EQ(image.pixel(other.left(), other.center().y()), qRgb(0, 0, 0));
}

TEST_F(StyleGridTest, DoubleClicksEditTheFillOnTheLeftHalfAndTheFontOnTheRight) {
  const int i = 8;
  testing::OnNextModal([](Dialog* d) {
    auto* tint = dynamic_cast<CColorEditDlg*>(d);
    ASSERT_NE(tint, nullptr);
    tint->SetComponents(0, 128, 255);
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  Click(Centre(i, -10), WM_LBUTTONDBLCLK);
  EXPECT_EQ(grid_.selected(), i);
  ASSERT_TRUE(grid_.cell(i).has_colour);
  EXPECT_EQ(grid_.cell(i).fill_colour, gdi::RGB(0, 128, 255));
  EXPECT_FALSE(grid_.cell(i).has_font);

  QFont font("Arial");
  font.setPixelSize(14);
  FontAnswer answer(font);
  Click(Centre(i, 10), WM_LBUTTONDBLCLK);
  EXPECT_EQ(answer.asked, 1);
  ASSERT_TRUE(grid_.cell(i).has_font);
  EXPECT_EQ(grid_.cell(i).font.height, -14);

  // The swatch fills the left part (1/8 to 3/8 wide, 1/4 to 3/4 high); the
  // sample text starts at the middle.
  const QImage image = grid_.Render();
  const QRect r = grid_.CellRect(i);
  EXPECT_EQ(image.pixel(r.left() + 60 / 8, r.top() + 10), Rgb(gdi::RGB(0, 128, 255)));
  EXPECT_EQ(image.pixel(r.left() + 60 / 8 - 1, r.top() + 20), image.pixel(r.left() + 3, r.top() + 20));
  EXPECT_EQ(image.pixel(r.left() + 3 * 60 / 8, r.top() + 20), image.pixel(r.left() + 3, r.top() + 20));
  EXPECT_EQ(image.pixel(r.left() + 20, r.top() + 29), Rgb(gdi::RGB(0, 128, 255)));
  EXPECT_EQ(image.pixel(r.left() + 20, r.top() + 30), image.pixel(r.left() + 3, r.top() + 20));
  int ink = 0;
  for (int y = r.top() + 1; y < r.bottom(); ++y)
    for (int x = r.left() + 30; x < r.right(); ++x) ink += image.pixel(x, y) == qRgb(0, 0, 0);
  EXPECT_GT(ink, 10);
  int ink_left = 0;
  for (int y = r.top() + 1; y < r.bottom(); ++y)
    for (int x = r.left() + 1; x < r.left() + 29; ++x) ink_left += image.pixel(x, y) == qRgb(0, 0, 0);
  EXPECT_EQ(ink_left, 0);
}

TEST_F(StyleGridTest, CommandsThreeAndFourClearTheSelectedCellsColourAndFont) {
  for (int i : {3, 4}) {
    grid_.cell(i).has_colour = true;
    grid_.cell(i).has_font = true;
  }
  Click(Centre(3));
  grid_.SendMessage(WM_COMMAND, CStyleGridWnd::kCmdClearColour, 0);
  EXPECT_FALSE(grid_.cell(3).has_colour);
  EXPECT_TRUE(grid_.cell(3).has_font);
  grid_.SendMessage(WM_COMMAND, CStyleGridWnd::kCmdClearFont, 0);
  EXPECT_FALSE(grid_.cell(3).has_font);
  // The other cell keeps both.
  EXPECT_TRUE(grid_.cell(4).has_colour);
  EXPECT_TRUE(grid_.cell(4).has_font);
  EXPECT_FALSE(grid_.OnGridCommand(5));
}

}  // namespace
}  // namespace tebin
