#include "tebin/gdi/device_context.h"

#include <gtest/gtest.h>

#include "tests/platform/gdi_test_util.h"

namespace tebin::gdi {
namespace {

using testing::Ascii;
using testing::kBlack;
using testing::kBlue;
using testing::kRed;
using testing::kWhite;
using testing::Px;
using testing::WhiteCanvas;

TEST(GdiLineTest, OnePixelLineLeavesOutItsLastPixel) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_SOLID, 1, kRed));
  dc.MoveTo(2, 5);
  dc.LineTo(10, 5);
  for (int x = 2; x < 10; ++x) EXPECT_EQ(Px(image, x, 5), kRed) << x;
  EXPECT_EQ(Px(image, 10, 5), kWhite);
  EXPECT_EQ(Px(image, 1, 5), kWhite);
  EXPECT_EQ(Px(image, 5, 4), kWhite);
  EXPECT_EQ(Px(image, 5, 6), kWhite);
  EXPECT_EQ(dc.GetCurrentPosition(), (Point{10, 5}));
}

TEST(GdiLineTest, WidePenCoversItsWidthAcrossTheLine) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_SOLID, 5, kBlue));
  dc.MoveTo(5, 20);
  dc.LineTo(30, 20);
  for (int y = 18; y <= 22; ++y) EXPECT_EQ(Px(image, 15, y), kBlue) << y;
  EXPECT_EQ(Px(image, 15, 16), kWhite);
  EXPECT_EQ(Px(image, 15, 24), kWhite);
  // Round ends reach past the end point by half the width.
  EXPECT_EQ(Px(image, 31, 20), kBlue);
  EXPECT_EQ(Px(image, 34, 20), kWhite);
}

TEST(GdiLineTest, DashedPenDrawsEighteenOnSixOffWithOpaqueGaps) {
  QImage image = WhiteCanvas(60, 10);
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_DASH, 1, kBlack));
  dc.SetBkColor(kRed);
  dc.MoveTo(0, 5);
  dc.LineTo(60, 5);
  EXPECT_EQ(Px(image, 0, 5), kBlack);
  EXPECT_EQ(Px(image, 17, 5), kBlack);
  EXPECT_EQ(Px(image, 18, 5), kRed);
  EXPECT_EQ(Px(image, 23, 5), kRed);
  EXPECT_EQ(Px(image, 24, 5), kBlack);
}

TEST(GdiLineTest, DottedPenLeavesGapsAloneWhenTransparent) {
  QImage image = WhiteCanvas(30, 10);
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_DOT, 1, kBlack));
  dc.SetBkMode(TRANSPARENT);
  dc.MoveTo(0, 5);
  dc.LineTo(30, 5);
  EXPECT_EQ(Ascii(image, kBlack, 0, 5, 12, 6), "###...###...\n");
}

TEST(GdiLineTest, DashStyleOfAWidePenDrawsSolid) {
  QImage image = WhiteCanvas(60, 10);
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_DASH, 3, kBlack));
  dc.MoveTo(2, 5);
  dc.LineTo(58, 5);
  for (int x = 2; x < 58; ++x) ASSERT_EQ(Px(image, x, 5), kBlack) << x;
}

TEST(GdiLineTest, NullPenDrawsNothing) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectStockPen(NULL_PEN);
  dc.MoveTo(0, 0);
  dc.LineTo(39, 39);
  QImage white = WhiteCanvas();
  EXPECT_EQ(image, white);
}

