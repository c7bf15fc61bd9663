// Rendering of hand-made vector tiles, and a map set whose map is one.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QImage>

#include "tebin/gdi/device_context.h"

#include "rastermap/map/area_file.h"
#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "rastermap/map_draw/vectors.h"
#include "tests/rastermap/map_fixture.h"
#include "tests/support/qt_gui_app.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/dib_format.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

// Tiles name their colours by index into this table, so the expected pixels further down follow
// from it: a polygon with fill 3 must show 200, 0, 0. Entries from 5 on are not set here.
Palette VectorPalette() {
  Palette p(256);
  p[0] = {255, 255, 255, 0};  // background
  p[1] = {0, 0, 0, 0};        // outer line
  p[2] = {250, 200, 0, 0};    // inner line
  p[3] = {200, 0, 0, 0};      // polygon
  p[4] = {0, 0, 200, 0};      // centre line
  return p;
}

// Makes an object of kind 1. The fill is a palette index, not a colour, and no outline is set, so
// the object keeps the default for it.
TvcObject Polygon(uint8_t layer, uint8_t fill, std::vector<TvcPoint> pts) {
  TvcObject o;
  o.kind = 1;
  o.layer = layer;
  o.polygon.fill = fill;
  o.polygon.points = std::move(pts);
  return o;
}

// Makes an object of kind 6: three lines of falling width along the same path, row 20. Centred
// there, 9 pixels cover rows 16 to 24, 5 cover rows 18 to 22 and 1 covers row 20. That is why the
// tests probe rows 16, 18 and 20 to tell the three lines apart.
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

// Sets the alpha byte, because qRgb gives opaque colours and a pixel with another alpha would
// compare unequal to the same colour.
QRgb Pixel(const gdi::Bitmap& b, int x, int y) { return b.image()->pixel(x, y) | 0xFF000000u; }

// The piece is as large as the tile, so the tile has one piece, number 0. The tile is built as
// bytes and then parsed, which puts the reader in the path of each rendering. EXPECT is used
// because a gtest ASSERT cannot stand in a function that returns a value.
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

