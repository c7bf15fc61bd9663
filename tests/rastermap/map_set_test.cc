// Opening map sets: the map-set file, area files, extents, the area grid and
// the index cache.
#include <gtest/gtest.h>

#include "rastermap/map/area_file.h"
#include "rastermap/map/tebin_map.h"
#include "tests/rastermap/map_fixture.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::TestMapSet;
using testing::WriteFile;

// Map tables as a caller sees them, for comparing two opens.
struct Snapshot {
  MapSetHeader header;
  std::vector<MapRecord> records;
  std::vector<std::string> names;
  std::vector<PixelBox> boxes;
  std::vector<GeoRect> geos;
  std::vector<uint32_t> scales;
  std::vector<std::vector<uint16_t>> grids;
  std::vector<uint32_t> scale_list;
};

Snapshot Take(const CTebinMap& m) {
  Snapshot s;
  s.header = m.GetSetHeader();
  for (int i = 0; i < m.total_maps(); ++i) {
    s.records.push_back(m.map_record(i));
    s.names.push_back(m.map_name(i));
    s.boxes.push_back(m.pixel_box(i));
    s.geos.push_back(m.geo_rect(i));
    s.scales.push_back(m.map_scale(i));
  }
  for (const MapArea& a : m.areas()) s.grids.push_back(a.grid);
  s.scale_list = m.scales();
  return s;
}

void ExpectSame(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.header, b.header);
  EXPECT_EQ(a.records, b.records);
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.boxes, b.boxes);
  EXPECT_EQ(a.geos, b.geos);
  EXPECT_EQ(a.scales, b.scales);
  EXPECT_EQ(a.grids, b.grids);
  EXPECT_EQ(a.scale_list, b.scale_list);
}

AreaFileEntry Entry(int number, const std::string& name, PixelBox box, uint32_t scale, int16_t w, int16_t h) {
  AreaFileEntry e;
  e.number = number;
  e.name = name;
  e.box = box;
  e.geo = testing::TestGeoRect(box);
  e.scale = scale;
  e.width = w;
  e.height = h;
  return e;
}

// A set folder with area files given as text.
class AreaSet {
 public:
  void AddArea(const std::string& name, const std::string& text) {
    WriteFile(dir_.File(name), text);
    ini_.SetString("AREAS", "Area" + std::to_string(++areas_), name);
  }
  void Set(const std::string& s, const std::string& k, const std::string& v) { ini_.SetString(s, k, v); }
  std::string Write() {
    IniFile out(dir_.File("set.ktr"));
    out.Parse(ini_.Render());
    EXPECT_TRUE(out.Save());
    return dir_.File("set.ktr");
  }
  TempDir& dir() { return dir_; }

 private:
  TempDir dir_;
  IniFile ini_;
  int areas_ = 0;
};

AreaFileContent LinearArea(std::vector<AreaFileEntry> entries) {
  AreaFileContent c;
  c.entries = std::move(entries);
  c.entries[0].has_projection = true;
  c.entries[0].projection.type = kProjLinear;
  return c;
}

TEST(MapSetTest, OpensGeneratedSetWithExtentsScalesAndGrid) {
  TestMapSet set;
  set.Write();
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk) << map.error_text();
  const MapSetHeader& h = map.GetSetHeader();
  EXPECT_EQ(h.total_maps, 4);
  EXPECT_EQ(h.area_count, 1);
  EXPECT_EQ(h.west, testing::kTestWest);
  EXPECT_EQ(h.north, testing::kTestNorth);
  EXPECT_EQ(h.nw_lon, testing::kTestWest);
  EXPECT_EQ(h.origin_x, 1000);
  EXPECT_EQ(h.origin_y, 2000);
  EXPECT_EQ(h.max_right, 1127);
  EXPECT_EQ(h.max_bottom, 2127);
  EXPECT_EQ(h.pixel_width, 128);
  EXPECT_DOUBLE_EQ(h.ratio_x, 100.0);
  EXPECT_DOUBLE_EQ(h.ratio_y, 80.0);
  EXPECT_EQ(map.scales(), (std::vector<uint32_t>{10000, 20000}));
  EXPECT_EQ(h.scale_count, 2);
  EXPECT_TRUE(map.uniform_size());
  ASSERT_EQ(map.areas().size(), 1u);
  const MapArea& a = map.areas()[0];
  EXPECT_EQ(a.columns, 2);
  EXPECT_EQ(a.rows, 2);
  EXPECT_EQ(a.min_scale, 10000);
  EXPECT_EQ(a.max_scale, 20000);
  EXPECT_EQ(a.palette.size(), 256u);
  EXPECT_EQ(map.map_record(1).format, kFormatRaster);
  // Opening marks the set as not modified and writes the cache beside it.
  EXPECT_EQ(ReadProfileString(set.ktr(), "FLAGS", "Modified"), "0");
  EXPECT_TRUE(Env::Default()->FileExists(set.folder() + "test.map"));
  EXPECT_EQ(map.cache_budget(), 1000u * 1024);
}

