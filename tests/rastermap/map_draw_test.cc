// Drawing map sets into an image: the generated set at its scales, holes,
// clipping, the image cache and its budget, saving edited images.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <tuple>

#include "tebin/gdi/device_context.h"

#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tests/rastermap/map_fixture.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/coding.h"
#include "rastermap/vector/vec_drawing.h"

namespace tebin {
namespace {

using testing::TestMapSet;

constexpr QRgb kRed = qRgb(200, 0, 0);      // index 1, map 0
constexpr QRgb kGreen = qRgb(0, 160, 0);    // index 2, map 1 (GIF)
constexpr QRgb kBlue = qRgb(0, 0, 220);     // index 3, map 2
constexpr QRgb kYellow = qRgb(230, 200, 0); // index 4, map 3 (scale 20000)
constexpr QRgb kCorner = qRgb(20, 20, 20);  // index 5
constexpr QRgb kHole = qRgb(0, 255, 255);
constexpr QRgb kBack = qRgb(255, 0, 255);

class MapDrawTest : public ::testing::Test {
 protected:
  void Open(const std::vector<std::vector<std::string>>& ktr = {}) {
    for (const auto& v : ktr) set_.SetKtrValue(v[0], v[1], v[2]);
    set_.Write();
    ASSERT_EQ(map_.OpenProject(set_.ktr()), kMapOk) << map_.error_text();
  }
  // Draws the map rectangle from (mx, my) into a w x h image at `zoom`.
  int Draw(int w, int h, double mx, double my, double zoom) {
    image_ = QImage(w, h, QImage::Format_RGB32);
    image_.fill(kBack);
    gdi::DeviceContext dc(&image_);
    const int r = DrawMap(&map_, &dc, 0, 0, w, h, mx, my, w * zoom / 10000, h * zoom / 10000, zoom);
    dc.Flush();
    return r;
  }
  QRgb At(int x, int y) const { return image_.pixel(x, y) | 0xFF000000u; }

  // An image that cannot be drawn (`file` of the set's folder, removed or cut
  // short) is a hole; every other map is drawn and the failure is reported.
  void ExpectDrawnAround(const char* file, bool cut, int map, int x, int y) {
    Open();
    const std::string path = set_.folder() + file;
    if (cut) {
      testing::WriteFile(path, testing::ReadFile(path).substr(0, 300));
    } else {
      ASSERT_TRUE(Env::Default()->RemoveFile(path));
    }
    const int result = Draw(128, 128, 1000, 2000, 10000);
    EXPECT_EQ(result, cut ? kMapBadData : kMapImageMissing);
    EXPECT_EQ(map_.failed_map(), map);
    EXPECT_NE(map_.error_text().find(file + 10), std::string::npos) << map_.error_text();
    EXPECT_EQ(At(x, y), kHole);
    for (const auto& [px, py, colour] : {std::tuple{10, 10, kRed}, {70, 10, kGreen}, {10, 70, kBlue}})
      if (px != x || py != y) { EXPECT_EQ(At(px, py), colour) << px << "," << py; }
    EXPECT_EQ(At(70, 70), kHole);
    // The next draw tries the image again and fails the same way.
    EXPECT_EQ(Draw(128, 128, 1000, 2000, 10000), result);
    EXPECT_EQ(map_.failed_map(), map);
  }

  TestMapSet set_;
  CTebinMap map_;
  QImage image_;
};

TEST_F(MapDrawTest, ScaleOfTheZoomDrawsPixelForPixel) {
  Open();
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk) << map_.error_text();
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(0, 0), kCorner);  // the tile's top-left: rows are not upside down
  EXPECT_EQ(At(3, 3), kCorner);
  EXPECT_EQ(At(4, 4), kRed);
  EXPECT_EQ(At(63, 63), kRed);
  EXPECT_EQ(At(64, 0), kCorner);
  EXPECT_EQ(At(70, 10), kGreen);
  EXPECT_EQ(At(127, 63), kGreen);
  EXPECT_EQ(At(10, 70), kBlue);
  EXPECT_EQ(At(70, 70), kHole);  // no map in that cell
  EXPECT_EQ(At(127, 127), kHole);
  EXPECT_EQ(map_.scale_class(), 10000u);
  EXPECT_EQ(map_.GetSetHeader().current_projection, 0);
}

