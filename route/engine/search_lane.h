// SearchLane: the working data one search writes, apart from the route
// object whose settings and graphs it reads. The route object's own lane
// names its stores; the circuit's helper threads each search in a lane of
// their own, so that several searches of one calculation run at once.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/arrays/paged_array.h"
#include "route/engine/label_store.h"
#include "route/engine/open_list.h"
#include "route/engine/path_types.h"

namespace tebin {

struct SearchLane {
  // Per network index of the calculation.
  std::array<CLabelStore*, kMaxNetworks> labels{};
  std::array<CPagedQWordArray*, kMaxNetworks> costs{};
  std::array<uint32_t*, 16> where{};  // open-list heap slot of each node
  OpenList* open = nullptr;
  // The targets of the search (targetStop, targetNetwork, the position)
  // and, after a search that missed some, which stops it reached.
  std::vector<RouteLeg>* legs = nullptr;
  // Only the calling thread shows progress and asks the progress sink,
  // and sets `cancel` (when given) once the sink says stop; a helper lane
  // reads `cancel` instead.
  bool reports = true;
  std::atomic<bool>* cancel = nullptr;
};

}  // namespace tebin
