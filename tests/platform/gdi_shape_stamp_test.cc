// Small ellipses and rectangles are copied from stamps of their look
// (platform/gdi/shape_stamps.h); these tests hold the stamped pixels to what
// Qt draws for the same shape in place, anywhere on a large image (where Qt's
// floating point makes the same shape differ by position), across its edges
// and inside a clip.
#include <gtest/gtest.h>

#include <QPainter>
#include <string>
#include <vector>

#include "tests/platform/gdi_test_util.h"
#include "tebin/gdi/device_context.h"

namespace tebin::gdi {
namespace {

using testing::WhiteCanvas;

enum class Kind { kEllipse, kRectangle };

struct Look {
  Kind kind;
  int width, height;
  int pen_width;  // 0: the null pen
  bool fill;
};

std::string Name(const Look& l) {
  return std::string(l.kind == Kind::kEllipse ? "ellipse " : "rectangle ") + std::to_string(l.width) + "x" +
         std::to_string(l.height) + " pen " + std::to_string(l.pen_width) + (l.fill ? " filled" : " hollow");
}

constexpr COLORREF kPen = RGB(200, 30, 40);
constexpr COLORREF kFill = RGB(20, 160, 90);

// The plain pen of the device context in `width` pixels: cosmetic and
// flat-capped at 1, round-capped and joined above.
QPen PlainPen(int width) {
  QPen pen(QColor::fromRgb(ToQRgb(kPen)), width == 1 ? 0 : width);
  if (width == 1) {
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  } else {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  return pen;
}

// The shape as Qt draws it in place: the brush fill without a pen, then the
// outline (one-pixel pens cosmetic with flat caps, wider ones round).
void DrawInPlace(QPainter& p, const Look& look, const QRect& box) {
  const bool cosmetic = look.pen_width == 1;
  auto draw = [&](bool outline) {
    if (look.kind == Kind::kEllipse) {
      p.drawEllipse(box.adjusted(0, 0, -1, -1));
    } else if (!outline && cosmetic) {
      p.drawRect(box.adjusted(1, 1, -1, -1));
    } else {
      p.drawRect(box.adjusted(0, 0, -1, -1));
    }
  };
  if (look.fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(ToQRgb(kFill)));
    draw(false);
  }
  if (look.pen_width == 0) return;
  p.setBrush(Qt::NoBrush);
  p.setPen(PlainPen(look.pen_width));
  draw(true);
}

void DrawThroughContext(DeviceContext& dc, const Look& look, const QRect& box) {
  if (look.kind == Kind::kEllipse) {
    dc.Ellipse(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
  } else {
    dc.Rectangle(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
  }
}

void SelectLook(DeviceContext& dc, const Look& look) {
  if (look.pen_width == 0) {
    dc.SelectStockPen(NULL_PEN);
  } else {
    dc.SelectObject(Pen(PS_SOLID, look.pen_width, kPen));
  }
  if (look.fill) {
    dc.SelectObject(Brush::Solid(kFill));
  } else {
    dc.SelectStockBrush(NULL_BRUSH);
  }
}

// Boxes spread over a large image at every offset modulo 16, some across
// its edges.
std::vector<QRect> Boxes(const Look& look, const QSize& image) {
  std::vector<QRect> boxes;
  const int step = std::max(look.width, look.height) + 2 * look.pen_width + 21;
  int k = 0;
  for (int y = -look.height / 2; y < image.height(); y += step + 7) {
    for (int x = -look.width / 2; x < image.width(); x += step * 5 + (k++ % 16))
      boxes.emplace_back(x, y, look.width, look.height);
  }
  return boxes;
}

std::vector<Look> Looks() {
  std::vector<Look> looks;
  for (Kind kind : {Kind::kEllipse, Kind::kRectangle}) {
    for (QSize size : {QSize(1, 1), QSize(2, 2), QSize(3, 3), QSize(4, 4), QSize(5, 5), QSize(6, 6), QSize(8, 8),
                       QSize(9, 9), QSize(12, 12), QSize(13, 7), QSize(24, 24)}) {
      for (int pen : {0, 1, 2, 3, 4, 5, 8}) {
        for (bool fill : {false, true}) looks.push_back({kind, size.width(), size.height(), pen, fill});
      }
    }
  }
  return looks;
}

TEST(GdiShapeStampTest, SmallShapesMatchQtsOwnDrawingEverywhereOnALargeImage) {
  const QSize size(1700, 260);
  // Far down a tall image too: coordinates of four digits in both axes.
  const int y_shift = 1100;
  for (const Look& look : Looks()) {
    QImage expected = WhiteCanvas(size.width(), size.height() + y_shift);
    QImage actual = expected.copy();
    const std::vector<QRect> boxes = Boxes(look, size);
    {
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing, false);
      for (const QRect& box : boxes) {
        DrawInPlace(p, look, box);
        DrawInPlace(p, look, box.translated(0, y_shift));
      }
    }
    {
      DeviceContext dc(&actual);
      SelectLook(dc, look);
      for (const QRect& box : boxes) {
        DrawThroughContext(dc, look, box);
        DrawThroughContext(dc, look, box.translated(0, y_shift));
      }
    }
    ASSERT_TRUE(actual == expected) << Name(look);
  }
}

// A line as Qt draws it in place in a plain pen of `width`.
void LineInPlace(QPainter& p, int width, QPoint from, QPoint to) {
  p.setPen(PlainPen(width));
  p.drawLine(from, to);
}

TEST(GdiShapeStampTest, LinesMatchQtsOwnDrawingEverywhereAndWhenDrawnAgain) {
  // Runs and rises of road legs in every direction, short and long, from
  // points spread over a large image (some across its edges and far down,
  // where coordinates have four digits), each drawn twice: the second time
  // comes from the stamp the first one made.
  const QSize size(1700, 1400);
  const QPoint runs[] = {{0, 0},   {1, 0},    {0, 1},     {5, 3},     {-7, 2},    {13, -40},
                         {60, 60}, {-90, 17}, {250, -31}, {-3, -300}, {700, 650}, {1100, 5}};
  for (int width : {1, 2, 3, 4, 5, 6, 8}) {
    QImage expected = WhiteCanvas(size.width(), size.height());
    QImage actual = expected.copy();
    std::vector<std::pair<QPoint, QPoint>> lines;
    int k = 0;
    for (int y = -20; y < size.height(); y += 97) {
      for (int x = -20; x < size.width(); x += 131 + k % 16) {
        const QPoint run = runs[static_cast<size_t>(k++) % std::size(runs)];
        lines.emplace_back(QPoint(x, y), QPoint(x, y) + run);
      }
    }
    {
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing, false);
      for (int pass = 0; pass < 2; ++pass)
        for (const auto& [from, to] : lines) LineInPlace(p, width, from, to);
    }
    {
      DeviceContext dc(&actual);
      dc.SelectObject(Pen(PS_SOLID, width, kPen));
      for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [from, to] : lines) {
          dc.MoveTo(from.x(), from.y());
          dc.LineTo(to.x(), to.y());
        }
      }
    }
    ASSERT_TRUE(actual == expected) << "pen " << width;
  }
}

