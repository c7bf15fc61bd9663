#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "foundation/listwnd/color_controls.h"
#include "foundation/listwnd/style_dialogs.h"
#include "tests/foundation/listwnd_test_util.h"
#include "tests/support/scroll_bar_parts.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/controls.h"

namespace tebin {
namespace {

using gdi::COLORREF;
using gdi::RGB;
using testing::EnsureTestApplication;
using testing::ProjectResources;

// Answers the colour dialog with a fixed colour (or cancels) and counts it.
struct ColorAnswer : CommonDialogHooks {
  explicit ColorAnswer(COLORREF c, int answer = IDOK) : color(c), result(answer) { previous = SetCommonDialogHooks(this); }
  ~ColorAnswer() override { SetCommonDialogHooks(previous); }
  int Color(uint32_t& c, QWidget*) override {
    ++asked;
    offered = c;
    if (result == IDOK) c = color;
    return result;
  }
  COLORREF color;
  int result;
  int asked = 0;
  COLORREF offered = 0;
  CommonDialogHooks* previous;
};

COLORREF PixelAt(const QImage& image, int x, int y) { return gdi::FromQRgb(image.pixel(x, y)); }

class ColorControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  ProjectResources resources_;
};

TEST_F(ColorControlsTest, ColorButtonShowsSwatchAndNotifiesOnceOnConfirm) {
  Window parent;
  int notified = 0;
  parent.OnMessage(CColorButton::kColorButtonChanged, [&](WPARAM w, LPARAM l) {
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(l, 0);
    ++notified;
    return 0;
  });
  auto* button = new CColorButton(&parent);
  button->resize(60, 30);
  ASSERT_FALSE(button->bitmap().IsNull());
  EXPECT_EQ(button->bitmap().width(), 50);
  EXPECT_EQ(button->bitmap().height(), 20);
  EXPECT_EQ(button->color(), RGB(255, 255, 255));

  {
    ColorAnswer cancel(RGB(1, 2, 3), IDCANCEL);
    button->click();
    EXPECT_EQ(cancel.asked, 1);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(button->color(), RGB(255, 255, 255));
  }
  ColorAnswer answer(RGB(200, 10, 20));
  button->click();
  EXPECT_EQ(answer.offered, RGB(255, 255, 255));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(button->color(), RGB(200, 10, 20));
  const QImage& face = *button->bitmap().image();
  EXPECT_EQ(PixelAt(face, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(face, 49, 19), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(face, 25, 10), RGB(200, 10, 20));
}

TEST_F(ColorControlsTest, AttachReplacesATemplateButton) {
  Window parent;
  auto* plain = new QPushButton("Colore", &parent);
  SetControlId(plain, 1234);
  plain->setGeometry(5, 5, 40, 24);
  CColorButton* button = CColorButton::Attach(plain);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(FindControl(&parent, 1234), button);
  EXPECT_EQ(button->geometry(), QRect(5, 5, 40, 24));
  EXPECT_EQ(button->bitmap().width(), 30);
  EXPECT_EQ(CColorButton::Attach(nullptr), nullptr);
}

TEST_F(ColorControlsTest, ColorListDrawsSwatchesAndNothingForMissingItems) {
  CColorListBox list;
  list.resize(100, 100);
  ASSERT_TRUE(list.AddColor(RGB(255, 0, 0)));
  ASSERT_TRUE(list.AddColor(RGB(0, 0, 255)));
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.item(1)->text().toStdString(), "Dummy");
  list.show();
  QApplication::processEvents();
  EXPECT_EQ(list.visualItemRect(list.item(0)).height(), CColorListBox::kItemHeight);

  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QImage blank = image;
  for (int index : {-1, 2, 100}) {
    QPainter p(&image);
    list.DrawItem(p, image.rect(), index);
  }
  EXPECT_EQ(image, blank);
  {
    QPainter p(&image);
    list.DrawItem(p, image.rect(), 1);
  }
  EXPECT_EQ(PixelAt(image, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(image, 3, 3), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(image, 36, 16), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(image, 37, 17), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(image, 20, 10), RGB(0, 0, 255));

  // An empty list that only has the focus paints without touching a colour.
  list.ResetColors();
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(list.colors().empty());
  list.setFocus();
  list.grab();
}

TEST_F(ColorControlsTest, SelectingAListItemEditsItsColour) {
  CColorListBox list;
  list.AddColor(RGB(1, 1, 1));
  list.AddColor(RGB(2, 2, 2));
  ColorAnswer answer(RGB(9, 8, 7));
  list.setCurrentRow(1);
  EXPECT_EQ(answer.offered, RGB(2, 2, 2));
  EXPECT_EQ(list.colors(), (std::vector<COLORREF>{RGB(1, 1, 1), RGB(9, 8, 7)}));
  // Adding items changes no colour and opens no dialog.
  list.AddColor(RGB(3, 3, 3));
  EXPECT_EQ(answer.asked, 1);
}

// Which pixels of the 8 x 8 cell are hatch lines, as the system draws them:
// HS_FDIAGONAL runs from the upper left down to the lower right.
bool IsLine(int hatch, int x, int y) {
  x %= 8;
  y %= 8;
  switch (hatch) {
    case gdi::HS_HORIZONTAL: return y == 0;
    case gdi::HS_VERTICAL: return x == 0;
    case gdi::HS_FDIAGONAL: return x == y;
    case gdi::HS_BDIAGONAL: return x + y == 7;
    case gdi::HS_CROSS: return x == 0 || y == 0;
    case gdi::HS_DIAGCROSS: return x == y || x + y == 7;
  }
  return false;
}

TEST_F(ColorControlsTest, HatchedFillsDrawEachHatchInItsOrientation) {
  const COLORREF line = RGB(0, 0, 128), back = RGB(255, 255, 0), under = RGB(10, 200, 10);
  for (int hatch = gdi::HS_HORIZONTAL; hatch <= gdi::HS_DIAGCROSS; ++hatch) {
    for (int transparent : {0, 1}) {
      FillStyle style;
      style.brush_style = gdi::BS_HATCHED;
      style.hatch = hatch;
      style.main_color = line;
      style.back_color = back;
      style.transparent = static_cast<uint8_t>(transparent);
      QImage image(16, 16, QImage::Format_RGB32);
      image.fill(gdi::ToQRgb(under));
      PaintFill(&image, image.rect(), BrushOfFillStyle(style), style);
      int mismatches = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          const COLORREF expected = IsLine(hatch, x, y) ? line : (transparent ? under : back);
          if (PixelAt(image, x, y) != expected) ++mismatches;
        }
      EXPECT_EQ(mismatches, 0) << "hatch " << hatch << " transparent " << transparent;
    }
  }
  // The downward diagonal, spelled out: (0,0) (1,1) (2,2) are on it, (1,0) is not.
  FillStyle style;
  style.brush_style = gdi::BS_HATCHED;
  style.hatch = gdi::HS_FDIAGONAL;
  CFillSwatch swatch;
  swatch.SetFill(BrushOfFillStyle(style), style);
  const QImage shown = swatch.Render(QSize(8, 8));
  EXPECT_EQ(PixelAt(shown, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(shown, 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(shown, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(shown, 7, 0), RGB(255, 255, 255));
}

TEST_F(ColorControlsTest, FillSwatchCreatesAndCopiesItsFill) {
  CFillSwatch orphan;
  EXPECT_FALSE(orphan.Create(QRect(0, 0, 40, 20), nullptr, 7));
  Window parent;
  auto* swatch = new CFillSwatch;
  ASSERT_TRUE(swatch->Create(QRect(4, 4, 40, 20), &parent, 3848));
  EXPECT_EQ(FindControl(&parent, 3848), swatch);
  FillStyle style;
  style.brush_style = gdi::BS_HATCHED;
  style.hatch = gdi::HS_CROSS;
  style.flag2 = 1;
  swatch->SetFill(gdi::Brush::Hatched(gdi::HS_CROSS, RGB(5, 5, 5)), style);
  gdi::Brush brush;
  FillStyle out;
  swatch->GetFill(&brush, &out);
  EXPECT_EQ(out, style);
  EXPECT_EQ(brush.GetLogBrush(), gdi::Brush::Hatched(gdi::HS_CROSS, RGB(5, 5, 5)).GetLogBrush());
}

// Runs `act` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    act(w);
  });
}

void Click(Dialog* dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog->Item(id));
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

TEST_F(ColorControlsTest, FillStyleDialogSelectsTheHatchAndReturnsTheChoice) {
  CFillStyleDlg dialog;
  dialog.style.brush_style = gdi::BS_HATCHED;
  dialog.style.hatch = gdi::HS_CROSS;
  dialog.style.main_color = RGB(0, 0, 200);
  dialog.style.back_color = RGB(250, 250, 0);
  dialog.style.flag2 = 1;
  ASSERT_TRUE(dialog.Create());
  auto* combo = dialog.ItemAs<QComboBox>(CFillStyleDlg::kStyleCombo);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 7);
  EXPECT_EQ(combo->currentText().toStdString(), "Linee incrociate");
  // The fill sample shows the crossed hatch over the background colour.
  EXPECT_EQ(PixelAt(dialog.fill_sample(), 0, 0), RGB(0, 0, 200));
  EXPECT_EQ(PixelAt(dialog.fill_sample(), 1, 1), RGB(250, 250, 0));
  EXPECT_EQ(PixelAt(dialog.back_sample(), 1, 1), RGB(250, 250, 0));

