// Drawing vector drawings with CVectors into an image: layers, transform,
// clipping, dashed roads, references, sub-drawings and pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "tebin/gdi/device_context.h"

#include "rastermap/image/dib.h"
#include "tests/rastermap/image_test_util.h"
#include "rastermap/map_draw/vectors.h"
#include "tests/support/qt_gui_app.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "rastermap/vector/vec_drawing.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr QRgb kWhite = 0xFFFFFFFF;

Palette DrawingPalette() {
  Palette p(256);
  p[0] = {255, 255, 255, 0};
  p[1] = {200, 0, 0, 0};
  p[2] = {0, 150, 0, 0};
  p[3] = {0, 0, 220, 0};
  p[4] = {250, 200, 0, 0};
  p[252] = {10, 20, 30, 0};
  return p;
}

// A drawing of one tile of 200 x 200 units (or a grid), white background.
class DrawingFixture {
 public:
  explicit DrawingFixture(int columns = 1, int rows = 1, int tile = 200) {
    content_.header.version = 112;
    content_.header.width = columns * tile;
    content_.header.height = rows * tile;
    content_.header.tile_width = tile;
    content_.header.tile_height = tile;
    content_.header.columns = columns;
    content_.header.rows = rows;
    content_.header.bg_red = content_.header.bg_green = content_.header.bg_blue = 255;
    content_.header.background_fill = 1;
    content_.palette = DrawingPalette();
    for (int t = 0; t < columns * rows; ++t) builders_.emplace_back((t % columns) * tile, (t / columns) * tile);
    content_.table.resize(builders_.size());
  }
  VecTileBuilder& tile(int t = 0) { return builders_[static_cast<size_t>(t)]; }
  VecFileContent& content() { return content_; }
  std::string Write(const std::string& name = "d.vec") {
    content_.tiles.clear();
    for (const VecTileBuilder& b : builders_) content_.tiles.push_back(b.Finish());
    const std::string path = dir_.File(name);
    WriteFile(path, BuildVecFile(content_));
    return path;
  }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  VecFileContent content_;
  std::vector<VecTileBuilder> builders_;
};

std::vector<VecVertex> Square(int x, int y, int size) {
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

QImage Canvas(int w = 200, int h = 200) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }
QRgb Rgb(const PaletteEntry& e) { return qRgb(e.red, e.green, e.blue); }

void DrawInto(CVectors* v, QImage* img, int x = 0, int y = 0) {
  gdi::DeviceContext dc(img);
  v->Draw(&dc, x, y, img->width(), img->height());
  dc.Flush();
}

TEST(VectorDrawTest, PolygonsDrawByLayerGroupAndOnlyOnTheirLayers) {
  DrawingFixture f;
  // Record order: the layer-16 square first, the layer-3 square over the
  // same place after it; layer 16 is drawn in a later group, so it wins.
  f.tile().AddPolygon(16, 0, 1, 0, 0, 0, true, Square(20, 20, 40));
  f.tile().AddPolygon(3, 0, 2, 0, 0, 0, true, Square(20, 20, 40));
  f.tile().AddPolygon(0, 0, 3, 0, 0, 0, true, Square(100, 20, 30));   // layer 0: never
  f.tile().AddPolygon(19, 0, 3, 0, 0, 0, true, Square(100, 100, 30));  // layer 19: never
  f.tile().AddPolygon(17, 0, 4, 0, 0, 0, true, Square(20, 100, 30));
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1) << v.drawing_error();
  QImage img = Canvas();
  img.fill(Qt::black);  // the background fill paints it white first
  DrawInto(&v, &img);
  const Palette p = DrawingPalette();
  EXPECT_EQ(At(img, 40, 40), Rgb(p[1]));
  EXPECT_EQ(At(img, 110, 30), kWhite);
  EXPECT_EQ(At(img, 110, 110), kWhite);
  EXPECT_EQ(At(img, 30, 110), Rgb(p[4]));
  EXPECT_EQ(At(img, 5, 5), kWhite);
  EXPECT_EQ(v.drawing().header().width, 200);
}