TEST(GdiRasterOpTest, XorAndNotDrawnTwiceRestoreTheImage) {
  for (int rop : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
    QImage image = WhiteCanvas();
    DeviceContext seed(&image);
    seed.FillRect({5, 5, 25, 25}, Brush::Solid(RGB(10, 200, 30)));
    seed.Flush();
    const QImage before = image.copy();
    DeviceContext dc(&image);
    dc.SetROP2(rop);
    dc.SelectObject(Pen(PS_SOLID, 2, RGB(200, 100, 50)));
    dc.SelectStockBrush(NULL_BRUSH);
    const Point poly[] = {{2, 2}, {30, 8}, {12, 35}, {2, 2}};
    for (int pass = 0; pass < 2; ++pass) {
      dc.Polyline(poly, 4);
      dc.Rectangle(3, 3, 33, 20);
      dc.Ellipse(0, 10, 30, 39);
      dc.Flush();
      if (pass == 0) {
        EXPECT_NE(image, before) << rop;
      }
    }
    EXPECT_EQ(image, before) << "rop " << rop;
  }
}

TEST(GdiRasterOpTest, NotInvertsAndXorCombinesWithThePenColour) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.FillRect({0, 0, 40, 40}, Brush::Solid(RGB(0x12, 0x34, 0x56)));
  dc.SetROP2(R2_NOT);
  dc.MoveTo(0, 1);
  dc.LineTo(20, 1);
  dc.SetROP2(R2_XORPEN);
  dc.SelectObject(Pen(PS_SOLID, 1, RGB(0xFF, 0x0F, 0x00)));
  dc.MoveTo(0, 3);
  dc.LineTo(20, 3);
  dc.Flush();
  EXPECT_EQ(Px(image, 5, 1), RGB(0xED, 0xCB, 0xA9));
  EXPECT_EQ(Px(image, 5, 3), RGB(0xED, 0x3B, 0x56));
  EXPECT_EQ(qAlpha(image.pixel(5, 1)), 255);
}

// A styled pen keeps its style whatever the raster operation: under one that
// ignores the pen's colour (inverting, plain black), an opaque background
// drawn into the gaps came out like the dashes and every shape showed a
// solid outline. Each shape is compared with the same shape drawn by a black
// pen of that style over transparent gaps.
TEST(GdiRasterOpTest, StyledPensShowTheirStyleInEveryShapeWhenTheOperationIgnoresTheColour) {
  struct ShapeCase {
    const char* name;
    void (*draw)(DeviceContext&);
  };
  static const ShapeCase kShapes[] = {
      {"LineTo", [](DeviceContext& dc) { dc.MoveTo(1, 3); dc.LineTo(58, 3); }},
      {"Polyline", [](DeviceContext& dc) {
         const Point points[] = {{1, 3}, {58, 3}, {58, 20}};
         dc.Polyline(points, 3);
       }},
      {"PolyPolyline", [](DeviceContext& dc) {
         const Point points[] = {{1, 3}, {58, 3}, {1, 20}, {58, 20}};
         const int counts[] = {2, 2};
         dc.PolyPolyline(points, counts, 2);
       }},
      {"Polygon", [](DeviceContext& dc) {
         const Point points[] = {{1, 3}, {58, 3}, {58, 22}, {20, 22}};
         dc.Polygon(points, 4);
       }},
      {"Rectangle", [](DeviceContext& dc) { dc.Rectangle(1, 3, 58, 22); }},
      {"RoundRect", [](DeviceContext& dc) { dc.RoundRect(1, 3, 58, 22, 6, 6); }},
      {"Ellipse", [](DeviceContext& dc) { dc.Ellipse(1, 3, 58, 22); }},
      {"Arc", [](DeviceContext& dc) { dc.Arc(1, 3, 58, 22, 58, 12, 1, 12); }},
      {"Pie", [](DeviceContext& dc) { dc.Pie(1, 3, 58, 22, 58, 12, 1, 12); }},
      {"Chord", [](DeviceContext& dc) { dc.Chord(1, 3, 58, 22, 58, 12, 1, 12); }},
  };
  for (const ShapeCase& shape : kShapes) {
    for (int style : {PS_DOT, PS_DASH, PS_DASHDOT}) {
      QImage expected = WhiteCanvas(60, 25);
      {
        DeviceContext dc(&expected);
        dc.SetBkMode(TRANSPARENT);
        dc.SelectObject(Pen(style, 1, kBlack));
        dc.SelectStockBrush(NULL_BRUSH);
        shape.draw(dc);
      }
      for (int rop : {R2_NOT, R2_BLACK}) {
        QImage image = WhiteCanvas(60, 25);
        {
          DeviceContext dc(&image);  // an opaque background, white, as it starts
          dc.SetROP2(rop);
          dc.SelectObject(Pen(style, 1, RGB(200, 30, 30)));
          dc.SelectStockBrush(NULL_BRUSH);
          shape.draw(dc);
        }
        EXPECT_EQ(Ascii(image, kBlack, 0, 0, 60, 25), Ascii(expected, kBlack, 0, 0, 60, 25))
            << shape.name << ", style " << style << ", rop " << rop;
      }
    }
  }
}

