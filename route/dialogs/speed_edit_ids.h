// The speed edits per road level: the network options and the vehicle
// speeds templates give them the same ids, so both dialogs read one list.
#pragma once

#include <array>

#include "netdb/tables/records.h"
#include "tebin/res/control_ids.h"

namespace tebin {

inline constexpr std::array<int, kRoadLevels> kLevelSpeedEditIds{
    res::kCtlSpeedLevel0, res::kCtlSpeedLevel10, res::kCtlSpeedLevel20, res::kCtlSpeedLevel30,
    res::kCtlSpeedLevel40, res::kCtlSpeedLevel50, res::kCtlSpeedLevel60, res::kCtlSpeedLevel70,
    res::kCtlSpeedLevel80, res::kCtlSpeedLevel90, res::kCtlSpeedLevel100, res::kCtlSpeedLevel110,
    res::kCtlSpeedLevel120, res::kCtlSpeedLevel130};

}  // namespace tebin