TEST(VectorDrawTest, ZoomRotationAndWindowOffsetMoveThePicture) {
  DrawingFixture f;
  f.tile().AddPolygon(3, 0, 1, 0, 0, 0, true, Square(10, 10, 20));
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  const QRgb red = Rgb(DrawingPalette()[1]);
  {
    v.SetZoom(2);
    QImage img = Canvas();
    DrawInto(&v, &img);
    EXPECT_EQ(At(img, 50, 50), red);   // (25, 25) x 2
    EXPECT_EQ(At(img, 15, 15), kWhite);
  }
  {
    // x 100 becomes the offset, and a later call with x 0 keeps it.
    v.SetZoom(1);
    QImage img = Canvas();
    DrawInto(&v, &img, 100, 0);
    EXPECT_EQ(At(img, 120, 20), red);
    EXPECT_EQ(At(img, 20, 20), kWhite);
    QImage again = Canvas();
    DrawInto(&v, &again, 0, 0);
    EXPECT_EQ(At(again, 120, 20), red);
    EXPECT_EQ(v.window_offset.x, 100);
  }
  {
    // A quarter turn about the view origin at (100, 100): (x, y) -> (-y, x).
    v.window_offset = {100, 100};
    v.rotation = M_PI / 2;
    QImage img = Canvas();
    DrawInto(&v, &img, 100, 100);
    EXPECT_EQ(At(img, 100 - 20, 100 + 20), red);
    EXPECT_EQ(At(img, 100 + 20, 100 + 20), kWhite);
  }
}

TEST(VectorDrawTest, LargeRoadCrossingTheWholeWindowIsDrawn) {
  DrawingFixture f(1, 1, 200);
  // Ends far outside: the record is in the large form and is clipped.
  f.tile().AddRoad(3, 0, 3, 0, 3, 0, 0, {{-50000, 100}, {60000, 100}});
  f.tile().AddPolygon(3, 0, 2, 0, 0, 0, true, {{-40000, -40000}, {40000, -40000}, {40000, 50}, {-40000, 50}});
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  const VecTile* t = v.LockTile(0);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->objects[0].large);
  QImage img = Canvas();
  DrawInto(&v, &img);
  const QRgb blue = Rgb(DrawingPalette()[3]), green = Rgb(DrawingPalette()[2]);
  EXPECT_EQ(At(img, 0, 100), blue);
  EXPECT_EQ(At(img, 199, 100), blue);
  // The polygon enclosing the window's top fills it to its corners.
  EXPECT_EQ(At(img, 0, 0), green);
  EXPECT_EQ(At(img, 199, 10), green);
  EXPECT_EQ(At(img, 100, 150), kWhite);
}

TEST(VectorDrawTest, Layer80RoadsAreDashedInColour252WhateverTheRecordHolds) {
  DrawingFixture f;
  f.tile().AddRoad(80, 0, 1, 0, 9, 0, 0, {{0, 50}, {199, 50}});
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  ASSERT_TRUE(v.SetLayerGroups("80."));
  QImage img = Canvas();
  DrawInto(&v, &img);
  const QRgb dark = Rgb(DrawingPalette()[252]);
  // Dashes of 1 pixel every 21 pixels, 4 pixels wide.
  EXPECT_EQ(At(img, 0, 50), dark);
  EXPECT_EQ(At(img, 21, 50), dark);
  EXPECT_EQ(At(img, 42, 51), dark);
  EXPECT_EQ(At(img, 10, 50), kWhite);
  EXPECT_EQ(At(img, 30, 50), kWhite);
  EXPECT_EQ(At(img, 0, 56), kWhite);
  // Not in the default groups.
  CVectors plain;
  ASSERT_EQ(plain.LoadDrawing(f.Write("e.vec")), 1);
  QImage none = Canvas();
  DrawInto(&plain, &none);
  EXPECT_EQ(At(none, 0, 50), kWhite);
  EXPECT_FALSE(plain.SetLayerGroups("2,x."));
}