// The layers are a flat list of groups, each a count followed by that many layer numbers: 2, 3, 4,
// 1, 5 reads as the group 3, 4 and then the group 5. The objects stay the same whatever the list
// says, so a test picks what is drawn through the list alone.
TvcImage BaseImage(std::vector<int16_t> layers) {
  TvcImage img;
  img.width = 40;
  img.height = 40;
  img.background = 0;
  img.layers = std::move(layers);
  // The squares span 2 to 12 and 26 to 36, clear of the road's rows 16 to 24, so a probe inside
  // one object cannot hit another.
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
    // Pixel reads through image(), so a null bitmap has to end the test here.
    ASSERT_FALSE(b.IsNull());
    // 5, 5 lies in the layer 3 square and 20, 20 on the road's centre line; white at both means
    // that neither was drawn.
    EXPECT_EQ(Pixel(b, 5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(Pixel(b, 20, 20), qRgb(255, 255, 255));
  }
  {
    // 2, 3, 4, 1, 5: layers 3 and 4 in one pass, then layer 5 once (outer line only).
    const gdi::Bitmap b = vectors.RenderPieceBitmap(OneImageTile(BaseImage({2, 3, 4, 1, 5})), 0);
    EXPECT_EQ(Pixel(b, 5, 5), qRgb(200, 0, 0));
    // This is inside the layer 4 square, so it proves that the count of 2 took in both numbers
    // after it.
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

// With layer 5 in two groups, a rendering has to know how often the layer has come up. If that
// state were written back into the tile, the second rendering would start past the outer line and
// look different.
TEST(VectorTileTest, RenderingNeverChangesTheTile) {
  CVectors vectors;
  vectors.SetPalette(VectorPalette());
  const TvcTile tile = OneImageTile(BaseImage({1, 5, 1, 5}));
  // A copy of its own, since a view into the tile would change along with it and hide a write.
  const std::string before(tile.ImageBytes(0));
  const gdi::Bitmap first = vectors.RenderPieceBitmap(tile, 0);
  const gdi::Bitmap second = vectors.RenderPieceBitmap(tile, 0);
  EXPECT_EQ(std::string(tile.ImageBytes(0)), before);
  EXPECT_EQ(*first.image(), *second.image());  // the second rendering starts from the stored counters
  // Piece numbers start at 0, so 1 is already past the end of this tile and gives a null bitmap.
  EXPECT_TRUE(vectors.RenderPieceBitmap(tile, 1).IsNull());
}

TEST(VectorTileTest, PolygonWithoutOutlineAndTextWithAnyFontNumber) {
  // Text needs the fonts of a GUI application.
  tebin::testing::EnsureTestGuiApplication();
  CVectors vectors;
  vectors.SetPalette(VectorPalette());
  // The first group draws the layer 3 square, the second the text added below on layer 8. Layer 5
  // must stay out, as the road's outer line is black too and would be counted as text.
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
  // The window surrounds the text, which starts at 14, 14. The exact pixels depend on the font and
  // its rasterising, so the counts are held against a low bound instead of a fixed number. The
  // corner of the square that reaches into the window is red and counts as neither.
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

// A 40 x 40 tile of two 20-pixel pieces: the polygons of layer 3 over a
// blue background, and a yellow background alone.
std::string TwoPieceTile() {
  TvcImage left = BaseImage({1, 3});
  left.background = 4;
  // The layer 3 square ends at x 12 and still fits in 20 pixels. The objects that reach further
  // right are on layers this list leaves out.
  left.width = 20;
  TvcImage right = BaseImage({0});
  right.background = 2;
  right.width = 20;
  TvcHeader h;
  h.width = 40;
  h.height = 40;
  // A 40 x 40 tile cut into pieces of 20 x 40 has two columns and one row, so two images must
  // follow the header, the left one first.
  h.piece_width = 20;
  h.piece_height = 40;
  h.kind = kTvcKindVector;
  return BuildTvcTile(h, VectorPalette(), {BuildTvcVectorImage(left), BuildTvcVectorImage(right)});
}

// Renders a polygon image on a display with the given depth.
struct DepthRendering {
  size_t patterns_after_render = 0;
  size_t patterns_after_new_palette = 0;
  QRgb fill = 0, background = 0;
};
// The display figures are shared by the whole process, so they are saved and put back before
// returning. The renderer lives in the inner block, which means it is made, used and destroyed
// while the changed depth is in force.
DepthRendering RenderAtDepth(int bits) {
  const gdi::DeviceCaps saved = gdi::DeviceCaps::Display();
  gdi::DeviceCaps caps = saved;
  caps.bits_pixel = bits;
  gdi::SetDisplayCaps(caps);
  DepthRendering out;
  {
    CVectors vectors;
    vectors.SetPalette(VectorPalette());
    const gdi::Bitmap b = vectors.RenderPieceBitmap(OneImageTile(BaseImage({1, 3})), 0);
    out.patterns_after_render = vectors.cached_patterns();
    out.fill = Pixel(b, 5, 5);
    out.background = Pixel(b, 20, 20);
    // The colours are the same as before, yet setting a palette must still empty the pattern
    // cache, as the second count shows.
    vectors.SetPalette(VectorPalette());
    out.patterns_after_new_palette = vectors.cached_patterns();
  }
  gdi::SetDisplayCaps(saved);
  return out;
}

// Both depths must give the same polygon colour; the way of filling shows just in the number of
// cached patterns, two at 8 bits and none at 32.
TEST(VectorTileTest, EightBitDisplaysFillThroughCachedPatternsOthersWithSolidColours) {
  const DepthRendering eight = RenderAtDepth(8);
  EXPECT_EQ(eight.patterns_after_render, 2u);  // the background and the polygon's colour
  EXPECT_EQ(eight.patterns_after_new_palette, 0u);
  EXPECT_EQ(eight.fill, qRgb(200, 0, 0));
  EXPECT_EQ(eight.background, qRgb(255, 255, 255));
  const DepthRendering full = RenderAtDepth(32);
  EXPECT_EQ(full.patterns_after_render, 0u);
  EXPECT_EQ(full.fill, qRgb(200, 0, 0));
}

TEST(VectorTileTest, TheDisplayFiguresAreReadWhenTheRendererIsMade) {
  const gdi::DeviceCaps saved = gdi::DeviceCaps::Display();
  gdi::DeviceCaps caps = saved;
  caps.horz_res = 1000;
  caps.vert_res = 800;
  caps.horz_size_mm = 250;
  caps.vert_size_mm = 300;
  gdi::SetDisplayCaps(caps);
  CVectors vectors;
  // The old figures are back before the getters are called, so the values below can come only from
  // what the constructor kept.
  gdi::SetDisplayCaps(saved);
  EXPECT_EQ(vectors.horizontal_resolution(), 1000);
  EXPECT_EQ(vectors.vertical_resolution(), 800);
  // 250 mm over 1000 pixels is 0.25, and 300 mm over 800 pixels is 0.375.
  EXPECT_DOUBLE_EQ(vectors.mm_per_pixel_x(), 0.25);
  EXPECT_DOUBLE_EQ(vectors.mm_per_pixel_y(), 0.375);
}

TEST(VectorTileTest, TheFontOfTheProfileIsTakenOnlyWhenItsFamilyExists) {
  tebin::testing::EnsureTestGuiApplication();
  testing::TempDir home;
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  // The text is copied before setenv, which may invalidate the pointer that getenv returned. After
  // that the pointer serves just to tell whether the variable was set.
  const std::string saved = previous ? previous : "";
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  // Each call saves the profile first and then makes a new renderer, because the font is looked up
  // during construction.
  const auto fonts_with = [](const char* face) {
    IniFile profile(ApplicationProfilePath());
    profile.SetString("Fonts", "FontName", face);
    EXPECT_TRUE(profile.Save());
    return CVectors().font_count();
  };
  // The profile's folder does not exist in the new temporary home, so it is made before the first
  // Save.
  ASSERT_TRUE(Env::Default()->CreateDir(FolderOf(ApplicationProfilePath())));
  const size_t with_arial = fonts_with("Arial");
  const size_t with_unknown = fonts_with("No Such Family Qwz");
  // A variable that was not set before is removed again, which differs from leaving it set to an
  // empty string.
  if (previous) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(with_arial, 1u);
  EXPECT_EQ(with_unknown, 0u);
}

TEST(VectorTileTest, TilePaletteIsReadFromTheFileHeader) {
  testing::TempDir dir;
  TvcHeader h;
  h.width = h.piece_width = 40;
  h.height = h.piece_height = 40;
  h.kind = kTvcKindVector;
  testing::WriteFile(dir.File("with.tvc"), BuildTvcTile(h, VectorPalette(), {BuildTvcVectorImage(BaseImage({0}))}));
  testing::WriteFile(dir.File("without.tvc"), BuildTvcTile(h, {}, {BuildTvcVectorImage(BaseImage({0}))}));
  testing::WriteFile(dir.File("other.tvc"), "tvc200 and nothing a tile holds");
  const Palette palette = CVectors::ReadTilePalette(dir.File("with.tvc"));
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_EQ(palette[3].red, 200);
  // A tile built without a palette, a file with no tile in it and a file that does not exist all
  // give the same answer, an empty palette.
  for (const char* name : {"without.tvc", "other.tvc", "missing.tvc"})
    EXPECT_TRUE(CVectors::ReadTilePalette(dir.File(name)).empty()) << name;
}

TEST(VectorTileTest, TheImageLoaderFallbackRendersTheFirstPieceOnly) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("t.tvc"), TwoPieceTile());
  Palette palette;
  const PackedDib dib = RenderVectorTileFile(dir.File("t.tvc"), &palette);
  DibLayout layout;
  ASSERT_TRUE(InspectDib(dib, &layout));
  // The tile is 40 wide; 20 is the width of its left piece alone.
  EXPECT_EQ(layout.header.width, 20);
  // A DIB stored top down has a negative height, so the sign is dropped.
  EXPECT_EQ(std::abs(layout.header.height), 40);
  EXPECT_EQ(palette.size(), 256u);
}

// A map set whose only map is a vector tile of two pieces.
TEST(VectorTileTest, MapSetDrawsVectorTilePieces) {
  testing::TempDir dir;
  ASSERT_TRUE(Env::Default()->CreateDir(dir.File("cartine")));
  testing::WriteFile(dir.File("cartine/t.tvc"), TwoPieceTile());
  AreaFileContent area;
  AreaFileEntry e;
  e.name = "t.tvc";
  // Box edges are inclusive: 0 to 39 is 40 pixels, which must agree with the width and height
  // below.
  e.box = {0, 0, 39, 39};
  // The order is west, north, east, south, with inclusive edges as well: 36000000 to 36003999 is
  // 4000 units over 40 pixels, or 100 units a pixel.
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
  // Magenta is not in the tile's palette, so a spot that was not drawn cannot pass for a drawn
  // one.
  image.fill(qRgb(255, 0, 255));
  {
    // The context is gone before the pixels are read below, so its drawing is finished by then.
    gdi::DeviceContext dc(&image);
    ASSERT_EQ(DrawMap(&map, &dc, 0, 0, 80, 80, 0, 0, 40, 40, 5000), kMapOk) << map.error_text();
  }
  EXPECT_EQ(image.pixel(10, 10) | 0xFF000000u, qRgb(200, 0, 0));   // the polygon, doubled
  // At double size 35, 60 is map pixel 17, 30: still in the left piece, which ends at 19, and
  // below the square.
  EXPECT_EQ(image.pixel(35, 60) | 0xFF000000u, qRgb(0, 0, 200));   // left background
  // This is map pixel 30, 30, in the right piece, which starts at 20.
  EXPECT_EQ(image.pixel(60, 60) | 0xFF000000u, qRgb(250, 200, 0)); // right piece
  EXPECT_TRUE(map.IsCached(0));
  // A tile without the magic counts as missing.
  testing::WriteFile(dir.File("cartine/t.tvc"), "not a tile at all, not at all, not at all");
  // Map 0 is in the cache at this point, so without this call the old image could be drawn and the
  // replaced file not be read.
  map.FreeBitmapCache(-1, -1);
  gdi::DeviceContext dc(&image);
  EXPECT_EQ(DrawMap(&map, &dc, 0, 0, 80, 80, 0, 0, 40, 40, 5000), kMapImageMissing);
}

}  // namespace
}  // namespace tebin
