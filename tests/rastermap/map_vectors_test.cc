// Rendering of hand-made vector tiles, and a map set whose map is one.
#include <gtest/gtest.h>

#include <QImage>

#include "tebin/gdi/device_context.h"

#include "rastermap/map/area_file.h"
#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "rastermap/map_draw/vectors.h"
#include "tests/rastermap/map_fixture.h"
#include "tests/support/qt_gui_app.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

Palette VectorPalette() {
  Palette p(256);
  p[0] = {255, 255, 255, 0};  // background
  p[1] = {0, 0, 0, 0};        // outer line
  p[2] = {250, 200, 0, 0};    // inner line
  p[3] = {200, 0, 0, 0};      // polygon
  p[4] = {0, 0, 200, 0};      // centre line
  return p;
}

TvcObject Polygon(uint8_t layer, uint8_t fill, std::vector<TvcPoint> pts) {
  TvcObject o;
  o.kind = 1;
  o.layer = layer;
  o.polygon.fill = fill;
  o.polygon.points = std::move(pts);
  return o;
}

TvcObject Road(uint8_t layer) {
  TvcObject o;
  o.kind = 6;
  o.layer = layer;
  o.line.outer = 1;
  o.line.inner = 2;
  o.line.centre = 4;
  o.line.outer_width = 9;
  o.line.inner_width = 5;
  o.line.centre_width = 1;
  o.line.points = {{0, 20}, {39, 20}};
  return o;
}

QRgb Pixel(const gdi::Bitmap& b, int x, int y) { return b.image()->pixel(x, y) | 0xFF000000u; }

TvcTile OneImageTile(const TvcImage& image) {
  TvcHeader h;
  h.width = image.width;
  h.height = image.height;
  h.piece_width = image.width;
  h.piece_height = image.height;
  h.kind = kTvcKindVector;
  TvcTile tile;
  EXPECT_TRUE(TvcTile::Parse(BuildTvcTile(h, VectorPalette(), {BuildTvcVectorImage(image)}), &tile, nullptr));
  return tile;
}

TvcImage BaseImage(std::vector<int16_t> layers) {
  TvcImage img;
  img.width = 40;
  img.height = 40;
  img.background = 0;
  img.layers = std::move(layers);
  img.objects = {Polygon(3, 3, {{2, 2}, {12, 2}, {12, 12}, {2, 12}}), Polygon(4, 3, {{26, 26}, {36, 26}, {36, 36}, {26, 36}}),
                 Road(5)};
  return img;
}