  ColorAnswer answer(RGB(7, 7, 7));
  Click(&dialog, CFillStyleDlg::kChangeMain);
  EXPECT_EQ(PixelAt(dialog.main_sample(), 1, 1), RGB(7, 7, 7));
  combo->setCurrentIndex(0);  // "Tinta unita"
  Click(&dialog, CFillStyleDlg::kTransparent);
  Click(&dialog, IDOK);
  EXPECT_EQ(dialog.result_code(), IDOK);
  EXPECT_EQ(dialog.style.brush_style, gdi::BS_SOLID);
  EXPECT_EQ(dialog.style.hatch, 0);
  EXPECT_EQ(dialog.style.main_color, RGB(7, 7, 7));
  EXPECT_EQ(dialog.style.transparent, 1);
  EXPECT_EQ(dialog.style.flag2, 1);
}

TEST_F(ColorControlsTest, FillStyleDialogKeepsAnUnknownHatchUnlessChanged) {
  CFillStyleDlg dialog;
  dialog.style.brush_style = gdi::BS_HATCHED;
  dialog.style.hatch = 9;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.ItemAs<QComboBox>(CFillStyleDlg::kStyleCombo)->currentIndex(), -1);
  Click(&dialog, IDOK);
  EXPECT_EQ(dialog.style.brush_style, gdi::BS_HATCHED);
  EXPECT_EQ(dialog.style.hatch, 9);
}

