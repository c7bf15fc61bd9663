// The address of a point of the network: a street and house number in a
// zone, and the segment (and, on international networks, the node) that
// the address search finds for it.
#pragma once

#include <cstdint>

#include "netdb/tables/records.h"

namespace tebin {

struct PointAddress {
  uint32_t street = 0;        // street id, 0 when none is given
  uint16_t house_number = 0;  // the number asked for
  uint32_t segment = 0;       // found segment
  uint32_t node = 0;          // found node (networks of scale level 2)
  uint32_t point = 0;         // shape point where the found stretch begins, 0 the first
  ZoneRef zone = 0;           // the zone the address lies in
  friend bool operator==(const PointAddress&, const PointAddress&) = default;
};

}  // namespace tebin
