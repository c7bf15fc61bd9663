// The map maker's commands of the view, reached by their ids.
#include "map/tebin_map.h"
#include "production/map_production.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "view/ui/monaco_view.h"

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

}  // namespace
}  // namespace tebin