TEST_F(ColorControlsTest, DoubleClickEditsTheSwatchStyle) {
  Window parent;
  auto* swatch = new CFillSwatch;
  ASSERT_TRUE(swatch->Create(QRect(0, 0, 40, 20), &parent, 1));
  WhenModal([](QWidget* w) {
    auto* dialog = dynamic_cast<CFillStyleDlg*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->ItemAs<QComboBox>(CFillStyleDlg::kStyleCombo)->setCurrentIndex(4);  // upwards diagonals
    Click(dialog, IDOK);
  });
  ASSERT_TRUE(swatch->EditStyle());
  EXPECT_EQ(swatch->fill_style().brush_style, gdi::BS_HATCHED);
  EXPECT_EQ(swatch->fill_style().hatch, gdi::HS_BDIAGONAL);
  EXPECT_EQ(swatch->brush().GetLogBrush(), gdi::Brush::Hatched(gdi::HS_BDIAGONAL, RGB(0, 0, 0)).GetLogBrush());
}

class LineStyleDialogTest : public ColorControlsTest {
 protected:
  void SetUp() override {
    ColorControlsTest::SetUp();
    holder_ = std::make_unique<CLineStyleDlg>();
  }
  void Scroll(int bar_id, int code, int position = 0) {
    auto* bar = dialog().ItemAs<QScrollBar>(bar_id);
    ASSERT_NE(bar, nullptr);
    dialog().SendMessage(WM_HSCROLL, ScrollWParam(code, position), reinterpret_cast<LPARAM>(static_cast<QWidget*>(bar)));
  }
  int Position(int bar_id) { return dialog().ItemAs<QScrollBar>(bar_id)->value(); }

