// Map production tools over the generated test map set.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

#include "tebin/gdi/device_context.h"

#include "rastermap/image/dib.h"
#include "tests/rastermap/image_test_util.h"
#include "rastermap/map/map_production.h"
#include "rastermap/map_draw/map_drawer.h"
#include "rastermap/map/tebin_map.h"
#include "rastermap/map/tvc_tile.h"
#include "tests/rastermap/map_fixture.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/cp1252.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::TestGeoRect;
using testing::TestMapSet;
using testing::WriteFile;

// The real file system, except that replacing an area file fails.
class AreaWriteFailsEnv : public Env {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override { return base_->Open(path, mode); }
  bool FileExists(const std::string& path) override { return base_->FileExists(path); }
  bool IsDirectory(const std::string& path) override { return base_->IsDirectory(path); }
  int64_t FileSize(const std::string& path) override { return base_->FileSize(path); }
  bool RenameFile(const std::string& from, const std::string& to) override {
    // Fails the step that puts a new area file in place, while other files, the .ktr among them,
    // can still be replaced. The size check comes first because size() - 4 would wrap around for a
    // shorter name and make substr throw.
    if (to.size() > 4 && to.substr(to.size() - 4) == ".are") return false;
    return base_->RenameFile(from, to);
  }
  bool RemoveFile(const std::string& path) override { return base_->RemoveFile(path); }
  bool CreateDir(const std::string& path) override { return base_->CreateDir(path); }
  bool RemoveDir(const std::string& path) override { return base_->RemoveDir(path); }
  bool ListDir(const std::string& path, std::vector<std::string>* names) override {
    return base_->ListDir(path, names);
  }

 private:
  // Borrowed and not deleted here, as it is the shared default file system.
  Env* base_ = Env::Default();
};

// The map set on disk, the map opened from it and the output folder are separate members, so a
// test can compare what a tool wrote with the source files. The tests vary set_ first, then open,
// then run a tool on map_.
class ProductionTest : public ::testing::Test {
 protected:
  // The set is written here, so a test that alters set_ must do it before this call. A failed
  // ASSERT ends just this helper; the calling test runs on.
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
  // Edges are inclusive: a 64-pixel map that starts at x 1000 ends at 1063, so a rectangle that
  // starts in that column is not free.
  EXPECT_EQ(IsFreeRect(map_, 1063, 2100, 5, 5), 0);     // a corner on map 2's right edge
  // Two maps of 64 pixels from 1000 end at 1127 and two from 2000 end at 2127, so 1128, 2128 is
  // the first pixel past both.
  EXPECT_EQ(IsFreeRect(map_, 1128, 2128, 5, 5), 1);     // beyond every map
  EXPECT_EQ(IsFreeRect(map_, 900, 1900, 50, 50), 1);
}

TEST_F(ProductionTest, ExportAreaWritesTheBaseScaleMapsItMeetsAndCopiesTheirImages) {
  Open();
  const GeoRect g = TestGeoRect({1010, 2010, 1100, 2030});  // maps 0 and 1 (and the larger-scale map 3)
  // The export folder does not exist yet, so the export has to make it.
  const std::string area = out_.File("export/part.are");
  std::string error;
  ASSERT_TRUE(ExportArea(map_, g.west, g.north, g.east, g.south, area, true, &error)) << error;
  const std::string text = ReadFile(area);
  EXPECT_NE(text.find("totalMaps = 00002\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[MAP1]\r\n0\\a.bmp "), std::string::npos);
  EXPECT_NE(text.find("[MAP2]\r\n0\\b.gif "), std::string::npos);
  // The larger-scale map meets the rectangle too, but the export takes the base scale alone.
  EXPECT_EQ(text.find("big.bmp"), std::string::npos);
  EXPECT_EQ(ReadFile(out_.File("export/cartine/0/a.bmp")), ReadFile(set_.folder() + "cartine/0/a.bmp"));
  EXPECT_EQ(ReadProfileString(out_.File("export/part.ktr"), "AREAS", "Area1"), "part.are");
  // With copied images no image folder is stored, since the copies lie in cartine beside the new
  // set. Compare the export without copies in the next test.
  EXPECT_EQ(ReadProfileString(out_.File("export/part.ktr"), "DISKS", "Disk1"), "");

  // The exported set opens with its two maps.
  CTebinMap exported;
  ASSERT_EQ(exported.OpenProject(out_.File("export/part.ktr")), kMapOk) << exported.error_text();
  EXPECT_EQ(exported.total_maps(), 2);
  // The exported maps keep their pixel position; they are not shifted to a new origin.
  EXPECT_EQ(exported.pixel_box(1), map_.pixel_box(1));
}

