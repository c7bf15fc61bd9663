#include <gtest/gtest.h>

#include "fleet/engine/position_fix.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

IntPoint Corrected(const PositionFixGrid& g, IntPoint p) {
  g.Correct(&p);
  return p;
}

TEST(PositionFixTest, InitSplitsTheBoxInTenOrElevenCells) {
  PositionFixGrid g;
  ASSERT_TRUE(g.Init(0, 0, 1005, 700));
  EXPECT_EQ(g.cell_width(), 100);
  EXPECT_EQ(g.cell_height(), 70);
  EXPECT_EQ(g.columns(), 11);
  EXPECT_EQ(g.rows(), 10);
  EXPECT_TRUE(g.active());
  EXPECT_TRUE(g.empty());
  PositionFixGrid small;
  EXPECT_FALSE(small.Init(0, 0, 9, 100));
  EXPECT_FALSE(small.active());
}

TEST(PositionFixTest, FirstCorrectionShiftsTheWholeGrid) {
  PositionFixGrid g;
  g.Init(0, 0, 1000, 1000);
  ASSERT_TRUE(g.AddCorrection({150, 80}, {160, 90}));
  EXPECT_FALSE(g.empty());
  EXPECT_EQ(g.count(), 100);
  for (IntPoint p : {IntPoint{0, 0}, IntPoint{150, 80}, IntPoint{999, 999}, IntPoint{420, 730}}) {
    EXPECT_EQ(Corrected(g, p), (IntPoint{p.x + 10, p.y + 10})) << p.x << "," << p.y;
  }
  // Outside the grid nothing moves.
  EXPECT_EQ(Corrected(g, {-5, 10}), (IntPoint{-5, 10}));
  EXPECT_EQ(Corrected(g, {1500, 10}), (IntPoint{1500, 10}));
}