TEST(GdiPolygonTest, AlternateLeavesTheInnerPentagonOfAStarEmptyWindingFillsIt) {
  // A five-pointed star drawn in one stroke overlaps itself in the middle.
  const Point star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
  for (int mode : {ALTERNATE, WINDING}) {
    QImage image = WhiteCanvas();
    DeviceContext dc(&image);
    dc.SelectStockPen(NULL_PEN);
    dc.SelectObject(Brush::Solid(kBlue));
    dc.SetPolyFillMode(mode);
    dc.Polygon(star, 5);
    dc.Flush();
    EXPECT_EQ(Px(image, 20, 8), kBlue);   // a point of the star
    EXPECT_EQ(Px(image, 20, 20), mode == WINDING ? kBlue : kWhite) << mode;  // the middle
    EXPECT_EQ(Px(image, 2, 30), kWhite);  // outside
  }
}

TEST(GdiPolygonTest, OutlineInPenAndInteriorInBrush) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_SOLID, 1, kBlack));
  dc.SelectObject(Brush::Solid(kRed));
  const Point square[] = {{5, 5}, {30, 5}, {30, 30}, {5, 30}};
  dc.Polygon(square, 4);
  dc.Flush();
  EXPECT_EQ(Px(image, 5, 15), kBlack);
  EXPECT_EQ(Px(image, 30, 15), kBlack);
  EXPECT_EQ(Px(image, 15, 15), kRed);
  EXPECT_EQ(Px(image, 31, 15), kWhite);
}

TEST(GdiShapeTest, RectangleOutlineStaysInsideItsBox) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_SOLID, 1, kBlack));
  dc.SelectObject(Brush::Solid(kRed));
  dc.Rectangle(5, 5, 15, 12);
  dc.Flush();
  EXPECT_EQ(Ascii(image, kBlack, 4, 4, 16, 13),
            "............\n"
            ".##########.\n"
            ".#........#.\n"
            ".#........#.\n"
            ".#........#.\n"
            ".#........#.\n"
            ".#........#.\n"
            ".##########.\n"
            "............\n");
  EXPECT_EQ(Px(image, 6, 6), kRed);
  EXPECT_EQ(Px(image, 13, 10), kRed);
}

TEST(GdiShapeTest, RectangleWithNullPenIsOnePixelSmaller) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectStockPen(NULL_PEN);
  dc.SelectObject(Brush::Solid(kRed));
  dc.Rectangle(5, 5, 15, 12);
  dc.Flush();
  EXPECT_EQ(Px(image, 5, 5), kRed);
  EXPECT_EQ(Px(image, 13, 10), kRed);
  EXPECT_EQ(Px(image, 14, 10), kWhite);
  EXPECT_EQ(Px(image, 13, 11), kWhite);
}

TEST(GdiShapeTest, FillRectCoversExactlyTheRectangle) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.FillRect({3, 4, 7, 6}, Brush::Solid(kBlue));
  dc.Flush();
  EXPECT_EQ(Ascii(image, kBlue, 2, 3, 8, 7),
            "......\n"
            ".####.\n"
            ".####.\n"
            "......\n");
}