TEST_F(MapDrawTest, CoarserZoomTakesTheNearestScaleAndShrinksTheOthers) {
  Open();
  ASSERT_EQ(Draw(64, 64, 1000, 2000, 20000), kMapOk) << map_.error_text();
  EXPECT_EQ(At(0, 0), kCorner);
  EXPECT_EQ(At(5, 5), kYellow);
  EXPECT_EQ(At(40, 10), kYellow);
  EXPECT_EQ(At(10, 40), kBlue);
  EXPECT_EQ(At(40, 40), kHole);
  EXPECT_EQ(map_.scale_class(), 20000u);
  // Halfway between the scales the first map listed wins.
  ASSERT_EQ(Draw(64, 64, 1000, 2000, 15000), kMapOk);
  EXPECT_EQ(At(10, 10), kRed);
}

TEST_F(MapDrawTest, ZoomBelowTheFirstScaleTakesTheLastScaleClass) {
  Open();
  ASSERT_EQ(Draw(32, 32, 1010, 2010, 5000), kMapOk);
  EXPECT_EQ(map_.scale_class(), 20000u);
  EXPECT_EQ(At(5, 5), kRed);  // 2 device pixels per unit, still map 0
}

TEST_F(MapDrawTest, RequestsBeyondTheSetAreClipped) {
  Open();
  ASSERT_EQ(Draw(200, 200, 1064, 2000, 10000), kMapOk);
  EXPECT_EQ(At(10, 10), kGreen);
  EXPECT_EQ(At(63, 10), kGreen);
  EXPECT_EQ(At(64, 10), kBack);  // nothing drawn past the largest right edge
  EXPECT_EQ(At(10, 190), kBack);
  // Left and above the set: the set starts where its origin falls.
  ASSERT_EQ(Draw(100, 100, 990, 1990, 10000), kMapOk);
  EXPECT_EQ(At(5, 5), kBack);
  EXPECT_EQ(At(10, 10), kCorner);
  EXPECT_EQ(At(20, 20), kRed);
}

TEST_F(MapDrawTest, HiddenMapsDrawWhite) {
  Open();
  map_.SetMapsShown(false);
  ASSERT_EQ(Draw(16, 16, 1000, 2000, 10000), kMapOk);
  EXPECT_EQ(At(5, 5), qRgb(255, 255, 255));
}

TEST_F(MapDrawTest, HoleColourComesFromTheSetFile) {
  Open({{"Flags", "HoleColor", "255,0,0"}});
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  EXPECT_EQ(At(70, 70), qRgb(255, 0, 0));
  EXPECT_TRUE(map_.hole_pattern().empty());  // true colour: no pattern
}

TEST_F(MapDrawTest, CacheKeepsImagesAndATinyBudgetKeepsOnlyTheLast) {
  Open();
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  EXPECT_TRUE(map_.IsCached(0));
  EXPECT_TRUE(map_.IsCached(1));
  EXPECT_TRUE(map_.IsCached(2));
  EXPECT_FALSE(map_.IsCached(3));
  EXPECT_GT(map_.cache_bytes(), 3u * 64 * 64);
  map_.FreeBitmapCache(-1, -1);
  EXPECT_EQ(map_.cache_bytes(), 0u);
  map_.SetCacheBudget(1024);
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  int cached = 0;
  for (int i = 0; i < map_.total_maps(); ++i) cached += map_.IsCached(i) ? 1 : 0;
  EXPECT_EQ(cached, 1);
  EXPECT_EQ(At(10, 10), kRed);  // each image was drawn before it was evicted
  EXPECT_EQ(At(10, 70), kBlue);
}

TEST_F(MapDrawTest, MissingImageReportsItsFolderAndMap) {
  Open();
  ASSERT_TRUE(Env::Default()->RemoveFile(set_.folder() + "cartine/0/b.gif"));
  EXPECT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapImageMissing);
  EXPECT_EQ(map_.missing_map(), 1);
  EXPECT_EQ(map_.missing_disk(), 1);
  EXPECT_EQ(map_.error_text(), "Nella directory \"" + set_.folder() + "cartine/\" non esiste la mappa \"0\\b.gif\":\n"
                               " Inserire il nome della directory corretta");
}