TEST(MapSetTest, IndexCacheRoundTripsAndIsUsedWhileNotModified) {
  TestMapSet set;
  set.Write();
  CTebinMap first;
  ASSERT_EQ(first.OpenProject(set.ktr()), kMapOk);
  const Snapshot before = Take(first);
  // Without the area file only the cache can give the tables back.
  ASSERT_TRUE(Env::Default()->RemoveFile(set.area_file()));
  CTebinMap second;
  ASSERT_EQ(second.OpenProject(set.ktr()), kMapOk) << second.error_text();
  ExpectSame(before, Take(second));
  EXPECT_TRUE(second.areas()[0].palette.empty());  // the palette lives in the area file
}

TEST(MapSetTest, EarlierCacheFormWithoutMagicBlockIsRead) {
  TestMapSet set;
  set.Write();
  CTebinMap first;
  ASSERT_EQ(first.OpenProject(set.ktr()), kMapOk);
  const std::string cache = set.folder() + "test.map";
  std::string bytes = ReadFile(cache);
  ASSERT_EQ(bytes.substr(0, 6), "map4.0");
  WriteFile(cache, bytes.substr(22));
  ASSERT_TRUE(Env::Default()->RemoveFile(set.area_file()));
  CTebinMap second;
  ASSERT_EQ(second.OpenProject(set.ktr()), kMapOk) << second.error_text();
  ExpectSame(Take(first), Take(second));
}

TEST(MapSetTest, DamagedCacheFallsBackToTheAreaFiles) {
  struct Damage {
    const char* what;
    void (*apply)(std::string*);
  };
  const Damage cases[] = {
      {"cut short", [](std::string* b) { b->resize(b->size() - 50); }},
      {"total maps huge", [](std::string* b) { (*b)[22 + 184] = '\xff'; (*b)[22 + 185] = '\x7f'; }},
      {"area count zero", [](std::string* b) { (*b)[22 + 204] = 0; (*b)[22 + 205] = 0; }},
      {"grid word count past the file",
       [](std::string* b) { (*b)[22 + 216 + 370 + 310 + 3] = '\x40'; }},
      {"grid list offset out of range",
       [](std::string* b) {
         const size_t grid = 22 + 216 + 370 + 380;
         (*b)[grid] = '\xff';
         (*b)[grid + 1] = '\x00';
       }},
      {"trailing garbage", [](std::string* b) { b->append("xx"); }},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    TestMapSet set;
    set.Write();
    CTebinMap first;
    ASSERT_EQ(first.OpenProject(set.ktr()), kMapOk);
    const Snapshot good = Take(first);
    const std::string cache = set.folder() + "test.map";
    std::string bytes = ReadFile(cache);
    d.apply(&bytes);
    WriteFile(cache, bytes);
    CTebinMap second;
    ASSERT_EQ(second.OpenProject(set.ktr()), kMapOk) << second.error_text();
    ExpectSame(good, Take(second));
    // The rebuilt cache is whole again.
    CTebinMap third;
    ASSERT_TRUE(Env::Default()->RemoveFile(set.area_file()));
    ASSERT_EQ(third.OpenProject(set.ktr()), kMapOk) << third.error_text();
    ExpectSame(good, Take(third));
  }
}

