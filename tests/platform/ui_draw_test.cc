#include <gtest/gtest.h>

#include <QPrinter>
#include <QRegularExpression>

#include <string>

#include "tests/support/temp_dir.h"
#include "tebin/ui/draw_helpers.h"
#include "tests/platform/ui_test_util.h"

namespace tebin {
namespace {

using gdi::DeviceContext;
using gdi::Point;
using testing::EnsureTestApplication;

QImage White(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Row y of the image as '#' (black) and '.' (anything else).
std::string Row(const QImage& image, int y, int x0, int x1) {
  std::string out;
  for (int x = x0; x < x1; ++x) out.push_back(image.pixel(x, y) == qRgb(0, 0, 0) ? '#' : '.');
  return out;
}

TEST(UiDraw, DashedLegsRestartTheirPattern) {
  EnsureTestApplication();
  QImage image = White(40, 10);
  {
    DeviceContext dc(&image);
    // Two horizontal legs: 0..13 and back 13..0 one row lower is awkward to
    // read, so the second leg goes on along the same row.
    const Point legs[] = {{0, 2}, {13, 2}, {26, 2}};
    DrawDashedPolyline(dc, legs, 3, 3, 2);
    dc.Flush();
  }
  // Each dash draws 3 units leaving out its last pixel (LineTo), every 5
  // units, and the second leg starts its own pattern at x = 13.
  EXPECT_EQ(Row(image, 2, 0, 27), "###..###..###" "###..###..###" ".");
  QImage solid = White(20, 4);
  {
    DeviceContext dc(&solid);
    const Point leg[] = {{0, 1}, {10, 1}};
    DrawDashedPolyline(dc, leg, 2, 0, 0);  // no pattern: solid, and no endless loop
    dc.Flush();
  }
  EXPECT_EQ(Row(solid, 1, 0, 11), "##########.");
}

TEST(UiDraw, HaloTextLeavesGreyAroundTheLetters) {
  EnsureTestApplication();
  QImage image = White(60, 30);
  {
    DeviceContext dc(&image);
    dc.SetTextColor(gdi::RGB(0, 0, 0));
    const int mode = dc.GetBkMode();
    DrawHaloText(dc, 10, 8, "IH");
    EXPECT_EQ(dc.GetBkMode(), mode);
    EXPECT_EQ(dc.GetTextColor(), gdi::RGB(0, 0, 0));
    dc.Flush();
  }
  int black = 0, grey = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == qRgb(0, 0, 0)) ++black;
      if (image.pixel(x, y) == qRgb(0xC0, 0xC0, 0xC0)) ++grey;
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(grey, 0);
}

TEST(UiDraw, PrinterContextWritesItsPagesToPdf) {
  EnsureTestApplication();
  testing::TempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.File("dc.pdf")));
  EXPECT_EQ(CreatePrinterDC(nullptr), nullptr);
  auto pdc = CreatePrinterDC(&printer);
  ASSERT_NE(pdc, nullptr);
  EXPECT_EQ(pdc->caps().logpixels_x, 300);
  EXPECT_EQ(pdc->caps().technology, gdi::DT_RASPRINTER);
  ASSERT_TRUE(pdc->StartDoc());
  for (int page = 1; page <= 2; ++page) {
    ASSERT_TRUE(pdc->StartPage());
    EXPECT_EQ(pdc->dc().GetDeviceCaps(gdi::LOGPIXELSX), 300);
    pdc->dc().TextOut(100, 100, "Pag. " + std::to_string(page));
    ASSERT_TRUE(pdc->EndPage());
  }
  ASSERT_TRUE(pdc->EndDoc());
  const QString text = QString::fromLatin1(QByteArray::fromStdString(testing::ReadFile(dir.File("dc.pdf"))));
  EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 2);
}

}  // namespace
}  // namespace tebin
