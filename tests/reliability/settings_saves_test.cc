// Profile and map-set settings written through the one INI class, on a disk
// that fails each operation of the write in turn.
#include <gtest/gtest.h>

#include "tests/reliability/fault_sweep.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/ini_file.h"

namespace tebin::testing {
namespace {

TEST(SettingsSaveFaults, ProfileIsOldOrNew) {
  TempDir dir;
  const std::string path = dir.File("tebin.ini");
  ExpectNoFaults(SweepFaults({
      .files = {path},
      .write_old = [&] { WriteFile(path, "[Settings]\r\nLanguage=0\r\nLast=a.tbm\r\n"); },
      .save =
          [&](Env* env) {
            IniFile ini(path, env);
            if (!ini.Load()) return false;
            ini.SetString("Settings", "Last", "b.tbm");
            ini.SetInt("Window", "Width", 800);
            return ini.Save();
          },
      .reopen = [&] { return IniFile(path).Load(); },
  }));
}

}  // namespace
}  // namespace tebin::testing