TEST(VectorTileTest, LayerGroupsDecideWhatIsDrawn) {
  CVectors vectors;
  vectors.SetPalette(VectorPalette());
  {
    // A single group count of 0: background only.
    const gdi::Bitmap b = vectors.RenderPieceBitmap(OneImageTile(BaseImage({0})), 0);
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(Pixel(b, 5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(Pixel(b, 20, 20), qRgb(255, 255, 255));
  }
  {
    // 2, 3, 4, 1, 5: layers 3 and 4 in one pass, then layer 5 once (outer line only).
    const gdi::Bitmap b = vectors.RenderPieceBitmap(OneImageTile(BaseImage({2, 3, 4, 1, 5})), 0);
    EXPECT_EQ(Pixel(b, 5, 5), qRgb(200, 0, 0));
    EXPECT_EQ(Pixel(b, 30, 30), qRgb(200, 0, 0));
    EXPECT_EQ(Pixel(b, 20, 20), qRgb(0, 0, 0));
  }
  {
    // The road's layer in two groups: outer, then inner and centre.
    const gdi::Bitmap b = vectors.RenderPieceBitmap(OneImageTile(BaseImage({1, 5, 1, 5})), 0);
    EXPECT_EQ(Pixel(b, 20, 20), qRgb(0, 0, 200));  // centre line
    EXPECT_EQ(Pixel(b, 20, 18), qRgb(250, 200, 0));  // inner line
    EXPECT_EQ(Pixel(b, 20, 16), qRgb(0, 0, 0));      // outer line shows at the edge
    EXPECT_EQ(Pixel(b, 5, 5), qRgb(255, 255, 255));  // layer 3 not listed
  }
  {
    // A third group draws nothing more over the road.
    const gdi::Bitmap b = vectors.RenderPieceBitmap(OneImageTile(BaseImage({1, 5, 1, 5, 1, 5})), 0);
    EXPECT_EQ(Pixel(b, 20, 20), qRgb(0, 0, 200));
    EXPECT_EQ(Pixel(b, 20, 18), qRgb(250, 200, 0));
  }
}

TEST(VectorTileTest, RenderingNeverChangesTheTile) {
  CVectors vectors;
  vectors.SetPalette(VectorPalette());
  const TvcTile tile = OneImageTile(BaseImage({1, 5, 1, 5}));
  const std::string before(tile.ImageBytes(0));
  const gdi::Bitmap first = vectors.RenderPieceBitmap(tile, 0);
  const gdi::Bitmap second = vectors.RenderPieceBitmap(tile, 0);
  EXPECT_EQ(std::string(tile.ImageBytes(0)), before);
  EXPECT_EQ(*first.image(), *second.image());  // the second rendering starts from the stored counters
  EXPECT_TRUE(vectors.RenderPieceBitmap(tile, 1).IsNull());
}

TEST(VectorTileTest, PolygonWithoutOutlineAndTextWithAnyFontNumber) {
  // Text needs the fonts of a GUI application.
  tebin::testing::EnsureTestGuiApplication();
  CVectors vectors;
  vectors.SetPalette(VectorPalette());
  TvcImage img = BaseImage({1, 3, 1, 8});
  TvcObject text;
  text.kind = 8;
  text.layer = 8;
  text.text.style = -13;
  text.text.height = 14;
  text.text.colour = 1;
  text.text.font = 200;  // past the table: the last font
  text.text.lines = {{14, 14, 0, "Vaduz"}};
  img.objects.push_back(text);
  const gdi::Bitmap b = vectors.RenderPieceBitmap(OneImageTile(img), 0);
  ASSERT_FALSE(b.IsNull());
  EXPECT_EQ(Pixel(b, 2, 2), qRgb(200, 0, 0));  // filled to its edge, no outline colour
  int dark = 0, grey = 0;
  for (int y = 10; y < 34; ++y) {
    for (int x = 10; x < 40; ++x) {
      dark += Pixel(b, x, y) == qRgb(0, 0, 0) ? 1 : 0;
      grey += Pixel(b, x, y) == qRgb(192, 192, 192) ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 5);  // the text
  EXPECT_GT(grey, 5);  // its halo
}

// A map set whose only map is a vector tile of two pieces.
TEST(VectorTileTest, MapSetDrawsVectorTilePieces) {
  testing::TempDir dir;
  TvcImage left = BaseImage({1, 3});
  left.background = 4;
  left.width = 20;
  TvcImage right = BaseImage({0});
  right.background = 2;
  right.width = 20;
  TvcHeader h;
  h.width = 40;
  h.height = 40;
  h.piece_width = 20;
  h.piece_height = 40;
  h.kind = kTvcKindVector;
  ASSERT_TRUE(Env::Default()->CreateDir(dir.File("cartine")));
  testing::WriteFile(dir.File("cartine/t.tvc"),
                     BuildTvcTile(h, VectorPalette(), {BuildTvcVectorImage(left), BuildTvcVectorImage(right)}));
  AreaFileContent area;
  AreaFileEntry e;
  e.name = "t.tvc";
  e.box = {0, 0, 39, 39};
  e.geo = {36000000, 162000000, 36003999, 161996001};
  e.width = 40;
  e.height = 40;
  e.has_projection = true;
  e.projection.type = kProjLinear;
  area.entries = {e};
  testing::WriteFile(dir.File("v.are"), FormatAreaFile(area));
  testing::WriteFile(dir.File("v.ktr"), "[AREAS]\r\nArea1=v.are\r\n[FLAGS]\r\nBitmaps=1\r\n");
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(dir.File("v.ktr")), kMapOk) << map.error_text();
  ASSERT_EQ(map.map_record(0).format, kFormatVectorTile);
  QImage image(80, 80, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 255));
  {
    gdi::DeviceContext dc(&image);
    ASSERT_EQ(DrawMap(&map, &dc, 0, 0, 80, 80, 0, 0, 40, 40, 5000), kMapOk) << map.error_text();
  }
  EXPECT_EQ(image.pixel(10, 10) | 0xFF000000u, qRgb(200, 0, 0));   // the polygon, doubled
  EXPECT_EQ(image.pixel(35, 60) | 0xFF000000u, qRgb(0, 0, 200));   // left background
  EXPECT_EQ(image.pixel(60, 60) | 0xFF000000u, qRgb(250, 200, 0)); // right piece
  EXPECT_TRUE(map.IsCached(0));
  // A tile without the magic counts as missing.
  testing::WriteFile(dir.File("cartine/t.tvc"), "not a tile at all, not at all, not at all");
  map.FreeBitmapCache(-1, -1);
  gdi::DeviceContext dc(&image);
  EXPECT_EQ(DrawMap(&map, &dc, 0, 0, 80, 80, 0, 0, 40, 40, 5000), kMapImageMissing);
}

}  // namespace
}  // namespace tebin
