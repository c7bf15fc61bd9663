// RouteStep, 30 bytes, little-endian, no padding:
//
//   offset size field
//        0    4 stepTime
//        4    4 stepSegment
//        8    4 stepTurn
//       12    4 stepLength
//       16    4 stepCost      IEEE single
//       20    4 stepZone      ZoneRef
//       24    4 stepStreet
//       28    1 stepFlags
//       29    1 stepNetwork
//       30                    = 7 * 4 + 1 + 1
#include "route/engine/route_step.h"

#include <cstring>

#include "tebin/core/coding.h"

namespace tebin {

void RouteStep::EncodeTo(std::string* dst) const {
  PutFixed32(dst, stepTime);
  PutFixed32(dst, stepSegment);
  PutFixed32(dst, stepTurn);
  PutFixed32(dst, stepLength);
  PutFloat(dst, stepCost);
  PutFixed32(dst, stepZone);
  PutFixed32(dst, stepStreet);
  PutFixed8(dst, stepFlags);
  PutFixed8(dst, stepNetwork);
}

RouteStep RouteStep::DecodeFrom(const char* p) {
  RouteStep s;
  s.stepTime = DecodeFixed32(p);
  s.stepSegment = DecodeFixed32(p + 4);
  s.stepTurn = DecodeFixed32(p + 8);
  s.stepLength = DecodeFixed32(p + 12);
  const uint32_t bits = DecodeFixed32(p + 16);
  std::memcpy(&s.stepCost, &bits, sizeof bits);
  s.stepZone = DecodeFixed32(p + 20);
  s.stepStreet = DecodeFixed32(p + 24);
  s.stepFlags = static_cast<uint8_t>(p[28]);
  s.stepNetwork = static_cast<uint8_t>(p[29]);
  return s;
}

}  // namespace tebin
