// What the settings readers ask of the open road network. The network
// database implements it; readers given no lookup accept every id.
#pragma once

#include <cstdint>

namespace tebin {

class NetworkLookup {
 public:
  virtual ~NetworkLookup() = default;
  virtual bool IsValidStreetId(uint32_t street_id) const = 0;
  // `zone` is a ZoneRef: (id << 4) | type.
  virtual bool IsValidZoneRef(uint32_t zone) const = 0;
};

}  // namespace tebin
