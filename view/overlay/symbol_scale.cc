#include "view/overlay/symbol_scale.h"

#include <algorithm>

namespace tebin {

int SymbolFactorOf(float horizontal_resolution) {
  // Exact float equality: the figures are the set's own constants.
  if (horizontal_resolution == 1470000.0f) return 2;
  if (horizontal_resolution == 1382500.0f) return 3;
  return 1;
}

bool ClampedWindowPoint(const MapTransform& transform, int32_t lon, int32_t lat, WindowPoint* out) {
  if (!transform.GeoToWindow(lon, lat, out)) return false;
  out->x = std::clamp(out->x, -kWindowClamp, kWindowClamp);
  out->y = std::clamp(out->y, -kWindowClamp, kWindowClamp);
  return true;
}

}  // namespace tebin
