// Correction file (the map-set file with the extension "fix"), little-endian:
//
//   header, 28 bytes, seven i32:
//   0 origin x   4 origin y   8 cell width   12 cell height
//   16 columns (10 or 11)   20 rows (10 or 11)   24 count: entries in all cells
//
//   columns x rows cells, row by row, 14 bytes each:
//   0 u32 used   4 u32 capacity   8 u16 measured   10 u32 array reference (0)
//
//   then, for every cell in cell order, its `used` entries, 32 bytes each:
//   0 i32 reported x   4 reported y   8 corrected x   12 corrected y   16 16 bytes zero
#include "fleet/engine/position_fix.h"

#include <cmath>
#include <limits>

#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin {

namespace {

int32_t SideCells(int32_t length) { return length % 10 == 0 ? 10 : 11; }

// The offset along one axis at `v`, interpolated between the nearest entries
// below and at-or-above it; `pick` gives an entry's (reported, corrected).
template <typename Pick>
int32_t Shift(const std::vector<FixEntry>& entries, int32_t v, Pick pick) {
  const FixEntry* low = nullptr;
  const FixEntry* high = nullptr;
  int64_t low_diff = 0, high_diff = 0;
  for (const FixEntry& e : entries) {
    const int64_t r = pick(e).first;
    if (r < v) {
      if (low == nullptr || v - r < low_diff) low = &e, low_diff = v - r;
    } else {
      if (high == nullptr || r - v < high_diff) high = &e, high_diff = r - v;
    }
  }
  auto offset = [&](const FixEntry* e) {
    return static_cast<double>(pick(*e).second) - static_cast<double>(pick(*e).first);
  };
  double moved = v;
  if (low != nullptr && high != nullptr) {
    const double rl = pick(*low).first, rh = pick(*high).first;
    const double ol = offset(low), oh = offset(high);
    moved = v + ol + std::trunc((oh - ol) / (rh - rl) * (v - rl));
  } else if (low != nullptr) {
    moved = v + offset(low);
  } else if (high != nullptr) {
    moved = v + offset(high);
  }
  return TruncToInt32(moved);
}

}  // namespace

bool PositionFixGrid::Init(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t w = static_cast<int64_t>(x1) - x0, h = static_cast<int64_t>(y1) - y0;
  if (w < 10 || h < 10 || w > INT32_MAX || h > INT32_MAX) return false;
  origin_ = {x0, y0};
  cell_w_ = static_cast<int32_t>(w / 10);
  cell_h_ = static_cast<int32_t>(h / 10);
  columns_ = SideCells(static_cast<int32_t>(w));
  rows_ = SideCells(static_cast<int32_t>(h));
  count_ = 0;
  cells_.assign(static_cast<size_t>(columns_ * rows_), FixCell{});
  active_ = true;
  return true;
}

int PositionFixGrid::CellIndex(IntPoint p) const {
  if (cells_.empty() || cell_w_ <= 0 || cell_h_ <= 0 || p.x < 0 || p.y < 0) return -1;
  const int32_t column = p.x / cell_w_, row = p.y / cell_h_;
  if (column >= columns_ || row >= rows_) return -1;
  return row * columns_ + column;
}

void PositionFixGrid::Correct(IntPoint* p) const {
  if (cells_.empty() || count_ == 0) return;
  const int index = CellIndex(*p);
  if (index < 0) return;
  const FixCell& cell = cells_[static_cast<size_t>(index)];
  if (!cell.has_array || cell.entries.empty()) return;
  const IntPoint in = *p;
  p->x = Shift(cell.entries, in.x, [](const FixEntry& e) { return std::pair{e.reported.x, e.corrected.x}; });
  p->y = Shift(cell.entries, in.y, [](const FixEntry& e) { return std::pair{e.reported.y, e.corrected.y}; });
}

