// Outlines of the reachability bands: for each band, a chain of geographic
// points traced around a coarse grid laid over the band's bounding box, so
// that the shape follows the reached roads without computing a hull.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/geo/geo_point.h"

namespace tebin {

class CPath;

using ReachOutlines = std::array<std::vector<GeoPoint>, 5>;

// Fills `outlines` from the last reachability calculation of `path` on its
// own network, on a grid of (precision + 2) x (precision + 2) cells
// (precision 0..100; larger values count as 100). A band whose box has no
// width or no height gets no outline, and points of drawn segments that
// fall outside a band's box are left out: nothing is ever marked outside
// the grid. Result 0, or 3 (no memory: the outlines made so far stay, the
// band being traced is emptied).
int BuildReachOutlines(CPath& path, uint8_t precision, ReachOutlines* outlines);

}  // namespace tebin