TEST_F(MapDrawTest, AMissingImageIsAHoleAndEveryOtherMapIsDrawn) {
  ExpectDrawnAround("cartine/0/b.gif", false, 1, 70, 10);
}

TEST_F(MapDrawTest, AnImageCutShortIsAHoleAndEveryOtherMapIsDrawn) {
  ExpectDrawnAround("cartine/0/a.bmp", true, 0, 10, 10);
}

// Two images that fail in one draw are both reported, once each, in the
// order met, with their own codes and texts; the result is the first's.
TEST_F(MapDrawTest, EveryImageThatFailsInADrawIsReported) {
  Open();
  const std::string cut = set_.folder() + "cartine/0/a.bmp";
  testing::WriteFile(cut, testing::ReadFile(cut).substr(0, 300));
  ASSERT_TRUE(Env::Default()->RemoveFile(set_.folder() + "cartine/0/b.gif"));
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapBadData);
    const std::vector<MapImageFailure>& failed = map_.failed_maps();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].map, 0);
    EXPECT_EQ(failed[0].code, kMapBadData);
    EXPECT_NE(failed[0].text.find("a.bmp"), std::string::npos) << failed[0].text;
    EXPECT_EQ(failed[1].map, 1);
    EXPECT_EQ(failed[1].code, kMapImageMissing);
    EXPECT_EQ(failed[1].disk, 1);
    EXPECT_NE(failed[1].text.find("b.gif"), std::string::npos) << failed[1].text;
    EXPECT_EQ(map_.failed_map(), 0);
    EXPECT_EQ(At(10, 70), kBlue);
  }
  // Mended, the next draw reports nothing.
  set_.Write();
  map_.DeleteContents();
  ASSERT_EQ(map_.OpenProject(set_.ktr()), kMapOk);
  EXPECT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk) << map_.error_text();
  EXPECT_TRUE(map_.failed_maps().empty());
}

TEST_F(MapDrawTest, ExtraImageFoldersAreSearched) {
  ASSERT_TRUE(Env::Default()->CreateDir(set_.folder() + "spare/0"));
  Open({{"PATHS", "Path1", "spare"}});
  ASSERT_TRUE(Env::Default()->RenameFile(set_.folder() + "cartine/0/b.gif", set_.folder() + "spare/0/B.GIF"));
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk) << map_.error_text();
  EXPECT_EQ(At(70, 10), kGreen);
}

TEST_F(MapDrawTest, DeviceBitmapCacheDrawsTheSame) {
  Open({{"FLAGS", "FlagBmpHandles", "0"}});
  ASSERT_FALSE(map_.dib_cache());
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk) << map_.error_text();
  EXPECT_EQ(At(0, 0), kCorner);
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(70, 10), kGreen);
  EXPECT_EQ(At(70, 70), kHole);
  EXPECT_GE(map_.cache_bytes(), 3u * 64 * 64 * 4);
}

TEST_F(MapDrawTest, EmptyingTheCacheAsksBeforeSavingEditedImagesAndYesToAllStopsAsking) {
  Open({{"FLAGS", "FlagBmpHandles", "0"}});
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  const std::string a_before = testing::ReadFile(set_.folder() + "cartine/0/a.bmp");
  map_.MarkImageEdited(0);
  map_.MarkImageEdited(2);
  testing::RecordingHooks hooks;
  hooks.QueueAnswer(IDCANCEL);  // the third answer: yes to all
  map_.FreeBitmapCache(-1, -1);
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes()[0].text, "Salvare l' immagine \"0\\a.bmp\" ?");
  EXPECT_NE(testing::ReadFile(set_.folder() + "cartine/0/a.bmp"), a_before);
  EXPECT_EQ(map_.map_flags(0) & 1, 0);
  EXPECT_EQ(map_.map_flags(2) & 1, 0);
  // The saved images still draw the same colours.
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(10, 70), kBlue);
}

