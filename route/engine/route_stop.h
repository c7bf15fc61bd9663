// RouteStop: one stop of a route, the 128-byte record that the route object
// keeps and the journeys archive stores byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tebin {

struct RouteStop {
  static constexpr size_t kSize = 128;
  static constexpr size_t kParamSize = 22;  // zero-terminated, so 21 characters
  using ParamField = std::array<char, kParamSize>;

  uint16_t networkId = 0;
  uint32_t streetId = 0;
  uint16_t houseNumber = 0;
  uint32_t segmentId = 0;
  uint32_t nodeId = 0;  // 0 when the stop lies on a segment
  uint32_t zone = 0;    // ZoneRef
  uint32_t departureNode = 0;
  uint32_t arrivalNode = 0;
  uint32_t pointId = 0;
  uint8_t stopHours = 0;
  uint8_t stopMinutes = 0;
  // The text fields keep all their bytes, also those after the terminator,
  // so that a decoded record encodes to the same 128 bytes.
  ParamField param1{};
  ParamField param2{};
  ParamField param3{};
  ParamField param4{};
  uint16_t catalogId = 0;  // 0 for an address stop
  uint32_t elementId = 0;

  // n = 0..3 for param1..param4.
  ParamField& Param(int n);
  const ParamField& Param(int n) const;
  // The text up to its first zero byte (at most 21 characters).
  std::string ParamText(int n) const;
  // Stores the text cut to 21 characters and zero-fills the rest of the field.
  void SetParamText(int n, std::string_view text);

  // Appends the 128 bytes of the record.
  void EncodeTo(std::string* dst) const;
  // Decodes 128 bytes at p. REQUIRES: p has at least kSize bytes.
  static RouteStop DecodeFrom(const char* p);

  friend bool operator==(const RouteStop&, const RouteStop&) = default;
};

}  // namespace tebin