TEST(GdiShapeTest, EllipseFillsItsCentreNotItsCorners) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_SOLID, 1, kBlack));
  dc.SelectObject(Brush::Solid(kRed));
  dc.Ellipse(0, 0, 40, 30);
  dc.Flush();
  EXPECT_EQ(Px(image, 20, 15), kRed);
  EXPECT_EQ(Px(image, 1, 1), kWhite);
  EXPECT_EQ(Px(image, 20, 0), kBlack);
  EXPECT_EQ(Px(image, 0, 15), kBlack);
}

TEST(GdiShapeTest, PieCoversTheQuarterFromTheStartToTheEndRadialCounterClockwise) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectStockPen(NULL_PEN);
  dc.SelectObject(Brush::Solid(kBlue));
  // From the radial towards the right (east) counter-clockwise to the one
  // towards the top (north): the upper right quarter.
  dc.Pie(0, 0, 40, 40, 40, 20, 20, 0);
  dc.Flush();
  EXPECT_EQ(Px(image, 28, 12), kBlue);
  EXPECT_EQ(Px(image, 12, 12), kWhite);
  EXPECT_EQ(Px(image, 28, 28), kWhite);
  EXPECT_EQ(Px(image, 12, 28), kWhite);
}

struct HatchCase {
  int hatch;
  const char* tile;  // the 8 x 8 tile at the origin, '#' = hatch colour
};

TEST(GdiBrushTest, HatchBrushesHaveTheirOrientation) {
  const HatchCase cases[] = {
      {HS_HORIZONTAL, "########\n........\n........\n........\n........\n........\n........\n........\n"},
      {HS_VERTICAL, "#.......\n#.......\n#.......\n#.......\n#.......\n#.......\n#.......\n#.......\n"},
      {HS_FDIAGONAL, "#.......\n.#......\n..#.....\n...#....\n....#...\n.....#..\n......#.\n.......#\n"},
      {HS_BDIAGONAL, ".......#\n......#.\n.....#..\n....#...\n...#....\n..#.....\n.#......\n#.......\n"},
      {HS_CROSS, "########\n#.......\n#.......\n#.......\n#.......\n#.......\n#.......\n#.......\n"},
      {HS_DIAGCROSS, "#......#\n.#....#.\n..#..#..\n...##...\n...##...\n..#..#..\n.#....#.\n#......#\n"},
  };
  for (const HatchCase& c : cases) {
    QImage image = WhiteCanvas(16, 16);
    DeviceContext dc(&image);
    dc.SetBkColor(kRed);
    dc.FillRect({0, 0, 16, 16}, Brush::Hatched(c.hatch, kBlack));
    dc.Flush();
    EXPECT_EQ(Ascii(image, kBlack, 0, 0, 8, 8), c.tile) << c.hatch;
    // The tile repeats, and the background is painted in OPAQUE mode.
    EXPECT_EQ(Ascii(image, kBlack, 8, 8, 16, 16), c.tile) << c.hatch;
    EXPECT_EQ(Px(image, 3, 5), c.tile[5 * 9 + 3] == '#' ? kBlack : kRed);
  }
}

TEST(GdiBrushTest, HatchBackgroundStaysInTransparentMode) {
  QImage image = WhiteCanvas(16, 16);
  DeviceContext dc(&image);
  dc.SetBkMode(TRANSPARENT);
  dc.SetBkColor(kRed);
  dc.FillRect({0, 0, 16, 16}, Brush::Hatched(HS_HORIZONTAL, kBlack));
  dc.Flush();
  EXPECT_EQ(Px(image, 3, 0), kBlack);
  EXPECT_EQ(Px(image, 3, 1), kWhite);
}

