#include "view/styles/scale_pens.h"

#include <algorithm>

namespace tebin {

namespace {

gdi::Pen PenOf(const RoadStyleCell& cell) { return gdi::Pen(gdi::PS_SOLID, cell.width, cell.color); }

}  // namespace

ScalePens ScalePens::Build(const RoadStyleTable& styles, double zoom) {
  ScalePens pens;
  pens.scale_class = styles.ScaleClass(zoom);
  for (int r = 0; r < RoadStyleTable::kLevelRows; ++r) pens.levels[r] = PenOf(styles.cell(r, pens.scale_class));
  pens.route = PenOf(styles.cell(RoadStyleTable::kRouteRow, pens.scale_class));
  pens.filter = PenOf(styles.cell(RoadStyleTable::kFilterRow, pens.scale_class));
  return pens;
}

const gdi::Pen& ScalePens::level(int road_level) const {
  return levels[std::clamp(road_level, 0, RoadStyleTable::kLevelRows - 1)];
}

}  // namespace tebin
