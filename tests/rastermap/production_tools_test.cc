// Map production tools over the generated test map set.
#include <gtest/gtest.h>

#include "image/dib.h"
#include "image_test_util.h"
#include "map/map_production.h"
#include "map/tebin_map.h"
#include "map/tvc_tile.h"
#include "map_fixture.h"
#include "support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::TestGeoBox;
using testing::TestMapSet;
using testing::WriteFile;

class ProductionTest : public ::testing::Test {
 protected:
  void Open() {
    set_.Write();
    ASSERT_EQ(map_.OpenProject(set_.ktr()), kMapOk) << map_.error_text();
  }
  TestMapSet set_;
  CTebinMap map_;
  TempDir out_;
};

TEST_F(ProductionTest, FreeRectanglesHaveNoCornerInAnyMap) {
  Open();
  EXPECT_EQ(IsFreeRect(map_, 1070, 2070, 20, 20), 1);   // inside the hole
  EXPECT_EQ(IsFreeRect(map_, 1040, 2040, 20, 20), 0);   // inside map 0
  EXPECT_EQ(IsFreeRect(map_, 1063, 2100, 5, 5), 0);     // a corner on map 2's right edge
  EXPECT_EQ(IsFreeRect(map_, 1128, 2128, 5, 5), 1);     // beyond every map
  EXPECT_EQ(IsFreeRect(map_, 900, 1900, 50, 50), 1);
}

TEST_F(ProductionTest, ExportAreaWritesTheBaseScaleMapsItMeetsAndCopiesTheirImages) {
  Open();
  const GeoBox g = TestGeoBox({1010, 2010, 1100, 2030});  // maps 0 and 1 (and the larger-scale map 3)
  const std::string area = out_.File("export/part.are");
  std::string error;
  ASSERT_TRUE(ExportArea(map_, g.lon1, g.lat1, g.lon2, g.lat2, area, true, &error)) << error;
  const std::string text = ReadFile(area);
  EXPECT_NE(text.find("totalMaps = 00002\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[MAP1]\r\n0\\a.bmp "), std::string::npos);
  EXPECT_NE(text.find("[MAP2]\r\n0\\b.gif "), std::string::npos);
  EXPECT_EQ(text.find("big.bmp"), std::string::npos);
  EXPECT_EQ(ReadFile(out_.File("export/cartine/0/a.bmp")), ReadFile(set_.folder() + "cartine/0/a.bmp"));
  EXPECT_EQ(ReadProfileString(out_.File("export/part.ktr"), "AREAS", "Area1"), "part.are");
  EXPECT_EQ(ReadProfileString(out_.File("export/part.ktr"), "DISKS", "Disk1"), "");

  // The exported set opens with its two maps.
  CTebinMap exported;
  ASSERT_EQ(exported.OpenProject(out_.File("export/part.ktr")), kMapOk) << exported.error_text();
  EXPECT_EQ(exported.total_maps(), 2);
  EXPECT_EQ(exported.pixel_box(1), map_.pixel_box(1));
}

TEST_F(ProductionTest, ExportOfAnEmptyRectangleAndOfAnUnwritablePath) {
  Open();
  const GeoBox far = TestGeoBox({5000, 6000, 5100, 6100});
  std::string error;
  ASSERT_TRUE(ExportArea(map_, far.lon1, far.lat1, far.lon2, far.lat2, out_.File("none.are"), false, &error));
  EXPECT_NE(ReadFile(out_.File("none.are")).find("totalMaps = 00000\r\n"), std::string::npos);
  // Without copies the new set reads its images from the source folder.
  EXPECT_EQ(ReadProfileString(out_.File("none.ktr"), "DISKS", "Disk1"), map_.areas()[0].tile_folder);

  WriteFile(out_.File("blocker"), "a file, not a folder");
  EXPECT_FALSE(ExportArea(map_, far.lon1, far.lat1, far.lon2, far.lat2, out_.File("blocker/x.are"), true, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Env::Default()->FileExists(out_.File("blocker/x.ktr")));
}

TEST_F(ProductionTest, RegistrationFilesDescribeEachImage) {
  Open();
  RegistrationOptions tab;
  tab.kind = 1;
  tab.destination = out_.File("reg");
  EXPECT_EQ(WriteRegistrationFiles(map_, tab), 4);
  const std::string t = ReadFile(out_.File("reg/0/a.tab"));
  EXPECT_EQ(t.substr(0, 55), "!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinit");
  EXPECT_NE(t.find("File \"a.bmp\"\r\nType \"RASTER\"\r\n"), std::string::npos);
  EXPECT_NE(t.find("(10.000000,45.000000) (0,0) Label \"Pt 1\",\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find(") (63,63) Label \"Pt 3\",\r\n"), std::string::npos);
  EXPECT_EQ(t.substr(t.size() - 15), "RasterStyle 5 5");

  RegistrationOptions world;
  world.kind = 2;
  world.destination = out_.File("reg");
  EXPECT_EQ(WriteRegistrationFiles(map_, world), 4);
  const std::string w = ReadFile(out_.File("reg/1/big.bmw"));
  double a = 0, d = 0, b = 0, e = 0;
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(w.c_str(), "%lf %lf %lf %lf %d %d", &a, &b, &d, &e, &x, &y), 6) << w;
  EXPECT_GT(a, 0);
  EXPECT_LT(e, 0);
  EXPECT_EQ(b, 0);
}

