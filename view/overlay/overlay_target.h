// One drawing target of an overlay pass: the device context, the window
// transform positions are converted with, and, for a map view, the view's
// identity and the drawn-area rectangle that every drawn leg widens.
// Explicit targets (a printed page, the field glass) have no view.
#pragma once

#include <algorithm>
#include <cstdint>

#include "tebin/gdi/device_context.h"
#include "view/viewport/map_transform.h"

namespace tebin {

// Window rectangle (left, top, right, bottom) covering everything drawn.
struct DrawnArea {
  bool empty = true;
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  void Include(const WindowPoint& p) {
    if (empty) {
      left = right = p.x;
      top = bottom = p.y;
      empty = false;
      return;
    }
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
};

struct OverlayTarget {
  gdi::DeviceContext* dc = nullptr;
  const MapTransform* transform = nullptr;
  // The map view drawn into (any stable key), null for explicit targets.
  const void* view = nullptr;
  // The view's drawn area, widened by every leg drawn (may be null).
  DrawnArea* drawn_area = nullptr;
};

}  // namespace tebin
