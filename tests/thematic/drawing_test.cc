#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <memory>

#include "thematic/draw/thematic_painter.h"
#include "tests/thematic/fake_towns.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"

namespace tebin {
namespace {

// One geographic unit per pixel, north up: window y = 200 - latitude.
class FlatView : public ThematicView {
 public:
  gdi::Point GeoToWindow(const GeoPoint& p) const override { return gdi::Point{p.lon, 200 - p.lat}; }
  GeoRect GetVisibleArea() const override { return GeoRect{0, 200, 300, 0}; }
  bool IsPrinting() const override { return printing; }
  bool printing = false;
};

constexpr QRgb kWhite = 0xFFFFFFFF;

class DrawingTest : public ::testing::Test {
 protected:
  DrawingTest() : image_(300, 200, QImage::Format_RGB32) {
    testing::EnsureTestApplication();  // text needs a GUI application
    image_.fill(Qt::white);
    project_.IsOpen = project_.IsShown = 1;
  }
  // Draws both passes and returns the image.
  const QImage& DrawBoth() {
    ThematicPainter painter(&project_);
    painter.dot_seed = [] { return 12345u; };
    {
      gdi::DeviceContext dc(&image_);
      painter.Draw(view_, &dc, 1);
      painter.Draw(view_, &dc, 2);
      dc.Flush();
    }
    return image_;
  }
  QRgb At(int x, int y) const { return image_.pixel(x, y) | 0xFF000000u; }
  static QRgb Q(ColorRef c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }
  int Count(QRgb colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == colour;
    return n;
  }
  // A user polygon: the square of window pixels 50..150 x 50..150.
  CGisPolygon& AddSquare(const std::string& value) {
    project_.AddPolygon(Square(50, 50, 100), "Quadrato");
    project_.Polygons.back().Values = {value};
    return project_.Polygons.back();
  }

