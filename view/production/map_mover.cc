#include "view/production/map_mover.h"

#include <cstdint>

#include "rastermap/map/tebin_map.h"

namespace tebin {

namespace {

int32_t GeoShift(double ratio, int64_t units) { return static_cast<int32_t>(ratio * static_cast<double>(units)); }

}  // namespace

bool MapMover::OnKey(CTebinMap* map, int current, Key key, double zoom) {
  bool moved = false;
  const int32_t pixel = static_cast<int32_t>(zoom * 0.0001);  // one window pixel in map units
  const bool valid = map && current >= 0 && current < map->total_maps();
  switch (key) {
    case Key::kSpace: step_ = 1; break;
    case Key::kLeft: moved = valid && Sideways(map, current, -1, pixel); break;
    case Key::kRight: moved = valid && Sideways(map, current, 1, pixel); break;
    case Key::kUp: moved = valid && Up(map, current, pixel); break;
    case Key::kDown:
      moved = valid && map->MoveMapBy(current, 0, pixel, 0, -GeoShift(map->GetSetHeader().ratio_y, pixel)) == kMapOk;
      break;
    case Key::kOther: break;
  }
  ++step_;
  return moved;
}

bool MapMover::Sideways(CTebinMap* map, int current, int sign, int32_t pixel) {
  const double ratio = map->GetSetHeader().ratio_x;
  const PixelBox anchor = map->map_box(current);
  const int64_t first = int64_t{sign} * pixel * step_;
  if (map->MoveMapBy(current, static_cast<int32_t>(first), 0, GeoShift(ratio, first), 0) != kMapOk) return false;
  // The maps of the rows from the current one down, on the side of the
  // move, follow by one more pixel (the current map too).
  for (int i = 0; i < map->total_maps(); ++i) {
    const PixelBox& b = i == current ? anchor : map->map_box(i);
    const bool on_side = sign < 0 ? b.left <= anchor.left : b.left >= anchor.left;
    if (b.top >= anchor.top && on_side) map->MoveMapBy(i, sign * pixel, 0, GeoShift(ratio, int64_t{sign} * pixel), 0);
  }
  return true;
}

bool MapMover::Up(CTebinMap* map, int current, int32_t pixel) {
  const double ratio = map->GetSetHeader().ratio_y;
  const PixelBox anchor = map->map_box(current);
  const int64_t units = int64_t{pixel} * step_;
  if (map->MoveMapBy(current, 0, static_cast<int32_t>(-units), 0, GeoShift(ratio, units)) != kMapOk) return false;
  // The maps below it in its column close up by one map unit.
  for (int i = 0; i < map->total_maps(); ++i) {
    if (i == current) continue;
    const PixelBox b = map->map_box(i);
    if (b.left != anchor.left || b.top <= anchor.top) continue;
    if (map->MoveMapBy(i, 0, -1, 0, GeoShift(ratio, 1)) != kMapOk) continue;
    if (b.bottom == map->GetSetHeader().max_bottom) map->SetMaxBottom(b.bottom - 1);
  }
  return true;
}

}  // namespace tebin
