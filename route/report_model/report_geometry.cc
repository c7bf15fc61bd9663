#include "route/report_model/report_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace tebin {

int ColumnStrip::BorderAt(int x) const {
  int right = left_;
  for (int c : columns_) {
    right += widths_[static_cast<size_t>(c)];
    if (std::abs(x - right) <= 9) return c;
  }
  return -1;
}

int ColumnStrip::ColumnAt(int x) const {
  int left = left_;
  for (int c : columns_) {
    const int right = left + widths_[static_cast<size_t>(c)];
    if (x > left && x < right) return c;
    left = right;
  }
  return -1;
}

int ColumnStrip::RightEdge(int column) const {
  int right = left_;
  for (int c : columns_) {
    right += widths_[static_cast<size_t>(c)];
    if (c == column) break;
  }
  return right;
}

int32_t DraggedColumnWidth(int32_t old_width, int edge, int x) {
  const int64_t width = static_cast<int64_t>(old_width) + (x - edge);
  return width <= 0 ? 10 : static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

bool MoveColumn(std::span<uint8_t> order, int moved, int target) {
  if (target < 0 || moved < 0 || target == moved) return false;
  auto from = std::find(order.begin(), order.end(), moved);
  auto to = std::find(order.begin(), order.end(), target);
  if (from == order.end() || to == order.end()) return false;
  if (from < to) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
  return true;
}

int HorizontalScrollRange(int table_right, int client_width) { return std::max(0, table_right + 40 - client_width); }

int VerticalScrollRange(int lines, int line_height, int client_height) {
  const int lh = std::max(1, line_height);
  const int range = (lines + 1) * lh - client_height;  // bottom of the final line under the header
  return range > 0 ? (range + lh - 1) / lh * lh : 0;
}

int LineAtY(int y, int vertical_position, int header_height, int line_height) {
  return (y + vertical_position - header_height) / std::max(1, line_height);
}

}  // namespace tebin
