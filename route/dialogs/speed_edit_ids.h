// The speed edits per road level: the network options and the vehicle
// speeds templates give them the same ids, so both dialogs read one list.
#pragma once

#include <array>

#include "netdb/tables/records.h"
#include "tebin/res/control_ids.h"

namespace tebin {

inline constexpr std::array<int, kRoadLevels> kLevelSpeedEditIds{
    res::kCtlN0Edit,   res::kCtlNetOptionsN10Edit, res::kCtlNetOptionsN20Edit, res::kCtlNetOptionsN30Edit,
    res::kCtlNetOptionsN40Edit, res::kCtlNetOptionsN50Edit, res::kCtlN60Edit, res::kCtlN70Edit,
    res::kCtlN80Edit,  res::kCtlN90Edit, res::kCtlN100Edit, res::kCtlN110Edit,
    res::kCtlN120Edit, res::kCtlN130Edit};

}  // namespace tebin
