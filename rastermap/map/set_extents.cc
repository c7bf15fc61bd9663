// Set extents, the scale list, the areas with their grids of cells, and the
// lookups of the area and the map under a point.
//
// Area grid (one array of 16-bit words per area):
//   words 0 .. 2 x cells - 1   per cell (row-major) the 32-bit word offset of
//                              its list in this array, low word first; 0: empty
//   then per non-empty cell    a count word and that many map numbers
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rastermap/map/tebin_map.h"
#include "rastermap/map/map_texts.h"

namespace tebin {
namespace {

// True when hi - lo + 1, the width of an inclusive span, is a 32-bit value:
// the widths below are computed and stored in 32-bit fields.
bool SpanFits(int32_t lo, int32_t hi) {
  const int64_t width = int64_t{hi} - lo + 1;
  return width >= INT32_MIN && width <= INT32_MAX;
}

}  // namespace

int CTebinMap::ComputeSetExtents() {
  if (header_.total_maps == 0) return kMapOk;
  MapSetHeader& h = header_;
  // A damaged file can give any corners: refuse spans the header cannot hold,
  // each map's and the whole set's, before any width is computed.
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  int32_t west = 0, south = 0, east = 0, north = 0;  // as the set's edges start
  bool any_edges = false;
  for (int i = 0; i < h.total_maps; ++i) {
    const MapEntry& m = maps_[static_cast<size_t>(i)];
    left = std::min(left, m.box.left);
    top = std::min(top, m.box.top);
    right = std::max(right, m.box.right);
    bottom = std::max(bottom, m.box.bottom);
    if (m.record.width > 0) {
      west = any_edges ? std::min(west, m.geo.west) : m.geo.west;
      south = any_edges ? std::min(south, m.geo.south) : m.geo.south;
      east = any_edges ? std::max(east, m.geo.east) : m.geo.east;
      north = any_edges ? std::max(north, m.geo.north) : m.geo.north;
      any_edges = true;
    }
    const bool map_ok = SpanFits(m.box.left, m.box.right) && SpanFits(m.box.top, m.box.bottom) &&
                        SpanFits(m.geo.west, m.geo.east) && SpanFits(m.geo.south, m.geo.north);
    const bool set_ok = SpanFits(left, std::max(right, 0)) && SpanFits(top, std::max(bottom, 0)) &&
                        SpanFits(west, east) && SpanFits(south, north);
    if (!map_ok || !set_ok) {
      SetError(kMapBadData, FillPlaceholders(LoadResString(res::kStrMapOutOfBounds,
                                                           "La mappa %s (\"%s\") ha coordinate fuori dai limiti"),
                                             {std::to_string(i + 1), m.name}));
      return kMapBadData;
    }
  }
  const MapEntry& m0 = maps_[0];
  h.min_geo_width = m0.geo.east - m0.geo.west + 1;
  h.min_geo_height = m0.geo.north - m0.geo.south + 1;
  h.min_pixel_width = m0.box.right - m0.box.left + 1;
  h.min_pixel_height = m0.box.bottom - m0.box.top + 1;
  h.origin_x = m0.box.left;
  h.origin_y = m0.box.top;
  h.max_right = 0;
  h.max_bottom = 0;
  // Each edge starts unset (the stored form used 0 for that, which fails
  // west of Greenwich and south of the equator).
  bool have_edges = false;
  h.west = h.south = h.east = h.north = 0;
  scales_.assign(1, m0.scale);

  for (int i = 0; i < h.total_maps; ++i) {
    const MapEntry& m = maps_[static_cast<size_t>(i)];
    if (m.scale != scales_.back()) {
      if (scales_.size() >= kMaxScales) {
        SetError(kMapBadData,
                 FillPlaceholders(LoadResString(res::kStrTooManyScales,
                                                "L'insieme di mappe ha piu' di 30 cambi di scala (mappa %s, \"%s\")"),
                                  {std::to_string(i + 1), m.name}));
        return kMapBadData;
      }
      scales_.push_back(m.scale);
    }
    if (m.record.width > 0) {
      if (!have_edges) {
        h.west = m.geo.west;
        h.north = m.geo.north;
        h.east = m.geo.east;
        h.south = m.geo.south;
        have_edges = true;
      } else {
        h.west = std::min(h.west, m.geo.west);
        h.north = std::max(h.north, m.geo.north);
        h.east = std::max(h.east, m.geo.east);
        h.south = std::min(h.south, m.geo.south);
      }
    }
    h.origin_x = std::min(h.origin_x, m.box.left);
    h.origin_y = std::min(h.origin_y, m.box.top);
    h.max_right = std::max(h.max_right, m.box.right);
    h.max_bottom = std::max(h.max_bottom, m.box.bottom);
    const int32_t pw = m.box.right - m.box.left + 1;
    const int32_t ph = m.box.bottom - m.box.top + 1;
    if (pw < h.min_pixel_width || ph < h.min_pixel_height) uniform_size_ = false;
    h.min_pixel_width = std::min(h.min_pixel_width, pw);
    h.min_pixel_height = std::min(h.min_pixel_height, ph);
    h.min_geo_width = std::min(h.min_geo_width, m.geo.east - m.geo.west + 1);
    h.min_geo_height = std::min(h.min_geo_height, m.geo.north - m.geo.south + 1);
  }
  h.scale_count = static_cast<uint16_t>(scales_.size());
  h.nw_lon = h.west;
  h.nw_lat = h.north;
  h.se_lon = h.east;
  h.se_lat = h.south;
  h.pixel_width = h.max_right - h.origin_x + 1;
  h.pixel_height = h.max_bottom - h.origin_y + 1;
  h.geo_width = h.east - h.west + 1;
  h.geo_height = h.north - h.south + 1;
  h.ratio_x = static_cast<double>(static_cast<uint32_t>(h.geo_width)) / static_cast<uint32_t>(h.pixel_width);
  h.ratio_y = static_cast<double>(static_cast<uint32_t>(h.geo_height)) / static_cast<uint32_t>(h.pixel_height);

  BuildAreas();

  if (h.nw_lon == 0 && h.nw_lat == 0) {
    GeoPoint nw, se;
    MapToGeo(h.origin_x, h.origin_y, &nw);
    MapToGeo(h.max_right, h.max_bottom, &se);
    h.nw_lon = nw.lon;
    h.nw_lat = nw.lat;
    h.se_lon = se.lon;
    h.se_lat = se.lat;
  }
  return WriteIndexCache();
}

void CTebinMap::BuildAreas() {
  const MapSetHeader& h = header_;
  const int total = h.total_maps;
  for (MapArea& a : areas_) {
    a.box = {h.max_right, h.max_bottom, h.origin_x, h.origin_y};
    a.reference_map = 0;
    const PixelBox& rb = maps_[a.reference_map].box;
    GeoPoint tl, tr, bl;
    MapToGeo(rb.left, rb.top, &tl);
    MapToGeo(rb.right, rb.top, &tr);
    MapToGeo(rb.left, rb.bottom, &bl);
    a.ratio_x = rb.right != rb.left ? (static_cast<double>(tr.lon) - tl.lon) / (rb.right - rb.left) : 0;
    a.ratio_y = rb.bottom != rb.top ? (static_cast<double>(tl.lat) - bl.lat) / (rb.bottom - rb.top) : 0;
  }
  for (int i = 0; i < total; ++i) {
    const MapEntry& m = maps_[static_cast<size_t>(i)];
    if (m.record.width <= 0 || m.record.area >= areas_.size()) continue;
    PixelBox& b = areas_[m.record.area].box;
    b.left = std::min(b.left, m.box.left);
    b.top = std::min(b.top, m.box.top);
    b.right = std::max(b.right, m.box.right);
    b.bottom = std::max(b.bottom, m.box.bottom);
  }
  for (int i = 0; i < total; ++i) {
    MapEntry& m = maps_[static_cast<size_t>(i)];
    if (m.record.width != 0) continue;
    for (size_t k = 0; k < areas_.size(); ++k) {
      const PixelBox& b = areas_[k].box;
      if (b.left <= m.box.left && b.top <= m.box.top && b.right >= m.box.right && b.bottom >= m.box.bottom)
        m.record.area = static_cast<uint8_t>(k);
    }
  }
  const int32_t cell_w = std::max(1, maps_[0].box.right - maps_[0].box.left + 1);
  const int32_t cell_h = std::max(1, maps_[0].box.bottom - maps_[0].box.top + 1);
  for (MapArea& a : areas_) {
    a.width = a.box.right - a.box.left + 1;
    a.height = a.box.bottom - a.box.top + 1;
    a.cell_width = cell_w;
    a.cell_height = cell_h;
    if (a.width <= 0 || a.height <= 0) {
      a.columns = a.rows = 0;
      continue;
    }
    int64_t cols = (static_cast<int64_t>(a.width) + cell_w - 1) / cell_w;
    int64_t rows = (static_cast<int64_t>(a.height) + cell_h - 1) / cell_h;
    if (cols > kGridMaxCells) {
      cols = kGridMaxCells;
      a.cell_width = a.width / kGridMaxCells;
    }
    if (rows > kGridMaxCells) {
      rows = kGridMaxCells;
      a.cell_height = a.height / kGridMaxCells;
    }
    a.columns = static_cast<uint16_t>(cols);
    a.rows = static_cast<uint16_t>(rows);
  }

  // Orders by left and top edge: a selection exchange sort, equal edges
  // keep their order.
  const size_t n = areas_.size();
  left_order_.resize(n);
  top_order_.resize(n);
  for (size_t i = 0; i < n; ++i) left_order_[i] = top_order_[i] = static_cast<uint16_t>(i);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (areas_[left_order_[j]].box.left < areas_[left_order_[i]].box.left) std::swap(left_order_[i], left_order_[j]);
      if (areas_[top_order_[j]].box.top < areas_[top_order_[i]].box.top) std::swap(top_order_[i], top_order_[j]);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    areas_[left_order_[i]].left_order_pos = static_cast<uint16_t>(i);
    areas_[top_order_[i]].top_order_pos = static_cast<uint16_t>(i);
  }
  for (size_t k = 0; k < n; ++k) BuildAreaGrid(static_cast<int>(k));
}

