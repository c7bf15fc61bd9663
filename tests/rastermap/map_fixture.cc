#include "tests/rastermap/map_fixture.h"

#include <gtest/gtest.h>

#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"

namespace tebin::testing {

Palette TestPalette() {
  Palette p(256);
  const uint8_t rgb[8][3] = {{255, 255, 255}, {200, 0, 0},  {0, 160, 0},  {0, 0, 220},
                             {230, 200, 0},   {20, 20, 20}, {0, 200, 200}, {128, 0, 128}};
  for (int i = 0; i < 8; ++i) p[static_cast<size_t>(i)] = {rgb[i][0], rgb[i][1], rgb[i][2], 0};
  return p;
}

PackedDib MakeTileDib(int width, int height, uint8_t index, uint8_t corner, const Palette& palette) {
  BitmapInfoHeader h = CDib::InitDibHeader(width, height, 8);
  h.clr_used = 256;
  DibLayout layout;
  EXPECT_TRUE(ComputeDibLayout(h, &layout));
  PackedDib dib = AllocateDib(layout);
  for (uint32_t i = 0; i < layout.colors && i < palette.size(); ++i)
    SetDibColor(&dib, layout, i, palette[i].red, palette[i].green, palette[i].blue);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dib.data() + layout.bits_offset + layout.stride * static_cast<size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) row[x] = (x < 4 && y < 4) ? corner : index;
  }
  return dib;
}

GeoRect TestGeoRect(const PixelBox& b) {
  return {kTestWest + (b.left - 1000) * kTestRatioX, kTestNorth - (b.top - 2000) * kTestRatioY,
          kTestWest + (b.right + 1 - 1000) * kTestRatioX - 1, kTestNorth - (b.bottom + 1 - 2000) * kTestRatioY + 1};
}

TestMapSet::TestMapSet() {
  struct Tile {
    const char* name;
    PixelBox box;
    uint32_t scale;
    int16_t w, h;
  };
  const Tile tiles[] = {{"0\\a.bmp", {1000, 2000, 1063, 2063}, 10000, 64, 64},
                        {"0\\b.gif", {1064, 2000, 1127, 2063}, 10000, 64, 64},
                        {"0\\c.bmp", {1000, 2064, 1063, 2127}, 10000, 64, 64},
                        {"1\\big.bmp", {1000, 2000, 1127, 2063}, 20000, 64, 32}};
  int n = 1;
  for (const Tile& t : tiles) {
    AreaFileEntry e;
    e.number = n++;
    e.name = t.name;
    e.box = t.box;
    e.geo = TestGeoRect(t.box);
    e.scale = t.scale;
    e.width = t.w;
    e.height = t.h;
    area_.entries.push_back(e);
  }
  area_.entries[0].has_projection = true;
  area_.entries[0].projection.type = kProjLinear;
  area_.palette = TestPalette();
  ktr_values_ = {{"AREAS", "Area1", "test.are"},  {"FLAGS", "Modified", "1"},
                 {"FLAGS", "Bitmaps", "1"},       {"FLAGS", "FlagBmpHandles", "1"},
                 {"MEMORY", "SpaceForBitmaps", "1000"}};
}

void TestMapSet::SetKtrValue(const std::string& section, const std::string& key, const std::string& value) {
  ktr_values_.push_back({section, key, value});
}

void TestMapSet::Write() {
  Env* env = Env::Default();
  ASSERT_TRUE(env->CreateDir(dir_.File("cartine/0")));
  ASSERT_TRUE(env->CreateDir(dir_.File("cartine/1")));
  const Palette pal = TestPalette();
  CDib writer;
  ASSERT_NE(writer.WriteDibFile(dir_.File("cartine/0/a.bmp"), MakeTileDib(64, 64, 1, 5, pal), CDib::kBm), 0u);
  CGif gif;
  ASSERT_EQ(gif.WriteGif(dir_.File("cartine/0/b.gif"), MakeTileDib(64, 64, 2, 5, pal)), 1);
  ASSERT_NE(writer.WriteDibFile(dir_.File("cartine/0/c.bmp"), MakeTileDib(64, 64, 3, 5, pal), CDib::kBm), 0u);
  ASSERT_NE(writer.WriteDibFile(dir_.File("cartine/1/big.bmp"), MakeTileDib(64, 32, 4, 5, pal), CDib::kBm), 0u);
  ASSERT_TRUE(env->ReplaceFileContents(area_file(), FormatAreaFile(area_)));
  IniFile ini(ktr());
  for (const auto& v : ktr_values_) ini.SetString(v[0], v[1], v[2]);
  ASSERT_TRUE(ini.Save());
}

}  // namespace tebin::testing
