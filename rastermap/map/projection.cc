#include "rastermap/map/projection.h"

#include <cmath>

namespace tebin::proj {

namespace {

double T(double a) { return std::tan(kQuarterPi - a / 2); }

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The Lambert cone constants: n and c = R cos phi1.
struct LambertCone {
  double n;
  double c;
  double t1n;  // t(phi1)^n
};

LambertCone Cone(const ProjectionParams& p) {
  const double phi1 = std::fabs(p.lower_parallel);
  const double phi2 = std::fabs(p.upper_parallel);
  LambertCone cone;
  cone.n = std::log(std::cos(phi1) / std::cos(phi2)) / std::log(T(phi1) / T(phi2));
  cone.c = kLambertRadius * std::cos(phi1);
  cone.t1n = std::pow(T(phi1), cone.n);
  return cone;
}

}  // namespace

bool TruncToInt32(double v, int32_t* out) {
  if (!std::isfinite(v)) return false;
  const double t = std::trunc(v);
  if (t < -2147483648.0 || t > 2147483647.0) return false;
  *out = static_cast<int32_t>(t);
  return true;
}

// Lambert conformal conic on a sphere of radius R with scale factor k:
//   n = ln(cos phi1 / cos phi2) / ln(t(phi1) / t(phi2)),  t(a) = tan(pi/4 - a/2)
//   rho = t(|phi|)^n c / (n t(phi1)^n),  c = R cos phi1,  theta = n (lambda - lambda0)
//   X = k rho sin theta,  Y = k (c/n - rho cos theta); Y negated west of Greenwich.
bool LambertForward(const ProjectionParams& p, double phi, double lambda, double* x, double* y) {
  const LambertCone cone = Cone(p);
  const double rho = std::pow(T(std::fabs(phi)), cone.n) * cone.c / (cone.n * cone.t1n);
  const double theta = cone.n * (lambda - p.central_meridian);
  *x = p.k * rho * std::sin(theta);
  *y = p.k * (cone.c / cone.n - rho * std::cos(theta));
  if (lambda < 0) *y = -*y;
  return Finite(*x, *y);
}

bool LambertInverse(const ProjectionParams& p, double x, double y, double* phi, double* lambda) {
  const LambertCone cone = Cone(p);
  const double xs = x / p.k;
  const double ys = y / p.k;
  const double theta = std::atan(xs / (cone.c / cone.n - ys));
  *lambda = theta / cone.n + p.central_meridian;
  const double rho = xs / std::sin(theta);
  *phi = kHalfPi - 2 * std::atan(std::pow(rho * cone.n * cone.t1n / cone.c, 1 / cone.n));
  return Finite(*phi, *lambda);
}

// Simple conic on a sphere of radius A:
//   d = phi2 - phi1,  q = d / (1 - cos phi2 / cos phi1)
//   theta = (lambda - lambda0)(cos phi1 - cos phi2) / d,  rho = phi1 + q - phi
//   X = A rho sin theta,  Y = A (q - rho cos theta)
bool SimpleConicForward(const ProjectionParams& p, double phi, double lambda, double* x, double* y) {
  const double phi1 = p.lower_parallel;
  const double phi2 = p.upper_parallel;
  const double d = phi2 - phi1;
  const double q = d / (1 - std::cos(phi2) / std::cos(phi1));
  const double theta = (lambda - p.central_meridian) * (std::cos(phi1) - std::cos(phi2)) / d;
  const double rho = phi1 + q - phi;
  *x = kConicRadius * rho * std::sin(theta);
  *y = kConicRadius * (q - rho * std::cos(theta));
  return Finite(*x, *y);
}

bool SimpleConicInverse(const ProjectionParams& p, double x, double y, double* phi, double* lambda) {
  const double phi1 = p.lower_parallel;
  const double phi2 = p.upper_parallel;
  const double d = phi2 - phi1;
  const double q = d / (1 - std::cos(phi2) / std::cos(phi1));
  const double theta = std::atan(x / (kConicRadius * q - y));
  *phi = q + phi1 - x / (kConicRadius * std::sin(theta));
  *lambda = theta * d / (std::cos(phi1) - std::cos(phi2)) + p.central_meridian;
  return Finite(*phi, *lambda);
}

bool ProjectLambert(const ProjectionParams& p, int32_t lon, int32_t lat, double* x, double* y) {
  if (!LambertForward(p, GeoToRad(lat), GeoToRad(lon), x, y)) return false;
  *x = *x * kRadToDeg * kGeoUnitsPerDeg;
  *y = *y * kRadToDeg * kGeoUnitsPerDeg;
  return true;
}

bool ProjectSimpleConic(const ProjectionParams& p, int32_t lon, int32_t lat, double* x, double* y) {
  if (!SimpleConicForward(p, GeoToRad(lat), GeoToRad(lon), x, y)) return false;
  *x = *x * kRadToDeg * kGeoUnitsPerDeg;
  *y = *y * kRadToDeg * kGeoUnitsPerDeg;
  return true;
}

// Transverse Mercator series (easting to A^5, northing to A^6) on the
// International 1924 ellipsoid, a = 6378388, b = 6356911.946:
//   N = a / sqrt(1 - e2 sin^2 phi), T = tan^2 phi, C = e'2 cos^2 phi, A = (lambda - lambda0) cos phi
//   E = k0 N (A + (1 - T + C) A^3/6 + (5 - 18T + T^2 + 72C - 58e'2) A^5/120) + 500000
//   N = k0 (M + N tan phi (A^2/2 + (5 - T + 9C + 4C^2) A^4/24 + (61 - 58T + T^2 + 600C - 330e'2) A^6/720))
// then the national grid's correction with the constants used outside every
// box of the regional table, and the false easting of the zone.
GridPoint GeoToUtm(int32_t lon, int32_t lat) {
  constexpr double kA = 6378388.0;
  constexpr double kE2 = 0.00672267;
  constexpr double kEp2 = 0.00676817;
  constexpr double kK0 = 0.9996;
  constexpr double kZone1Meridian = 0.157079633;  // 9 degrees
  constexpr double kZone2Meridian = 0.261799388;  // 15 degrees
  constexpr double kZoneBoundary = 0.217334216;
  constexpr double kT = 0.000017031;
  constexpr double kR = 0.000015501;
  constexpr double kCn = 111.36;
  constexpr double kCe = 127.85;

  const double phi = GeoToRad(lat);
  const double lambda = GeoToRad(lon);
  const bool zone2 = lambda >= kZoneBoundary;
  const double lambda0 = zone2 ? kZone2Meridian : kZone1Meridian;

  const double sin_phi = std::sin(phi);
  const double cos_phi = std::cos(phi);
  const double tan_phi = std::tan(phi);
  const double n = kA / std::sqrt(1 - kE2 * sin_phi * sin_phi);
  const double t = tan_phi * tan_phi;
  const double c = kEp2 * cos_phi * cos_phi;
  const double a = (lambda - lambda0) * cos_phi;
  const double m = 6365107.438 * phi - 16100.592 * std::sin(2 * phi) + 16.9694 * std::sin(4 * phi) -
                   0.0223 * std::sin(6 * phi);
  const double a2 = a * a;
  const double east = kK0 * n *
                          (a + (1 - t + c) * a2 * a / 6 +
                           (5 - 18 * t + t * t + 72 * c - 58 * kEp2) * a2 * a2 * a / 120) +
                      500000.0;
  const double north = kK0 * (m + n * tan_phi *
                                      (a2 / 2 + (5 - t + 9 * c + 4 * c * c) * a2 * a2 / 24 +
                                       (61 - 58 * t + t * t + 600 * c - 330 * kEp2) * a2 * a2 * a2 / 720));

  const double e = east - 500000.0;
  const double grid_north = north - (kCn + north * kR + e * kT);
  const double grid_east = east - (north * kT + e * kR + kCe) + (zone2 ? 2020000.0 : 1000000.0);
  GridPoint out;
  TruncToInt32(grid_east, &out.easting);
  TruncToInt32(grid_north, &out.northing);
  return out;
}

}  // namespace tebin::proj
