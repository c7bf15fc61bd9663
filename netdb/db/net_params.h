// Network timing parameters: the starts of the five time bands of the day,
// the mean speed of each road level, the multipliers by weekday and band,
// slope and town, and the turn times at a node by node sign and turning
// sector. The network object holds one NetTiming from its construction on
// (NetTiming::Defaults()); the measures and the route search read it, and
// the route engine's parameter files replace it when a map set opens.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "netdb/tables/records.h"  // kRoadLevels

namespace tebin {

constexpr int kTimeBands = 5;
constexpr int kWeekdays = 7;
constexpr int kSlopeLevels = 3;
constexpr int kNodeSigns = 4;    // none, give way, stop, traffic light
constexpr int kTurnSectors = 4;  // left, straight on, right, back

struct NetParams {
  std::array<uint8_t, kTimeBands> TimeZoneHour{};  // start of band 1..5
  std::array<uint8_t, kTimeBands> TimeZoneMinute{};
  std::array<uint16_t, kRoadLevels> MidSpeed{};                        // km/h
  std::array<std::array<float, kTimeBands>, kWeekdays> TimeZoneMul{};  // row 0 Monday
  std::array<float, kSlopeLevels> SlopeMul{};  // divisors for |slope| 1-8, 9-12, above 12
  float TownMul = 0;                           // divisor inside towns

  // The values a network has from its construction until a file is read.
  static NetParams Defaults();
  friend bool operator==(const NetParams&, const NetParams&) = default;
};

// "%02d:%02d" of the start of band 0-4, the head of its column of times.
std::string BandStartText(const NetParams& params, int band);

// A turning sector: turn times in seconds by node sign, and the bounds of
// its turning angle in radians. A turn falls into the first of sectors 0-2
// with LowAngle <= angle < HighAngle, else into sector 3 (turning back).
struct TurnSector {
  std::array<uint8_t, kNodeSigns> TurnTime{};
  double LowAngle = 0;
  double HighAngle = 0;
  friend bool operator==(const TurnSector&, const TurnSector&) = default;
};

// What the network holds: one NetParams and four turn sectors.
struct NetTiming {
  NetParams params;
  std::array<TurnSector, kTurnSectors> sectors{};

  // Construction values. The sectors' angle bounds are fixed here and
  // never read from a file.
  static NetTiming Defaults();
  friend bool operator==(const NetTiming&, const NetTiming&) = default;
};

}  // namespace tebin