TEST_F(ProductionTest, ExportOfAnEmptyRectangleAndOfAnUnwritablePath) {
  Open();
  // The rectangle lies far from the set's maps. Meeting no map is not an error: the area file is
  // written with a count of 0.
  const GeoRect far = TestGeoRect({5000, 6000, 5100, 6100});
  std::string error;
  ASSERT_TRUE(ExportArea(map_, far.west, far.north, far.east, far.south, out_.File("none.are"), false, &error));
  EXPECT_NE(ReadFile(out_.File("none.are")).find("totalMaps = 00000\r\n"), std::string::npos);
  // Without copies the new set reads its images from the source folder.
  EXPECT_EQ(ReadProfileString(out_.File("none.ktr"), "DISKS", "Disk1"), map_.areas()[0].tile_folder);

  // A plain file stands where the export needs a folder, so nothing can be written below it.
  WriteFile(out_.File("blocker"), "a file, not a folder");
  EXPECT_FALSE(ExportArea(map_, far.west, far.north, far.east, far.south, out_.File("blocker/x.are"), true, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Env::Default()->FileExists(out_.File("blocker/x.ktr")));
}

// A set whose folder is named in accented or Greek letters, exported without
// copies: the new set's file is cp1252 text, so its image folder and area
// file are stored as cp1252 bytes and found again, or, where cp1252 cannot
// spell the folder, nothing is written and the folder is named.
struct NamedFolder {
  const char* name;  // UTF-8, as the file system spells it
  // Tells whether cp1252 has a byte for each character of the name, and so which half of the test
  // applies.
  bool storable;
};

// ProductionTest supplies the gtest fixture, and the second base adds just GetParam.
class ExportFromNamedFolderTest : public ProductionTest, public ::testing::WithParamInterface<NamedFolder> {};

TEST_P(ExportFromNamedFolderTest, TheNewSetStoresItsPathsAsCp1252OrIsNotWritten) {
  set_.Write();
  const std::string from = out_.File(GetParam().name);
  // The written set is copied as a whole, subfolders included, and opened from the copy, so that
  // the paths the map holds contain the name under test.
  std::filesystem::copy(set_.folder(), from, std::filesystem::copy_options::recursive);
  ASSERT_EQ(map_.OpenProject(from + "/test.ktr"), kMapOk) << map_.error_text();
  const std::string tiles = map_.areas()[0].tile_folder;
  // If the name were not part of the image folder, the checks below would prove nothing.
  ASSERT_NE(tiles.find(GetParam().name), std::string::npos);

  const GeoRect g = TestGeoRect({1010, 2010, 1100, 2030});
  // The area file's own name can be stored in cp1252 in both cases, so a refusal can only come
  // from the image folder.
  const std::string area = out_.File("export/citt\xc3\xa0.are");
  std::string error, unstorable;
  const bool written = ExportArea(map_, g.west, g.north, g.east, g.south, area, false, &error, nullptr, &unstorable);
  const std::string ktr = out_.File("export/citt\xc3\xa0.ktr");
  if (!GetParam().storable) {
    EXPECT_FALSE(written);
    // The caller gets the path that could not be stored, unchanged and in UTF-8, so it can be
    // shown to the user.
    EXPECT_EQ(unstorable, tiles);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Env::Default()->FileExists(area));
    EXPECT_FALSE(Env::Default()->FileExists(ktr));
    return;
  }
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(unstorable, "");
  EXPECT_EQ(ReadProfileString(ktr, "DISKS", "Disk1"), Utf8ToCp1252(tiles));
  // The two UTF-8 bytes c3 a0 have become the single cp1252 byte e0.
  EXPECT_EQ(ReadProfileString(ktr, "AREAS", "Area1"), "citt\xe0.are");
  CTebinMap exported;
  ASSERT_EQ(exported.OpenProject(ktr), kMapOk) << exported.error_text();
  EXPECT_EQ(exported.total_maps(), 2);
  // Reading the set turns the stored bytes back into UTF-8, so the folder comes out as it went in.
  EXPECT_EQ(exported.areas()[0].tile_folder, tiles);
}

// The first name ends in a letter that cp1252 holds as e0. The Greek letters of the second have no
// cp1252 byte, so that export must be refused.
INSTANTIATE_TEST_SUITE_P(Folders, ExportFromNamedFolderTest,
                         ::testing::Values(NamedFolder{"Citt\xc3\xa0", true},
                                           NamedFolder{"\xce\xa7\xce\xac\xcf\x81\xcf\x84\xce\xb5\xcf\x82", false}));