TEST_F(MapDrawTest, ASavedEditedImageKeepsIts256ColoursAndABackupOfTheOriginal) {
  Open({{"FLAGS", "FlagBmpHandles", "1"}});
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  const std::string path = set_.folder() + "cartine/0/a.bmp";
  const std::string original = testing::ReadFile(path);
  ASSERT_GT(original.size(), 30u);
  ASSERT_EQ(static_cast<uint8_t>(original[28]), 8);  // biBitCount of the fixture
  testing::RecordingHooks hooks;
  for (int round = 0; round < 2; ++round) {
    map_.MarkImageEdited(0);
    hooks.QueueAnswer(IDYES);
    map_.FreeBitmapCache(-1, -1);
    ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  }
  const std::string saved = testing::ReadFile(path);
  ASSERT_GT(saved.size(), 30u);
  EXPECT_EQ(static_cast<uint8_t>(saved[28]), 8);
  EXPECT_EQ(saved.size(), original.size());
  // The second save keeps the first backup: it is still the original.
  EXPECT_EQ(testing::ReadFile(path + ".bak"), original);
  EXPECT_EQ(At(10, 10), kRed);
}

// An edited image whose save fails at any disk operation: the image and its
// backup are each the old or the new file, never cut, no scratch file stays,
// the user is told, and the image stays marked for the next save.
TEST_F(MapDrawTest, AFailedImageSaveLeavesTheImageAndItsBackupWholeAndSaysSo) {
  set_.SetKtrValue("FLAGS", "FlagBmpHandles", "0");  // the save writes a different file
  set_.Write();
  const std::string folder = set_.folder() + "cartine/0/";
  const std::string path = folder + "a.bmp";
  const std::string original = testing::ReadFile(path);
  std::vector<std::string> names_before;
  ASSERT_TRUE(Env::Default()->ListDir(folder, &names_before));
  std::sort(names_before.begin(), names_before.end());
  testing::RecordingHooks hooks;
  // Opens the set through `env`, edits map 0 and saves it with the disk
  // failing at operation `fail_at` of the save (0: none).
  const auto save = [&](testing::FaultEnv* env, int fail_at, int* operations) {
    Env::Default()->RemoveFile(path + ".bak");
    testing::WriteFile(path, original);
    CTebinMap map(env);
    EXPECT_EQ(map.OpenProject(set_.ktr()), kMapOk) << map.error_text();
    QImage image(128, 128, QImage::Format_RGB32);
    gdi::DeviceContext dc(&image);
    EXPECT_EQ(DrawMap(&map, &dc, 0, 0, 128, 128, 1000, 2000, 128, 128, 10000), kMapOk);
    dc.Flush();
    map.MarkImageEdited(0);
    env->FailAt(fail_at);
    hooks.QueueAnswer(IDYES);
    const bool saved = map.SaveModifiedImages();
    if (operations) *operations = env->count();
    EXPECT_EQ(saved, (map.map_flags(0) & 1) == 0) << "a failed save keeps the image marked as edited";
    return saved;
  };

  testing::FaultEnv counting;
  int operations = 0;
  ASSERT_TRUE(save(&counting, 0, &operations));
  const std::string saved_image = testing::ReadFile(path);
  ASSERT_NE(saved_image, original);
  ASSERT_EQ(testing::ReadFile(path + ".bak"), original);
  ASSERT_GT(operations, 0);

  for (int n = 1; n <= operations; ++n) {
    const std::string at = "operation " + std::to_string(n) + "/" + std::to_string(operations);
    const size_t boxes_before = hooks.boxes().size();
    testing::FaultEnv env;
    const bool saved = save(&env, n, nullptr);
    const std::string image = testing::ReadFile(path);
    EXPECT_TRUE(image == original || image == saved_image) << at << ": a cut image";
    if (Env::Default()->FileExists(path + ".bak")) {
      EXPECT_EQ(testing::ReadFile(path + ".bak"), original) << at << ": a cut backup";
    } else {
      EXPECT_EQ(image, original) << at << ": the original replaced without its backup";
    }
    if (saved) {
      EXPECT_EQ(image, saved_image) << at << ": reported saved";
    } else {
      ASSERT_EQ(hooks.boxes().size(), boxes_before + 2) << at;  // the question, then the failure
      EXPECT_EQ(hooks.boxes().back().text, "Errore in scrittura") << at;
    }
    std::vector<std::string> names;
    ASSERT_TRUE(Env::Default()->ListDir(folder, &names));
    std::erase(names, "a.bmp.bak");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, names_before) << at << ": a scratch file is left";
  }
}