  testing::RecordingHooks hooks_;
  QImage image_;
  FlatView view_;
  CGisProject project_;
};

TEST_F(DrawingTest, FilledPolygonWithItsOwnColours) {
  CGisPolygon& p = AddSquare("1");
  p.BackColor = MakeRgb(0, 128, 255);
  p.LineColor = MakeRgb(200, 0, 0);
  p.LineWidth = 1;
  DrawBoth();
  EXPECT_EQ(At(100, 100), Q(MakeRgb(0, 128, 255)));
  EXPECT_EQ(At(50, 100), Q(MakeRgb(200, 0, 0)));  // west edge
  EXPECT_EQ(At(40, 100), kWhite);
  EXPECT_EQ(At(160, 100), kWhite);
}

TEST_F(DrawingTest, CommonSettingsReplaceThePolygonsOwnAppearance) {
  AddSquare("1").BackColor = MakeRgb(0, 128, 255);
  project_.UseDefault = 1;
  project_.DefBackground = MakeRgb(10, 200, 10);
  DrawBoth();
  EXPECT_EQ(At(100, 100), Q(MakeRgb(10, 200, 10)));
}

TEST_F(DrawingTest, HiddenProjectDrawsNothing) {
  AddSquare("1");
  project_.IsShown = 0;
  DrawBoth();
  EXPECT_EQ(Count(kWhite, 0, 0, 300, 200), 300 * 200);
}

TEST_F(DrawingTest, ProgressiveColoursFollowTheValueAndSkipEmptyValues) {
  project_.AddPolygon(Square(10, 10, 40), "alto");
  project_.Polygons.back().Values = {"2500"};
  project_.AddPolygon(Square(110, 10, 40), "basso");
  project_.Polygons.back().Values = {"10"};
  project_.AddPolygon(Square(210, 10, 40), "vuoto");
  project_.Polygons.back().Values = {""};
  project_.ProgressiveLayer = project_.ProgressiveDefaults;
  project_.ProgressiveLayer.Attribute = 1;
  DrawBoth();
  EXPECT_EQ(At(30, 170), Q(MakeRgb(255, 0, 0)));
  EXPECT_EQ(At(130, 170), Q(MakeRgb(255, 255, 0)));
  // No fill and no outline for the empty value.
  EXPECT_EQ(Count(kWhite, 205, 145, 255, 195), 50 * 50);
}

TEST_F(DrawingTest, DotsFallInsideThePolygonOnly) {
  AddSquare("35").Flags = 0;  // neither fill nor outline: only the dots show
  DotsAnalysis dots;
  dots.Attribute = 1;
  dots.Value = 10;
  dots.Width = 4;
  dots.Color = MakeRgb(0, 0, 0);
  project_.DotsLayers = {dots};
  DrawBoth();
  const QRgb black = qRgb(0, 0, 0);
  const int inside = Count(black, 48, 48, 153, 153);
  EXPECT_GT(inside, 0);
  EXPECT_LE(inside, 3 * 16);  // three dots of at most 4 x 4 pixels
  EXPECT_EQ(Count(black, 0, 0, 300, 200), inside);
}

TEST_F(DrawingTest, TooSmallValueOrZeroPerDotDrawsNoDot) {
  for (const char* value : {"9", "", "abc"}) {
    project_.Polygons.clear();
    AddSquare(value).Flags = 0;
    project_.DotsLayers = {DotsAnalysis{1, 10, 4, MakeRgb(0, 0, 0)}};
    DrawBoth();
    EXPECT_EQ(Count(kWhite, 0, 0, 300, 200), 300 * 200) << value;
  }
  project_.DotsLayers = {DotsAnalysis{1, 0, 4, MakeRgb(0, 0, 0)}};
  project_.Polygons.back().Values = {"35"};
  DrawBoth();
  EXPECT_EQ(Count(kWhite, 0, 0, 300, 200), 300 * 200);
}

// A polygon's dots are placed once over all its rings, each ring taking
// its share by area: a small exclave gets a few of them, not all; a ring
// lying inside another of the same polygon is a hole and gets none.
TEST_F(DrawingTest, DotsAreSpreadOverThePolygonsRingsByArea) {
  // Window: a 100 x 100 square at (20, 50) with a 30 x 30 hole at (55, 85),
  // and a 10 x 10 exclave at (250, 20).
  std::vector<GeoPoint> outline = Square(20, 50, 100);
  for (const std::vector<GeoPoint>& ring : {Square(55, 85, 30), Square(250, 170, 10)}) {
    outline.push_back(NoPoint);
    outline.insert(outline.end(), ring.begin(), ring.end());
  }
  project_.AddPolygon(outline, "con exclave");
  project_.Polygons.back().Values = {"2000"};
  project_.Polygons.back().Flags = 0;
  project_.DotsLayers = {DotsAnalysis{1, 10, 2, MakeRgb(0, 0, 0)}};  // 200 dots of 2 x 2 pixels
  DrawBoth();
  const QRgb black = qRgb(0, 0, 0);
  // The exclave is about 1% of the area: a couple of dots, far from covered.
  const int exclave = Count(black, 249, 19, 261, 31);
  EXPECT_LE(exclave, 10 * 4) << "the exclave took more than its share";
  EXPECT_EQ(Count(black, 57, 87, 84, 114), 0) << "a dot inside the hole";
  EXPECT_GT(Count(black, 19, 49, 121, 151), 100 * 4) << "the main ring lacks its dots";
}

// Dots are centred on inside points only, however thin the polygon. A strip
// one pixel high (window row 99, columns 10..289) takes the full 100000
// dots: they cover the strip and nothing beyond a dot's half width of it.
// A thin diagonal wedge has few inside points among the samples of its box:
// the placement ends once its tries are spent, with every dot on the wedge.
TEST_F(DrawingTest, DotsOnASliverEnd) {
  const QRgb black = qRgb(0, 0, 0);
  project_.AddPolygon({{10, 100}, {290, 100}, {290, 101}, {10, 101}}, "sottile");
  project_.Polygons.back().Values = {"1000000"};
  project_.Polygons.back().Flags = 0;
  project_.DotsLayers = {DotsAnalysis{1, 1, 2, MakeRgb(0, 0, 0)}};
  DrawBoth();
  EXPECT_EQ(Count(black, 0, 0, 300, 200), Count(black, 9, 98, 291, 100)) << "a dot off the strip";
  EXPECT_EQ(Count(black, 10, 99, 290, 100), 280) << "the strip is not covered";

  image_.fill(Qt::white);
  project_.Polygons.clear();
  // Window (10, 10) to (290, 190), two pixels wide at its east end.
  project_.AddPolygon({{10, 190}, {290, 10}, {290, 12}}, "cuneo");
  project_.Polygons.back().Values = {"50"};
  project_.Polygons.back().Flags = 0;
  DrawBoth();
  int on_wedge = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (At(x, y) != black) continue;
      const double wedge_y = 10 + (x - 10) * 180.0 / 280.0;
      EXPECT_LE(std::abs(y - wedge_y), 3.0) << "a dot at " << x << "," << y << " off the wedge";
      ++on_wedge;
    }
  }
  EXPECT_GT(on_wedge, 0);
}