TEST_F(ProductionTest, RegistrationFilesDescribeEachImage) {
  Open();
  RegistrationOptions tab;
  tab.kind = 1;
  tab.destination = out_.File("reg");
  // One file for each map, the larger-scale one included.
  EXPECT_EQ(WriteRegistrationFiles(map_, tab), 4);
  const std::string t = ReadFile(out_.File("reg/0/a.tab"));
  // The three header lines and the blank line take 48 bytes; the other 7 are the start of the next
  // line, which shows that nothing stands between them.
  EXPECT_EQ(t.substr(0, 55), "!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinit");
  EXPECT_NE(t.find("File \"a.bmp\"\r\nType \"RASTER\"\r\n"), std::string::npos);
  EXPECT_NE(t.find("(10.000000,45.000000) (0,0) Label \"Pt 1\",\r\n"), std::string::npos) << t;
  // The third point is the corner opposite the first, given as the last pixel of a 64-pixel image
  // and not as its size.
  EXPECT_NE(t.find(") (63,63) Label \"Pt 3\",\r\n"), std::string::npos);
  // The text ends right after the style, with no line break.
  EXPECT_EQ(t.substr(t.size() - 15), "RasterStyle 5 5");

  RegistrationOptions world;
  world.kind = 2;
  world.destination = out_.File("reg");
  EXPECT_EQ(WriteRegistrationFiles(map_, world), 4);
  const std::string w = ReadFile(out_.File("reg/1/big.bmw"));
  double a = 0, d = 0, b = 0, e = 0;
  int x = 0, y = 0;
  // A world file holds the x pixel size, two rotation terms, the y pixel size and then the
  // position of the upper left pixel.
  ASSERT_EQ(std::sscanf(w.c_str(), "%lf %lf %lf %lf %d %d", &a, &b, &d, &e, &x, &y), 6) << w;
  EXPECT_GT(a, 0);
  // Rows run downwards while latitude grows upwards, so the y pixel size is negative.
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
  // Stands in for starting a process: it records the arguments and returns 0, which counts as
  // success. No .tif file is made, so the checks below cover just what the tool itself writes and
  // deletes.
  o.runner = [&](const std::vector<std::string>& argv) {
    calls.push_back(argv);
    return 0;
  };
  // A bitmap the user keeps in the destination is not the tool's to delete.
  ASSERT_TRUE(Env::Default()->CreateDir(out_.File("six/0")));
  WriteFile(out_.File("six/0/mine.bmp"), "BM kept");
  EXPECT_EQ(WriteRegistrationFiles(map_, o), 4);
  // The pattern handed to the converter matches mine.bmp as well, so the cleanup has to go by the
  // names the tool wrote and not by that pattern.
  EXPECT_EQ(ReadFile(out_.File("six/0/mine.bmp")), "BM kept");
  // Four maps lie in two folders, 0 and 1, and the converter runs once for each folder.
  ASSERT_EQ(calls.size(), 2u);
  // The wildcard reaches the converter as it stands; no shell expands it or splits the paths.
  EXPECT_EQ(calls[0], (std::vector<std::string>{"/usr/bin/imageconv", "-t", out_.File("six/0/*.bmp"),
                                                out_.File("six/0/")}));
  // The registration file must name the converted image, as the bitmap it was made from is
  // deleted.
  EXPECT_NE(ReadFile(out_.File("six/0/a.tab")).find("File \"a.tif\""), std::string::npos);
  // The BMP files are gone once the converter has run.
  EXPECT_FALSE(Env::Default()->FileExists(out_.File("six/0/a.bmp")));
  EXPECT_TRUE(Env::Default()->FileExists(out_.File("six/1/big.tab")));
}