TEST_F(MapDrawTest, ColourSubstitutionRemapsIndexesAndEmptiesTheCache) {
  Open();
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  table[1] = 3;
  map_.SetColorSubstitution(table);
  EXPECT_EQ(map_.cache_bytes(), 0u);
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  EXPECT_EQ(At(10, 10), kBlue);
  EXPECT_EQ(At(70, 10), kGreen);
}

TEST_F(MapDrawTest, SimpleModeDrawsEveryMapInOrder) {
  Open();
  map_.SetDrawMode(DrawMode::kSimple);
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  EXPECT_EQ(At(10, 10), kYellow);  // map 3 comes last and covers the top row
  EXPECT_EQ(At(10, 70), kBlue);
  EXPECT_EQ(At(70, 70), kBack);    // simple mode fills no holes
}

TEST_F(MapDrawTest, DrawStateSaveAndRestoreKeepTheScaleClass) {
  Open();
  ASSERT_EQ(Draw(64, 64, 1000, 2000, 10000), kMapOk);
  const CTebinMap::DrawState saved = map_.SaveDrawState();
  ASSERT_EQ(Draw(64, 64, 1000, 2000, 20000), kMapOk);
  map_.RestoreDrawState(saved);
  EXPECT_EQ(map_.current_zoom(), 10000);
  EXPECT_EQ(map_.scale_class(), 10000u);
}

// The set's [VECTORS] drawings lie in map units over the maps, at every zoom;
// a drawing that does not load leaves the maps drawn.
TEST_F(MapDrawTest, SetVectorDrawingsDrawOverTheMapsInMapUnits) {
  VecFileContent content;
  content.header.version = 112;
  content.header.width = content.header.height = 4000;
  content.header.tile_width = content.header.tile_height = 4000;
  content.header.columns = content.header.rows = 1;
  content.palette = Palette(256);
  content.palette[7] = {0, 0, 0, 0};
  VecTileBuilder tile(0, 0);
  tile.AddPolygon(3, 0, 7, 7, 0, 0, true, {{1010, 2010}, {1030, 2010}, {1030, 2030}, {1010, 2030}});
  content.tiles.push_back(tile.Finish());
  content.table.resize(1);
  testing::WriteFile(set_.folder() + "/over.vec", BuildVecFile(content));
  Open({{"VECTORS", "Vector1", "over.vec"}, {"VECTORS", "Vector2", "missing.vec"}});
  ASSERT_EQ(map_.vector_drawings().size(), 2u);

  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  EXPECT_EQ(At(20, 20), qRgb(0, 0, 0));
  EXPECT_EQ(At(40, 40), kRed);
  EXPECT_EQ(At(70, 10), kGreen);
  // Half the pixels per unit, shifted origin: the square moves with the maps.
  ASSERT_EQ(Draw(64, 64, 1000, 2000, 20000), kMapOk);
  EXPECT_EQ(At(10, 10), qRgb(0, 0, 0));
  EXPECT_NE(At(20, 20), qRgb(0, 0, 0));
  ASSERT_EQ(Draw(64, 64, 1005, 2005, 10000), kMapOk);
  EXPECT_EQ(At(15, 15), qRgb(0, 0, 0));
  EXPECT_NE(At(2, 2), qRgb(0, 0, 0));

  // The stop poll (the S key held down) stops the drawings; the maps under
  // them are drawn.
  bool held = true;
  SetVectorStopPoll([&held] { return held; });
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  EXPECT_NE(At(20, 20), qRgb(0, 0, 0));
  EXPECT_EQ(At(40, 40), kRed);
  held = false;
  ASSERT_EQ(Draw(128, 128, 1000, 2000, 10000), kMapOk);
  EXPECT_EQ(At(20, 20), qRgb(0, 0, 0));
  SetVectorStopPoll(nullptr);
}

}  // namespace
}  // namespace tebin