TEST(MapSetTest, MissingAreasOrMapsGiveFileNotFound) {
  {
    AreaSet s;
    s.Set("FLAGS", "Modified", "1");
    CTebinMap map;
    EXPECT_EQ(map.OpenProject(s.Write()), kMapFileNotFound);
    EXPECT_EQ(map.error_text(), "File non trovato");
    EXPECT_EQ(map.last_error(), 0);
  }
  {
    AreaSet s;
    s.Set("AREAS", "Area1", "missing.are");
    CTebinMap map;
    const std::string ktr = s.Write();
    EXPECT_EQ(map.OpenProject(ktr), kMapFileNotFound);
    // The missing file is named.
    EXPECT_EQ(map.error_text(), "File non trovato!\n" + ktr.substr(0, ktr.rfind('/') + 1) + "missing.are");
  }
  {
    CTebinMap map;
    TempDir dir;
    EXPECT_EQ(map.OpenProject(dir.File("none.ktr")), kMapFileNotFound);
  }
}

TEST(MapSetTest, AreaFileErrorsGiveTheirCodesAndTexts) {
  const std::string head = "[KESTRIN]\r\nVersion = 1.1\r\ntotalMaps = 1\r\ndisk = Disk1\r\nmaxScaleToDraw = 0\r\n";
  const std::string entry = "[MAP1]\r\na.bmp 10.00.00.000 45.00.00.000 10.00.01.000 44.59.59.000 0 0 63 63 10000 64 64\r\n";
  struct Case {
    const char* name;
    std::string text;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"no projection", head + entry, kMapNoProjection,
       "of file \"", },
      {"unknown projection", head + entry + "projection = Mercator\r\n", kMapBadProjection,
       "Type of projection not recognized."},
      {"name too long",
       head + "[MAP1]\r\nabcdefghijklmnopqrst.bmp 10.00.00.000 45.00.00.000 10.00.01.000 44.59.59.000 0 0 63 63 "
              "10000 64 64\r\nprojection = U.T.M\r\n",
       kMapBadData, "supera i 19 caratteri"},
      {"entry cut short", head + "[MAP1]\r\na.bmp 10.00.00.000 45.00.00.000\r\n", kMapBadData, "dodici campi"},
      {"missing version", "[KESTRIN]\r\ntotalMaps = 1\r\n", kMapFileNotFound, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaSet s;
    s.AddArea("a.are", c.text);
    CTebinMap map;
    const int r = map.OpenProject(s.Write());
    if (c.code == kMapFileNotFound) {
      EXPECT_NE(r, kMapOk);
      continue;
    }
    EXPECT_EQ(r, c.code);
    if (c.message) {
      EXPECT_NE(map.error_text().find(c.message), std::string::npos) << map.error_text();
    }
  }
  {
    AreaSet s;
    s.AddArea("a.are", head + entry);
    CTebinMap map;
    ASSERT_EQ(map.OpenProject(s.Write()), kMapNoProjection);
    EXPECT_EQ(map.error_text(), "Error on line \"8\" of file \"" + s.dir().File("a.are") +
                                    "\": Type of projection not found.");
  }
}

TEST(MapSetTest, SixthProjectionAndThirtyFirstScaleAreRefused) {
  {
    std::string text = "[KESTRIN]\r\nVersion = 1.1\r\ntotalMaps = 6\r\ndisk = Disk1\r\nmaxScaleToDraw = 0\r\n";
    for (int i = 0; i < 6; ++i) {
      text += "[MAP" + std::to_string(i + 1) + "]\r\nm" + std::to_string(i) +
              ".bmp 10.00.00.000 45.00.00.000 10.00.01.000 44.59.59.000 0 0 63 63 10000 64 64\r\n";
      text += "projection = Lambert\r\ncentralMeridian = 1" + std::to_string(i) +
              ".00.00.000\r\ninferiorStandardParallel = 38.00.00.000\r\nsuperiorStandardParallel = 46.00.00.000\r\n"
              "sferoid = 1.0\r\nxFirstPoint = 0\r\nyFirstPoint = 0\r\nxyFirst = 0,0\r\nxLambRation = 1\r\n"
              "yLambRation = 1\r\n";
    }
    AreaSet s;
    s.AddArea("a.are", text);
    CTebinMap map;
    EXPECT_EQ(map.OpenProject(s.Write()), kMapBadData);
    EXPECT_NE(map.error_text().find("cinque proiezioni diverse"), std::string::npos);
  }
  {
    std::vector<AreaFileEntry> entries;
    for (int i = 0; i < 31; ++i)
      entries.push_back(Entry(i + 1, 'm' + std::to_string(i) + ".bmp", {0, i * 64, 63, i * 64 + 63},
                              10000u + static_cast<uint32_t>(i), 64, 64));
    AreaSet s;
    s.AddArea("a.are", FormatAreaFile(LinearArea(entries)));
    CTebinMap map;
    EXPECT_EQ(map.OpenProject(s.Write()), kMapBadData);
    EXPECT_NE(map.error_text().find("30"), std::string::npos);
  }
}