TEST_F(ProductionTest, Mode6RunsTheConverterPerFolderWithAnArgumentVector) {
  Open();
  std::vector<std::vector<std::string>> calls;
  RegistrationOptions o;
  o.kind = 1;
  o.mode = 6;
  o.destination = out_.File("six");
  o.converter = "/usr/bin/imageconv";
  o.runner = [&](const std::vector<std::string>& argv) {
    calls.push_back(argv);
    return 0;
  };
  EXPECT_EQ(WriteRegistrationFiles(map_, o), 4);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"/usr/bin/imageconv", "-t", out_.File("six/0/*.bmp"),
                                                out_.File("six/0/")}));
  EXPECT_NE(ReadFile(out_.File("six/0/a.tab")).find("File \"a.tif\""), std::string::npos);
  // The BMP files are gone once the converter has run.
  EXPECT_FALSE(Env::Default()->FileExists(out_.File("six/0/a.bmp")));
  EXPECT_TRUE(Env::Default()->FileExists(out_.File("six/1/big.tab")));
}

TEST_F(ProductionTest, CopyTilesWritesPmImages) {
  Open();
  EXPECT_EQ(CopyTilesTo(map_, out_.File("pm")), 4);
  for (const char* name : {"pm/0/a.bmp", "pm/0/b.gif", "pm/1/big.bmp"}) {
    const std::string bytes = ReadFile(out_.File(name));
    ASSERT_GE(bytes.size(), 2u) << name;
    EXPECT_EQ(bytes.substr(0, 2), "PM") << name;
  }
  CDib reader;
  Palette pal;
  const PackedDib back = reader.LoadImageFile(out_.File("pm/0/c.bmp"), &pal, false);
  CDib original;
  EXPECT_TRUE(testing::SameImage(testing::DibToRgb(original.LoadImageFile(set_.folder() + "cartine/0/c.bmp", &pal, false)),
                                 testing::DibToRgb(back)));
}

TEST_F(ProductionTest, VectorTilesOfBitmapPiecesBecomeGifTiles) {
  set_.Write();
  // Map 0's image replaced by a tile of one PM piece (kind 3).
  CDib codec;
  std::string pm;
  ASSERT_TRUE(codec.EncodeDibFile(testing::MakeTileDib(64, 64, 1, 5, testing::TestPalette()), CDib::kPm, &pm));
  TvcHeader h;
  h.width = h.height = h.piece_width = h.piece_height = 64;
  h.kind = 3;
  WriteFile(set_.folder() + "cartine/0/a.bmp", BuildTvcTile(h, {}, {pm}));
  ASSERT_EQ(map_.OpenProject(set_.ktr()), kMapOk) << map_.error_text();
  EXPECT_EQ(ConvertVectorTilesToGif(map_), 1);
  TvcHeader after;
  ASSERT_TRUE(TvcTile::ParseHeader(ReadFile(set_.folder() + "cartine/0/a.bmp"), &after));
  EXPECT_EQ(after.kind, kTvcKindGif);
  EXPECT_EQ(ConvertVectorTilesToGif(map_), 0);  // nothing left to convert
}

TEST_F(ProductionTest, BaseScaleTilesGoToBmpAndBack) {
  set_.area().entries[3].scale = 400000;
  Open();
  const std::string conv = out_.File("conv");
  EXPECT_EQ(ConvertTilesToBmp(map_, conv), 1);
  const std::string bmp = ReadFile(out_.File("conv/1/big.bmp"));
  ASSERT_GE(bmp.size(), 2u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // A changed BMP goes back into the tile in the tile's own format.
  CDib codec;
  ASSERT_NE(codec.WriteDibFile(out_.File("conv/1/big.bmp"), testing::MakeTileDib(64, 32, 6, 5, testing::TestPalette()),
                               CDib::kBm),
            0u);
  EXPECT_EQ(ConvertBmpToTiles(map_, conv), 1);
  Palette pal;
  const PackedDib tile = codec.LoadImageFile(set_.folder() + "cartine/1/big.bmp", &pal, false);
  ASSERT_FALSE(tile.empty());
  EXPECT_EQ(ReadFile(set_.folder() + "cartine/1/big.bmp").substr(0, 2), "BM");
  EXPECT_TRUE(testing::SameImage(testing::DibToRgb(codec.LoadImageFile(out_.File("conv/1/big.bmp"), &pal, false)),
                                 testing::DibToRgb(tile)));
}

}  // namespace
}  // namespace tebin
