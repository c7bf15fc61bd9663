// How big an overlay symbol is drawn: a nominal size n becomes
// n x symbol factor x |reference zoom / drawing zoom|, so symbols grow as the
// user zooms in. The symbol factor is 2 or 3 for the two map-set resolutions
// whose pixels are small, else 1.
#pragma once

#include <cmath>

#include "foundation/geo/geometry.h"
#include "view/viewport/map_transform.h"

namespace tebin {

// 2 when the horizontal resolution figure (1 / map units per pixel, a float)
// is exactly 1,470,000, 3 when exactly 1,382,500, else 1.
int SymbolFactorOf(float horizontal_resolution);

struct SymbolScale {
  double reference_zoom = 1.0;
  double drawing_zoom = 1.0;
  int symbol_factor = 1;

  double ratio() const { return drawing_zoom == 0.0 ? 1.0 : std::fabs(reference_zoom / drawing_zoom); }
  // The size as a real number (slope marks and signs keep the fraction).
  double Real(double nominal) const { return nominal * symbol_factor * ratio(); }
  // The size truncated toward zero.
  int Size(double nominal) const { return TruncToInt32(Real(nominal)); }
};

// Window coordinates are clamped to this before any drawing call.
inline constexpr int32_t kWindowClamp = 16000;

// The position's window point in the target, each coordinate clamped to
// +-16000; false when the transform cannot convert it.
bool ClampedWindowPoint(const MapTransform& transform, int32_t lon, int32_t lat, WindowPoint* out);

}  // namespace tebin
