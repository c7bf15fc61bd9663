#include <gtest/gtest.h>

#include "tests/platform/gdi_test_util.h"
#include "tebin/gdi/device_context.h"

// The font library keeps caches for the life of the process; they are not
// leaks of ours. Weak, so that another test file may give the same list.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

namespace tebin::gdi {
namespace {

using testing::kBlack;
using testing::kRed;
using testing::kWhite;
using testing::Px;
using testing::WhiteCanvas;

// Bounding box of the pixels of one colour.
QRect InkBox(const QImage& image, COLORREF ink) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (Px(image, x, y) == ink) box = box.united(QRect(x, y, 1, 1));
    }
  }
  return box;
}

class GdiTextTest : public ::testing::Test {
 protected:
  void SetUp() override { tebin::testing::EnsureTestGuiApplication(); }
  static LogFont Face(int height) {
    LogFont f;
    f.height = height;
    f.face_name = "DejaVu Sans";
    return f;
  }
};

TEST_F(GdiTextTest, TextStartsAtTheReferencePointBelowAndRightOfIt) {
  QImage image = WhiteCanvas(120, 60);
  DeviceContext dc(&image);
  dc.SelectObject(Font(Face(-20)));
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(30, 20, "HH");
  dc.Flush();
  QRect box = InkBox(image, kBlack);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_GE(box.left(), 30);
  EXPECT_LE(box.left(), 34);
  EXPECT_GE(box.top(), 20);
  EXPECT_LE(box.bottom(), 20 + 24);
  Size ext = dc.GetTextExtent("HH");
  EXPECT_GT(ext.cx, 15);
  EXPECT_LE(box.right(), 30 + ext.cx);
}

TEST_F(GdiTextTest, OpaqueModeFillsTheCellWithTheBackgroundColour) {
  QImage image = WhiteCanvas(120, 60);
  DeviceContext dc(&image);
  dc.SelectObject(Font(Face(-20)));
  dc.SetBkColor(kRed);
  dc.TextOut(10, 10, "i");
  dc.Flush();
  Size ext = dc.GetTextExtent("i");
  QRect red = InkBox(image, kRed);
  EXPECT_EQ(red.left(), 10);
  EXPECT_EQ(red.top(), 10);
  EXPECT_NEAR(red.width(), ext.cx, 1);
  EXPECT_NEAR(red.height(), ext.cy, 1);
}

TEST_F(GdiTextTest, EscapementTurnsTheTextCounterClockwise) {
  QImage image = WhiteCanvas(120, 120);
  DeviceContext dc(&image);
  LogFont f = Face(-16);
  f.escapement = 900;  // upwards
  dc.SelectObject(Font(f));
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(60, 100, "HHHHHH");
  dc.Flush();
  QRect box = InkBox(image, kBlack);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_GT(box.height(), box.width() * 2);  // a vertical run of letters
  EXPECT_LE(box.bottom(), 100);
  EXPECT_GE(box.left(), 60);  // the tops of the letters face left
}

TEST_F(GdiTextTest, CentredAlignmentAndMappingScaleTheText) {
  QImage image = WhiteCanvas(200, 60);
  DeviceContext dc(&image);
  dc.SelectObject(Font(Face(-10)));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextAlign(TA_CENTER | TA_TOP);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(100, 100);
  dc.SetViewportExt(200, 200);
  Size small = dc.GetTextExtent("WWW");
  dc.TextOut(50, 5, "WWW");
  dc.Flush();
  QRect box = InkBox(image, kBlack);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_NEAR(box.center().x(), 100, 3);
  // Twenty device pixels high: twice the logical height.
  EXPECT_GE(box.height(), 12);
  EXPECT_NEAR(small.cx * 2, box.width(), 6);
}

TEST_F(GdiTextTest, DrawTextCentresASingleLineAndMeasures) {
  QImage image = WhiteCanvas(200, 60);
  DeviceContext dc(&image);
  dc.SelectObject(Font(Face(-12)));
  Rect r{0, 0, 200, 60};
  Rect calc = r;
  int h = dc.DrawText("Metri:1200", &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.right - calc.left, dc.GetTextExtent("Metri:1200").cx);
  EXPECT_EQ(h, calc.bottom);
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText("Metri:1200", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.Flush();
  QRect box = InkBox(image, kBlack);
  EXPECT_NEAR(box.center().x(), 100, 4);
  EXPECT_NEAR(box.center().y(), 30, 5);
  TextMetrics tm;
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.height, tm.ascent + tm.descent);
  EXPECT_GT(tm.ave_char_width, 0);
}

TEST_F(GdiTextTest, Cp1252TextIsDrawn) {
  QImage image = WhiteCanvas(60, 40);
  DeviceContext dc(&image);
  dc.SelectObject(Font(Face(-16)));
  dc.SetBkMode(TRANSPARENT);
  // 0x80 is the euro sign in cp1252.
  EXPECT_GT(dc.GetTextExtent("\x80").cx, 3);
  dc.TextOut(5, 5, "\xe0");
  dc.Flush();
  EXPECT_FALSE(InkBox(image, kBlack).isEmpty());
  EXPECT_EQ(Px(image, 59, 39), kWhite);
}

}  // namespace
}  // namespace tebin::gdi
