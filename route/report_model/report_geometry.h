// Where things fall on the itinerary table, in screen pixels, without the
// window: the columns across (enabled columns in display order from the
// table's left edge less the horizontal scroll), the lines down (line n has
// its top at (n + 1) x line height - vertical scroll, under a header of one
// line), and the scroll ranges.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tebin {

class ColumnStrip {
 public:
  // `columns`: the enabled columns in display order; `widths`: every
  // column's width by index (must outlive the strip); `left`: the first
  // column's left edge.
  ColumnStrip(std::vector<int> columns, std::span<const int32_t> widths, int left)
      : columns_(std::move(columns)), widths_(widths), left_(left) {}

  // The column whose right edge is within 9 pixels of x, or -1.
  int BorderAt(int x) const;
  // The column whose cell strictly holds x, or -1.
  int ColumnAt(int x) const;
  // The right edge of `column`; past the last column when it is not shown.
  int RightEdge(int column) const;

 private:
  std::vector<int> columns_;
  std::span<const int32_t> widths_;
  int left_;
};

// A column's width after its border is dragged from `edge` to `x`: a width
// of 0 or less becomes 10.
int32_t DraggedColumnWidth(int32_t old_width, int edge, int x);

// Moves `moved` to the display position of `target` in `order`, shifting the
// columns between; false when either is missing or they are the same.
bool MoveColumn(std::span<uint8_t> order, int moved, int target);

// How far the table scrolls across: its right edge plus a 40-pixel margin
// past the client width, or 0.
int HorizontalScrollRange(int table_right, int client_width);
// How far it scrolls down, in whole lines: until the bottom of the last of
// `lines` shows under the header.
int VerticalScrollRange(int lines, int line_height, int client_height);
// The line under the window's y (below the header).
int LineAtY(int y, int vertical_position, int header_height, int line_height);

}  // namespace tebin
