// The thematic project's data file (.tgd) and its settings (.tgp) on a disk
// that fails each operation of the save in turn.
#include <gtest/gtest.h>

#include "thematic/engine/gis_project.h"
#include "tests/reliability/fault_sweep.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

bool SaveProject(Env* env, const std::string& path, int polygons, uint8_t show_text) {
  CGisProject project;
  if (env) project.SetEnv(env);
  for (int i = 0; i < polygons; ++i) {
    const int32_t d = 1000 * (i + 1);
    if (project.AddPolygon({{0, 0}, {d, 0}, {d, d}}, 'p' + std::to_string(i)) != 0) return false;
  }
  project.ShowText = show_text;
  return project.Save(path) == kGisOk;
}

TEST(ThematicSaveFaults, DataAndSettingsFilesAreEachOldOrNew) {
  RecordingHooks hooks;  // the write error box
  TempDir dir;
  const std::string path = dir.File("zones.tgd");
  ExpectNoFaults(SweepFaults({
      .files = {path, dir.File("zones.tgp")},
      .write_old = [&] { ASSERT_TRUE(SaveProject(nullptr, path, 1, 0)); },
      .save = [&](Env* env) { return SaveProject(env, path, 4, 1); },
      .reopen =
          [&] {
            CGisProject project;
            return project.ReadDataFile(path) == kGisOk;
          },
      .files_independent = true,
  }));
}

}  // namespace
}  // namespace tebin::testing
