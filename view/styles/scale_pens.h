// The pens of one zoom class: one per road level, the route pen and the
// zone filter pen, built from the road styles for the zoom of a drawing pass.
// A hidden cell gives a pen of negative width, which the drawers read back
// to skip what it would draw.
#pragma once

#include <array>

#include "view/styles/road_style_table.h"
#include "tebin/gdi/objects.h"

namespace tebin {

struct ScalePens {
  std::array<gdi::Pen, RoadStyleTable::kLevelRows> levels;
  gdi::Pen route;
  gdi::Pen filter;
  int scale_class = 0;

  static ScalePens Build(const RoadStyleTable& styles, double zoom);
  const gdi::Pen& level(int road_level) const;
};

}  // namespace tebin
