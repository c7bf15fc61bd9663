// RouteStep: one itinerary row, 30 bytes where it is stored: one per stop
// and one per path node passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tebin {

struct RouteStep {
  static constexpr size_t kSize = 30;

  uint32_t stepTime = 0;     // seconds since the start time, stop times included
  uint32_t stepSegment = 0;  // segment travelled from this row's point; the stop's on stop rows
  uint32_t stepTurn = 0;     // the next turn announced at the node, 0 when none
  uint32_t stepLength = 0;   // metres up to this row
  float stepCost = 0;        // distance cost up to this row
  uint32_t stepZone = 0;     // ZoneRef of the row's node
  uint32_t stepStreet = 0;   // street of the row's node
  uint8_t stepFlags = 0;     // bits 0-3 compass octant of the turn, bits 4-6 the node's sign
  uint8_t stepNetwork = 0;   // index of the row's network in the route's list

  int Octant() const { return stepFlags & 0x0F; }
  int Sign() const { return (stepFlags >> 4) & 0x07; }

  void EncodeTo(std::string* dst) const;
  // REQUIRES: p has at least kSize bytes.
  static RouteStep DecodeFrom(const char* p);
  friend bool operator==(const RouteStep&, const RouteStep&) = default;
};

}  // namespace tebin
