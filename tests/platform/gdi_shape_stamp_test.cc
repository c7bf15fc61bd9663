// Small ellipses and rectangles are copied from stamps of their look
// (platform/gdi/shape_stamps.h); these tests hold the stamped pixels to what
// Qt draws for the same shape in place, anywhere on a large image (where Qt's
// floating point makes the same shape differ by position), across its edges
// and inside a clip.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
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

// One look a test, so that CTest's shards share them. The looks share two
// canvases: a fresh pair of large images for each look cost more than its
// drawing.
class SmallShapesTest : public ::testing::TestWithParam<size_t> {
 protected:
  static constexpr QSize kSize{1700, 260};
  // Far down a tall image too: coordinates of four digits in both axes.
  static constexpr int kYShift = 1100;

  static void SetUpTestSuite() {
    expected_ = new QImage(kSize.width(), kSize.height() + kYShift, QImage::Format_RGB32);
    actual_ = new QImage(expected_->size(), QImage::Format_RGB32);
  }
  static void TearDownTestSuite() {
    delete expected_;
    delete actual_;
    expected_ = actual_ = nullptr;
  }

  static QImage* expected_;
  static QImage* actual_;
};

QImage* SmallShapesTest::expected_ = nullptr;
QImage* SmallShapesTest::actual_ = nullptr;

TEST_P(SmallShapesTest, MatchQtsOwnDrawingEverywhereOnALargeImage) {
  const Look look = Looks().at(GetParam());
  QImage& expected = *expected_;
  QImage& actual = *actual_;
  expected.fill(qRgb(255, 255, 255));
  actual.fill(qRgb(255, 255, 255));
  const std::vector<QRect> boxes = Boxes(look, kSize);
  {
    QPainter p(&expected);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const QRect& box : boxes) {
      DrawInPlace(p, look, box);
      DrawInPlace(p, look, box.translated(0, kYShift));
    }
  }
  {
    DeviceContext dc(&actual);
    SelectLook(dc, look);
    for (const QRect& box : boxes) {
      DrawThroughContext(dc, look, box);
      DrawThroughContext(dc, look, box.translated(0, kYShift));
    }
  }
  ASSERT_TRUE(actual == expected) << Name(look);
}

INSTANTIATE_TEST_SUITE_P(EveryLook, SmallShapesTest, ::testing::Range<size_t>(0, Looks().size()));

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

TEST(GdiShapeStampTest, ThousandsOfLineLooksEachFindTheirOwnStamp) {
  // Every run and rise within 15 pixels, each in its own cell, in three
  // pens: a few thousand looks kept at once. The second drawing, onto a fresh
  // image, takes each line from the stamp its look made in the first.
  const QSize size(1600, 1000);
  const int cell = 40;
  for (int width : {1, 3, 6}) {
    std::vector<std::pair<QPoint, QPoint>> lines;
    int k = 0;
    for (int dy = -15; dy <= 15; ++dy) {
      for (int dx = -15; dx <= 15; ++dx, ++k) {
        const QPoint from((k % (size.width() / cell)) * cell + cell / 2, (k / (size.width() / cell)) * cell + cell / 2);
        lines.emplace_back(from, from + QPoint(dx, dy));
      }
    }
    QImage expected = WhiteCanvas(size.width(), size.height());
    {
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing, false);
      for (const auto& [from, to] : lines) LineInPlace(p, width, from, to);
    }
    for (int pass = 0; pass < 2; ++pass) {
      QImage actual = WhiteCanvas(size.width(), size.height());
      {
        DeviceContext dc(&actual);
        dc.SelectObject(Pen(PS_SOLID, width, kPen));
        for (const auto& [from, to] : lines) {
          dc.MoveTo(from.x(), from.y());
          dc.LineTo(to.x(), to.y());
        }
      }
      ASSERT_TRUE(actual == expected) << "pen " << width << " drawing " << pass + 1;
    }
  }
}

// A star of `points` tips around `centre`, reaching past a 1200 x 800
// image's edges, its inner points pulled in by `dent`.
std::vector<Point> Star(QPoint centre, int points, int dent) {
  std::vector<Point> star;
  for (int i = 0; i < 2 * points; ++i) {
    const double angle = 3.14159265358979 * i / points;
    const double radius = i % 2 == 0 ? 760 : 760 - dent;
    star.push_back(Point{centre.x() + static_cast<int>(radius * std::cos(angle)),
                         centre.y() + static_cast<int>(0.7 * radius * std::sin(angle))});
  }
  return star;
}

QImage PolygonInPlace(const std::vector<Point>& points, int pen_width, bool fill, Qt::FillRule rule) {
  QImage image = WhiteCanvas(1200, 800);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPolygon poly;
  for (const Point& pt : points) poly << QPoint(pt.x, pt.y);
  if (fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(ToQRgb(kFill)));
    p.drawPolygon(poly, rule);
  }
  if (pen_width > 0) {
    p.setBrush(Qt::NoBrush);
    p.setPen(PlainPen(pen_width));
    p.drawPolygon(poly, rule);
  }
  return image;
}