TEST_F(ProductionTest, MapNamesThatWouldLeaveTheDestinationAreSkipped) {
  Open();
  AppendedMap evil;
  // Taken from the image folder cartine, this name leads one level up, into the set's own folder.
  evil.name = "..\\escaped.bmp";
  evil.geo = map_.geo_rect(0);
  evil.box = {5000, 5000, 5063, 5063};
  evil.width = 64;
  evil.height = 64;
  // The append accepts such a name, so it is the writing tools that have to check it.
  ASSERT_EQ(map_.AppendMaps({evil}, false), kMapOk) << map_.error_text();
  // The image does exist at the place the name leads to, so a skipped map cannot be put down to a
  // missing file.
  WriteFile(set_.folder() + "escaped.bmp", ReadFile(set_.folder() + "cartine/0/a.bmp"));
  RegistrationOptions o;
  o.kind = 1;
  // The destination lies one level down, so a file that escaped from it would land in the tab
  // folder, where the check below looks for it.
  o.destination = out_.File("tab/inner");
  // Of the five maps now in the set, the four old ones are written.
  EXPECT_EQ(WriteRegistrationFiles(map_, o), 4);
  EXPECT_EQ(CopyTilesTo(map_, out_.File("pm/inner")), 4);
  EXPECT_FALSE(Env::Default()->FileExists(out_.File("tab/escaped.tab")));
  EXPECT_FALSE(Env::Default()->FileExists(out_.File("pm/escaped.bmp")));
}

TEST_F(ProductionTest, CopyTilesWritesPmImages) {
  Open();
  EXPECT_EQ(CopyTilesTo(map_, out_.File("pm")), 4);
  // The names stay as they were, b.gif included, although the content is now a PM image.
  for (const char* name : {"pm/0/a.bmp", "pm/0/b.gif", "pm/1/big.bmp"}) {
    const std::string bytes = ReadFile(out_.File(name));
    ASSERT_GE(bytes.size(), 2u) << name;
    EXPECT_EQ(bytes.substr(0, 2), "PM") << name;
  }
  CDib reader;
  Palette pal;
  const PackedDib back = reader.LoadImageFile(out_.File("pm/0/c.bmp"), &pal, false);
  CDib original;
  // The images are compared as RGB pixels, so it does not matter how each file stores its rows and
  // colours.
  EXPECT_TRUE(testing::SameImage(testing::DibToRgb(original.LoadImageFile(set_.folder() + "cartine/0/c.bmp", &pal, false)),
                                 testing::DibToRgb(back)));
}

// Every file below `folder` (names relative to it) with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  // With an error code a missing folder gives an iterator already at its end, and so an empty
  // result, where the plain constructor would throw.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    // Relative names with forward slashes let the listings of two destinations be compared
    // directly.
    files[std::filesystem::relative(entry.path(), folder).generic_string()] = ReadFile(entry.path().string());
  }
  return files;
}

TEST_F(ProductionTest, ACopiedTileIsWholeOrMissingWhicheverWriteFails) {
  Open();
  // The first run has no fault set. It yields both the expected files and the number of operations
  // that can fail.
  testing::FaultEnv counting;
  ASSERT_EQ(CopyTilesTo(map_, out_.File("clean"), &counting), 4);
  const std::map<std::string, std::string> clean = FilesBelow(out_.File("clean"));
  ASSERT_EQ(clean.size(), 4u);
  ASSERT_GT(counting.count(), 0) << "the copies did not go through the given file system";
  // Each operation fails once, counted from 1, and each run has a destination of its own, so
  // nothing left by an earlier run can be mistaken for its output.
  for (int n = 1; n <= counting.count(); ++n) {
    const std::string dest = out_.File("run" + std::to_string(n));
    testing::FaultEnv env;
    env.FailAt(n);
    // The tile whose write fails is reported by the count; the others are copied.
    EXPECT_EQ(CopyTilesTo(map_, dest, &env), 3) << "operation " << n;
    // Makes sure that the planned fault did occur and that the count of 3 has no other cause.
    EXPECT_TRUE(env.failed());
    // Only whole tiles are left, and no scratch file. (A tile renamed into
    // place before its folder could not be synced is whole, yet counted as
    // failed: it may not survive a power loss.)
    for (const auto& [name, bytes] : FilesBelow(dest)) {
      auto it = clean.find(name);
      ASSERT_NE(it, clean.end()) << "operation " << n << " left " << name;
      EXPECT_EQ(bytes, it->second) << "operation " << n << ": " << name << " is cut";
    }
  }
}