TEST_F(DrawingTest, CircleAtTheCentreWithCappedRadius) {
  AddSquare("100").Flags = 0;  // centre (100, 100), radius 100 / 10 / 2 = 5
  project_.CirclesLayers = {CirclesAnalysis{1, 10, MakeRgb(0, 0, 255), MakeRgb(255, 0, 0)}};
  DrawBoth();
  EXPECT_EQ(At(100, 100), qRgb(0, 0, 255));
  EXPECT_EQ(At(100, 95), qRgb(255, 0, 0));  // the outline on top
  EXPECT_EQ(At(100, 108), kWhite);
  EXPECT_EQ(At(108, 100), kWhite);

  image_.fill(Qt::white);
  project_.Polygons.back().Values = {"5000"};  // 250 capped at 125
  DrawBoth();
  EXPECT_EQ(At(100 + 120, 100), qRgb(0, 0, 255));
  EXPECT_EQ(At(100 + 130, 100), kWhite);
}

TEST_F(DrawingTest, ZeroValuePerPixelDrawsNoCircle) {
  AddSquare("100").Flags = 0;
  project_.CirclesLayers = {CirclesAnalysis{1, 0, MakeRgb(0, 0, 255), MakeRgb(255, 0, 0)}};
  DrawBoth();
  EXPECT_EQ(Count(kWhite, 0, 0, 300, 200), 300 * 200);
}

TEST_F(DrawingTest, TownCentreMarkAtTheTownPosition) {
  FakeTowns towns;
  towns.AddTown(7, Town("Gamma", 5, 1, 2, {80, 120}), Square(50, 50, 100));
  project_.Attach(&towns);
  CGisPolygon town(kTownPolygon, 7, "Gamma");
  town.Flags = kPolyCentre;
  project_.Polygons = {town};
  DrawBoth();
  EXPECT_EQ(At(80, 80), qRgb(0, 0, 0));
  EXPECT_EQ(At(100, 100), kWhite);
}

TEST_F(DrawingTest, SelectionHandlesOnScreenButNotInPrint) {
  AddSquare("1").Flags = 0;
  project_.Selection = {0};
  view_.printing = true;
  DrawBoth();
  EXPECT_EQ(Count(kWhite, 0, 0, 300, 200), 300 * 200);
  view_.printing = false;
  DrawBoth();
  EXPECT_EQ(At(45, 150), qRgb(0, 0, 0));   // square handle's edge at the corner (50, 150)
  EXPECT_EQ(At(93, 100), qRgb(0, 0, 0));   // move handle circle around the centre
}

TEST_F(DrawingTest, NamesAtTheirOwnPlaceAreDrawn) {
  CGisPolygon& p = AddSquare("1");
  p.Flags = kPolyName;
  p.Name = "Lido Adriano Nord";
  project_.FontColor = MakeRgb(0, 0, 0);
  DrawBoth();
  // Two lines of text to the right of and above the centre (100, 100).
  EXPECT_GT(Count(qRgb(0, 0, 0), 100, 60, 220, 120), 20);
}

TEST_F(DrawingTest, GridNamesAreDrawnWithTheCommonSettings) {
  project_.AddPolygon(Square(20, 100, 40), "Alfa");
  project_.AddPolygon(Square(180, 20, 40), "Beta");
  project_.UseDefault = 1;
  project_.ShowText = 1;
  project_.ShowBackground = 0;
  project_.ShowBoundary = 0;
  DrawBoth();
  const QRgb black = qRgb(0, 0, 0);
  // Centres (40, 80) and (200, 160); names start 8 pixels right of them.
  EXPECT_GT(Count(black, 45, 50, 120, 85), 10);
  EXPECT_GT(Count(black, 205, 130, 290, 165), 10);
  EXPECT_EQ(Count(black, 0, 0, 300, 200), Count(black, 45, 50, 120, 85) + Count(black, 205, 130, 290, 165));
}

