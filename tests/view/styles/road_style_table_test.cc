#include "view/styles/road_style_table.h"

#include <gtest/gtest.h>

#include "view/styles/scale_pens.h"
#include <cstring>
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

RoadStyleTable EditedTable() {
  RoadStyleTable t;
  for (int c = 0; c < RoadStyleTable::kColumns; ++c) t.set_limit(c, 1000.5 * (c + 1));
  t.set_thresholds(11111, 22222, 33333);
  for (int r = 0; r < RoadStyleTable::kRows; ++r) {
    for (int c = 0; c < RoadStyleTable::kColumns; ++c) {
      t.set_cell(r, c, {static_cast<uint32_t>(0x010203 * (r + 1) + c), static_cast<int16_t>(r - c)});
    }
  }
  return t;
}

TEST(RoadStyleTableTest, SavedFileIs648BytesAndReadsBackEveryValue) {
  testing::TempDir dir;
  const RoadStyleTable edited = EditedTable();
  ASSERT_TRUE(edited.Save(dir.path()));
  const std::string bytes = testing::ReadFile(dir.File("dispparm.dat"));
  ASSERT_EQ(bytes.size(), 648u);

  RoadStyleTable loaded;
  ASSERT_TRUE(loaded.Load(dir.path()));
  EXPECT_EQ(loaded.cells(), edited.cells());
  for (int c = 0; c < RoadStyleTable::kColumns; ++c) EXPECT_EQ(loaded.limit(c), edited.limit(c));
  EXPECT_EQ(loaded.nodes_threshold(), 11111);
  EXPECT_EQ(loaded.arrows_threshold(), 22222);
  EXPECT_EQ(loaded.signs_threshold(), 33333);
}

TEST(RoadStyleTableTest, PinsTheByteLayout) {
  RoadStyleTable t;
  t.set_thresholds(1.0, 2.0, 3.0);
  t.set_cell(2, 3, {0x00332211u, -1});
  const std::string bytes = t.Encode();
  ASSERT_EQ(bytes.size(), RoadStyleTable::kFileSize);
  double v;
  std::memcpy(&v, bytes.data() + 0, 8);
  EXPECT_EQ(v, 16000.0);
  std::memcpy(&v, bytes.data() + 40, 8);
  EXPECT_EQ(v, 1000000.0);
  std::memcpy(&v, bytes.data() + 48, 8);
  EXPECT_EQ(v, 1.0);  // nodes
  std::memcpy(&v, bytes.data() + 56, 8);
  EXPECT_EQ(v, 2.0);  // arrows
  std::memcpy(&v, bytes.data() + 64, 8);
  EXPECT_EQ(v, 3.0);  // signs
  const size_t cell = 72 + 36 * 2 + 6 * 3;
  EXPECT_EQ(bytes.substr(cell, 6), std::string("\x11\x22\x33\x00\xFF\xFF", 6));
  // Row 0 default: blue, width 1.
  EXPECT_EQ(bytes.substr(72, 6), std::string("\x00\x00\xFF\x00\x01\x00", 6));
  // Row 15 (route) of the last column: green 200, width 5.
  EXPECT_EQ(bytes.substr(72 + 36 * 15 + 30, 6), std::string("\x00\xC8\x00\x00\x05\x00", 6));
}

TEST(RoadStyleTableTest, MissingFileKeepsDefaultsAndShortFileKeepsWhatItDoesNotReach) {
  testing::TempDir dir;
  RoadStyleTable t;
  EXPECT_FALSE(t.Load(dir.path()));
  EXPECT_EQ(t.cells(), RoadStyleTable().cells());

  // Limits and the nodes threshold only, plus half a cell.
  const std::string full = EditedTable().Encode();
  testing::WriteFile(dir.File("dispparm.dat"), full.substr(0, 56 + 3));
  ASSERT_TRUE(t.Load(dir.path()));
  EXPECT_EQ(t.limit(0), 1000.5);
  EXPECT_EQ(t.nodes_threshold(), 11111);
  EXPECT_EQ(t.arrows_threshold(), 128000);
  EXPECT_EQ(t.cells(), RoadStyleTable().cells());
}

TEST(RoadStyleTableTest, FileNameIsFoundWithoutRegardToCase) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("DISPPARM.DAT"), EditedTable().Encode());
  RoadStyleTable t;
  ASSERT_TRUE(t.Load(dir.path()));
  EXPECT_EQ(t.signs_threshold(), 33333);
}

TEST(RoadStyleTableTest, ScaleClassesFollowTheLimits) {
  const RoadStyleTable t;
  struct Case {
    double zoom;
    int scale_class;
  } cases[] = {{100, 0}, {16000, 0}, {16001, 1}, {128000, 2}, {500000, 4}, {500001, 5}, {2000000, 5}};
  for (const Case& c : cases) EXPECT_EQ(t.ScaleClass(c.zoom), c.scale_class) << c.zoom;
}

TEST(RoadStyleTableTest, LevelCutIsTheHighestHiddenLevelBelowTwelve) {
  struct Case {
    int hidden_row;
    int cut;
  } cases[] = {{-1, 0}, {11, 12}, {0, 1}, {12, 0}, {13, 0}, {5, 6}};
  for (const Case& c : cases) {
    RoadStyleTable t;
    if (c.hidden_row >= 0) t.set_cell(c.hidden_row, 2, {0, -1});
    EXPECT_EQ(t.LevelCut(2), c.cut) << c.hidden_row;
    EXPECT_EQ(t.LevelCut(3), 0);
  }
}

TEST(RoadStyleTableTest, ZoomTextsDropThousandsDotsAndIgnoreNonNumbers) {
  RoadStyleTable t;
  t.SetZoomText(8, "1.000.000");
  EXPECT_EQ(t.limit(5), 1000000);
  t.SetZoomText(0, "64.000");
  EXPECT_EQ(t.signs_threshold(), 64000);
  t.SetZoomText(1, "abc");
  EXPECT_EQ(t.arrows_threshold(), 128000);
  t.SetZoomText(2, "32000");
  EXPECT_EQ(t.nodes_threshold(), 32000);
  EXPECT_EQ(t.ZoomText(3), "16000");
}

TEST(ScalePensTest, PensComeFromTheZoomClassColumnAndHiddenCellsGiveNegativeWidths) {
  RoadStyleTable t;
  t.set_cell(7, 1, {0x123456, -1});
  t.set_cell(RoadStyleTable::kRouteRow, 1, {0xABCDEF, 9});
  const ScalePens pens = ScalePens::Build(t, 20000);
  EXPECT_EQ(pens.scale_class, 1);
  EXPECT_LT(pens.level(7).width(), 0);
  EXPECT_EQ(pens.route.width(), 9);
  EXPECT_EQ(pens.route.color(), 0xABCDEFu);
  EXPECT_EQ(pens.filter.width(), 5);
  EXPECT_EQ(ScalePens::Build(t, 10000).level(7).width(), 2);
}

}  // namespace
}  // namespace tebin
