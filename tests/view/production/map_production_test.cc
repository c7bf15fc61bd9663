// The map maker's commands of the view, reached by their ids.
#include <algorithm>
#include <map>

#include "rastermap/map/tebin_map.h"
#include "view/production/map_cutter.h"
#include "view/production/map_production.h"
#include "view/production/tile_conversion.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/ui/messages.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "tests/view/ui/monaco_view.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

class MapProductionTest : public testing::MonacoViewTest {};

TEST_F(MapProductionTest, DrawingModeAndRepositioningFollowTheirCommands) {
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdSimpleDrawing));
  EXPECT_EQ(map_->draw_mode(), DrawMode::kSimple);
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdFastDrawing));
  EXPECT_EQ(map_->draw_mode(), DrawMode::kFast);
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdRepositionMaps));
  EXPECT_TRUE(view_->repositioning());
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdRepositionMaps));
  EXPECT_FALSE(view_->repositioning());
}

TEST_F(MapProductionTest, WorldFilesAreWrittenBesideEveryMapImage) {
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdWorldFiles));
  ASSERT_GT(map_->total_maps(), 0);
  const std::string image =
      JoinPath(map_->areas()[0].tile_folder, FromWindowsPath(map_->map_name(0)));
  std::string world = image;
  world.back() = 'w';
  std::string text;
  ASSERT_TRUE(Env::Default()->ReadFileToString(world, &text)) << world;
  EXPECT_NE(text.find("0.0\r\n0.0\r\n"), std::string::npos);
}

TEST_F(MapProductionTest, TwoPointCalibrationPlacesTheClickedPointsAtTheTypedOnes) {
  MapProduction& production = view_->production();
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdCalibrate));
  TwoPointCalibration& calibration = production.calibration();
  ASSERT_EQ(calibration.state(), TwoPointCalibration::kFirstPoint);
  const MapSetHeader& h = map_->GetSetHeader();
  const MapPoint p1{h.origin_x + (h.max_right - h.origin_x) / 4, h.origin_y + (h.max_bottom - h.origin_y) / 4};
  const MapPoint p2{h.origin_x + (h.max_right - h.origin_x) * 3 / 4, h.origin_y + (h.max_bottom - h.origin_y) * 3 / 4};
  GeoPoint g1, g2;
  map_->MapToGeo(p1.x, p1.y, &g1);
  map_->MapToGeo(p2.x, p2.y, &g2);
  // The typed points lie 2000 units east and 1000 north of where the set
  // puts the clicks now.
  const GeoPoint t1{g1.lon + 2000, g1.lat + 1000};
  const GeoPoint t2{g2.lon + 2000, g2.lat + 1000};

  auto cancel = [] { return std::optional<GeoPoint>(); };
  EXPECT_TRUE(calibration.OnClick(map_.get(), p1, cancel));
  EXPECT_EQ(calibration.state(), TwoPointCalibration::kFirstPoint);  // cancel keeps the state
  EXPECT_TRUE(calibration.OnClick(map_.get(), p1, [&] { return std::optional<GeoPoint>(t1); }));
  EXPECT_EQ(calibration.state(), TwoPointCalibration::kSecondPoint);
  EXPECT_TRUE(calibration.OnClick(map_.get(), p2, [&] { return std::optional<GeoPoint>(t2); })) << map_->error_text();
  EXPECT_EQ(calibration.state(), TwoPointCalibration::kOff);
  GeoPoint after;
  map_->MapToGeo(p1.x, p1.y, &after);
  EXPECT_NEAR(after.lon, t1.lon, 50);
  EXPECT_NEAR(after.lat, t1.lat, 50);
  map_->MapToGeo(p2.x, p2.y, &after);
  EXPECT_NEAR(after.lon, t2.lon, 50);
  EXPECT_NEAR(after.lat, t2.lat, 50);
}

TEST_F(MapProductionTest, CalibrationRefusesCoincidentPointsAndMapMovingEndsIt) {
  MapProduction& production = view_->production();
  TwoPointCalibration& calibration = production.calibration();
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdCalibrate));
  const GeoPoint g{26000000, 157000000};
  auto typed = [&] { return std::optional<GeoPoint>(g); };
  const MapSetHeader& h = map_->GetSetHeader();
  const MapPoint p{h.origin_x + 10, h.origin_y + 10};
  EXPECT_TRUE(calibration.OnClick(map_.get(), p, typed));
  EXPECT_FALSE(calibration.OnClick(map_.get(), p, typed));
  EXPECT_FALSE(map_->error_text().empty());
  EXPECT_EQ(calibration.state(), TwoPointCalibration::kOff);

  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdCalibrate));
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdMoveMaps));
  EXPECT_TRUE(production.moving_maps());
  EXPECT_FALSE(calibration.active());
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdMoveMaps));
  EXPECT_FALSE(production.moving_maps());
}

