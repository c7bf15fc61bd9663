// The page grid of map printing: tile counts, page blocks, neighbours.
#include <gtest/gtest.h>

#include "view/print/print_layout.h"

namespace tebin {
namespace {

PrintJob GridJob(double across, double down, bool crosses = false) {
  PrintJob job;
  job.zoom = 25000;
  job.tile_width = 1000;
  job.tile_height = 800;
  job.x0 = 500;
  job.y0 = 300;
  job.x1 = job.x0 + static_cast<int32_t>(across * job.tile_width);
  job.y1 = job.y0 + static_cast<int32_t>(down * job.tile_height);
  job.tiles_across = TileCount(job.x1 - job.x0, job.tile_width);
  job.tiles_down = TileCount(job.y1 - job.y0, job.tile_height);
  job.crosses = crosses;
  job.unit_width = 20;
  job.unit_height = 16;
  return job;
}

TEST(PrintLayoutTest, TileCountsRoundUpAndAnExactQuotientGivesItself) {
  struct Case {
    double extent, tile;
    int tiles;
  } cases[] = {{2500, 1000, 3}, {960, 800, 2}, {3000, 1000, 3}, {1, 1000, 1}, {0, 1000, 1}, {5000, 0, 1},
               {5000, -3, 1}};
  for (const Case& c : cases) EXPECT_EQ(TileCount(c.extent, c.tile), c.tiles) << c.extent << " / " << c.tile;
}

TEST(PrintLayoutTest, AnAreaOfTwoAndAHalfByOnePointTwoTilesPrintsSixPagesRowByRow) {
  const PrintJob job = GridJob(2.5, 1.2);
  ASSERT_EQ(job.page_count(), 6);
  const PageBlock fourth = ComputePageBlock(job, 4);
  EXPECT_EQ(fourth.column, 0);
  EXPECT_EQ(fourth.row, 1);
  EXPECT_EQ(fourth.x, job.x0);
  EXPECT_EQ(fourth.y, job.y0 + job.tile_height);
  // The last column and row are cut at the area's edge; the picture keeps
  // the full tile width but only the remaining height.
  const PageBlock last = ComputePageBlock(job, 6);
  EXPECT_EQ(last.width, 500);
  EXPECT_EQ(last.height, 160);
  EXPECT_EQ(last.picture_width, static_cast<int>(1000 * 10000.0 / 25000));
  EXPECT_EQ(last.picture_height, static_cast<int>(160 * 10000.0 / 25000));
  EXPECT_LT(last.frame_width, last.picture_width);
}

TEST(PrintLayoutTest, CrossesGrowTheBlockByTheMarginsAndLeaveRoomForTheTitle) {
  const PrintJob job = GridJob(2, 2, true);
  const PageBlock b = ComputePageBlock(job, 1);
  const int32_t margin_x = static_cast<int32_t>(20 * 25000 * 0.0001);
  const int32_t margin_y = static_cast<int32_t>(16 * 25000 * 0.0001);
  EXPECT_EQ(b.margin_x, margin_x);
  EXPECT_EQ(b.margin_y, margin_y);
  EXPECT_EQ(b.x, job.x0 - margin_x);
  EXPECT_EQ(b.width, 1000 + 2 * margin_x);
  EXPECT_EQ(b.picture_width, 400 + 2 * 20);
  EXPECT_EQ(b.picture_height, static_cast<int>((800 + 2 * margin_y) * 0.4) + 7 * 16);
}

TEST(PrintLayoutTest, NeighboursAreThePagesAroundInTheGrid) {
  const PrintJob job = GridJob(3, 3);
  struct Case {
    int page;
    NeighbourPages n;
  } cases[] = {{1, {0, 2, 0, 4}}, {5, {2, 6, 4, 8}}, {3, {0, 0, 2, 6}}, {9, {6, 0, 8, 0}}, {7, {4, 8, 0, 0}}};
  for (const Case& c : cases) {
    const NeighbourPages n = NeighboursOf(job, c.page);
    EXPECT_EQ(n.above, c.n.above) << c.page;
    EXPECT_EQ(n.right, c.n.right) << c.page;
    EXPECT_EQ(n.left, c.n.left) << c.page;
    EXPECT_EQ(n.below, c.n.below) << c.page;
  }
}

TEST(PrintLayoutTest, TilesUpToOneCentimetreAboveThePaperAreAccepted) {
  EXPECT_TRUE(TileFitsPaper(29.7 + 0.9, 29.7));
  EXPECT_FALSE(TileFitsPaper(29.7 + 1.1, 29.7));
  EXPECT_TRUE(TileFitsPaper(10, 29.7));
}

TEST(PrintLayoutTest, PaperMetricsComeFromThePrinterAndTheScreen) {
  // A4 at 600 dpi, a 96 dpi screen, "999" 21 x 16 pixels.
  const PaperMetrics m = ComputePaperMetrics(4960, 7016, 600, 600, 209.97, 297.04, 96, 96, 21, 16);
  EXPECT_DOUBLE_EQ(m.width_cm, 20.9);  // cut after one decimal, not rounded
  EXPECT_DOUBLE_EQ(m.height_cm, 29.7);
  EXPECT_NEAR(m.pixels_per_cm_x, 96 / 2.54, 0.05);
  EXPECT_NEAR(m.margin_x_cm, 2 * 21 / (96 / 2.54), 0.01);
  EXPECT_NEAR(m.margin_y_cm, 9 * 16 / (96 / 2.54), 0.01);
  EXPECT_NEAR(TileMapSize(m.pixels_per_cm_y, 20, 0, false, 25000), 20 * 96 / 2.54 * 2.5, 1);
}

// Tiles laid out for one paper and printed on another are laid out again:
// a tile that filled its paper fills the new one, a smaller one stays where
// the new paper holds it and is cut to the paper where not; the page range
// stays only while the grid does.
TEST(PrintLayoutTest, TilesAreLaidOutAgainForAnotherPaper) {
  // A4 at 600 dpi, portrait and landscape; a 96 dpi screen.
  const PaperMetrics portrait = ComputePaperMetrics(4960, 7016, 600, 600, 209.97, 297.04, 96, 96, 21, 16);
  const PaperMetrics landscape = ComputePaperMetrics(7016, 4960, 600, 600, 297.04, 209.97, 96, 96, 21, 16);
  struct Case {
    const char* name;
    double width_cm, height_cm;          // the tile chosen on portrait paper
    double new_width_cm, new_height_cm;  // on landscape paper
    bool same_grid;
  } cases[] = {
      {"the paper's size", 20.9, 29.7, 29.7, 20.9, false},
      {"smaller, held", 10, 12, 10, 12, true},
      {"taller than the new paper", 15, 25, 15, 20.9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJob job;
    job.zoom = 25000;
    job.SetArea(0, 0, 40000, 40000);
    job.LayOutTiles(portrait, c.width_cm, c.height_cm);
    job.first_page = 2;
    job.last_page = 3;
    ASSERT_TRUE(job.LaidOutFor(portrait));
    ASSERT_FALSE(job.LaidOutFor(landscape));

    const PrintJob again = LaidOutAgain(job, landscape);
    EXPECT_TRUE(again.LaidOutFor(landscape));
    EXPECT_DOUBLE_EQ(again.tile_width_cm, c.new_width_cm);
    EXPECT_DOUBLE_EQ(again.tile_height_cm, c.new_height_cm);
    EXPECT_EQ(again.tile_width, static_cast<int32_t>(TileMapSize(landscape.pixels_per_cm_x, c.new_width_cm, 0, false, 25000)));
    EXPECT_EQ(again.tile_height, static_cast<int32_t>(TileMapSize(landscape.pixels_per_cm_y, c.new_height_cm, 0, false, 25000)));
    EXPECT_EQ(again.tiles_across, TileCount(40000, again.tile_width));
    EXPECT_EQ(again.tiles_down, TileCount(40000, again.tile_height));
    EXPECT_EQ(again.first_page, c.same_grid ? 2 : 1);
    EXPECT_EQ(again.last_page, c.same_grid ? 3 : again.page_count());
  }
  // A job that names no paper prints as it is.
  EXPECT_TRUE(PrintJob{}.LaidOutFor(landscape));
}

}  // namespace
}  // namespace tebin
