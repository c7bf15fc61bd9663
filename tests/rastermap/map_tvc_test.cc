// Vector map tile parsing: layout, offsets and the checks on damaged tiles.
#include <gtest/gtest.h>

#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "rastermap/map/tvc_tile.h"
#include "tests/rastermap/map_fixture.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"

namespace tebin {
namespace {

TvcImage SmallImage(uint8_t background) {
  TvcImage img;
  img.width = 16;
  img.height = 16;
  img.background = background;
  img.layers = {1, 3};
  TvcObject poly;
  poly.kind = 1;
  poly.layer = 3;
  poly.polygon.fill = 2;
  poly.polygon.points = {{1, 1}, {10, 1}, {10, 10}, {1, 10}};
  TvcObject text;
  text.kind = 8;
  text.layer = 3;
  text.text.style = -3;
  text.text.height = 12;
  text.text.lines = {{2, 3, 0.5f, "Roma"}, {0, 0, 0, "X"}};
  img.objects = {poly, text};
  return img;
}

TvcHeader Header(int16_t w, int16_t h, int16_t pw, int16_t ph) {
  TvcHeader hd;
  hd.width = w;
  hd.height = h;
  hd.piece_width = pw;
  hd.piece_height = ph;
  hd.kind = kTvcKindVector;
  return hd;
}

TEST(TvcTileTest, SingleImageTileHasNoOffsetTable) {
  const Palette pal{{1, 2, 3, 0}, {4, 5, 6, 0}};
  const std::string image = BuildTvcVectorImage(SmallImage(1));
  const std::string bytes = BuildTvcTile(Header(16, 16, 16, 16), pal, {image});
  ASSERT_EQ(bytes.size(), kTvcHeaderSize + 8 + image.size());
  TvcTile tile;
  std::string error;
  ASSERT_TRUE(TvcTile::Parse(bytes, &tile, &error)) << error;
  EXPECT_EQ(tile.image_count(), 1);
  EXPECT_EQ(tile.palette(), pal);
  EXPECT_EQ(tile.ImageBytes(0), image);
  TvcImage decoded;
  ASSERT_TRUE(tile.DecodeVectorImage(0, &decoded, &error)) << error;
  ASSERT_EQ(decoded.objects.size(), 2u);
  EXPECT_EQ(decoded.objects[0].polygon.points.size(), 4u);
  ASSERT_EQ(decoded.objects[1].text.lines.size(), 2u);
  EXPECT_EQ(decoded.objects[1].text.lines[0].text, "Roma");
  EXPECT_FLOAT_EQ(decoded.objects[1].text.lines[0].angle, 0.5f);
  EXPECT_EQ(decoded.layers, (std::vector<int16_t>{1, 3}));
}

TEST(TvcTileTest, PiecesLieInRowsWithOffsets) {
  std::vector<std::string> images;
  for (int i = 0; i < 6; ++i) images.push_back(BuildTvcVectorImage(SmallImage(static_cast<uint8_t>(i))));
  const std::string bytes = BuildTvcTile(Header(40, 30, 16, 16), {}, images);
  TvcTile tile;
  std::string error;
  ASSERT_TRUE(TvcTile::Parse(bytes, &tile, &error)) << error;
  EXPECT_EQ(tile.columns(), 3);
  EXPECT_EQ(tile.rows(), 2);
  int x, y, w, h;
  tile.PieceRect(5, &x, &y, &w, &h);
  EXPECT_EQ(x, 32);
  EXPECT_EQ(y, 16);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 14);
  TvcImage img;
  ASSERT_TRUE(tile.DecodeVectorImage(4, &img, &error));
  EXPECT_EQ(img.background, 4);
}

TEST(TvcTileTest, DamagedTilesAreRefused) {
  std::vector<std::string> images{BuildTvcVectorImage(SmallImage(0)), BuildTvcVectorImage(SmallImage(1))};
  const std::string good = BuildTvcTile(Header(32, 16, 16, 16), {}, images);
  struct Case {
    const char* name;
    size_t at;
    std::string bytes;
  };
  const Case cases[] = {
      {"magic", 0, "xvc"},
      {"file length beyond the file", 18, std::string("\xff\xff\0\0", 4)},
      {"piece count above the grid", 16, std::string("\x09\0", 2)},
      {"offsets out of order", kTvcHeaderSize, std::string("\xff\x00\x00\x00", 4)},
      {"palette count", 22, std::string("\x00\x7f", 2)},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    TvcTile tile;
    std::string error;
    EXPECT_FALSE(TvcTile::Parse(bytes, &tile, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  TvcTile tile;
  EXPECT_FALSE(TvcTile::Parse(good.substr(0, 20), &tile, nullptr));
}

TEST(TvcTileTest, DamagedImagesAreRefusedNotLooped) {
  const std::string image = BuildTvcVectorImage(SmallImage(0));
  const size_t first_record = kTvcImageHeaderSize + 2 * 2;  // no palette, two layer words
  struct Case {
    const char* name;
    size_t at;
    std::string bytes;
  };
  const Case cases[] = {
      {"zero record length", first_record + 2, std::string("\0\0", 2)},
      {"record past the image", first_record + 2, std::string("\xff\x7f", 2)},
      {"too many points", first_record + 8, std::string("\x71\x17", 2)},  // 6001
      {"more records than the image holds", 8, std::string("\x09\0", 2)},
      {"layer list past the image", 12, std::string("\xff\x0f", 2)},
      {"length field past the tile", 4, std::string("\xff\xff\0\0", 4)},
  };
  for (const Case& c : cases) {
    std::string damaged = image;
    damaged.replace(c.at, c.bytes.size(), c.bytes);
    const std::string bytes = BuildTvcTile(Header(16, 16, 16, 16), {}, {damaged});
    TvcTile tile;
    std::string error;
    ASSERT_TRUE(TvcTile::Parse(bytes, &tile, &error)) << c.name;
    TvcImage img;
    EXPECT_FALSE(tile.DecodeVectorImage(0, &img, &error)) << c.name;
  }
}

TEST(TvcToolsTest, LayerSixteenMovesToLayerZero) {
  TvcImage img = SmallImage(0);
  img.objects[0].layer = 16;
  img.objects[1].layer = 16;
  TvcObject other;
  other.kind = 9;  // a kind renderers skip keeps its layer
  other.layer = 16;
  img.objects.push_back(other);
  testing::TempDir dir;
  testing::WriteFile(dir.File("t.tvc"), BuildTvcTile(Header(16, 16, 16, 16), {}, {BuildTvcVectorImage(img)}));
  std::string error;
  ASSERT_TRUE(MoveTileLayer16ToLayer0(dir.File("t.tvc"), &error)) << error;
  TvcTile tile;
  ASSERT_TRUE(TvcTile::Parse(testing::ReadFile(dir.File("t.tvc")), &tile, &error)) << error;
  TvcImage back;
  ASSERT_TRUE(tile.DecodeVectorImage(0, &back, &error));
  EXPECT_EQ(back.objects[0].layer, 0);
  EXPECT_EQ(back.objects[1].layer, 0);
  // A tile of bitmap pieces is refused and left as it was.
  TvcHeader h = Header(8, 8, 8, 8);
  h.kind = 0;
  const std::string bitmap_tile = BuildTvcTile(h, {}, {"BM"});
  testing::WriteFile(dir.File("b.tvc"), bitmap_tile);
  EXPECT_FALSE(MoveTileLayer16ToLayer0(dir.File("b.tvc"), &error));
  EXPECT_EQ(testing::ReadFile(dir.File("b.tvc")), bitmap_tile);
}

TEST(TvcToolsTest, BitmapPiecesBecomeGifPiecesWithTheSamePixels) {
  const Palette pal = testing::TestPalette();
  std::vector<std::string> pieces;
  std::vector<PackedDib> dibs;
  for (uint8_t i = 1; i <= 2; ++i) {
    dibs.push_back(testing::MakeTileDib(8, 8, i, 5, pal));
    CDib writer;
    std::string file;
    ASSERT_TRUE(writer.EncodeDibFile(dibs.back(), CDib::kBm, &file));
    pieces.push_back(file);
  }
  TvcHeader h = Header(16, 8, 8, 8);
  h.kind = 1;
  testing::TempDir dir;
  testing::WriteFile(dir.File("g.tvc"), BuildTvcTile(h, pal, pieces));
  std::string error;
  ASSERT_TRUE(ConvertTileImagesToGif(dir.File("g.tvc"), &error)) << error;
  TvcTile tile;
  ASSERT_TRUE(TvcTile::Parse(testing::ReadFile(dir.File("g.tvc")), &tile, &error)) << error;
  EXPECT_EQ(tile.header().kind, kTvcKindGif);
  EXPECT_EQ(tile.palette(), pal);
  ASSERT_EQ(tile.image_count(), 2);
  for (int i = 0; i < 2; ++i) {
    const std::string_view b = tile.ImageBytes(i);
    CGif gif;
    Palette unused;
    const PackedDib dib = gif.ReadGifMemory(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &unused);
    DibLayout got, want;
    ASSERT_TRUE(InspectDib(dib, &got));
    ASSERT_TRUE(InspectDib(dibs[static_cast<size_t>(i)], &want));
    for (int y = 0; y < 8; ++y) {
      EXPECT_EQ(dib[got.bits_offset + got.stride * y], dibs[static_cast<size_t>(i)][want.bits_offset + want.stride * y]);
      EXPECT_EQ(dib[got.bits_offset + got.stride * y + 6],
                dibs[static_cast<size_t>(i)][want.bits_offset + want.stride * y + 6]);
    }
  }
}

// Each tool over a tile whose rewrite fails at each of its disk operations
// in turn: false with the write message, and the tile exactly as it was
// unless the new one was already renamed into place (a failed folder sync).
TEST(TvcToolsTest, AFailedRewriteReportsItAndLeavesTheOldOrTheNewTileWhole) {
  const Palette pal = testing::TestPalette();
  CDib writer;
  std::string piece;
  ASSERT_TRUE(writer.EncodeDibFile(testing::MakeTileDib(8, 8, 1, 5, pal), CDib::kBm, &piece));
  TvcHeader bitmaps = Header(8, 8, 8, 8);
  bitmaps.kind = 1;
  TvcImage layered = SmallImage(0);
  layered.objects[0].layer = 16;
  struct Case {
    const char* name;
    std::string old_tile;
    bool (*tool)(const std::string&, std::string*, Env*);
  };
  const Case cases[] = {
      {"gif pieces", BuildTvcTile(bitmaps, pal, {piece}), ConvertTileImagesToGif},
      {"layer 16", BuildTvcTile(Header(16, 16, 16, 16), {}, {BuildTvcVectorImage(layered)}), MoveTileLayer16ToLayer0},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    const std::string path = dir.File("t.tvc");
    testing::WriteFile(path, c.old_tile);
    testing::FaultEnv counting;
    std::string error;
    ASSERT_TRUE(c.tool(path, &error, &counting)) << c.name << ": " << error;
    const std::string new_tile = testing::ReadFile(path);
    ASSERT_NE(new_tile, c.old_tile) << c.name;
    ASSERT_GT(counting.count(), 0) << c.name << ": the rewrite did not go through the given file system";
    for (int n = 1; n <= counting.count(); ++n) {
      testing::WriteFile(path, c.old_tile);
      testing::FaultEnv env;
      env.FailAt(n);
      error.clear();
      EXPECT_FALSE(c.tool(path, &error, &env)) << c.name << " operation " << n;
      EXPECT_EQ(error, "Errore di scrittura su disco!") << c.name << " operation " << n;
      const std::string after = testing::ReadFile(path);
      EXPECT_TRUE(after == c.old_tile || after == new_tile) << c.name << " operation " << n << ": a cut tile";
      std::vector<std::string> names;
      ASSERT_TRUE(Env::Default()->ListDir(dir.path(), &names));
      EXPECT_EQ(names, std::vector<std::string>{"t.tvc"}) << c.name << " operation " << n << ": a scratch file is left";
    }
  }
}

}  // namespace
}  // namespace tebin