TEST(GdiShapeStampTest, StampedShapesKeepToAClipOfSeveralRectangles) {
  const Look looks[] = {{Kind::kEllipse, 9, 9, 3, true}, {Kind::kRectangle, 12, 12, 2, true},
                        {Kind::kRectangle, 6, 6, 1, false}};
  QRegion clip = QRegion(10, 10, 100, 40) + QRegion(60, 45, 30, 60);
  for (const Look& look : looks) {
    QImage expected = WhiteCanvas(140, 120);
    QImage actual = expected.copy();
    {
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setClipRegion(clip);
      for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 140; x += 11) DrawInPlace(p, look, QRect(x, y, look.width, look.height));
    }
    {
      DeviceContext dc(&actual);
      SelectLook(dc, look);
      const Region region(clip);
      dc.SelectClipRgn(&region);
      for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 140; x += 11) DrawThroughContext(dc, look, QRect(x, y, look.width, look.height));
    }
    ASSERT_TRUE(actual == expected) << Name(look);
  }
}

TEST(GdiShapeStampTest, StampsAndOtherDrawingLandInCallOrder) {
  // A stamped mark over a line and a line over a stamped mark: each call
  // sees the pixels of the calls before it, painter or stamp.
  QImage image = WhiteCanvas(40, 20);
  DeviceContext dc(&image);
  dc.SelectObject(Pen(PS_SOLID, 3, kPen));
  dc.SelectObject(Brush::Solid(kFill));
  dc.MoveTo(0, 5);
  dc.LineTo(40, 5);
  dc.Ellipse(10, 1, 19, 10);
  dc.SelectObject(Pen(PS_SOLID, 1, RGB(0, 0, 255)));
  dc.MoveTo(0, 14);
  dc.LineTo(40, 14);
  dc.SelectObject(Pen(PS_SOLID, 3, kPen));
  dc.Rectangle(25, 10, 35, 19);
  dc.Flush();
  EXPECT_EQ(testing::Px(image, 14, 5), kFill);      // the mark's centre over the line
  EXPECT_EQ(testing::Px(image, 5, 5), kPen);        // the line beside it
  EXPECT_EQ(testing::Px(image, 5, 14), RGB(0, 0, 255));
  EXPECT_EQ(testing::Px(image, 30, 14), kFill);     // the square over the second line
}

}  // namespace
}  // namespace tebin::gdi
