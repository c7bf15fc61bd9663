#include <gtest/gtest.h>

#include <QApplication>

#include "rastermap/image/dib.h"
#include "app/image_services.h"
#include "tests/support/temp_dir.h"
#include "tebin/gdi/dib.h"

namespace tebin {
namespace {

TEST(ImageServices, InstallsTheRenderersAndTheScreenGrabberForItsLifetime) {
  EXPECT_EQ(GetImageRenderers(), nullptr);
  {
    ImageServices services;
    EXPECT_EQ(GetImageRenderers(), &services);
    EXPECT_EQ(GetScreenGrabber(), &services);
    // Files that are not what a renderer expects give nothing, not a crash.
    testing::TempDir dir;
    testing::WriteFile(dir.File("x.tvc"), "not a tile");
    EXPECT_TRUE(services.RenderVectorTile(dir.File("x.tvc"), nullptr).empty());
    EXPECT_TRUE(services.RenderMetafile(dir.File("x.tvc"), 10, 10).empty());
    EXPECT_TRUE(services.LoadBitmapResource(999999).empty());
  }
  EXPECT_EQ(GetImageRenderers(), nullptr);
  EXPECT_EQ(GetScreenGrabber(), nullptr);
}

}  // namespace
}  // namespace tebin