TEST(VectorDrawTest, AReferenceAndTheTilesOwnCopyDrawOnce) {
  DrawingFixture f(2, 1, 100);
  // One square that straddles both tiles: stored in tile 0, referenced from tile 1.
  const uint32_t at = f.tile(0).AddPolygon(3, 0, 1, 0, 0, 0, true, Square(80, 20, 40));
  f.tile(1).AddReference(0, static_cast<int32_t>(at));
  f.tile(1).AddReference(0, 3);  // an offset that starts no record: ignored
  f.content().header.background_fill = 0;
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  QImage img = Canvas();
  gdi::DeviceContext dc(&img);
  // Drawn twice with XOR the square would vanish.
  dc.SetROP2(gdi::R2_XORPEN);
  v.Draw(&dc, 0, 0, 200, 200);
  dc.Flush();
  EXPECT_NE(At(img, 100, 40), kWhite);
  const int first = v.pass();
  v.Draw(&dc, 0, 0, 200, 200);  // every call draws again (and here erases)
  dc.Flush();
  EXPECT_EQ(v.pass(), first + 1);
  EXPECT_EQ(At(img, 100, 40), kWhite);
}

TEST(VectorDrawTest, StopPollEndsEveryRemainingRowAndGroup) {
  DrawingFixture f(1, 2, 100);
  f.tile(0).AddPolygon(3, 0, 1, 0, 0, 0, true, Square(10, 10, 20));
  f.tile(1).AddPolygon(3, 0, 1, 0, 0, 0, true, Square(10, 110, 20));
  f.tile(1).AddPolygon(16, 0, 1, 0, 0, 0, true, Square(50, 110, 20));
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  int polls = 0;
  v.SetStopPoll([&] { return ++polls > 1; });  // S held from the second row on
  QImage img = Canvas();
  DrawInto(&v, &img);
  const QRgb red = Rgb(DrawingPalette()[1]);
  EXPECT_EQ(At(img, 20, 20), red);
  EXPECT_EQ(At(img, 20, 120), kWhite);
  EXPECT_EQ(At(img, 60, 120), kWhite);
  EXPECT_EQ(polls, 2);
}

TEST(VectorDrawTest, BandsEdgesAndEditMarks) {
  DrawingFixture f;
  f.tile().AddRoad(3, 0, 2, 0, 10, 0, -1, {{20, 30}, {100, 30}, {100, 100}});
  std::vector<VecVertex> edges = Square(120, 120, 60);
  for (VecVertex& e : edges) {
    e.width = 6;
    e.colour = 1;
  }
  f.tile().AddEdgePolygon(3, 0, 4, edges);
  f.tile().AddPolygon(3, 1, 0, 0, 0, 0, false, {{10, 180}, {60, 180}});
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  QImage img = Canvas();
  DrawInto(&v, &img);
  const Palette p = DrawingPalette();
  EXPECT_EQ(At(img, 60, 26), Rgb(p[2]));  // band 10 wide around y 30
  EXPECT_EQ(At(img, 60, 34), Rgb(p[2]));
  EXPECT_EQ(At(img, 60, 40), kWhite);
  EXPECT_EQ(At(img, 104, 60), Rgb(p[2]));
  EXPECT_EQ(At(img, 150, 150), Rgb(p[4]));  // fill
  EXPECT_EQ(At(img, 150, 121), Rgb(p[1]));  // edge band
  EXPECT_EQ(At(img, 150, 126), Rgb(p[4]));
  // Edit marks: a square of 4 pixels round the third vertex... here the
  // line's average (35, 180) carries a circle, the ends squares/circles.
  EXPECT_NE(At(img, 10, 178), kWhite);
}