TEST_F(DrawingTest, OutlineUnderConstructionInvertsAndErasesItself) {
  project_.RubberPoints = {{10, 190}, {100, 190}};  // window (10, 10) to (100, 10)
  project_.RubberEnd = GeoPoint{100, 150};          // window (100, 50)
  DrawBoth();
  EXPECT_EQ(At(50, 10), qRgb(0, 0, 0));
  EXPECT_EQ(At(100, 30), qRgb(0, 0, 0));
  DrawBoth();
  EXPECT_EQ(Count(kWhite, 0, 0, 300, 200), 300 * 200);
}

TEST_F(DrawingTest, EscapeStopsThePolygonWalk) {
  AddSquare("1").BackColor = MakeRgb(0, 0, 255);
  hooks_.CancelAfter(0);
  DrawBoth();
  EXPECT_EQ(At(100, 100), kWhite);
}

TEST_F(DrawingTest, DrawOnePolygonDrawsBothPasses) {
  CGisPolygon& p = AddSquare("100");
  p.BackColor = MakeRgb(0, 255, 0);
  project_.CirclesLayers = {CirclesAnalysis{1, 10, MakeRgb(0, 0, 255), MakeRgb(0, 0, 255)}};
  ThematicPainter painter(&project_);
  {
    gdi::DeviceContext dc(&image_);
    painter.DrawOnePolygon(view_, &dc, 0);
  }
  EXPECT_EQ(At(70, 70), qRgb(0, 255, 0));
  EXPECT_EQ(At(100, 100), qRgb(0, 0, 255));
}

TEST_F(DrawingTest, LabelGridKeepsHigherPriorityNames) {
  ThematicPainter painter(&project_);
  project_.Polygons = {CGisPolygon(Square(0, 0, 1), "Uno"), CGisPolygon(Square(0, 0, 1), "Due"),
                       CGisPolygon(Square(0, 0, 1), "Tre")};
  project_.Polygons[0].Priority = 3;
  project_.Polygons[1].Priority = 3;
  project_.Polygons[2].Priority = 5;
  painter.SetGrid(40, 20, gdi::Size{10, 10});
  const gdi::Point c{100, 100};  // name at (108, 96): rows 8..9, columns 10..14
  painter.PlaceLabel(0, c);
  EXPECT_EQ(painter.GridCell(10, 8), 1);
  EXPECT_EQ(painter.GridCell(14, 9), 1);
  painter.PlaceLabel(1, c);  // equal priority: the earlier one keeps its place
  EXPECT_EQ(painter.GridCell(10, 8), 1);
  painter.PlaceLabel(2, c);  // higher priority takes the place, the old name goes
  EXPECT_EQ(painter.GridCell(10, 8), 3);
  for (int r = 0; r < 20; ++r)
    for (int col = 0; col < 40; ++col) EXPECT_NE(painter.GridCell(col, r), 1);
}

TEST_F(DrawingTest, LabelGridRefusesNamesAtItsEdges) {
  ThematicPainter painter(&project_);
  project_.Polygons = {CGisPolygon(Square(0, 0, 1), "Nome")};
  painter.SetGrid(20, 20, gdi::Size{10, 10});
  painter.PlaceLabel(0, gdi::Point{-20, 100});  // leaves the left edge
  painter.PlaceLabel(0, gdi::Point{100, 0});    // leaves the top edge
  painter.PlaceLabel(0, gdi::Point{160, 100});  // runs past the last column
  painter.PlaceLabel(0, gdi::Point{100, 204});  // runs past the last row
  for (int r = 0; r < 20; ++r)
    for (int col = 0; col < 20; ++col) EXPECT_EQ(painter.GridCell(col, r), 0);
  painter.PlaceLabel(0, gdi::Point{100, 194});  // rows 18..19: the last one fits
  EXPECT_EQ(painter.GridCell(10, 19), 1);
}

}  // namespace
}  // namespace tebin