void CTebinMap::CellOf(const MapArea& a, int32_t x, int32_t y, int* column, int* row) const {
  int64_t c = a.cell_width > 0 ? (static_cast<int64_t>(x) - a.box.left) / a.cell_width : 0;
  int64_t r = a.cell_height > 0 ? (static_cast<int64_t>(y) - a.box.top) / a.cell_height : 0;
  *column = static_cast<int>(std::clamp<int64_t>(c, 0, std::max(0, a.columns - 1)));
  *row = static_cast<int>(std::clamp<int64_t>(r, 0, std::max(0, a.rows - 1)));
}

void CTebinMap::BuildAreaGrid(int index) {
  MapArea& a = areas_[static_cast<size_t>(index)];
  a.min_scale = a.max_scale = -1;
  const size_t cells = static_cast<size_t>(a.columns) * a.rows;
  std::vector<std::vector<uint16_t>> lists(cells);
  for (int i = 0; i < header_.total_maps; ++i) {
    const MapEntry& m = maps_[static_cast<size_t>(i)];
    if (m.record.area != index) continue;
    const double s = m.scale;
    if (a.min_scale < 0 || s < a.min_scale) a.min_scale = s;
    if (a.max_scale < 0 || s > a.max_scale) a.max_scale = s;
    if (cells == 0) continue;
    int c0 = 0, r0 = 0;
    CellOf(a, m.box.left, m.box.top, &c0, &r0);
    for (int r = r0;; ++r) {
      for (int c = c0;; ++c) {
        lists[static_cast<size_t>(r) * a.columns + static_cast<size_t>(c)].push_back(static_cast<uint16_t>(i));
        if (!(c + 1 < a.columns &&
              static_cast<int64_t>(a.box.left) + static_cast<int64_t>(c + 1) * a.cell_width - 1 < m.box.right))
          break;
      }
      if (!(r + 1 < a.rows &&
            static_cast<int64_t>(a.box.top) + static_cast<int64_t>(r + 1) * a.cell_height - 1 < m.box.bottom))
        break;
    }
  }
  a.grid.assign(2 * cells, 0);
  for (size_t cell = 0; cell < cells; ++cell) {
    if (lists[cell].empty()) continue;
    const uint32_t offset = static_cast<uint32_t>(a.grid.size());
    a.grid[2 * cell] = static_cast<uint16_t>(offset & 0xFFFF);
    a.grid[2 * cell + 1] = static_cast<uint16_t>(offset >> 16);
    a.grid.push_back(static_cast<uint16_t>(lists[cell].size()));
    a.grid.insert(a.grid.end(), lists[cell].begin(), lists[cell].end());
  }
}

