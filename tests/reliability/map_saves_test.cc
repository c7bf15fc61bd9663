// The map set's area file and its flags in the map-set file, written back
// on a disk that fails each operation of the save in turn.
#include <gtest/gtest.h>

#include "tests/reliability/fault_sweep.h"
#include "rastermap/map/tebin_map.h"
#include "tests/support/temp_dir.h"
#include "tests/support/build_paths.h"

namespace tebin::testing {
namespace {

class MapSaveFaults : public ::testing::Test {
 protected:
  // The sample set with blank lines after its area file's last map (which
  // the writer drops, so a clean save changes it), opened once: opening
  // writes its own flags.
  void WriteOld() {
    WriteFile(set, ReadFile(sample + "monaco.ktr"));
    WriteFile(area, ReadFile(sample + "monaco.are") + "\n\n");
    CTebinMap map;
    ASSERT_EQ(map.OpenProject(set), kMapOk);
  }
  SweepResult Sweep(std::vector<std::string> files) {
    return SweepFaults({
        .files = std::move(files),
        .write_old = [&] { WriteOld(); },
        .save =
            [&](Env* env) {
              CTebinMap map(env);
              return map.OpenProject(set) == kMapOk && map.SaveAreas() == kMapOk;
            },
        .reopen =
            [&] {
              CTebinMap map;
              return map.OpenProject(set) == kMapOk;
            },
        .files_independent = true,
    });
  }

  const std::string sample = std::string(TEBIN_SAMPLE_DIR) + "/monaco/";
  TempDir dir;
  const std::string set = dir.File("monaco.ktr");
  const std::string area = dir.File("monaco.are");
};

TEST_F(MapSaveFaults, AreaFileIsOldOrNew) {
  WriteOld();
  const std::string old_area = ReadFile(area);
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set), kMapOk);
  ASSERT_EQ(map.SaveAreas(), kMapOk);
  ASSERT_NE(ReadFile(area), old_area);

  ExpectNoFaults(Sweep({area}));
}

// A failed write of the "Modified" flag fails the save before any area file
// is replaced.
TEST_F(MapSaveFaults, AreaSaveWithItsFlagIsOldOrNew) {
  ExpectNoFaults(Sweep({set, area}));
}

}  // namespace
}  // namespace tebin::testing
