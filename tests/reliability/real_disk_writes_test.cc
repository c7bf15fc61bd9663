// Writers that reach the disk only through the real file system, at a file
// that cannot be replaced: each must say it failed and leave the old file as
// it was.
#include <gtest/gtest.h>

#include <functional>

#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "tests/rastermap/image_test_util.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unreplaceable_file.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"

namespace tebin::testing {
namespace {

struct RealDiskWriter {
  const char* name;
  const char* file;
  // True when the writer reports success.
  std::function<bool(const std::string& path)> write;
};

PackedDib Picture(int seed) { return MakeDib(6, 4, 8, 16, [seed](int x, int y) { return (x + y + seed) % 16; }); }

TEST(RealDiskWrites, AWriteThatCannotStartFailsAndKeepsTheOldFile) {
  const RealDiskWriter writers[] = {
      {"profile key (every settings writer without an Env)", "set.ktr",
       [](const std::string& path) { return WriteProfileString(path, "Records", "StatusBar", "0"); }},
      {"bitmap", "tile.bmp",
       [](const std::string& path) { return CDib().WriteDibFile(path, Picture(1), CDib::kBm) != 0; }},
      {"coded raster map", "tile.rm",
       [](const std::string& path) { return CDib().WriteDibFile(path, Picture(2), CDib::kRmCoded) != 0; }},
      {"16-colour bitmap", "tile16.bmp",
       [](const std::string& path) { return CDib().WriteBitmap16(path, Picture(3), CDib::kBm, nullptr) != 0; }},
      {"GIF", "tile.gif", [](const std::string& path) { return CGif().WriteGif(path, Picture(4)) != 0; }},
  };
  for (const RealDiskWriter& w : writers) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    const std::string path = dir.File(w.file);
    const std::string old_bytes = "[Records]\r\nStatusBar=1\r\n";
    WriteFile(path, old_bytes);
    ASSERT_TRUE(w.write(dir.File(std::string("healthy.") + w.file))) << "fails on a healthy disk";

    const UnreplaceableFile blocked(path);
    REQUIRE_UNREPLACEABLE(blocked);
    EXPECT_FALSE(w.write(path));
    EXPECT_EQ(ReadFile(path), old_bytes);
  }
}

}  // namespace
}  // namespace tebin::testing