  std::unique_ptr<CLineStyleDlg> holder_;  // made once the application exists
  CLineStyleDlg& dialog() { return *holder_; }
};

TEST_F(LineStyleDialogTest, NarrowingTheLineLeavesNoTrace) {
  dialog().color = RGB(255, 0, 0);
  dialog().width = 8;
  ASSERT_TRUE(dialog().Create());
  EXPECT_EQ(dialog().ItemText(CLineStyleDlg::kWidthText), "8");
  EXPECT_EQ(dialog().ItemText(CLineStyleDlg::kRedText), "255");
  const QImage& s = dialog().sample();
  const int cx = s.width() / 2, cy = s.height() / 2;
  ASSERT_GT(s.height(), 12);
  EXPECT_EQ(PixelAt(s, cx, cy - 3), RGB(255, 0, 0));
  Scroll(CLineStyleDlg::kWidthBar, SB_THUMBPOSITION, 3);
  EXPECT_EQ(dialog().ItemText(CLineStyleDlg::kWidthText), "3");
  int red_rows = 0;
  for (int y = 0; y < s.height(); ++y) {
    bool red = false;
    for (int x = 0; x < s.width(); ++x) {
      const COLORREF p = PixelAt(s, x, y);
      if (p == RGB(255, 0, 0)) red = true;
      else EXPECT_EQ(p, RGB(255, 255, 255)) << x << "," << y;
    }
    red_rows += red ? 1 : 0;
  }
  EXPECT_EQ(red_rows, 3);
}

TEST_F(LineStyleDialogTest, ScrollCodesStepAndClamp) {
  dialog().color = RGB(250, 0, 0);
  ASSERT_TRUE(dialog().Create());
  Scroll(CLineStyleDlg::kRedBar, SB_PAGERIGHT);
  EXPECT_EQ(Position(CLineStyleDlg::kRedBar), 255);
  Scroll(CLineStyleDlg::kRedBar, SB_LINELEFT);
  EXPECT_EQ(Position(CLineStyleDlg::kRedBar), 254);
  Scroll(CLineStyleDlg::kGreenBar, SB_LINERIGHT);
  Scroll(CLineStyleDlg::kGreenBar, SB_ENDSCROLL);
  EXPECT_EQ(Position(CLineStyleDlg::kGreenBar), 1);
  Scroll(CLineStyleDlg::kWidthBar, SB_THUMBTRACK, 99);
  EXPECT_EQ(Position(CLineStyleDlg::kWidthBar), CLineStyleDlg::kMaxWidth);
  Scroll(CLineStyleDlg::kBlueBar, SB_PAGELEFT);
  EXPECT_EQ(Position(CLineStyleDlg::kBlueBar), 0);
  Click(&dialog(), IDOK);
  EXPECT_EQ(dialog().color, RGB(254, 1, 0));
  EXPECT_EQ(dialog().width, CLineStyleDlg::kMaxWidth);
}

