// RouteStop, 128 bytes, little-endian, no padding:
//
//   offset size field
//        0    2 networkId       registry id of the stop's road network
//        2    4 streetId
//        6    2 houseNumber
//        8    4 segmentId
//       12    4 nodeId          0: the stop lies on the segment
//       16    4 zone            ZoneRef
//       20    4 departureNode
//       24    4 arrivalNode
//       28    4 pointId         shape point starting the stop's stretch
//       32    1 stopHours
//       33    1 stopMinutes
//       34   22 param1          zero-terminated text
//       56   22 param2
//       78   22 param3
//      100   22 param4
//      122    2 catalogId       0: address stop
//      124    4 elementId
//      128                      = 2+4+2+4+4+4+4+4+4+1+1+4*22+2+4
#include "route/engine/route_stop.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "tebin/core/coding.h"

namespace tebin {
namespace {

void PutField(std::string* dst, const RouteStop::ParamField& f) { dst->append(f.data(), f.size()); }

void GetField(const char* p, RouteStop::ParamField* f) { std::memcpy(f->data(), p, f->size()); }

}  // namespace

RouteStop::ParamField& RouteStop::Param(int n) {
  assert(n >= 0 && n < 4);
  switch (n) {
    case 0:
      return param1;
    case 1:
      return param2;
    case 2:
      return param3;
    default:
      return param4;
  }
}

const RouteStop::ParamField& RouteStop::Param(int n) const { return const_cast<RouteStop*>(this)->Param(n); }

std::string RouteStop::ParamText(int n) const {
  const ParamField& f = Param(n);
  size_t len = 0;
  while (len < kParamSize - 1 && f[len] != '\0') ++len;
  return std::string(f.data(), len);
}

void RouteStop::SetParamText(int n, std::string_view text) {
  ParamField& f = Param(n);
  f.fill('\0');
  const size_t len = std::min(text.size(), kParamSize - 1);
  std::memcpy(f.data(), text.data(), len);
}

void RouteStop::EncodeTo(std::string* dst) const {
  const size_t start = dst->size();
  PutFixed16(dst, networkId);
  PutFixed32(dst, streetId);
  PutFixed16(dst, houseNumber);
  PutFixed32(dst, segmentId);
  PutFixed32(dst, nodeId);
  PutFixed32(dst, zone);
  PutFixed32(dst, departureNode);
  PutFixed32(dst, arrivalNode);
  PutFixed32(dst, pointId);
  PutFixed8(dst, stopHours);
  PutFixed8(dst, stopMinutes);
  PutField(dst, param1);
  PutField(dst, param2);
  PutField(dst, param3);
  PutField(dst, param4);
  PutFixed16(dst, catalogId);
  PutFixed32(dst, elementId);
  assert(dst->size() - start == kSize);
  (void)start;
}

RouteStop RouteStop::DecodeFrom(const char* p) {
  RouteStop s;
  s.networkId = DecodeFixed16(p + 0);
  s.streetId = DecodeFixed32(p + 2);
  s.houseNumber = DecodeFixed16(p + 6);
  s.segmentId = DecodeFixed32(p + 8);
  s.nodeId = DecodeFixed32(p + 12);
  s.zone = DecodeFixed32(p + 16);
  s.departureNode = DecodeFixed32(p + 20);
  s.arrivalNode = DecodeFixed32(p + 24);
  s.pointId = DecodeFixed32(p + 28);
  s.stopHours = static_cast<uint8_t>(p[32]);
  s.stopMinutes = static_cast<uint8_t>(p[33]);
  GetField(p + 34, &s.param1);
  GetField(p + 56, &s.param2);
  GetField(p + 78, &s.param3);
  GetField(p + 100, &s.param4);
  s.catalogId = DecodeFixed16(p + 122);
  s.elementId = DecodeFixed32(p + 124);
  return s;
}

}  // namespace tebin