TEST(MapSetTest, TwoAreaFilesNumberTheirMapsInOrder) {
  std::vector<AreaFileEntry> a, b;
  for (int i = 0; i < 3; ++i) a.push_back(Entry(i + 1, 'a' + std::to_string(i) + ".bmp", {i * 64, 0, i * 64 + 63, 63}, 10000, 64, 64));
  for (int i = 0; i < 4; ++i)
    b.push_back(Entry(i + 4, 'b' + std::to_string(i) + ".bmp", {i * 64, 1000, i * 64 + 63, 1063}, 10000, 64, 64));
  AreaSet s;
  s.AddArea("one.are", FormatAreaFile(LinearArea(a)));
  s.AddArea("two.are", FormatAreaFile(LinearArea(b)));
  s.Set("MEMORY", "SpaceForBitmaps", "500");
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(s.Write()), kMapOk) << map.error_text();
  ASSERT_EQ(map.total_maps(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(map.map_record(i).area, i < 3 ? 0 : 1) << i;
  EXPECT_EQ(map.map_name(3), "b0.bmp");
  EXPECT_EQ(map.cache_budget(), 512000u);
  // Both areas name U.T.M: they share the first entry.
  EXPECT_EQ(map.map_record(5).projection, 0);
  EXPECT_EQ(map.projections()[1].type, kProjEmpty);
}

TEST(MapSetTest, AbsentMemoryKeyGivesTheDefaultBudget) {
  TestMapSet set;
  set.Write();
  IniFile ini(set.ktr());
  ASSERT_TRUE(ini.Load());
  ini.DeleteKey("MEMORY", "SpaceForBitmaps");
  ASSERT_TRUE(ini.Save());
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk);
  EXPECT_EQ(map.cache_budget(), 2048000u);
}

TEST(MapSetTest, KeyedFormSharesTheProjectionOfTheFirstMap) {
  const std::string text =
      "[KESTRIN]\r\nVersion = 1.0\r\ntotalMaps = 2\r\ndisk = Disk1\r\nmaxScaleToDraw = 7\r\n"
      "[MAP1]\r\nmap = a.tvc\r\nlon1 = 10.00.00.000\r\nlat1 = 45.00.00.000\r\nlon2 = 10.00.06.399\r\n"
      "lat2 = 44.59.54.881\r\nLeftPosition = 0\r\nUpPosition = 0\r\nRightPosition = 63\r\nBottomPosition = 63\r\n"
      "scale = 10000\r\nbitmapWidth = 64\r\nbitmapHeight = 64\r\nprojection = U.T.M\r\n"
      "[MAP2]\r\nmap   =   b.bmp\r\nlon1 = 10.00.06.400\r\nlat1 = 45.00.00.000\r\nlon2 = 10.00.12.799\r\n"
      "lat2 = 44.59.54.881\r\nLeftPosition = 64\r\nUpPosition = 0\r\nRightPosition = 127\r\nBottomPosition = 63\r\n"
      "scale = 10000\r\nbitmapWidth = 64\r\nbitmapHeight = 64\r\n";
  AreaSet s;
  s.AddArea("k.are", text);
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(s.Write()), kMapOk) << map.error_text();
  EXPECT_EQ(map.map_record(0).projection, map.map_record(1).projection);
  EXPECT_EQ(map.map_name(1), "b.bmp");
  EXPECT_EQ(map.map_record(0).format, kFormatRaster);  // the keyed form is always raster
  EXPECT_EQ(map.areas()[0].max_scale_to_draw, 7u);
  EXPECT_TRUE(map.areas()[0].palette.empty());
}