TEST_F(LineStyleDialogTest, NoColourConfirmsWithWidthMinusOne) {
  dialog().color = RGB(10, 20, 30);
  dialog().width = 4;
  ASSERT_TRUE(dialog().Create());
  Scroll(CLineStyleDlg::kWidthBar, SB_LINERIGHT);
  Scroll(CLineStyleDlg::kRedBar, SB_PAGERIGHT);
  Click(&dialog(), CLineStyleDlg::kNoColor);
  EXPECT_EQ(dialog().result_code(), IDOK);
  EXPECT_EQ(dialog().width, -1);
  EXPECT_EQ(dialog().color, 0u);
}

TEST_F(LineStyleDialogTest, CancelChangesNothing) {
  dialog().color = RGB(10, 20, 30);
  dialog().width = 4;
  ASSERT_TRUE(dialog().Create());
  Scroll(CLineStyleDlg::kWidthBar, SB_LINERIGHT);
  Click(&dialog(), IDCANCEL);
  EXPECT_EQ(dialog().result_code(), IDCANCEL);
  EXPECT_EQ(dialog().width, 4);
  EXPECT_EQ(dialog().color, RGB(10, 20, 30));
}

// The bars as a person uses them: a visible handle, a click in the trough
// pages by 5, an arrow steps by 1 and dragging the handle tracks it, the
// value and the sample following.
TEST_F(LineStyleDialogTest, TheBarsAreClickedAndDraggedWithTheMouse) {
  dialog().color = RGB(0, 0, 0);
  dialog().width = 2;
  ASSERT_TRUE(dialog().Create());
  dialog().show();
  QApplication::processEvents();
  const QSize size = dialog().size();
  auto* bar = dialog().ItemAs<QScrollBar>(CLineStyleDlg::kRedBar);
  ASSERT_NE(bar, nullptr);
  auto part = [bar](QStyle::SubControl control) { return testing::ScrollBarPartRect(bar, control); };
  const QRect handle = part(QStyle::SC_ScrollBarSlider);
  ASSERT_GE(handle.width(), 8) << "a handle the user sees and takes";
  ASSERT_GE(handle.height(), 8);

  const QRect trough = part(QStyle::SC_ScrollBarAddPage);
  ASSERT_FALSE(trough.isEmpty());
  QTest::mouseClick(bar, Qt::LeftButton, {}, trough.center());
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), 5) << "a click in the trough pages by 5";
  EXPECT_EQ(dialog().ItemText(CLineStyleDlg::kRedText), "5");

  QTest::mouseClick(bar, Qt::LeftButton, {}, part(QStyle::SC_ScrollBarAddLine).center());
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), 6) << "an arrow steps by 1";

  const QPoint from = part(QStyle::SC_ScrollBarSlider).center();
  const QRect groove = part(QStyle::SC_ScrollBarGroove);
  const QPoint to(groove.left() + groove.width() * 3 / 4, from.y());
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), bar->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  QApplication::processEvents();
  const int dragged = bar->sliderPosition();
  EXPECT_GT(dragged, 150) << "the handle follows the mouse";
  EXPECT_EQ(dialog().ItemText(CLineStyleDlg::kRedText), std::to_string(dragged)) << "the value tracks the handle";
  QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), dragged);
  EXPECT_EQ(dialog().ItemText(CLineStyleDlg::kRedText), std::to_string(dragged));
  const QImage& s = dialog().sample();
  EXPECT_EQ(PixelAt(s, s.width() / 2, s.height() / 2), RGB(dragged, 0, 0)) << "the sample follows";
  EXPECT_EQ(dialog().size(), size) << "three digits fit where one stood";
  Click(&dialog(), IDOK);
  EXPECT_EQ(dialog().color, RGB(dragged, 0, 0));
}

}  // namespace
}  // namespace tebin