void PolygonThroughContext(QImage* image, const std::vector<Point>& points, int pen_width, bool fill,
                           Qt::FillRule rule, const QRegion* clip = nullptr) {
  DeviceContext dc(image);
  SelectLook(dc, Look{Kind::kRectangle, 0, 0, pen_width, fill});
  dc.SetPolyFillMode(rule == Qt::WindingFill ? WINDING : ALTERNATE);
  if (clip != nullptr) {
    const Region region(*clip);
    dc.SelectClipRgn(&region);
  }
  dc.Polygon(points.data(), static_cast<int>(points.size()));
  dc.Flush();
}

TEST(GdiShapeStampTest, LargePolygonsDrawnAgainKeepQtsPixelsInsideAndAcrossTheEdges) {
  // Drawn, then kept, then copied: each time Qt's own pixels, the last time
  // cut to a clip of two rectangles.
  const QRegion clip = QRegion(100, 50, 500, 300) + QRegion(650, 500, 400, 250);
  int dent = 200;
  for (int pen : {0, 1, 2, 5}) {
    for (bool fill : {false, true}) {
      for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
        if (pen == 0 && !fill) continue;
        const std::vector<Point> star = Star(QPoint(600, 400), 30, dent += 7);
        const QImage expected = PolygonInPlace(star, pen, fill, rule);
        const std::string name = "pen " + std::to_string(pen) + (fill ? " filled" : " hollow") +
                                 (rule == Qt::WindingFill ? " winding" : " alternate");
        for (int drawing = 1; drawing <= 3; ++drawing) {
          QImage actual = WhiteCanvas(1200, 800);
          PolygonThroughContext(&actual, star, pen, fill, rule);
          ASSERT_TRUE(actual == expected) << name << " drawing " << drawing;
        }
        QImage clipped = WhiteCanvas(1200, 800);
        PolygonThroughContext(&clipped, star, pen, fill, rule, &clip);
        QImage masked = WhiteCanvas(1200, 800);
        {
          QPainter p(&masked);
          p.setClipRegion(clip);
          p.drawImage(0, 0, expected);
        }
        ASSERT_TRUE(clipped == masked) << name << " clipped";
      }
    }
  }
}

TEST(GdiShapeStampTest, AKeptPolygonServesOnlyItsOwnPointsAndTargetSize) {
  std::vector<Point> star = Star(QPoint(500, 300), 20, 300);
  for (int drawing = 0; drawing < 2; ++drawing) {
    QImage image = WhiteCanvas(1200, 800);
    PolygonThroughContext(&image, star, 2, true, Qt::OddEvenFill);
  }
  star[7].x += 40;  // one point moved
  QImage moved = WhiteCanvas(1200, 800);
  PolygonThroughContext(&moved, star, 2, true, Qt::OddEvenFill);
  EXPECT_TRUE(moved == PolygonInPlace(star, 2, true, Qt::OddEvenFill));
  star[7].x -= 40;
  QImage smaller = WhiteCanvas(600, 400);
  PolygonThroughContext(&smaller, star, 2, true, Qt::OddEvenFill);
  EXPECT_TRUE(smaller == PolygonInPlace(star, 2, true, Qt::OddEvenFill).copy(0, 0, 600, 400));
}

TEST(GdiShapeStampTest, AStampMemoServesOnlyTheShapeItWasMadeFor) {
  // A caller's memo of one line, handed to other lines (another run, pen,
  // colour or place), to marks and back: each is drawn as it looks.
  struct Line {
    QPoint from, to;
    int width;
    COLORREF color;
  } lines[] = {{{20, 20}, {80, 50}, 3, kPen},   {{20, 20}, {80, 51}, 3, kPen},    {{20, 20}, {80, 50}, 4, kPen},
               {{20, 20}, {80, 50}, 3, kFill},  {{300, 200}, {360, 230}, 3, kPen}, {{20, 20}, {80, 50}, 3, kPen}};
  DeviceContext::StampMemo memo;
  for (const Line& line : lines) {
    QImage expected = WhiteCanvas(400, 300);
    {
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing, false);
      QPen pen = PlainPen(line.width);
      pen.setColor(QColor::fromRgb(ToQRgb(line.color)));
      p.setPen(pen);
      p.drawLine(line.from, line.to);
    }
    for (int drawing = 0; drawing < 2; ++drawing) {
      QImage actual = WhiteCanvas(400, 300);
      {
        DeviceContext dc(&actual);
        dc.SelectObject(Pen(PS_SOLID, line.width, line.color));
        dc.MoveTo(line.from.x(), line.from.y());
        dc.LineTo(line.to.x(), line.to.y(), &memo);
      }
      ASSERT_TRUE(actual == expected) << line.to.y() << " pen " << line.width << " drawing " << drawing;
    }
  }
  const Look marks[] = {{Kind::kEllipse, 5, 5, 1, true}, {Kind::kEllipse, 6, 6, 1, true},
                        {Kind::kEllipse, 5, 5, 2, false}, {Kind::kEllipse, 5, 5, 1, true}};
  for (const Look& look : marks) {
    const QRect box(40, 30, look.width, look.height);
    QImage expected = WhiteCanvas(100, 80);
    {
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing, false);
      DrawInPlace(p, look, box);
    }
    QImage actual = WhiteCanvas(100, 80);
    {
      DeviceContext dc(&actual);
      SelectLook(dc, look);
      dc.Ellipse(box.left(), box.top(), box.right() + 1, box.bottom() + 1, &memo);
    }
    ASSERT_TRUE(actual == expected) << Name(look);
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