TEST(GdiMappingTest, AnisotropicWindowAndViewportScaleAndShift) {
  QImage image = WhiteCanvas(100, 100);
  DeviceContext dc(&image);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowOrg(100, 200);
  dc.SetWindowExt(800, 400);
  dc.SetViewportOrg(10, 20);
  dc.SetViewportExt(80, 80);
  EXPECT_EQ(dc.LPtoDP(Point{100, 200}), (Point{10, 20}));
  EXPECT_EQ(dc.LPtoDP(Point{900, 600}), (Point{90, 100}));
  EXPECT_EQ(dc.DPtoLP(Point{50, 60}), (Point{500, 400}));
  // Logical (500, 300)-(700, 400) is device (50, 40)-(70, 60).
  dc.FillRect({500, 300, 700, 400}, Brush::Solid(kBlue));
  dc.Flush();
  EXPECT_EQ(Px(image, 50, 40), kBlue);
  EXPECT_EQ(Px(image, 69, 59), kBlue);
  EXPECT_EQ(Px(image, 49, 40), kWhite);
  EXPECT_EQ(Px(image, 50, 39), kWhite);
  EXPECT_EQ(Px(image, 70, 50), kWhite);
}

TEST(GdiMappingTest, NegativeExtentTurnsTheYAxisUp) {
  QImage image = WhiteCanvas(100, 100);
  DeviceContext dc(&image);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(100, 100);
  dc.SetViewportExt(100, -100);
  dc.SetViewportOrg(0, 100);
  EXPECT_EQ(dc.LPtoDP(Point{10, 10}), (Point{10, 90}));
  dc.FillRect({0, 0, 20, 20}, Brush::Solid(kRed));
  dc.Flush();
  EXPECT_EQ(Px(image, 5, 95), kRed);
  EXPECT_EQ(Px(image, 5, 5), kWhite);
}

TEST(GdiMappingTest, ExtentsAreIgnoredInTextModeAndIsotropicKeepsUnitsSquare) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SetWindowExt(10, 10);
  EXPECT_EQ(dc.GetWindowExt(), (Size{1, 1}));
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(100, 100);
  dc.SetViewportExt(200, 50);
  EXPECT_EQ(dc.GetViewportExt(), (Size{50, 50}));
  EXPECT_EQ(dc.LPtoDP(Point{100, 100}), (Point{50, 50}));
}

TEST(GdiClipTest, ClipRectangleAndExcludedRectangleBoundDrawing) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.IntersectClipRect(10, 10, 30, 30);
  dc.ExcludeClipRect(15, 15, 20, 20);
  dc.PatBlt(0, 0, 40, 40, BLACKNESS);
  dc.Flush();
  EXPECT_EQ(Px(image, 10, 10), kBlack);
  EXPECT_EQ(Px(image, 29, 29), kBlack);
  EXPECT_EQ(Px(image, 9, 10), kWhite);
  EXPECT_EQ(Px(image, 30, 10), kWhite);
  EXPECT_EQ(Px(image, 17, 17), kWhite);
  Rect box;
  EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
  EXPECT_EQ(box, (Rect{10, 10, 30, 30}));
}

TEST(GdiClipTest, EllipticRegionClipsAndSaveRestoreBringsBackTheWholeImage) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  int level = dc.SaveDC();
  Region ellipse = Region::CreateEllipticRgn(0, 0, 40, 40);
  dc.SelectClipRgn(&ellipse);
  dc.FillRect({0, 0, 40, 40}, Brush::Solid(kRed));
  EXPECT_TRUE(dc.RestoreDC(level));
  dc.FillRect({0, 0, 2, 2}, Brush::Solid(kBlue));
  dc.Flush();
  EXPECT_EQ(Px(image, 20, 20), kRed);
  EXPECT_EQ(Px(image, 3, 3), kWhite);  // outside the circle
  EXPECT_EQ(Px(image, 1, 1), kBlue);   // clip gone after RestoreDC
  EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(GdiStateTest, RestoreDcBringsBackObjectsAndAttributes) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_SOLID, 3, kRed));
  dc.SaveDC();
  dc.SaveDC();
  dc.SelectObject(Pen(PS_DOT, 1, kBlue));
  dc.SetROP2(R2_XORPEN);
  dc.SetMapMode(MM_ANISOTROPIC);
  EXPECT_TRUE(dc.RestoreDC(1));
  EXPECT_EQ(dc.GetCurrentPen().GetLogPen(), (LogPen{PS_SOLID, 3, kRed}));
  EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  EXPECT_FALSE(dc.RestoreDC(1));
}