bool PositionFixGrid::AddCorrection(IntPoint reported, IntPoint corrected) {
  if (!active_ || cells_.empty()) return false;
  Correct(&reported);
  // The correction goes into the cell Correct reads for the point, so that
  // the vehicle the user clicked for is drawn where the user clicked.
  if (reported.x < 0 || reported.y < 0) return false;
  const int32_t target_column = reported.x / cell_w_;
  const int32_t target_row = reported.y / cell_h_;
  if (target_column >= columns_ || target_row >= rows_) return false;
  empty_ = false;
  FixCell& target = cells_[static_cast<size_t>(target_row * columns_ + target_column)];
  target.has_array = true;
  target.measured = 1;
  target.entries.push_back({reported, corrected});
  ++count_;
  if (target.entries.size() >= target.capacity) target.capacity += 10;

  const int64_t off_x = static_cast<int64_t>(corrected.x) - reported.x;
  const int64_t off_y = static_cast<int64_t>(corrected.y) - reported.y;
  const bool first = count_ == 1;
  const int start_row = first ? 0 : target_row + 1;
  const int start_column = first ? 0 : target_column + 1;
  // The filled entries' reported points start one cell back from the first
  // filled cell after a later correction; each grows by a cell per step.
  const int first_x_step = first ? 0 : target_column;
  const int first_y_step = first ? 0 : target_row;
  for (int row = start_row; row < rows_; ++row) {
    for (int column = start_column; column < columns_; ++column) {
      FixCell& cell = cells_[static_cast<size_t>(row * columns_ + column)];
      if (cell.measured && !cell.entries.empty()) continue;
      const bool had_entries = !cell.entries.empty();
      const double x_step = first_x_step + (column - start_column);
      const double y_step = first_y_step + (row - start_row);
      const int32_t x = TruncToInt32(static_cast<double>(origin_.x) + x_step * cell_w_);
      const int32_t y = TruncToInt32(static_cast<double>(origin_.y) + y_step * cell_h_);
      cell.has_array = true;
      cell.entries.assign(1, FixEntry{{x, y},
                                      {TruncToInt32(static_cast<double>(x + off_x)),
                                       TruncToInt32(static_cast<double>(y + off_y))}});
      if (!had_entries) ++count_;
    }
  }
  return true;
}

std::string PositionFixGrid::Encode() const {
  std::string out;
  PutInt32(&out, origin_.x);
  PutInt32(&out, origin_.y);
  PutInt32(&out, cell_w_);
  PutInt32(&out, cell_h_);
  PutInt32(&out, columns_);
  PutInt32(&out, rows_);
  PutInt32(&out, count_);
  for (const FixCell& c : cells_) {
    PutFixed32(&out, static_cast<uint32_t>(c.entries.size()));
    PutFixed32(&out, c.capacity);
    PutFixed16(&out, c.measured);
    PutFixed32(&out, 0);
  }
  for (const FixCell& c : cells_) {
    for (const FixEntry& e : c.entries) {
      PutInt32(&out, e.reported.x);
      PutInt32(&out, e.reported.y);
      PutInt32(&out, e.corrected.x);
      PutInt32(&out, e.corrected.y);
      out.append(16, '\0');
    }
  }
  return out;
}

bool PositionFixGrid::Decode(std::string_view data, std::string* error) {
  ByteReader in(data);
  int32_t h[7] = {};
  for (int32_t& v : h) in.ReadI32(&v);
  if (!in.ok()) {
    *error = "correction file too short for its header";
    return false;
  }
  const int32_t cell_w = h[2], cell_h = h[3], columns = h[4], rows = h[5], count = h[6];
  if (cell_w <= 0 || cell_h <= 0 || columns < 1 || columns > 11 || rows < 1 || rows > 11 || count < 0) {
    *error = "correction file header does not describe a grid";
    return false;
  }
  std::vector<FixCell> cells(static_cast<size_t>(columns * rows));
  std::vector<uint32_t> used(cells.size());
  int64_t total = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    uint32_t reference = 0;
    in.ReadU32(&used[i]);
    in.ReadU32(&cells[i].capacity);
    in.ReadU16(&cells[i].measured);
    in.ReadU32(&reference);
    if (!in.ok()) {
      *error = "correction file cells cut short";
      return false;
    }
    if (used[i] > cells[i].capacity) {
      *error = "correction file cell holds more entries than its room";
      return false;
    }
    total += used[i];
  }
  if (total != count) {
    *error = "correction file count does not match its cells";
    return false;
  }
  if (in.remaining() / kEntrySize < static_cast<size_t>(total)) {
    *error = "correction file entries cut short";
    return false;
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i].has_array = true;
    cells[i].entries.resize(used[i]);
    for (FixEntry& e : cells[i].entries) {
      in.ReadI32(&e.reported.x);
      in.ReadI32(&e.reported.y);
      in.ReadI32(&e.corrected.x);
      in.ReadI32(&e.corrected.y);
      in.Skip(16);
    }
  }
  origin_ = {h[0], h[1]};
  cell_w_ = cell_w;
  cell_h_ = cell_h;
  columns_ = columns;
  rows_ = rows;
  count_ = count;
  cells_ = std::move(cells);
  active_ = true;
  if (count_ > 0) empty_ = false;
  return true;
}

bool PositionFixGrid::Load(const std::string& path, std::string* error, Env* env) {
  if (env == nullptr) env = Env::Default();
  std::string data;
  if (!env->ReadFileToString(path, &data)) {
    *error = "cannot read " + path;
    return false;
  }
  return Decode(data, error);
}

bool PositionFixGrid::Save(const std::string& path, Env* env) const {
  if (env == nullptr) env = Env::Default();
  return env->ReplaceFileContents(path, Encode());
}

}  // namespace tebin
