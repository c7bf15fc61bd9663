#include "netdb/db/net_params.h"

#include <cstdio>

namespace tebin {

namespace {

constexpr double kDeg40 = 0.6981317007977318;
constexpr double kDeg150 = 2.6179938779914944;
constexpr double kDeg180 = 3.141592653589793;

}  // namespace

std::string BandStartText(const NetParams& params, int band) {
  if (band < 0 || band >= kTimeBands) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", params.TimeZoneHour[static_cast<size_t>(band)],
                params.TimeZoneMinute[static_cast<size_t>(band)]);
  return text;
}

NetParams NetParams::Defaults() {
  NetParams p;
  p.TimeZoneHour = {7, 8, 9, 17, 20};
  p.TimeZoneMinute = {0, 0, 30, 0, 0};
  p.MidSpeed = {10, 30, 30, 35, 40, 50, 55, 60, 72, 85, 110, 120, 30, 30};
  const std::array<float, kTimeBands> midweek = {1.2f, 0.8f, 1.14f, 1.0f, 1.19f};
  p.TimeZoneMul = {std::array<float, kTimeBands>{1.0f, 0.6f, 1.14f, 0.75f, 1.19f},
                   midweek,
                   midweek,
                   midweek,
                   std::array<float, kTimeBands>{1.0f, 0.6f, 0.95f, 0.75f, 1.19f},
                   std::array<float, kTimeBands>{1.2f, 0.8f, 1.14f, 1.0f, 1.02f},
                   std::array<float, kTimeBands>{1.4f, 1.2f, 0.95f, 1.0f, 1.02f}};
  p.SlopeMul = {0.9f, 0.7f, 0.5f};
  p.TownMul = 0.8f;
  return p;
}

NetTiming NetTiming::Defaults() {
  NetTiming t;
  t.params = NetParams::Defaults();
  t.sectors[0] = {{4, 15, 20, 60}, kDeg40, kDeg150};     // left
  t.sectors[1] = {{1, 10, 17, 44}, -kDeg40, kDeg40};     // straight on
  t.sectors[2] = {{3, 12, 17, 52}, -kDeg150, -kDeg40};   // right
  t.sectors[3] = {{8, 22, 27, 70}, -kDeg180, -kDeg150};  // back: the fallback
  return t;
}

}  // namespace tebin
