// The configuration values a map set takes when it opens: the application
// profile's start-up and save flags and the set's bitmap memory budget.
#pragma once

#include <cstdint>
#include <string>

namespace tebin {

struct ConfigSnapshot {
  int32_t load_last_maps = 0;
  int32_t save_params_on_exit = 1;
  int32_t tutorial_mode = 1;
  int32_t space_for_bitmaps = 2000;  // Kb
};

// [CONFIG_FLAG] LoadLastMaps and SaveParamsOnExit, [TUTORIAL] TutorialMode
// from the application profile; [MEMORY] SpaceForBitmaps from the map-set
// file when one is given (an unparsable value keeps the default).
ConfigSnapshot ReadConfigSnapshot(const std::string& profile, const std::string& map_set_path);

}  // namespace tebin