int CTebinMap::FindAreaAt(int32_t x, int32_t y, double zoom) const {
  if (areas_.empty()) return -1;
  if (last_found_area_ >= 0 && static_cast<size_t>(last_found_area_) < areas_.size()) {
    const PixelBox& b = areas_[static_cast<size_t>(last_found_area_)].box;
    if (b.left <= x && x < b.right && b.top <= y && y < b.bottom) return last_found_area_;
  }
  int strict = -1, edge = -1;
  for (size_t i = 0; i < areas_.size(); ++i) {
    const MapArea& a = areas_[i];
    const PixelBox& b = a.box;
    if (!(b.left <= x && x <= b.right && b.top <= y && y <= b.bottom)) continue;
    if (x < b.right && y < b.bottom) {
      if (a.min_scale <= zoom && zoom <= a.max_scale) {
        last_found_area_ = static_cast<int>(i);
        return last_found_area_;
      }
      if (strict < 0) strict = static_cast<int>(i);
    } else {
      edge = static_cast<int>(i);
    }
  }
  const int found = strict >= 0 ? strict : edge;
  if (found >= 0) last_found_area_ = found;
  return found;
}

uint16_t CTebinMap::FindMapAt(int32_t x, int32_t y, double scale, int area) const {
  if (area < 0) area = FindAreaAt(x, y, scale);
  if (area < 0 || static_cast<size_t>(area) >= areas_.size()) return 0;
  const MapArea& a = areas_[static_cast<size_t>(area)];
  if (a.columns == 0 || a.rows == 0) return 0;
  int c = 0, r = 0;
  CellOf(a, x, y, &c, &r);
  const size_t cell = static_cast<size_t>(r) * a.columns + static_cast<size_t>(c);
  const uint32_t offset = a.grid[2 * cell] | (static_cast<uint32_t>(a.grid[2 * cell + 1]) << 16);
  if (offset == 0) return 0;
  const uint16_t count = a.grid[offset];
  uint16_t best = kNoMap;
  double best_diff = 0;
  for (uint16_t k = 0; k < count; ++k) {
    const uint16_t m = a.grid[offset + 1 + k];
    const MapEntry& e = maps_[m];
    if (best != kNoMap && e.scale > scale + best_diff) break;
    const PixelBox& b = e.box;
    if (!(b.left <= x && x <= b.right && b.top <= y && y <= b.bottom)) continue;
    const double diff = std::fabs(scale - e.scale);
    if (best == kNoMap) {
      best = m;
      best_diff = diff;
    } else if (diff < best_diff && x < b.right && y < b.bottom) {
      best = m;
      best_diff = diff;
    }
    if (best_diff == 0) break;
  }
  return best;
}

MapLocation CTebinMap::LocateInMap(MapPoint point, double scale) {
  MapLocation out;
  uint16_t m = FindMapAt(point.x, point.y, scale, -1);
  if (m == 0 && header_.total_maps > 0) {
    // 0 is also "empty cell": keep it only when map 0 holds the point.
    const PixelBox& b = maps_[0].box;
    if (!(b.left <= point.x && point.x <= b.right && b.top <= point.y && point.y <= b.bottom)) m = kNoMap;
  }
  if (m == kNoMap || m >= header_.total_maps) return out;
  const MapEntry& e = maps_[m];
  out.map = m;
  out.offset = {static_cast<int32_t>((static_cast<int64_t>(point.x) - e.box.left) * 10000 / e.scale),
                static_cast<int32_t>((static_cast<int64_t>(point.y) - e.box.top) * 10000 / e.scale)};
  if (e.scale == scale && m < cache_.size()) {
    CacheSlot& slot = cache_[m];
    if (!slot.dib.empty()) out.dib = &slot.dib;
    if (slot.bitmap) out.bitmap = slot.bitmap.get();
  }
  return out;
}

}  // namespace tebin