TEST(MapSetTest, OneLineEntriesTakeTheFormatFromTheFileExtension) {
  std::vector<AreaFileEntry> e{Entry(1, "0\\t.tvc", {0, 0, 63, 63}, 10000, 64, 64),
                               Entry(2, "v1.5\\x.bmp", {64, 0, 127, 63}, 10000, 64, 64),
                               Entry(3, "0\\U.TVC", {128, 0, 191, 63}, 10000, 64, 64)};
  AreaSet s;
  s.AddArea("a.are", FormatAreaFile(LinearArea(e)));
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(s.Write()), kMapOk) << map.error_text();
  EXPECT_EQ(map.map_record(0).format, kFormatVectorTile);
  EXPECT_EQ(map.map_record(1).format, kFormatRaster);
  EXPECT_EQ(map.map_record(2).format, kFormatVectorTile);
}

TEST(MapSetTest, LambertBlocksWithTheSameShapeShareAnEntry) {
  AreaFileContent one, two;
  one.entries = {Entry(1, "a.bmp", {0, 0, 63, 63}, 10000, 64, 64)};
  two.entries = {Entry(2, "b.bmp", {64, 0, 127, 63}, 10000, 64, 64)};
  ProjectionParams p;
  p.type = kProjLambert;
  p.central_meridian = proj::GeoToRad(12 * 3600000);
  p.lower_parallel = proj::GeoToRad(38 * 3600000);
  p.upper_parallel = proj::GeoToRad(46 * 3600000);
  p.k = 1;
  p.x_ratio = p.y_ratio = 5e10;
  for (AreaFileContent* c : {&one, &two}) {
    c->entries[0].has_projection = true;
    c->entries[0].projection = p;
  }
  two.entries[0].projection.x_first = 123;  // not part of the shape: the first entry's value stays
  AreaSet s;
  s.AddArea("one.are", FormatAreaFile(one));
  s.AddArea("two.are", FormatAreaFile(two));
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(s.Write()), kMapOk) << map.error_text();
  EXPECT_EQ(map.map_record(0).projection, 0);
  EXPECT_EQ(map.map_record(1).projection, 0);
  EXPECT_EQ(map.projections()[0].x_first, 0);
  EXPECT_EQ(map.projections()[1].type, kProjEmpty);
}

TEST(MapSetTest, DerivedFilesFollowTheSetFileNameNotTheFirstDotOfThePath) {
  TempDir dir;
  ASSERT_TRUE(Env::Default()->CreateDir(dir.File("sets.v2/data.d")));
  const std::string folder = dir.File("sets.v2/data.d/");
  WriteFile(folder + "a.are", FormatAreaFile(LinearArea({Entry(1, "a.bmp", {0, 0, 63, 63}, 10000, 64, 64)})));
  WriteFile(folder + "my.set.ktr", "[AREAS]\r\nArea1=a.are\r\n");
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(folder + "my.set.ktr"), kMapOk) << map.error_text();
  EXPECT_EQ(map.index_cache_path(), folder + "my.set.map");
  EXPECT_TRUE(Env::Default()->FileExists(folder + "my.set.map"));
  EXPECT_EQ(map.CompensationPath(false), folder + "my.set.cmp");
  EXPECT_EQ(map.CompensationPath(true), folder + "my.set.cm1");
}

TEST(MapSetTest, LongSetPathIsKeptWholeAndCachedBounded) {
  TempDir dir;
  const std::string folder = dir.File(std::string(80, 'f') + "/");
  ASSERT_TRUE(Env::Default()->CreateDir(folder));
  WriteFile(folder + "a.are", FormatAreaFile(LinearArea({Entry(1, "a.bmp", {0, 0, 63, 63}, 10000, 64, 64)})));
  WriteFile(folder + "s.ktr", "[AREAS]\r\nArea1=a.are\r\n");
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(folder + "s.ktr"), kMapOk);
  EXPECT_EQ(map.project_path(), folder + "s.ktr");
  // Reopened from the cache, the whole path is still the object's.
  ASSERT_TRUE(Env::Default()->RemoveFile(folder + "a.are"));
  CTebinMap again;
  ASSERT_EQ(again.OpenProject(folder + "s.ktr"), kMapOk) << again.error_text();
  EXPECT_EQ(again.project_path(), folder + "s.ktr");
}