TEST(VectorDrawTest, TextsDrawInTheirColours) {
  tebin::testing::EnsureTestGuiApplication();
  DrawingFixture f;
  f.content().header.font_kind = 1;
  std::string lf;
  PutInt32(&lf, -20);
  lf.append(12, '\0');
  PutInt32(&lf, 700);
  lf.append(8, '\0');
  PutFixedText(&lf, "Arial", 32);
  f.content().fonts.push_back({{0, 0x3FF00000, 400}, lf});
  f.tile().AddTextLines(3, 0, 1, -3, 24, 1, 0, 9, {{20, 20, 0, "MMMM"}}, 20, 100, 20, 50);
  f.tile().AddText(3, 0, 20, 120, 0, 1.0f, 0, "MMMM", 20, 100, 120, 150);
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  EXPECT_EQ(v.font_count(), 1u);
  QImage img = Canvas();
  DrawInto(&v, &img);
  const QRgb red = Rgb(DrawingPalette()[1]);
  int red_pixels = 0, dark_pixels = 0;
  for (int y = 15; y < 60; ++y)
    for (int x = 15; x < 110; ++x) red_pixels += At(img, x, y) == red;
  for (int y = 115; y < 160; ++y)
    for (int x = 15; x < 110; ++x) dark_pixels += At(img, x, y) == qRgb(0, 0, 0);  // the context's text colour
  EXPECT_GT(red_pixels, 20);
  EXPECT_GT(dark_pixels, 20);
}

TEST(VectorDrawTest, PicturesAndSubDrawingsAreLoadedOnFirstUse) {
  DrawingFixture sub;
  sub.tile().AddPolygon(3, 0, 3, 0, 0, 0, true, Square(0, 0, 200));
  const std::string sub_bytes = ReadFile(sub.Write("s.vec"));

  DrawingFixture f;
  WriteFile(f.dir().File("wheel.vec"), sub_bytes);
  f.content().header.sub_stored = 2;
  f.content().header.sub_allocated = 2;
  f.content().sub_drawings = {"WHEEL.VEC", "d.vec"};  // the second is the drawing itself
  f.content().header.background_fill = 0;
  f.tile().AddSubDrawing(3, 0, 0, 0, 0.25f, 100, 150, 100, 150);
  f.tile().AddSubDrawing(3, 0, 1, 0, 0.5f, 0, 200, 0, 200);
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  QImage img = Canvas();
  DrawInto(&v, &img);
  const QRgb blue = Rgb(DrawingPalette()[3]);
  EXPECT_EQ(At(img, 110, 110), blue);  // the sub-drawing at a quarter
  EXPECT_EQ(At(img, 149, 149), blue);
  EXPECT_EQ(At(img, 160, 160), kWhite);
  // The self-reference ends at a fixed depth and draws its own copy.
  // The copy of itself at half size draws its own wheel at (50, 50) (the
  // record's zoom is the copy's zoom); copies of copies end at a fixed depth.
  EXPECT_EQ(At(img, 60, 60), blue);
  EXPECT_EQ(At(img, 40, 40), kWhite);
}

TEST(VectorDrawTest, PicturesDrawStretchedWithTheirTransparentColours) {
  DrawingFixture f;
  // 4 x 4, two colours: left half index 1, right half index 0 (transparent).
  const PackedDib dib = testing::MakeDib(4, 4, 8, 2, [](int x, int) { return x < 2 ? 1u : 0u; });
  CDib writer;
  ASSERT_NE(writer.WriteDibFile(f.dir().File("pic.bmp"), dib, CDib::kBm), 0u);
  f.tile().AddPicture(3, 0, "PIC.BMP", {{0, 255, 5, 0}}, 20, 60, 20, 60);
  f.tile().AddPicture(3, 0, "gone.bmp", {}, 100, 140, 100, 140);  // missing: nothing drawn
  f.content().header.background_fill = 0;
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  QImage img = Canvas();
  DrawInto(&v, &img);
  EXPECT_EQ(At(img, 25, 30), qRgb(37, 254, 16));
  EXPECT_EQ(At(img, 55, 30), kWhite);
  EXPECT_EQ(At(img, 120, 120), kWhite);
  // A second drawing reuses the cached picture.
  QImage again = Canvas();
  DrawInto(&v, &again);
  EXPECT_EQ(again, img);
}

