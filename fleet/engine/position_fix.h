// Corrections of reported vehicle positions: pairs of a reported and a
// corrected map point, kept in a grid of cells over the map set and applied
// to every point the fleet drawing puts on the map. All coordinates are map
// points of the map set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geo/geometry.h"

namespace tebin {

class Env;

struct FixEntry {
  IntPoint reported;
  IntPoint corrected;
  friend bool operator==(const FixEntry&, const FixEntry&) = default;
};

struct FixCell {
  uint32_t capacity = 10;  // room of the entry array: 10, then multiples of 10
  uint16_t measured = 0;   // 1 once the user made a correction in the cell
  bool has_array = false;  // the cell has had an entry array
  std::vector<FixEntry> entries;  // the used entries
};

class PositionFixGrid {
 public:
  static constexpr size_t kHeaderSize = 28;  // 7 x 4
  static constexpr size_t kCellSize = 14;    // 4 + 4 + 2 + 4
  static constexpr size_t kEntrySize = 32;   // 4 x 4 + 16 reserved

  bool active() const { return active_; }
  bool empty() const { return empty_; }
  IntPoint origin() const { return origin_; }
  int32_t cell_width() const { return cell_w_; }
  int32_t cell_height() const { return cell_h_; }
  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  int32_t count() const { return count_; }
  const FixCell& cell(int row, int column) const { return cells_[static_cast<size_t>(row * columns_ + column)]; }

  // An empty grid over the box: 10 cells a side (11 when the side is not a
  // multiple of 10). A box under 10 wide or high gives no grid (false).
  bool Init(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  std::string Encode() const;
  // Refuses a damaged file (false, *error set, grid unchanged).
  bool Decode(std::string_view data, std::string* error);
  bool Load(const std::string& path, std::string* error, Env* env = nullptr);
  bool Save(const std::string& path, Env* env = nullptr) const;

  // Moves the point by the corrections of its cell, interpolated between
  // the nearest reported coordinates on either side.
  void Correct(IntPoint* p) const;
  // Adds a user correction: the reported point (as drawn now, so passed
  // through Correct first) is to be shown at `corrected`. Unmeasured cells
  // below and to the right take its offset. False when nothing was added.
  bool AddCorrection(IntPoint reported, IntPoint corrected);

 private:
  // The cell holding a point, or -1 outside the grid.
  int CellIndex(IntPoint p) const;

  bool active_ = false;
  bool empty_ = true;
  IntPoint origin_;
  int32_t cell_w_ = 0;
  int32_t cell_h_ = 0;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t count_ = 0;
  std::vector<FixCell> cells_;
};

}  // namespace tebin