TEST(MapSetTest, OverlongAreaNameIsRefused) {
  AreaSet s;
  s.AddArea("a_very_long_area_name.are", "");
  CTebinMap map;
  EXPECT_EQ(map.OpenProject(s.Write()), kMapBadData);
  EXPECT_NE(map.error_text().find("a_very_long_area_name.are"), std::string::npos);
}

TEST(MapSetTest, DiskFoldersWithDriveLettersAreLookedUpBelowTheSetFolder) {
  TestMapSet set;
  set.SetKtrValue("DISKS", "Disk1", "D:\\CARTINE");
  set.SetKtrValue("PATHS", "Path1", "E:\\Extra");
  set.Write();
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk);
  EXPECT_EQ(map.areas()[0].tile_folder, set.folder() + "cartine/");  // found without regard to case
  EXPECT_EQ(map.areas()[0].tile_folder_source, "D:\\CARTINE");
  ASSERT_EQ(map.image_folders().size(), 1u);
  EXPECT_EQ(map.image_folders()[0], set.folder() + "Extra/");
}

TEST(MapSetTest, WrittenAreaFilesReadBackTheSameMaps) {
  TestMapSet set;
  set.Write();
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk);
  const Snapshot before = Take(map);
  TempDir out;
  ASSERT_EQ(map.SaveAreas(out.path()), kMapOk);
  const std::string text = ReadFile(out.File("test.are"));
  EXPECT_NE(text.find("totalMaps = 4\r\ndisk = Disk1\r\n"), std::string::npos);
  EXPECT_EQ(ReadProfileString(set.ktr(), "FLAGS", "Modified"), "1");
  // Read back through a fresh open of the rewritten file.
  WriteFile(set.area_file(), text);
  CTebinMap again;
  ASSERT_EQ(again.OpenProject(set.ktr()), kMapOk) << again.error_text();
  ExpectSame(before, Take(again));
  EXPECT_EQ(again.areas()[0].palette, testing::TestPalette());
}

TEST(MapSetTest, AreaWriterCountsTheEntriesItWritesAndKeepsEachAreasDisk) {
  std::vector<AreaFileEntry> a{Entry(1, "a.bmp", {0, 0, 63, 63}, 10000, 64, 64),
                               Entry(2, "ground.teb", {64, 0, 127, 63}, 10000, 64, 64),
                               Entry(3, "empty.bmp", {128, 0, 191, 63}, 10000, 0, 0)};
  std::vector<AreaFileEntry> b{Entry(4, "b.bmp", {0, 1000, 63, 1063}, 10000, 64, 64)};
  AreaFileContent one = LinearArea(a), two = LinearArea(b);
  two.disk = 3;
  AreaSet s;
  s.AddArea("one.are", FormatAreaFile(one));
  s.AddArea("two.are", FormatAreaFile(two));
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(s.Write()), kMapOk) << map.error_text();
  ASSERT_EQ(map.SaveAreas(), kMapOk);
  const std::string t1 = ReadFile(s.dir().File("one.are"));
  const std::string t2 = ReadFile(s.dir().File("two.are"));
  EXPECT_NE(t1.find("totalMaps = 1\r\ndisk = Disk1\r\n"), std::string::npos) << t1;
  EXPECT_EQ(t1.find("ground.teb"), std::string::npos);
  EXPECT_NE(t2.find("totalMaps = 1\r\ndisk = Disk3\r\n"), std::string::npos) << t2;
  CTebinMap again;
  ASSERT_EQ(again.OpenProject(s.dir().File("set.ktr")), kMapOk) << again.error_text();
  EXPECT_EQ(again.total_maps(), 2);
}

// ---- Area grid ---------------------------------------------------------------