TEST(GdiBlitTest, MemoryContextBitmapBlitsWithRasterOps) {
  Bitmap bitmap = Bitmap::Create(10, 10);
  ASSERT_FALSE(bitmap.IsNull());
  DeviceContext mem;
  Bitmap old = mem.SelectObject(bitmap);
  EXPECT_TRUE(old.IsNull());
  mem.FillRect({0, 0, 10, 10}, Brush::Solid(RGB(0x0F, 0xF0, 0x33)));
  mem.Flush();
  EXPECT_EQ(Px(*bitmap.image(), 5, 5), RGB(0x0F, 0xF0, 0x33));

  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.FillRect({0, 0, 40, 40}, Brush::Solid(RGB(0xF0, 0x0F, 0x11)));
  dc.BitBlt(0, 0, 10, 10, &mem, 0, 0, SRCCOPY);
  dc.BitBlt(10, 0, 10, 10, &mem, 0, 0, SRCAND);
  dc.BitBlt(20, 0, 10, 10, &mem, 0, 0, SRCPAINT);
  dc.BitBlt(30, 0, 10, 10, &mem, 0, 0, SRCINVERT);
  dc.PatBlt(0, 20, 10, 10, WHITENESS);
  dc.SelectObject(Brush::Solid(kBlue));
  dc.PatBlt(10, 20, 10, 10, PATCOPY);
  dc.Flush();
  EXPECT_EQ(Px(image, 5, 5), RGB(0x0F, 0xF0, 0x33));
  EXPECT_EQ(Px(image, 15, 5), RGB(0x00, 0x00, 0x11));
  EXPECT_EQ(Px(image, 25, 5), RGB(0xFF, 0xFF, 0x33));
  EXPECT_EQ(Px(image, 35, 5), RGB(0xFF, 0xFF, 0x22));
  EXPECT_EQ(Px(image, 5, 25), kWhite);
  EXPECT_EQ(Px(image, 15, 25), kBlue);
  EXPECT_EQ(Px(image, 25, 25), RGB(0xF0, 0x0F, 0x11));
}

TEST(GdiBlitTest, StretchBltDoublesAndShrinksByTheStretchMode) {
  // A 4 x 1 source: black, white, black, white.
  Bitmap bitmap = Bitmap::Create(4, 1);
  for (int x = 0; x < 4; ++x) bitmap.image()->setPixel(x, 0, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  DeviceContext mem;
  mem.SelectObject(bitmap);

  QImage image = WhiteCanvas(20, 4);
  DeviceContext dc(&image);
  dc.StretchBlt(0, 0, 8, 1, &mem, 0, 0, 4, 1, SRCCOPY);
  dc.SetStretchBltMode(BLACKONWHITE);
  dc.StretchBlt(0, 1, 2, 1, &mem, 0, 0, 4, 1, SRCCOPY);
  dc.SetStretchBltMode(WHITEONBLACK);
  dc.StretchBlt(0, 2, 2, 1, &mem, 0, 0, 4, 1, SRCCOPY);
  // A negative destination width mirrors.
  dc.SetStretchBltMode(COLORONCOLOR);
  dc.StretchBlt(14, 3, -4, 1, &mem, 0, 0, 4, 1, SRCCOPY);
  dc.Flush();
  EXPECT_EQ(Ascii(image, kBlack, 0, 0, 8, 1), "##..##..\n");
  EXPECT_EQ(Ascii(image, kBlack, 0, 1, 2, 3), "##\n..\n");
  EXPECT_EQ(Ascii(image, kBlack, 10, 3, 14, 4), ".#.#\n");
}

TEST(GdiBlitTest, PlainCopyTakesTheSourcePixelsInsideTheClipAndNothingFromPastTheSource) {
  // A 6 x 5 source of distinct colours, copied with its rectangle reaching
  // two pixels past every side, into a clip of two rectangles.
  Bitmap bitmap = Bitmap::Create(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) bitmap.image()->setPixel(x, y, qRgb(10 * x, 20 * y, 200));
  DeviceContext mem;
  mem.SelectObject(bitmap);
  QImage image = WhiteCanvas(20, 12);
  DeviceContext dc(&image);
  const Region clip(QRegion(0, 0, 20, 4) + QRegion(3, 4, 4, 8));
  dc.SelectClipRgn(&clip);
  dc.BitBlt(1, 1, 10, 9, &mem, -2, -2, SRCCOPY);
  dc.Flush();
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      const int sx = x - 3, sy = y - 3;  // the destination pixel's source pixel
      const bool copied = clip.qregion().contains(QPoint(x, y)) && x >= 1 && x < 11 && y >= 1 && y < 10 && sx >= 0 &&
                          sx < 6 && sy >= 0 && sy < 5;
      const COLORREF want = copied ? RGB(10 * sx, 20 * sy, 200) : kWhite;
      ASSERT_EQ(Px(image, x, y), want) << x << "," << y;
    }
  }
}