TEST_F(ProductionTest, VectorTilesOfBitmapPiecesBecomeGifTiles) {
  // The set is written without being opened, because map 0's image must be replaced before the map
  // reads it.
  set_.Write();
  // Map 0's image replaced by a tile of one PM piece (kind 3).
  CDib codec;
  std::string pm;
  ASSERT_TRUE(codec.EncodeDibFile(testing::MakeTileDib(64, 64, 1, 5, testing::TestPalette()), CDib::kPm, &pm));
  TvcHeader h;
  h.width = h.height = h.piece_width = h.piece_height = 64;
  h.kind = 3;
  // The file keeps its .bmp name while it holds a tile, so the conversion has to recognise it by
  // content.
  WriteFile(set_.folder() + "cartine/0/a.bmp", BuildTvcTile(h, {}, {pm}));
  ASSERT_EQ(map_.OpenProject(set_.ktr()), kMapOk) << map_.error_text();
  // The tile is converted in place, under the same name. The other three maps are not such tiles
  // and are not counted.
  EXPECT_EQ(ConvertVectorTilesToGif(map_), 1);
  TvcHeader after;
  ASSERT_TRUE(TvcTile::ParseHeader(ReadFile(set_.folder() + "cartine/0/a.bmp"), &after));
  EXPECT_EQ(after.kind, kTvcKindGif);
  EXPECT_EQ(ConvertVectorTilesToGif(map_), 0);  // nothing left to convert
}