TEST(VectorDrawTest, OddRecordsAndViewsDrawWhatTheyCanAndNeverCrash) {
  DrawingFixture f(2, 2, 100);
  f.tile(0).AddReference(99, 24);      // no such tile
  f.tile(0).AddReference(-1, 24);
  f.tile(0).AddSubDrawing(3, 0, 7, 0, 1, 0, 50, 0, 50);   // no such entry
  f.tile(0).AddSubDrawing(3, 0, -1, 0, 1, 0, 50, 0, 50);
  f.tile(0).AddPicture(3, 1, "", {}, 0, 50, 0, 50);
  f.tile(0).AddRoad(3, 0, 1, 0, 255, 0, 100, {{0, 10}, {50, 10}});  // dashed with no dash or gap
  f.tile(0).AddRoad(3, 1, 1, 0, 2, 0, -1, {{5, 5}});                // a band of one vertex
  f.tile(0).AddEdgePolygon(3, 1, 1, {{5, 5}, {5, 5}});
  f.tile(3).AddPolygon(3, 0, 1, 0, 0, 0, true, Square(150, 150, 20));
  CVectors v;
  ASSERT_EQ(v.LoadDrawing(f.Write()), 1);
  for (const double zoom : {1e-300, 1e300, 0.0, -2.0, 1e-6, 1e6}) {
    v.SetZoom(zoom);
    v.rotation = 0.3;
    QImage img = Canvas();
    DrawInto(&v, &img, 7, 9);
  }
  v.SetZoom(1);
  v.rotation = 0;
  v.window_offset = {0, 0};
  QImage img = Canvas();
  DrawInto(&v, &img);
  EXPECT_EQ(At(img, 160, 160), Rgb(DrawingPalette()[1]));
  EXPECT_EQ(At(img, 25, 10), Rgb(DrawingPalette()[1]));  // the plain line
}

TEST(VectorDrawTest, ReleaseWritesSettingsOnlyForALoadedDrawing) {
  TempDir dir;
  Env* env = Env::Default();
  {
    CVectors v;
    WriteFile(dir.File("bad.vec"), "vec112\0 short");
    EXPECT_EQ(v.LoadDrawing(dir.File("bad.vec")), 0);
    EXPECT_FALSE(v.drawing_loaded());
    QImage img = Canvas();
    DrawInto(&v, &img);  // nothing to draw
    EXPECT_EQ(At(img, 5, 5), kWhite);
  }
  EXPECT_FALSE(env->FileExists(dir.File("bad.ini")));
  DrawingFixture f;
  f.tile().AddPolygon(3, 0, 1, 0, 0, 0, true, Square(10, 10, 20));
  const std::string path = f.Write("car.vec");
  const std::string before = ReadFile(path);
  {
    CVectors v;
    ASSERT_EQ(v.LoadDrawing(path), 1);
    EXPECT_EQ(v.zoom(), 1);
    v.SetZoom(3);
    QImage img = Canvas();
    DrawInto(&v, &img);
    DrawInto(&v, &img);
  }
  EXPECT_EQ(ReadFile(path), before);  // drawing never writes the drawing
  VecSettings s;
  ASSERT_TRUE(ReadVecSettings(f.dir().File("car.ini"), &s));
  EXPECT_DOUBLE_EQ(s.zoom, 3);
}

}  // namespace
}  // namespace tebin
