// The arithmetic of list windows, kept apart from the widgets: scroll
// ranges and steps, the rows a paint needs, and the page layout of a
// printed table. All lengths are pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tebin {

// Rows shown on screen: the first row index and how many follow.
struct RowSpan {
  int first = 0;
  int count = 0;
};

// Maximum of the horizontal scroll position:
// vertical bar width + header width - client width, at least 0.
int HorizontalScrollMax(int vscroll_width, int header_width, int client_width);
// Maximum of the vertical scroll position: pitch x rows - client height +
// header height + horizontal bar height, at least 0, rounded up to whole
// pitches (and kept within int).
int VerticalScrollMax(int pitch, int row_count, int client_height, int header_height, int hscroll_height);

// Rows a paint asks for: from position / pitch, fewer than
// rows_area_height / pitch + 1 of them, none at or beyond row_count.
RowSpan VisibleRows(int vertical_position, int pitch, int rows_area_height, int row_count);

// The new (unclamped) positions for a WM_HSCROLL / WM_VSCROLL code.
int HorizontalScrollTarget(int code, int thumb, int position, int client_width);
int VerticalScrollTarget(int code, int thumb, int position, int pitch, int rows_area_height);

// ---- printing ---------------------------------------------------------

struct PrintMetrics {
  int display_dpi_x = 96, display_dpi_y = 96;
  int printer_dpi_x = 96, printer_dpi_y = 96;
  int page_width = 0, page_height = 0;  // printable page, printer pixels
  int row_height = 0;                   // screen
  int h_margin = 2, v_margin = 1;       // screen cell margins
  int header_height = 20;               // screen
  std::vector<int> widths;              // screen widths of the shown columns, header order
  int row_count = 0;
};

struct PageRect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// Where everything lands on paper. Lengths are the screen lengths scaled by
// printer dpi / display dpi and truncated.
class PrintLayout {
 public:
  explicit PrintLayout(const PrintMetrics& m);

  int row_pitch() const { return row_pitch_; }
  int row_height() const { return row_height_; }
  int h_margin() const { return h_margin_; }
  int v_margin() const { return v_margin_; }
  int header_height() const { return header_height_; }
  int printable_height() const { return printable_height_; }
  int page_width() const { return page_width_; }
  int rows_height_per_page() const { return rows_height_per_page_; }
  int rows_per_page() const { return rows_height_per_page_ / row_pitch_; }
  int64_t total_width() const { return total_width_; }
  int pages_across() const { return pages_across_; }
  int pages_down() const { return pages_down_; }
  int page_count() const { return pages_across_ * pages_down_; }

  // Left edge and width on paper of shown column i (header order).
  int64_t column_left(size_t i) const { return lefts_[i]; }
  int64_t column_width(size_t i) const { return lefts_[i + 1] - lefts_[i]; }
  size_t column_count() const { return lefts_.size() - 1; }

  // Pages are numbered from 1, across first.
  int PageRow(int page) const { return (page - 1) / pages_across_ + 1; }
  int PageColumn(int page) const { return (page - 1) % pages_across_ + 1; }
  // The part of the table a page shows (table coordinates: x from the left
  // of the first column, y from the top of row 0); the page rectangle adds
  // the header above the rows and ends at the page-number line.
  PageRect RowsRect(int page) const;
  PageRect PageRectOf(int page) const;
  // The rows whose cells lie wholly inside the page's rows rectangle.
  RowSpan RowsOnPage(int page) const;

  // Scales a screen length to paper.
  int ScaleX(int v) const;
  double scale_x() const { return rx_; }
  int ScaleY(int v) const;

 private:
  double rx_, ry_;
  int row_height_, h_margin_, v_margin_, row_pitch_, header_height_;
  int printable_height_, page_width_, rows_height_per_page_;
  int64_t total_width_;
  int pages_across_, pages_down_;
  int row_count_;
  std::vector<int64_t> lefts_;
};

}  // namespace tebin
