// The Monaco sample's raster set, opened from a temporary copy (opening
// writes into the set's folder), and its landmarks from the set's README.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/geo/geo_point.h"
#include "rastermap/map/map_types.h"
#include "rastermap/map/tebin_map.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tests/support/build_paths.h"

namespace tebin::testing {

struct MonacoLandmark {
  const char* name;
  GeoPoint geo;
  MapPoint map;
  uint32_t rgb;  // 0xRRGGBB of the feature under it
};

inline constexpr MonacoLandmark kMonacoLandmarks[] = {
    {"Prince's Palace", {26711095, 157433469}, {1491, 3069}, 0xD6BEB4},
    {"Casino", {26741684, 157460457}, {1765, 2736}, 0xD6BEB4},
    {"Port Hercule entrance", {26751439, 157451126}, {1852, 2851}, 0xA6CDE6},
    {"Stade Louis II", {26695911, 157419242}, {1355, 3244}, 0x8CC676},
    {"Monte Carlo station", {26710532, 157457642}, {1486, 2770}, 0xCE1E28},
};

class MonacoSet {
 public:
  MonacoSet() {
    const std::string sample = std::string(TEBIN_SOURCE_DIR) + "/samples/monaco/mapset/";
    EXPECT_TRUE(Env::Default()->IsDirectory(sample)) << sample;
    CopyTree(sample, dir_.path());
    ktr_ = dir_.File("monaco.ktr");
  }
  const std::string& ktr() const { return ktr_; }
  // A raster map object open on the copy, or null (with a test failure).
  std::unique_ptr<CTebinMap> Open() const {
    auto map = std::make_unique<CTebinMap>();
    const int result = map->OpenProject(ktr_);
    EXPECT_EQ(result, kMapOk) << map->error_text();
    if (result != kMapOk) return nullptr;
    return map;
  }

 private:
  TempDir dir_;
  std::string ktr_;
};

}  // namespace tebin::testing
