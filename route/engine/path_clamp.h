// The route engine's clamp of a signed sum into a stored 32-bit field,
// shared by the calculation driver and the leg building.
#pragma once

#include <cstdint>

namespace tebin {

inline uint32_t ClampU32(int64_t v) {
  if (v < 0) return 0;
  if (v > 0xFFFFFFFFll) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

}  // namespace tebin
