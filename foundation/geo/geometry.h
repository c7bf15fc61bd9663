// Distances on the Earth and angles in the plane. Network geometry treats
// longitude and latitude as plane coordinates for angles and uses the
// great-circle distance for lengths in metres. Stateless free functions.
#pragma once

#include <cstdint>
#include <span>

namespace tebin {

inline constexpr double kEarthRadiusInMetres = 6371000.0;
// GeoPoint units to radians with pi taken as 3.1415 (not M_PI): every length
// the program has stored or shown was measured with this factor.
inline constexpr double kGeoUnitsToRadians = 3.1415 / 648000000.0;  // 180 * 3,600,000 units

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// Great-circle distance in metres between two positions given in GeoPoint
// units (as doubles, so callers may pass interpolated positions).
//   chord c = |u1 - u2| of the unit vectors (cos lat cos lon, cos lat sin lon, sin lat)
//   central angle = 2 asin(c / 2); distance = angle * radius.
double GreatCircleDistance(double lon1, double lat1, double lon2, double lat2);
// The same in whole metres, truncated toward zero.
int32_t SphereDistance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);

// Angle in radians, in [0, 2pi), of the vector from point 1 to point 2 with y
// growing upwards: asin(dy / length) mirrored into the left half-plane when
// dx < 0. A length under 1e-6 counts as 1e-6, so equal points give 0.
double VectorAngle(double x1, double y1, double x2, double y2);
// The same for window coordinates, y growing downwards.
double ScreenVectorAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// An integer point in whichever pixel space the caller works in (engines that
// take both map and window points through a small view interface). The view
// keeps the two apart with MapPoint and WindowPoint.
struct IntPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(const IntPoint&, const IntPoint&) = default;
};

// (x2, y2) rotated about (x1, y1) by `angle` radians:
//   x = x1 + trunc(sin a * dy + cos a * dx), y = y1 + trunc(cos a * dy - sin a * dx).
// Results beyond the 32-bit range saturate.
IntPoint RotatePoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double angle);

// Compass octant 0-7 of an angle: eight half-open sectors of width pi/4, the
// first centred on 0 ([-pi/8, pi/8) gives 0, [pi/8, 3pi/8) gives 1, ...).
// A non-finite angle gives 0.
int CompassOctant(double angle);

// Bounds of a turning sector, radians: low <= angle < high.
struct AngleBounds {
  double low = 0.0;
  double high = 0.0;
};
// Folds `angle` once into [-pi, pi] and returns the index of the first of
// sectors 0-2 that holds it, else 3 (the fallback sector). Callers with keyed
// sector records take the key from the returned index.
int FindAngleSector(double angle, std::span<const AngleBounds, 4> sectors);

// Halves round up, the rest truncates toward zero: 2.5 -> 3, 2.49 -> 2,
// -2.7 -> -2 (negative values only lose their fraction).
double RoundHalfUp(double value);

// Double to int32 truncating toward zero, saturating out of range and giving
// 0 for NaN (a plain cast would be undefined there).
int32_t TruncToInt32(double value);

}  // namespace tebin
