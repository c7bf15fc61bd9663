// What the route commands leave for the route drawing of the map views: the
// flags of the route on show, the node count of each calculated leg, the
// outlines of the reachability bands and the last chronometer text. The
// document's route commands own it; the overlay drawers only read it (the
// chronometer text and the text flag are written by the show pass).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "route/engine/reach_outlines.h"

namespace tebin {

struct RouteViewState {
  static constexpr int16_t kNoLeg = -1;

  // The stops suffice for the route type (Trova, Modifica, Salva).
  bool routeReady = false;
  // A calculated route is on show with its chronometer text.
  bool routeText = false;
  int16_t highlightedLeg = kNoLeg;
  // nodeCount of each leg of the last calculation (viaCount + 1 entries).
  std::vector<uint32_t> legNodeCounts;
  ReachOutlines reachOutlines;
  std::string chronometer;
};

}  // namespace tebin
