// The real map sets of Monaco and Liechtenstein (rendered from OpenStreetMap
// data): opened from a copy, landmarks converted and found on their tiles,
// the set drawn at each scale.
#include <gtest/gtest.h>

#include <QImage>

#include "tebin/gdi/device_context.h"

#include "rastermap/image/dib.h"
#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using testing::TempDir;

std::string SampleSet(const std::string& name) {
  return std::string(TEBIN_SOURCE_DIR) + "/samples/" + name + "/mapset/";
}

// A private copy of a sample's raster set (opening a set writes into it).
class RealSet {
 public:
  explicit RealSet(const std::string& name) {
    EXPECT_TRUE(Env::Default()->IsDirectory(SampleSet(name))) << SampleSet(name);
    testing::CopyTree(SampleSet(name), dir_.path());
    ktr_ = dir_.File(name + ".ktr");
  }
  const std::string& ktr() const { return ktr_; }
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  TempDir dir_;
  std::string ktr_;
};

struct Landmark {
  const char* name;
  GeoPoint geo;
  MapPoint map;
  QRgb colour;
  struct AtScale {
    uint32_t scale;
    int map;
    const char* file;
    int x, y;
  } tiles[3];
};

// From the set's README.
const Landmark kMonaco[] = {
    {"Prince's Palace", {26711095, 157433469}, {1491, 3069}, qRgb(214, 190, 180),
     {{5000, 21, "0\\1_4.gif", 470, 90}, {10000, 32, "1\\0_1.bmp", 491, 301}, {20000, 36, "2\\0_1.bmp", 245, 144}}},
    {"Casino", {26741684, 157460457}, {1765, 2736}, qRgb(214, 190, 180),
     {{5000, 12, "0\\2_2.gif", 506, 448}, {10000, 31, "1\\1_0.bmp", 125, 736}, {20000, 35, "2\\1_0.bmp", 52, 368}}},
    {"Port Hercule entrance", {26751439, 157451126}, {1852, 2851}, qRgb(166, 205, 230),
     {{5000, 18, "0\\3_3.gif", 168, 166}, {10000, 33, "1\\1_1.bmp", 212, 83}, {20000, 37, "2\\1_1.bmp", 96, 35}}},
    {"Stade Louis II", {26695911, 157419242}, {1355, 3244}, qRgb(140, 198, 118),
     {{5000, 21, "0\\1_4.gif", 198, 440}, {10000, 32, "1\\0_1.bmp", 355, 476}, {20000, 36, "2\\0_1.bmp", 177, 232}}},
    {"Monte Carlo station", {26710532, 157457642}, {1486, 2770}, qRgb(206, 30, 40),
     {{5000, 16, "0\\1_3.gif", 460, 4}, {10000, 32, "1\\0_1.bmp", 486, 2}, {20000, 34, "2\\0_0.bmp", 243, 385}}},
};

QRgb TilePixel(const std::string& path, int x, int y) {
  CDib loader;
  Palette pal;
  const PackedDib dib = loader.LoadImageFile(path, &pal, false);
  DibLayout layout;
  if (dib.empty() || !InspectDib(dib, &layout) || layout.header.bit_count != 8) return 0;
  const int h = layout.header.height;
  const uint8_t index = dib[layout.bits_offset + layout.stride * static_cast<size_t>(h - 1 - y) + static_cast<size_t>(x)];
  const PaletteEntry e = DibColor(dib, layout, index);
  return qRgb(e.red, e.green, e.blue);
}

TEST(RealMapSetTest, MonacoOpensWithTheHeaderOfItsReadme) {
  RealSet set("monaco");
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk) << map.error_text();
  const MapSetHeader& h = map.GetSetHeader();
  EXPECT_EQ(h.west, 26656159);
  EXPECT_EQ(h.north, 157520090);
  EXPECT_EQ(h.east, 26799161);
  EXPECT_EQ(h.south, 157395671);
  EXPECT_EQ(h.origin_x, 1000);
  EXPECT_EQ(h.origin_y, 2000);
  EXPECT_EQ(h.max_right, 2279);
  EXPECT_EQ(h.max_bottom, 3535);
  EXPECT_EQ(h.geo_width, 143003);
  EXPECT_EQ(h.geo_height, 124420);
  EXPECT_DOUBLE_EQ(h.ratio_x, 111.72109375);
  EXPECT_DOUBLE_EQ(h.ratio_y, 124420.0 / 1536);
  EXPECT_EQ(h.total_maps, 38);
  EXPECT_EQ(map.scales(), (std::vector<uint32_t>{5000, 10000, 20000}));
  EXPECT_TRUE(map.uniform_size());
  ASSERT_EQ(map.areas().size(), 1u);
  EXPECT_EQ(map.areas()[0].columns, 5);
  EXPECT_EQ(map.areas()[0].rows, 6);
  EXPECT_EQ(map.areas()[0].grid.size(), 198u);
  EXPECT_EQ(map.cache_budget(), 8000u * 1024);
  EXPECT_EQ(ReadProfileString(set.ktr(), "FLAGS", "Modified"), "0");
  // The second open comes from the index cache and is the same.
  CTebinMap again;
  ASSERT_EQ(again.OpenProject(set.ktr()), kMapOk) << again.error_text();
  EXPECT_EQ(again.GetSetHeader(), h);
}

