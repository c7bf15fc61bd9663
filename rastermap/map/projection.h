// Conic projections of the map sets and the national grid figures, with the
// constants the stored map sets were calibrated with. The degree factor is
// deliberately not pi/180: the projected values stored in area files were
// made with it, so conversions must use the same one to land on the same
// pixels.
#pragma once

#include <cstdint>

#include "rastermap/map/map_types.h"

namespace tebin::proj {

// Degrees to radians as the map sets use it (pi/180 would be 0.0174532925199433).
inline constexpr double kDegToRad = 0.0174532922519943;
inline constexpr double kRadToDeg = 57.29577951308329;
inline constexpr double kGeoUnitsPerDeg = 3600000.0;
inline constexpr double kInvGeoUnitsPerDeg = 1.0 / 3600000.0;
// Radians to GeoPoint units.
inline constexpr double kRadToGeo = kRadToDeg * kGeoUnitsPerDeg;
inline constexpr double kLambertRadius = 6371000.0;  // metres, sphere of the Lambert formula
inline constexpr double kConicRadius = 6378388.0;    // metres, simple conic
inline constexpr double kInvConicRadius = 1.5677942451917318e-7;  // 1 / 6378388
inline constexpr double kQuarterPi = 0.7853981633974483;
inline constexpr double kHalfPi = 1.5707963267948966;

// GeoPoint units -> radians with the map sets' factor.
inline double GeoToRad(double geo_units) { return geo_units * kInvGeoUnitsPerDeg * kDegToRad; }

// Projected (X, Y) in metres on the formula's sphere; false when the
// parameters make the formula undefined (a result that is not finite).
bool LambertForward(const ProjectionParams& p, double phi, double lambda, double* x, double* y);
bool LambertInverse(const ProjectionParams& p, double x, double y, double* phi, double* lambda);
bool SimpleConicForward(const ProjectionParams& p, double phi, double lambda, double* x, double* y);
bool SimpleConicInverse(const ProjectionParams& p, double x, double y, double* phi, double* lambda);

// The calibration's projection routines: a position in GeoPoint units through
// the entry's formula, the results multiplied by kRadToGeo.
bool ProjectLambert(const ProjectionParams& p, int32_t lon, int32_t lat, double* x, double* y);
bool ProjectSimpleConic(const ProjectionParams& p, int32_t lon, int32_t lat, double* x, double* y);

// Transverse Mercator on the International 1924 ellipsoid, two zones (central
// meridians 9 and 15 degrees), then the regional correction to the national
// grid and the zone's false easting. Metres, truncated.
// Metres east and north in the national grid, not a pixel position.
struct GridPoint {
  int32_t easting = 0;
  int32_t northing = 0;
};
GridPoint GeoToUtm(int32_t lon, int32_t lat);

// Truncates toward zero into *out; false when v is not finite or outside
// the 32-bit range.
bool TruncToInt32(double v, int32_t* out);

}  // namespace tebin::proj
