#include "app/config_snapshot.h"

#include <cstdio>

#include "tebin/core/ini_file.h"

namespace tebin {

ConfigSnapshot ReadConfigSnapshot(const std::string& profile, const std::string& map_set_path) {
  ConfigSnapshot config;
  IniFile ini(profile);
  ini.Load();
  config.load_last_maps = ini.GetInt("CONFIG_FLAG", "LoadLastMaps", 0);
  config.save_params_on_exit = ini.GetInt("CONFIG_FLAG", "SaveParamsOnExit", 1);
  config.tutorial_mode = ini.GetInt("TUTORIAL", "TutorialMode", 1);
  if (!map_set_path.empty()) {
    const std::string text = ReadProfileString(map_set_path, "MEMORY", "SpaceForBitmaps", "2000").substr(0, 200);
    long value = 0;
    if (std::sscanf(text.c_str(), "%ld", &value) == 1) config.space_for_bitmaps = static_cast<int32_t>(value);
  }
  return config;
}

}  // namespace tebin