TEST(MapGridTest, GridCellsFollowMapZeroAndTheHundredCellLimit) {
  {
    // Map 0 is 500 x 400 units; the area 1500 x 800: 3 x 2 cells.
    std::vector<AreaFileEntry> e{Entry(1, "a.bmp", {0, 0, 499, 399}, 10000, 500, 400),
                                 Entry(2, "b.bmp", {500, 0, 1499, 399}, 10000, 1000, 400),
                                 Entry(3, "c.bmp", {0, 400, 1499, 799}, 10000, 1500, 400)};
    AreaSet s;
    s.AddArea("a.are", FormatAreaFile(LinearArea(e)));
    CTebinMap map;
    ASSERT_EQ(map.OpenProject(s.Write()), kMapOk) << map.error_text();
    EXPECT_EQ(map.areas()[0].columns, 3);
    EXPECT_EQ(map.areas()[0].rows, 2);
  }
  {
    // 60000 wide with 100-unit cells: 100 columns of 600.
    std::vector<AreaFileEntry> e{Entry(1, "a.bmp", {0, 0, 99, 99}, 10000, 100, 100),
                                 Entry(2, "b.bmp", {100, 0, 59999, 99}, 100000, 5990, 10)};
    AreaSet s;
    s.AddArea("a.are", FormatAreaFile(LinearArea(e)));
    CTebinMap map;
    ASSERT_EQ(map.OpenProject(s.Write()), kMapOk) << map.error_text();
    EXPECT_EQ(map.areas()[0].columns, 100);
    EXPECT_EQ(map.areas()[0].cell_width, 600);
    EXPECT_EQ(map.areas()[0].rows, 1);
  }
}

TEST(MapGridTest, StraddlingMapIsListedInBothCellsAndNearestScaleWins) {
  std::vector<AreaFileEntry> e{Entry(1, "a.bmp", {0, 0, 99, 99}, 10000, 100, 100),
                               Entry(2, "b.bmp", {100, 0, 199, 99}, 10000, 100, 100),
                               Entry(3, "c.bmp", {50, 0, 149, 99}, 20000, 50, 50)};
  AreaSet s;
  s.AddArea("a.are", FormatAreaFile(LinearArea(e)));
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(s.Write()), kMapOk) << map.error_text();
  const MapArea& a = map.areas()[0];
  ASSERT_EQ(a.columns, 2);
  // Cell 0: maps 0 and 2; cell 1: maps 1 and 2.
  auto list = [&](int cell) {
    const uint32_t off = a.grid[2 * cell] | (a.grid[2 * cell + 1] << 16);
    return std::vector<uint16_t>(a.grid.begin() + off + 1, a.grid.begin() + off + 1 + a.grid[off]);
  };
  EXPECT_EQ(list(0), (std::vector<uint16_t>{0, 2}));
  EXPECT_EQ(list(1), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(map.FindMapAt(60, 10, 18000, -1), 2);
  EXPECT_EQ(map.FindMapAt(60, 10, 12000, -1), 0);
  EXPECT_EQ(map.FindMapAt(160, 10, 18000, -1), 1);  // outside map 2
  const MapLocation loc = map.LocateInMap({70, 30}, 20000);
  EXPECT_EQ(loc.map, 2);
  EXPECT_EQ(loc.offset, (MapPoint{10, 15}));
}

TEST(MapGridTest, FindAreaPrefersTheAreaWhoseScalesHoldTheZoom) {
  std::vector<AreaFileEntry> a{Entry(1, "a.bmp", {0, 0, 99, 99}, 10000, 100, 100)};
  std::vector<AreaFileEntry> b{Entry(2, "b.bmp", {0, 0, 99, 99}, 50000, 20, 20)};
  std::vector<AreaFileEntry> c{Entry(3, "c.bmp", {200, 0, 299, 99}, 10000, 100, 100)};
  AreaSet s;
  s.AddArea("one.are", FormatAreaFile(LinearArea(a)));
  s.AddArea("two.are", FormatAreaFile(LinearArea(b)));
  s.AddArea("three.are", FormatAreaFile(LinearArea(c)));
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(s.Write()), kMapOk) << map.error_text();
  EXPECT_EQ(map.FindAreaAt(250, 10, 50000), 2);
  EXPECT_EQ(map.FindAreaAt(10, 10, 50000), 1);   // the first whose scales hold the zoom
  EXPECT_EQ(map.FindAreaAt(10, 10, 10000), 1);   // the area found last keeps the point
  EXPECT_EQ(map.FindAreaAt(150, 10, 10000), -1);
  EXPECT_EQ(map.FindAreaAt(299, 10, 10000), 2);  // on the right edge: the last area holding it there
}

}  // namespace
}  // namespace tebin