TEST_F(MapProductionTest, MapMovingKeysMoveTheMapUnderTheMouseAndItsFollowers) {
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdMoveMaps));
  ASSERT_GT(map_->total_maps(), 0);
  const int m = 0;
  const PixelBox before = map_->map_box(m);
  const MapPoint inside{(before.left + before.right) / 2, (before.top + before.bottom) / 2};
  const double zoom = view_->viewport().zoom();
  const int32_t pixel = static_cast<int32_t>(zoom * 0.0001);
  ASSERT_GT(pixel, 0);
  const uint16_t found = map_->FindMapAt(inside.x, inside.y, zoom, -1);
  ASSERT_NE(found, kNoMap);
  const PixelBox start = map_->map_box(found);
  std::vector<PixelBox> others;
  for (int i = 0; i < map_->total_maps(); ++i) others.push_back(map_->map_box(i));

  // Space: counter 1, then 2 after the key; Right moves the map 2 pixels,
  // then one more with the maps at or right of it from its row down.
  view_->production().OnMovingKey(VK_SPACE, inside);
  view_->production().OnMovingKey(VK_RIGHT, inside);
  EXPECT_EQ(map_->map_box(found).left, start.left + 3 * pixel);
  EXPECT_EQ(map_->map_box(found).right, start.right + 3 * pixel);
  for (int i = 0; i < map_->total_maps(); ++i) {
    if (i == found) continue;
    const PixelBox& b = others[static_cast<size_t>(i)];
    const int32_t expected = (b.top >= start.top && b.left >= start.left) ? pixel : 0;
    EXPECT_EQ(map_->map_box(i).left, b.left + expected) << i;
  }
  // Down: the map alone, one pixel, whatever the counter.
  const PixelBox moved = map_->map_box(found);
  view_->production().OnMovingKey(VK_DOWN, MapPoint{moved.left + 1, moved.top + 1});
  EXPECT_EQ(map_->map_box(found).top, moved.top + pixel);
  EXPECT_EQ(map_->map_box(found).left, moved.left);
  EXPECT_EQ(view_->production().moving_maps(), true);
}

// A 2 x 2 cut of the set's top-left corner at the view's scale: four tiles
// named by column and row from the offsets, drawn from the set, appended to
// it; a second cut without overwriting only registers them.
TEST_F(MapProductionTest, CuttingWritesDrawsAndAppendsTheTiles) {
  const MapSetHeader& h = map_->GetSetHeader();
  CutParams params;
  params.folder = map_->set_folder();
  params.offset_x = 3;
  params.offset_y = 7;
  params.width = 100;
  params.height = 80;
  params.scale = 10000;
  const PixelBox area{h.origin_x, h.origin_y, h.origin_x + 150, h.origin_y + 120};
  const CutGrid grid = PlanCut(area, params);
  EXPECT_EQ(grid.columns, 2);
  EXPECT_EQ(grid.rows, 2);
  const int before = map_->total_maps();
  std::vector<std::string> texts;
  const CutResult result = CutMaps(map_.get(), area, params, [&](const std::string& t) {
    texts.push_back(t);
    return true;
  });
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.maps.size(), 4u);
  EXPECT_EQ(map_->total_maps(), before + 4);
  EXPECT_EQ(texts.front(), "E' IN CORSO IL TAGLIO DELLA MAPPA :3_7.teb");
  EXPECT_EQ(result.maps[3].name, "4_8.teb");
  EXPECT_EQ(result.maps[3].width, 50);   // the last column is cut to the area
  EXPECT_EQ(result.maps[3].height, 40);
  std::string bytes;
  ASSERT_TRUE(Env::Default()->ReadFileToString(JoinPath(map_->set_folder(), "3_7.teb"), &bytes));
  EXPECT_GT(bytes.size(), 100u);

  CutParams keep = params;
  keep.structures_only = true;
  const CutResult again = CutMaps(map_.get(), area, keep, nullptr);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.maps.size(), 4u);
  std::string after;
  ASSERT_TRUE(Env::Default()->ReadFileToString(JoinPath(map_->set_folder(), "3_7.teb"), &after));
  EXPECT_EQ(after, bytes);
}