TEST(RealMapSetTest, MonacoLandmarksLandOnTheirTilePixels) {
  RealSet set("monaco");
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk) << map.error_text();
  for (const Landmark& l : kMonaco) {
    SCOPED_TRACE(l.name);
    MapPoint m;
    ASSERT_TRUE(map.GeoToMapPoint(l.geo, &m));
    EXPECT_EQ(m, l.map);
    for (const Landmark::AtScale& t : l.tiles) {
      const MapLocation loc = map.LocateInMap(m, t.scale);
      EXPECT_EQ(loc.map, t.map) << t.scale;
      EXPECT_EQ(map.map_name(loc.map), t.file);
      EXPECT_EQ(loc.offset, (MapPoint{t.x, t.y})) << t.scale;
      const std::string path =
          ResolvePath(JoinPath(map.areas()[0].tile_folder, FromWindowsPath(map.map_name(loc.map))));
      EXPECT_EQ(TilePixel(path, loc.offset.x, loc.offset.y), l.colour) << t.file;
    }
  }
}

// Draws a 400 x 300 view centred on each landmark at each scale and checks
// the colour under it.
TEST(RealMapSetTest, MonacoDrawsAtEachScaleWithTheLandmarkColours) {
  RealSet set("monaco");
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk) << map.error_text();
  for (double zoom : {5000.0, 10000.0, 20000.0}) {
    for (const Landmark& l : kMonaco) {
      SCOPED_TRACE(std::string(l.name) + " at " + std::to_string(zoom));
      QImage image(400, 300, QImage::Format_RGB32);
      image.fill(qRgb(255, 0, 255));
      const double units = 10000.0 / zoom;  // device pixels per map unit
      // The landmark's map point at device (200, 150); half a unit in, so
      // that the pixel lies inside the unit at every scale.
      const double mx = l.map.x - 200 / units;
      const double my = l.map.y - 150 / units;
      {
        gdi::DeviceContext dc(&image);
        ASSERT_EQ(DrawMap(&map, &dc, 0, 0, 400, 300, mx, my, 400 / units, 300 / units, zoom), kMapOk)
            << map.error_text();
      }
      const int px = 200 + static_cast<int>(units / 2);
      const int py = 150 + static_cast<int>(units / 2);
      EXPECT_EQ(image.pixel(px, py) | 0xFF000000u, l.colour);
      // Around the landmark everything is covered.
      EXPECT_NE(image.pixel(px - 40, py - 40) | 0xFF000000u, qRgb(255, 0, 255));
      EXPECT_NE(image.pixel(px + 40, py + 40) | 0xFF000000u, qRgb(255, 0, 255));
    }
  }
  EXPECT_LE(map.cache_bytes(), map.cache_budget());
}

TEST(RealMapSetTest, LiechtensteinOpensAndDrawsWholeAtItsCoarsestScale) {
  RealSet set("liechtenstein");
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk) << map.error_text();
  EXPECT_EQ(map.total_maps(), 44);
  const MapSetHeader& h = map.GetSetHeader();
  const double zoom = map.scales().back();
  const int w = static_cast<int>(h.pixel_width * 10000 / zoom);
  const int hh = static_cast<int>(h.pixel_height * 10000 / zoom);
  QImage image(w, hh, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 255));
  {
    gdi::DeviceContext dc(&image);
    ASSERT_EQ(DrawMap(&map, &dc, 0, 0, w, hh, h.origin_x, h.origin_y, h.pixel_width, h.pixel_height, zoom), kMapOk)
        << map.error_text();
  }
  int background = 0;
  for (int y = 0; y < hh; y += 7)
    for (int x = 0; x < w; x += 7) background += (image.pixel(x, y) | 0xFF000000u) == qRgb(255, 0, 255) ? 1 : 0;
  EXPECT_EQ(background, 0);
  // A round trip through the centre of the set.
  MapPoint m;
  GeoPoint g;
  ASSERT_TRUE(map.MapToGeo(h.origin_x + h.pixel_width / 2, h.origin_y + h.pixel_height / 2, &g));
  ASSERT_TRUE(map.GeoToMapPoint(g, &m));
  EXPECT_LE(std::abs(m.x - (h.origin_x + h.pixel_width / 2)), 1);
  EXPECT_LE(std::abs(m.y - (h.origin_y + h.pixel_height / 2)), 1);
}

}  // namespace
}  // namespace tebin
