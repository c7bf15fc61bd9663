// The map set's palette file and road styles on a disk that fails each
// operation of their write in turn.
#include <gtest/gtest.h>

#include "tests/reliability/fault_sweep.h"
#include "view/palette/vpa_file.h"
#include "view/styles/road_style_table.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

Palette Grey(uint8_t level) {
  Palette p(256);
  for (PaletteEntry& e : p) e = {level, level, level, 0};
  return p;
}

TEST(ViewFileSaveFaults, PaletteFileIsOldOrNew) {
  TempDir dir;
  const std::string path = dir.File("monaco.vpa");
  ExpectNoFaults(SweepFaults({
      .files = {path},
      .write_old = [&] { ASSERT_EQ(WritePaletteFile(Grey(10), path), 1); },
      .save = [&](Env* env) { return WritePaletteFile(Grey(200), path, env) == 1; },
      .reopen =
          [&] {
            Palette back;
            return ReadPaletteFile(&back, path) == 1;
          },
  }));
}

TEST(ViewFileSaveFaults, RoadStylesAreOldOrNew) {
  TempDir dir;
  RoadStyleTable old_styles, new_styles;
  new_styles.set_thresholds(3.0, 5.0, 7.0);
  ExpectNoFaults(SweepFaults({
      .files = {dir.File(RoadStyleTable::kFileName)},
      .write_old = [&] { ASSERT_TRUE(old_styles.Save(dir.path())); },
      .save = [&](Env* env) { return new_styles.Save(dir.path(), env); },
      .reopen = [&] { return RoadStyleTable().Load(dir.path()); },
  }));
}

}  // namespace
}  // namespace tebin::testing