TEST(GdiBlitTest, BitBltWithinOneImageReadsTheSourceBeforeWriting) {
  QImage image = WhiteCanvas(20, 4);
  DeviceContext dc(&image);
  dc.FillRect({0, 0, 4, 4}, Brush::Solid(kRed));
  dc.BitBlt(2, 0, 6, 4, &dc, 0, 0, SRCCOPY);
  dc.Flush();
  EXPECT_EQ(Ascii(image, kRed, 0, 0, 10, 1), "######....\n");
}

TEST(GdiPixelTest, SetPixelGetPixelAndFloodFill) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_SOLID, 1, kBlack));
  dc.SelectStockBrush(NULL_BRUSH);
  dc.Rectangle(5, 5, 20, 20);
  EXPECT_EQ(dc.SetPixel(1, 1, kRed), kRed);
  EXPECT_EQ(dc.GetPixel(1, 1), kRed);
  EXPECT_EQ(dc.GetPixel(100, 1), CLR_INVALID);
  dc.SelectObject(Brush::Solid(kBlue));
  EXPECT_TRUE(dc.ExtFloodFill(10, 10, kBlack, FLOODFILLBORDER));
  dc.Flush();
  EXPECT_EQ(Px(image, 10, 10), kBlue);
  EXPECT_EQ(Px(image, 18, 18), kBlue);
  EXPECT_EQ(Px(image, 5, 10), kBlack);
  EXPECT_EQ(Px(image, 25, 25), kWhite);
}

TEST(GdiPaletteTest, PaletteIndexColoursResolveThroughTheSelectedPalette) {
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  Palette pal = Palette::Create({{0, 0, 0, 0}, {10, 20, 30, 0}});
  dc.SelectPalette(pal, false);
  EXPECT_EQ(dc.RealizePalette(), 0);
  dc.FillRect({0, 0, 5, 5}, Brush::Solid(PALETTEINDEX(1)));
  dc.Flush();
  EXPECT_EQ(Px(image, 2, 2), RGB(10, 20, 30));
  EXPECT_EQ(dc.GetDeviceCaps(SIZEPALETTE), 0);
  EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
  EXPECT_EQ(dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
}

TEST(GdiTargetTest, ImageOfAnotherFormatIsLeftAlone) {
  QImage image(8, 8, QImage::Format_Indexed8);
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  image.fill(1);
  const QImage before = image.copy();
  DeviceContext dc(&image);
  dc.PatBlt(0, 0, 8, 8, BLACKNESS);
  dc.InvertRect({0, 0, 8, 8});
  dc.MoveTo(0, 0);
  dc.LineTo(7, 7);
  EXPECT_EQ(dc.GetPixel(1, 1), CLR_INVALID);
  EXPECT_FALSE(dc.ExtFloodFill(1, 1, 0, FLOODFILLBORDER));
  dc.Flush();
  EXPECT_EQ(image, before);
}

}  // namespace
}  // namespace tebin::gdi
