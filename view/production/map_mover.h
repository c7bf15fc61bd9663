// The map moving mode of the map maker: keys move the map under the mouse,
// and the maps that follow it, by window pixels, to fit tiles together.
#pragma once

#include "rastermap/map/map_types.h"

namespace tebin {

class CTebinMap;

class MapMover {
 public:
  enum class Key { kSpace, kLeft, kRight, kUp, kDown, kOther };

  // One key on map `current` at the view's `zoom`. Left, Right and Up move
  // by one window pixel times the step counter; Down by one pixel. The
  // counter is reset by Space and grows after every key. True when maps
  // moved.
  bool OnKey(CTebinMap* map, int current, Key key, double zoom);
  int step() const { return step_; }

 private:
  bool Sideways(CTebinMap* map, int current, int sign, int32_t pixel);
  bool Up(CTebinMap* map, int current, int32_t pixel);

  int step_ = 1;
};

}  // namespace tebin
