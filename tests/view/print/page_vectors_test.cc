// Printed pages carry the set's [VECTORS] drawings where the view has them.
#include <gtest/gtest.h>

#include "rastermap/map/tebin_map.h"
#include "view/print/page_composer.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/ini_file.h"
#include "rastermap/vector/vec_drawing.h"
#include "tests/view/viewport/monaco_set.h"

namespace tebin {
namespace {

TEST(PageVectorsTest, APrintedPageDrawsTheSetsVectorDrawingInMapUnits) {
  testing::MonacoSet set;
  std::unique_ptr<CTebinMap> probe = set.Open();
  ASSERT_TRUE(probe);
  const MapSetHeader h = probe->GetSetHeader();
  probe.reset();

  // A magenta square 40 units wide, 100 units inside the set's corner.
  VecFileContent content;
  content.header.version = 112;
  content.header.width = content.header.height = 30000;
  content.header.tile_width = content.header.tile_height = 30000;
  content.header.columns = content.header.rows = 1;
  content.palette = Palette(256);
  content.palette[9] = {255, 0, 255, 0};
  VecTileBuilder tile(0, 0);
  const int32_t x = h.origin_x + 100, y = h.origin_y + 100;
  tile.AddPolygon(3, 0, 9, 9, 0, 0, true, {{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 40}});
  content.tiles.push_back(tile.Finish());
  content.table.resize(1);
  const std::string folder = set.ktr().substr(0, set.ktr().rfind('/') + 1);
  testing::WriteFile(folder + "marks.vec", BuildVecFile(content));
  ASSERT_TRUE(WriteProfileString(set.ktr(), "VECTORS", "Vector1", "marks.vec"));
  std::unique_ptr<CTebinMap> map = set.Open();
  ASSERT_TRUE(map);

  PrintJob job;
  job.SetArea(h.origin_x, h.origin_y, h.origin_x + 400, h.origin_y + 400);
  job.zoom = 10000;
  job.tile_width = job.tile_height = 400;
  PageComposer composer(map.get(), job, nullptr);
  const QImage page = composer.Compose(1);
  ASSERT_FALSE(page.isNull()) << composer.failure_text();
  EXPECT_EQ(page.pixel(120, 120) | 0xFF000000u, qRgb(255, 0, 255));
  EXPECT_NE(page.pixel(200, 200) | 0xFF000000u, qRgb(255, 0, 255));
}

}  // namespace
}  // namespace tebin