TEST_F(MapProductionTest, CuttingStopsAtAWriteFailureWithoutAppending) {
  const MapSetHeader& h = map_->GetSetHeader();
  CutParams params;
  params.folder = JoinPath(map_->set_folder(), "no/such/folder");
  params.width = 100;
  params.height = 100;
  params.scale = 10000;
  const int before = map_->total_maps();
  const CutResult result = CutMaps(map_.get(), PixelBox{h.origin_x, h.origin_y, h.origin_x + 300, h.origin_y + 100},
                                   params, nullptr);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("IMPOSSIBILE SCRIVERE IL FILE"), std::string::npos) << result.error;
  EXPECT_EQ(map_->total_maps(), before);
}

TEST_F(MapProductionTest, SortingTheTileFolderCopiesGifsBySuffix) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("a_12.gif"), "GIF89a-one");
  testing::WriteFile(dir.File("b_12.GIF"), "GIF89a-two");
  testing::WriteFile(dir.File("c_x.gif"), "GIF89a-three");
  testing::WriteFile(dir.File("plain.gif"), "no suffix");
  testing::WriteFile(dir.File("d_..gif"), "a path, not a suffix");
  testing::WriteFile(dir.File("e_12.bmp"), "not a gif");
  EXPECT_EQ(SortTileFolder(dir.path()), 3);
  EXPECT_EQ(testing::ReadFile(dir.File("12/a_12.gif")), "GIF89a-one");
  EXPECT_TRUE(Env::Default()->FileExists(dir.File("12/b_12.GIF")));
  EXPECT_TRUE(Env::Default()->FileExists(dir.File("x/c_x.gif")));
  EXPECT_FALSE(Env::Default()->FileExists(dir.File("12/e_12.bmp")));
}

// The names of `folder`'s files, sorted.
std::vector<std::string> SortedNames(const std::string& folder) {
  std::vector<std::string> names;
  EXPECT_TRUE(Env::Default()->ListDir(folder, &names)) << folder;
  std::sort(names.begin(), names.end());
  return names;
}

// A 2 x 2 cut whose disk fails at each of its operations in turn (tile
// writes, the "Modified" mark, the index cache, the area file): a failed cut
// says why, a reported one left every file new, every tile is missing or
// whole, the area file is old or new, no scratch file stays and the set
// reopens.
TEST_F(MapProductionTest, ACutOnAFailingDiskLeavesWholeFilesAndSaysSo) {
  const std::string sample = std::string(TEBIN_SOURCE_DIR) + "/samples/monaco/mapset/";
  const char* const kTiles[] = {"0_0.teb", "1_0.teb", "0_1.teb", "1_1.teb"};
  struct Cut {
    CutResult result;
    int maps_before = 0;
    int operations = 0;
  };
  // A fresh copy of the set, opened on a healthy disk, cut with the disk
  // failing at operation `fail_at` (0: none).
  const auto cut = [&](const testing::TempDir& dir, int fail_at) {
    testing::CopyTree(sample, dir.path());
    testing::FaultEnv env;
    CTebinMap map(&env);
    Cut out;
    EXPECT_EQ(map.OpenProject(dir.File("monaco.ktr")), kMapOk) << map.error_text();
    const MapSetHeader& h = map.GetSetHeader();
    out.maps_before = map.total_maps();
    CutParams params;
    params.folder = dir.path();
    params.width = 100;
    params.height = 80;
    params.scale = 10000;
    env.FailAt(fail_at);
    out.result = CutMaps(&map, PixelBox{h.origin_x, h.origin_y, h.origin_x + 150, h.origin_y + 120}, params, nullptr);
    out.operations = env.count();
    return out;
  };

  testing::TempDir clean_dir;
  const Cut clean = cut(clean_dir, 0);
  ASSERT_TRUE(clean.result.ok) << clean.result.error;
  ASSERT_GT(clean.operations, 0);
  std::map<std::string, std::string> new_files;
  for (const char* tile : kTiles) new_files[tile] = testing::ReadFile(clean_dir.File(tile));
  new_files["monaco.are"] = testing::ReadFile(clean_dir.File("monaco.are"));
  const std::string old_area = testing::ReadFile(sample + "monaco.are");
  ASSERT_NE(new_files["monaco.are"], old_area);
  const std::vector<std::string> clean_names = SortedNames(clean_dir.path());

  for (int n = 1; n <= clean.operations; ++n) {
    const std::string at = "operation " + std::to_string(n) + "/" + std::to_string(clean.operations);
    testing::TempDir dir;
    const Cut faulted = cut(dir, n);
    // Only the index cache may fail unreported: the set is marked modified
    // and the next open reads the area file instead.
    EXPECT_EQ(faulted.result.ok, faulted.result.error.empty()) << at;
    for (const char* tile : kTiles) {
      if (Env::Default()->FileExists(dir.File(tile)) || faulted.result.ok) {
        EXPECT_EQ(testing::ReadFile(dir.File(tile)), new_files[tile]) << at << ": a cut tile " << tile;
      }
    }
    const std::string area = testing::ReadFile(dir.File("monaco.are"));
    EXPECT_TRUE(area == old_area || area == new_files["monaco.are"]) << at << ": a cut area file";
    if (faulted.result.ok) {
      EXPECT_EQ(area, new_files["monaco.are"]) << at << ": reported cut";
    }
    for (const std::string& name : SortedNames(dir.path())) {
      EXPECT_TRUE(std::binary_search(clean_names.begin(), clean_names.end(), name)) << at << ": left " << name;
    }
    CTebinMap reopened;
    ASSERT_EQ(reopened.OpenProject(dir.File("monaco.ktr")), kMapOk) << at << ": " << reopened.error_text();
    EXPECT_EQ(reopened.total_maps(), area == old_area ? faulted.maps_before : faulted.maps_before + 4) << at;
  }
}