TEST_F(ProductionTest, BaseScaleTilesGoToBmpAndBack) {
  // With this scale big.bmp is the one image that both conversions take, as their counts of 1
  // show. It must be set before Open writes the area file.
  set_.area().entries[3].scale = 400000;
  Open();
  const std::string conv = out_.File("conv");
  EXPECT_EQ(ConvertTilesToBmp(map_, conv), 1);
  const std::string bmp = ReadFile(out_.File("conv/1/big.bmp"));
  ASSERT_GE(bmp.size(), 2u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // A changed BMP goes back into the tile in the tile's own format.
  CDib codec;
  // Writes a different picture over the exported file, so the comparison at the end can succeed
  // only if it was carried back. A result of 0 would mean the write failed.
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

// Three maps of scale 10000 in a column right of the set; the first brings
// its image along.
std::vector<AppendedMap> NewColumn() {
  std::vector<AppendedMap> maps;
  for (int k = 0; k < 3; ++k) {
    AppendedMap m;
    m.name = "2\\n" + std::to_string(k) + ".bmp";
    // The boxes stack without gaps, 64 rows each: k = 0 covers 2000 to 2063, k = 1 covers 2064 to
    // 2127 and k = 2 covers 2128 to 2191. Column 1128 is the first one right of the old maps.
    m.box = {1128, 2000 + 64 * k, 1191, 2063 + 64 * k};
    m.geo = TestGeoRect(m.box);
    m.width = m.height = 64;
    m.scale = 10000;
    // An arbitrary mark that the tests can find again in the map's record.
    m.stamp = 7;
    // The other two maps have neither an image in memory nor a file, which an append must accept.
    if (k == 0) m.image = testing::MakeTileDib(64, 64, 6, 5, testing::TestPalette());
    maps.push_back(std::move(m));
  }
  return maps;
}

class AppendTest : public ProductionTest {
 protected:
  // Draws the base-scale maps, so that maps 0 - 2 are in the image cache.
  void OpenAndDraw() {
    Open();
    QImage image(128, 128, QImage::Format_RGB32);
    gdi::DeviceContext dc(&image);
    // The 128 x 128 window from 1000, 2000 takes in the base-scale maps at their own size.
    ASSERT_EQ(DrawMap(&map_, &dc, 0, 0, 128, 128, 1000, 2000, 128, 128, 10000), kMapOk) << map_.error_text();
    dc.Flush();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(map_.IsCached(i)) << i;
  }
  // Reads the mark from the file, not from map_, so it also shows what another map object did to
  // the same set.
  std::string Modified() const { return ReadProfileString(set_.ktr(), "FLAGS", "Modified"); }
};

TEST_F(AppendTest, AppendedMapsFollowTheOldOnesAndKeepTheirCachedImages) {
  OpenAndDraw();
  ASSERT_EQ(map_.total_maps(), 4);
  ASSERT_EQ(Modified(), "0");
  const std::string area_before = ReadFile(set_.area_file());

  ASSERT_EQ(map_.AppendMaps(NewColumn(), false), kMapOk) << map_.error_text();
  EXPECT_EQ(map_.total_maps(), 7);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(map_.IsCached(i)) << i;
  // Old maps keep their numbers and the new ones start at 4, so a number held from before the
  // append stays valid.
  EXPECT_EQ(map_.map_name(3), "1\\big.bmp");
  EXPECT_EQ(map_.map_name(4), "2\\n0.bmp");
  EXPECT_EQ(map_.map_name(6), "2\\n2.bmp");
  EXPECT_EQ(map_.pixel_box(5), (PixelBox{1128, 2064, 1191, 2127}));
  EXPECT_EQ(map_.map_record(6).stamp, 7);
  // Map 4 came with its image, which goes straight into the cache; map 5 came without one.
  EXPECT_TRUE(map_.IsCached(4));
  EXPECT_FALSE(map_.IsCached(5));
  EXPECT_EQ(map_.map_record(7).width, 0);  // the spare entry stays last
  EXPECT_EQ(map_.areas()[0].map_count, 7);
  // The grid knows the new maps.
  EXPECT_EQ(map_.FindMapAt(1150, 2150, 10000, -1), 6);
  // The set's extent has grown to the last row of the third new map, 2000 + 128 + 63.
  EXPECT_EQ(map_.GetSetHeader().max_bottom, 2191);

  // Without a rewrite the area file stays as it was, and the set is marked
  // modified so that the next open reads it instead of the new index cache.
  EXPECT_EQ(ReadFile(set_.area_file()), area_before);
  EXPECT_EQ(Modified(), "1");
  CTebinMap reopened;
  ASSERT_EQ(reopened.OpenProject(set_.ktr()), kMapOk) << reopened.error_text();
  // The appended maps existed only in the first object's memory, so a fresh open finds the old
  // four.
  EXPECT_EQ(reopened.total_maps(), 4);
}

TEST_F(AppendTest, RewriteSavesTheAreaFilesAndTheNextOpenRebuildsTheCache) {
  OpenAndDraw();
  ASSERT_EQ(map_.AppendMaps(NewColumn(), true), kMapOk) << map_.error_text();
  // Sections in the area file count from 1, so map 6 is MAP7.
  EXPECT_NE(ReadFile(set_.area_file()).find("[MAP7]\r\n2\\n2.bmp "), std::string::npos);
  EXPECT_EQ(Modified(), "1");
  for (int pass = 0; pass < 2; ++pass) {  // parsed, then from the rebuilt cache
    CTebinMap reopened;
    ASSERT_EQ(reopened.OpenProject(set_.ktr()), kMapOk) << reopened.error_text();
    EXPECT_EQ(reopened.total_maps(), 7);
    EXPECT_EQ(reopened.map_name(5), "2\\n1.bmp");
    EXPECT_EQ(reopened.pixel_box(5), map_.pixel_box(5));
    EXPECT_EQ(reopened.geo_rect(6), map_.geo_rect(6));
    // An open that parses the area files rebuilds the cache and clears the mark, and this is what
    // lets the second pass use the cache.
    EXPECT_EQ(Modified(), "0");
  }
}

TEST_F(AppendTest, AFailedRewriteLeavesTheOldAreaFileAndNoStaleCache) {
  AreaWriteFailsEnv env;
  set_.Write();
  // A map object of its own, because map_ works on the default file system, where the rename would
  // succeed.
  CTebinMap map(&env);
  ASSERT_EQ(map.OpenProject(set_.ktr()), kMapOk) << map.error_text();
  const std::string area_before = ReadFile(set_.area_file());
  EXPECT_EQ(map.AppendMaps(NewColumn(), true), kMapAreaFileError);
  EXPECT_EQ(ReadFile(set_.area_file()), area_before);
  // The mark is in the set file although the area file could not be replaced. The next open
  // therefore parses the old area file and does not rely on the cache.
  EXPECT_EQ(Modified(), "1");
  CTebinMap reopened;
  ASSERT_EQ(reopened.OpenProject(set_.ktr()), kMapOk) << reopened.error_text();
  EXPECT_EQ(reopened.total_maps(), 4);
}

// Without the "Modified" mark a later open would trust an index cache that
// no longer matches the tables: the append is refused before anything changes.
TEST_F(AppendTest, AFailedModifiedMarkRefusesTheAppendWithNothingChanged) {
  set_.Write();
  testing::FaultEnv env;
  CTebinMap map(&env);
  ASSERT_EQ(map.OpenProject(set_.ktr()), kMapOk) << map.error_text();
  ASSERT_EQ(Modified(), "0");
  const std::string set_before = ReadFile(set_.ktr());
  const std::string area_before = ReadFile(set_.area_file());
  // The faults start after the set is open, so they hit just the appends.
  env.FailFrom(1);
  // The mark is needed with and without a rewrite, so both must be refused.
  for (const bool rewrite : {false, true}) {
    EXPECT_EQ(map.AppendMaps(NewColumn(), rewrite), kMapFileNotFound) << rewrite;
    EXPECT_FALSE(map.error_text().empty());
    EXPECT_EQ(map.total_maps(), 4);
    EXPECT_EQ(map.areas()[0].map_count, 4);
    EXPECT_EQ(ReadFile(set_.ktr()), set_before);
    EXPECT_EQ(ReadFile(set_.area_file()), area_before);
  }
  // The same map object is used again: the refusals must have left it fit for a normal append.
  env.Heal();
  ASSERT_EQ(map.AppendMaps(NewColumn(), false), kMapOk) << map.error_text();
  EXPECT_EQ(map.total_maps(), 7);
  EXPECT_EQ(Modified(), "1");
}

TEST_F(AppendTest, InvalidDescriptorsAreRefusedWithNothingChanged) {
  OpenAndDraw();
  const std::string area_before = ReadFile(set_.area_file());
  struct Case {
    const char* what;
    // Each function changes a valid descriptor in one respect, so a refusal has a single possible
    // cause.
    void (*spoil)(AppendedMap*);
  };
  const Case cases[] = {
      {"no such area", [](AppendedMap* m) { m->area = 3; }},
      {"no such projection", [](AppendedMap* m) { m->projection = 5; }},
      {"name too long", [](AppendedMap* m) { m->name = "2\\a_very_long_name.bmp"; }},
      {"empty name", [](AppendedMap* m) { m->name.clear(); }},
      {"inverted box", [](AppendedMap* m) { std::swap(m->box.left, m->box.right); }},
      {"negative width", [](AppendedMap* m) { m->width = -1; }},
      {"scale 0", [](AppendedMap* m) { m->scale = 0; }},
  };
  for (const Case& c : cases) {
    std::vector<AppendedMap> maps = NewColumn();
    // The last of three descriptors is spoilt. If each map were checked just before it was added,
    // the first two would already be in the tables, so the whole list has to be checked first.
    c.spoil(&maps[2]);
    EXPECT_EQ(map_.AppendMaps(std::move(maps), true), kMapBadData) << c.what;
    EXPECT_FALSE(map_.error_text().empty()) << c.what;
  }
  // More maps than the 16-bit map numbers hold.
  EXPECT_EQ(map_.AppendMaps(std::vector<AppendedMap>(65531), false), kMapBadData);
  // More than 30 changes of scale in map order.
  std::vector<AppendedMap> alternating;
  // The 30 new maps have 29 changes of scale among themselves. The change from the old base-scale
  // maps to map 3, and the one where the new maps join on, take the total past 30.
  for (int k = 0; k < 30; ++k) {
    AppendedMap m = NewColumn()[1];
    m.scale = k % 2 ? 10000 : 20000;
    alternating.push_back(std::move(m));
  }
  EXPECT_EQ(map_.AppendMaps(std::move(alternating), false), kMapBadData);

  EXPECT_EQ(map_.total_maps(), 4);
  EXPECT_EQ(map_.areas()[0].map_count, 4);
  // A refusal must not drop cached images either.
  EXPECT_TRUE(map_.IsCached(2));
  EXPECT_EQ(Modified(), "0");
  EXPECT_EQ(ReadFile(set_.area_file()), area_before);
  CTebinMap closed;
  // A map object with no open project refuses the append as well.
  EXPECT_EQ(closed.AppendMaps(NewColumn(), false), kMapBadData);
}

TEST_F(ProductionTest, MoveMapsShiftsEveryGeographicBoxByTruncatedOffsets) {
  Open();
  std::vector<GeoRect> before;
  for (int i = 0; i < map_.total_maps(); ++i) before.push_back(map_.geo_rect(i));
  const MapSetHeader h = map_.GetSetHeader();
  // Offsets are cut towards zero: 1.9 becomes 1 and -2.7 becomes -2, where rounding down would
  // give -3.
  ASSERT_EQ(map_.MoveMaps(1.9, -2.7), kMapOk);
  for (int i = 0; i < map_.total_maps(); ++i) {
    const GeoRect& b = before[static_cast<size_t>(i)];
    EXPECT_EQ(map_.geo_rect(i), (GeoRect{b.west + 1, b.north - 2, b.east + 1, b.south - 2})) << i;
  }
  // The set's north-west corner has to move with the maps, or it would no longer agree with their
  // boxes.
  EXPECT_EQ(map_.GetSetHeader().nw_lon, h.nw_lon + 1);
  EXPECT_EQ(map_.GetSetHeader().nw_lat, h.nw_lat - 2);
  // Only the geographic position moves; the pixel boxes stay.
  EXPECT_EQ(map_.pixel_box(0), (PixelBox{1000, 2000, 1063, 2063}));

  // Offsets that leave the 32-bit range change nothing.
  for (double dx : {2147000000.0, 3e9, std::numeric_limits<double>::quiet_NaN(),
                    std::numeric_limits<double>::infinity()}) {
    // The first offset fits in 32 bits but leaves just 483647 up to the maximum, so it is the sum
    // with a coordinate that overflows. The others cannot be converted to a 32-bit integer at all.
    // Each is tried on both axes.
    EXPECT_EQ(map_.MoveMaps(dx, 0), kMapBadData) << dx;
    EXPECT_EQ(map_.MoveMaps(0, dx), kMapBadData) << dx;
  }
  // The box still shows the first move alone, so no part of a refused one was applied.
  EXPECT_EQ(map_.geo_rect(0), (GeoRect{before[0].west + 1, before[0].north - 2, before[0].east + 1, before[0].south - 2}));
  EXPECT_EQ(map_.GetSetHeader().nw_lon, h.nw_lon + 1);
}

TEST_F(ProductionTest, MovedMapsSaveThroughTheAreaFilesNeverAStaleCache) {
  AreaWriteFailsEnv env;
  set_.Write();
  CTebinMap map(&env);
  ASSERT_EQ(map.OpenProject(set_.ktr()), kMapOk) << map.error_text();
  ASSERT_EQ(ReadProfileString(set_.ktr(), "FLAGS", "Modified"), "0");
  const std::string area_before = ReadFile(set_.area_file());
  ASSERT_EQ(map.MoveMaps(500, 0), kMapOk);
  // MoveMaps changes the tables in memory; it is SaveAreas that writes, and here its rename fails.
  EXPECT_EQ(map.SaveAreas(), kMapAreaFileError);
  EXPECT_EQ(ReadFile(set_.area_file()), area_before);
  EXPECT_EQ(ReadProfileString(set_.ktr(), "FLAGS", "Modified"), "1");

  // Saved on a sound disk, the moved boxes are what the next open reads.
  ASSERT_EQ(map_.OpenProject(set_.ktr()), kMapOk);
  // map_ was opened from the unchanged files, so this move starts from the original boxes and not
  // from those of the failed save.
  ASSERT_EQ(map_.MoveMaps(500, 0), kMapOk);
  ASSERT_EQ(map_.SaveAreas(), kMapOk);
  CTebinMap reopened;
  ASSERT_EQ(reopened.OpenProject(set_.ktr()), kMapOk) << reopened.error_text();
  EXPECT_EQ(reopened.geo_rect(2), map_.geo_rect(2));
}

TEST_F(ProductionTest, RestoreAreaPaletteTakesTheColoursOfTheReferenceImage) {
  Palette edited = testing::TestPalette();
  edited[1] = {1, 2, 3, 0};
  edited[5] = {9, 9, 9, 0};
  // The area file gets a palette that differs from its images in entries 1 and 5, which gives the
  // restore something to put right.
  set_.area().palette = edited;
  Open();
  ASSERT_EQ(map_.areas()[0].palette[1].red, 1);  // the area file's (edited) palette

  // The set has one area, number 0, so 1 and -1 lie just outside the range on either side.
  EXPECT_EQ(map_.RestoreAreaPalette(1), kMapBadData);
  EXPECT_EQ(map_.RestoreAreaPalette(-1), kMapBadData);

  // The reference image missing: an error, and the palette stays.
  const std::string image = set_.folder() + "cartine/0/a.bmp";
  const std::string bytes = ReadFile(image);
  ASSERT_TRUE(Env::Default()->RemoveFile(image));
  EXPECT_EQ(map_.RestoreAreaPalette(0), kMapImageMissing);
  // The error also leaves behind the number of the map whose image was not found.
  EXPECT_EQ(map_.missing_map(), 0);
  EXPECT_EQ(map_.areas()[0].palette[1].red, 1);

  WriteFile(image, bytes);
  ASSERT_EQ(map_.RestoreAreaPalette(0), kMapOk) << map_.error_text();
  const Palette original = testing::TestPalette();
  const Palette& restored = map_.areas()[0].palette;
  ASSERT_GE(restored.size(), 8u);
  // These eight entries take in both edited ones and some that should be unchanged.
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(restored[i].red, original[i].red) << i;
    EXPECT_EQ(restored[i].green, original[i].green) << i;
    EXPECT_EQ(restored[i].blue, original[i].blue) << i;
  }
}

}  // namespace
}  // namespace tebin
