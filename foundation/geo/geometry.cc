#include "foundation/geo/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tebin {

double GreatCircleDistance(double lon1, double lat1, double lon2, double lat2) {
  lon1 *= kGeoUnitsToRadians;
  lat1 *= kGeoUnitsToRadians;
  lon2 *= kGeoUnitsToRadians;
  lat2 *= kGeoUnitsToRadians;
  const double dx = std::cos(lat1) * std::cos(lon1) - std::cos(lat2) * std::cos(lon2);
  const double dy = std::cos(lat1) * std::sin(lon1) - std::cos(lat2) * std::sin(lon2);
  const double dz = std::sin(lat1) - std::sin(lat2);
  const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Nearly antipodal points can give a half chord a rounding step above 1.
  const double central = 2.0 * std::asin(std::min(chord / 2.0, 1.0));
  return central * kEarthRadiusInMetres;
}

int32_t SphereDistance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  return TruncToInt32(GreatCircleDistance(lon1, lat1, lon2, lat2));
}

namespace {

double AngleOf(double dx, double dy_up) {
  double length = std::sqrt(dx * dx + dy_up * dy_up);
  if (length < 0.000001) length = 0.000001;
  double a = std::asin(std::clamp(dy_up / length, -1.0, 1.0));
  if (dx < 0) a = kPi - a;
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;  // a tiny negative angle plus 2pi can round to 2pi
  return a;
}

}  // namespace

double VectorAngle(double x1, double y1, double x2, double y2) { return AngleOf(x2 - x1, y2 - y1); }

double ScreenVectorAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return AngleOf(static_cast<double>(x2) - x1, static_cast<double>(y1) - y2);
}

IntPoint RotatePoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double angle) {
  const double s = std::sin(angle);
  const double c = std::cos(angle);
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  return IntPoint{TruncToInt32(x1 + std::trunc(s * dy + c * dx)), TruncToInt32(y1 + std::trunc(c * dy - s * dx))};
}

int CompassOctant(double angle) {
  if (!std::isfinite(angle)) return 0;
  // (angle + 2pi) mod 2pi, without the addition's rounding for angles >= 0.
  double a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  // Shift by half an octant so that octant k is [k*pi/4 - pi/8, k*pi/4 + pi/8).
  const int octant = static_cast<int>(std::floor((a + kPi / 8.0) / (kPi / 4.0)));
  return octant % 8;
}

int FindAngleSector(double angle, std::span<const AngleBounds, 4> sectors) {
  if (angle > kPi) {
    angle -= kTwoPi;
  } else if (angle < -kPi) {
    angle += kTwoPi;
  }
  for (int i = 0; i < 3; ++i) {
    if (sectors[i].low <= angle && angle < sectors[i].high) return i;
  }
  return 3;
}

double RoundHalfUp(double value) {
  const double a = std::trunc(value);
  return value - a >= 0.5 ? a + 1.0 : a;
}

int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace tebin