// Sorting copies each suffixed GIF into its folder, replacing an older copy;
// a disk that fails at any operation leaves each copy missing, old or whole,
// no scratch file, and a count below the full one.
TEST_F(MapProductionTest, SortingOnAFailingDiskLeavesEachCopyOldOrWhole) {
  struct Gif {
    const char* name;
    const char* folder;
    const char* bytes;
  };
  const Gif gifs[] = {{"a_12.gif", "12", "GIF89a-one"}, {"b_12.gif", "12", "GIF89a-two"}, {"c_x.gif", "x", "GIF89a-three"}};
  const std::string older = "GIF89a-an older copy";
  const auto write_old = [&](const testing::TempDir& dir) {
    for (const Gif& g : gifs) testing::WriteFile(dir.File(g.name), g.bytes);
    ASSERT_TRUE(Env::Default()->CreateDir(dir.File("12")));
    testing::WriteFile(dir.File("12/a_12.gif"), older);
  };
  testing::TempDir clean_dir;
  write_old(clean_dir);
  testing::FaultEnv counting;
  ASSERT_EQ(SortTileFolder(clean_dir.path(), &counting), 3);
  ASSERT_GT(counting.count(), 0);

  for (int n = 1; n <= counting.count(); ++n) {
    const std::string at = "operation " + std::to_string(n) + "/" + std::to_string(counting.count());
    testing::TempDir dir;
    write_old(dir);
    testing::FaultEnv env;
    env.FailAt(n);
    const int copied = SortTileFolder(dir.path(), &env);
    EXPECT_LT(copied, 3) << at;
    int whole = 0;
    for (const Gif& g : gifs) {
      const std::string target = dir.File(std::string(g.folder) + "/" + g.name);
      if (!Env::Default()->FileExists(target)) continue;
      const std::string copy = testing::ReadFile(target);
      if (copy == g.bytes) ++whole;
      else EXPECT_EQ(copy, older) << at << ": a cut copy of " << g.name;
    }
    EXPECT_GE(whole, copied) << at;
    for (const char* folder : {"12", "x"}) {
      if (!Env::Default()->IsDirectory(dir.File(folder))) continue;
      for (const std::string& name : SortedNames(dir.File(folder))) {
        const bool sorted = std::any_of(std::begin(gifs), std::end(gifs),
                                        [&](const Gif& g) { return name == g.name && folder == std::string(g.folder); });
        EXPECT_TRUE(sorted) << at << ": left " << folder << "/" << name;
      }
    }
  }
}

TEST_F(MapProductionTest, ConvertingATileToBmpAndBackRenamesTheMapEntry) {
  ASSERT_GT(map_->total_maps(), 0);
  const std::string name = map_->map_name(0);
  std::vector<std::string> questions;
  auto yes = [&](const std::string& q) {
    questions.push_back(q);
    return true;
  };
  ASSERT_TRUE(ConvertMapTile(map_.get(), 0, yes)) << map_->error_text();
  const std::string first = map_->map_name(0);
  EXPECT_NE(first, name);
  EXPECT_EQ(questions.back(), "Creazione di " + first + "?");
  EXPECT_TRUE(Env::Default()->FileExists(JoinPath(map_->set_folder() + "cartine", FromWindowsPath(first))));
  ASSERT_TRUE(ConvertMapTile(map_.get(), 0, yes));
  EXPECT_NE(map_->map_name(0), first);
  // Declining writes nothing and keeps the name.
  const std::string kept = map_->map_name(0);
  EXPECT_FALSE(ConvertMapTile(map_.get(), 0, [](const std::string&) { return false; }));
  EXPECT_EQ(map_->map_name(0), kept);
}

}  // namespace
}  // namespace tebin