// A grid of 10 x 10 cells of 250 whose cell (0, 0) holds `entries`, as a
// correction file gives it.
std::string GridFile(const std::vector<FixEntry>& entries) {
  std::string b;
  auto i32 = [&b](int64_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  for (int64_t v : {0, 0, 250, 250, 10, 10}) i32(v);
  i32(static_cast<int64_t>(entries.size()));
  for (int cell = 0; cell < 100; ++cell) {
    i32(cell == 0 ? static_cast<int64_t>(entries.size()) : 0);
    i32(10);
    b += std::string(cell == 0 ? "\x01\0" : "\0\0", 2);
    i32(0);
  }
  for (const FixEntry& e : entries) {
    for (int64_t v : {e.reported.x, e.reported.y, e.corrected.x, e.corrected.y}) i32(v);
    b += std::string(16, '\0');
  }
  return b;
}

TEST(PositionFixTest, CorrectionsInterpolateWithinACell) {
  PositionFixGrid g;
  std::string error;
  ASSERT_TRUE(g.Decode(GridFile({{{100, 100}, {110, 100}}, {{200, 100}, {230, 100}}}), &error)) << error;
  EXPECT_EQ(Corrected(g, {150, 100}).x, 170);  // 10 + (20 / 100) x 50
  EXPECT_EQ(Corrected(g, {200, 100}).x, 230);  // on a reported x: its own offset
  EXPECT_EQ(Corrected(g, {50, 100}).x, 60);    // only a right neighbour
  EXPECT_EQ(Corrected(g, {240, 100}).x, 270);  // only a left neighbour
}

TEST(PositionFixTest, LaterCorrectionsMoveTheirOwnCellAndFillCellsBelowAndRight) {
  PositionFixGrid g;
  g.Init(0, 0, 1000, 1000);
  g.AddCorrection({50, 50}, {55, 55});
  EXPECT_EQ(g.cell(0, 0).measured, 1);
  EXPECT_EQ(Corrected(g, {50, 50}), (IntPoint{55, 55}));
  g.AddCorrection({455, 455}, {435, 435});  // drawn at 460: offset -25 from there
  EXPECT_EQ(g.cell(4, 4).measured, 1);
  EXPECT_EQ(g.cell(4, 4).entries.size(), 2u);  // its filled corner and the correction
  // The clicked vehicle moves to the click, not one cell further on.
  EXPECT_EQ(Corrected(g, {455, 455}), (IntPoint{433, 433}));
  EXPECT_EQ(Corrected(g, {650, 650}), (IntPoint{625, 625}));  // below and right
  EXPECT_EQ(Corrected(g, {650, 150}), (IntPoint{655, 155}));  // above: unchanged fill
  // Drawn at (400, 305): row 3, column 4.
  g.AddCorrection({395, 300}, {410, 320});
  EXPECT_EQ(g.cell(3, 4).measured, 1);
}

TEST(PositionFixTest, EntryArrayGrowsByTen) {
  PositionFixGrid g;
  g.Init(0, 0, 1000, 1000);
  for (int i = 0; i < 12; ++i) g.AddCorrection({i * 5 + 1, 1}, {i * 5 + 1, 1});
  EXPECT_EQ(g.cell(0, 0).entries.size(), 12u);
  EXPECT_EQ(g.cell(0, 0).capacity, 20u);
}

TEST(PositionFixTest, FileRoundTripWithPinnedBytes) {
  PositionFixGrid g;
  g.Init(0, 0, 1000, 1000);
  g.AddCorrection({150, 80}, {160, 90});
  const std::string bytes = g.Encode();
  ASSERT_EQ(bytes.size(), 28u + 100u * 14u + 100u * 32u);
  EXPECT_EQ(bytes.substr(0, 28), std::string("\0\0\0\0\0\0\0\0\x64\0\0\0\x64\0\0\0\x0a\0\0\0\x0a\0\0\0\x64\0\0\0", 28));
  // Row 0, column 1 (cell 1): one measured entry, room 10.
  EXPECT_EQ(bytes.substr(28 + 1 * 14, 14), std::string("\x01\0\0\0\x0a\0\0\0\x01\0\0\0\0\0", 14));
  // Its entry is the second: reported (150, 80), corrected (160, 90), 16 zeros.
  EXPECT_EQ(bytes.substr(28 + 1400 + 1 * 32, 32),
            std::string("\x96\0\0\0\x50\0\0\0\xa0\0\0\0\x5a\0\0\0", 16) + std::string(16, '\0'));

  testing::TempDir dir;
  ASSERT_TRUE(g.Save(dir.File("set.fix")));
  PositionFixGrid back;
  std::string error;
  ASSERT_TRUE(back.Load(dir.File("set.fix"), &error)) << error;
  EXPECT_TRUE(back.active());
  EXPECT_FALSE(back.empty());
  EXPECT_EQ(back.Encode(), bytes);
  EXPECT_EQ(Corrected(back, {700, 300}), (IntPoint{710, 310}));
  // A filled cell: one unmeasured entry at its corner.
  EXPECT_EQ(bytes.substr(28 + 11 * 14, 14), std::string("\x01\0\0\0\x0a\0\0\0\0\0\0\0\0\0", 14));
  EXPECT_EQ(bytes.substr(28 + 1400 + 11 * 32, 16), std::string("\x64\0\0\0\x64\0\0\0\x6e\0\0\0\x6e\0\0\0", 16));
}

TEST(PositionFixTest, DamagedFilesAreRefused) {
  PositionFixGrid g;
  g.Init(0, 0, 1000, 1000);
  g.AddCorrection({150, 80}, {160, 90});
  const std::string good = g.Encode();
  auto with_i32 = [&](size_t offset, uint32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<char>(v >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"short header", good.substr(0, 27)},
      {"cells cut", good.substr(0, 28 + 50 * 14)},
      {"entries cut", good.substr(0, good.size() - 1)},
      {"zero cell width", with_i32(8, 0)},
      {"too many columns", with_i32(16, 1000000)},
      {"count not the cells' sum", with_i32(24, 99)},
      {"used above capacity", with_i32(28, 11)},
      {"huge used", with_i32(28, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) {
    PositionFixGrid grid;
    std::string error;
    EXPECT_FALSE(grid.Decode(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_FALSE(grid.active()) << c.what;
  }
}

}  // namespace
}  // namespace tebin
