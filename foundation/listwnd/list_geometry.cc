#include "foundation/listwnd/list_geometry.h"

#include <algorithm>
#include <climits>

#include "tebin/ui/messages.h"

namespace tebin {

namespace {
constexpr int kHorizontalLine = 80;
}

int HorizontalScrollMax(int vscroll_width, int header_width, int client_width) {
  const int64_t v = int64_t{vscroll_width} + header_width - client_width;
  return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX));
}

int VerticalScrollMax(int pitch, int row_count, int client_height, int header_height, int hscroll_height) {
  pitch = std::max(pitch, 1);
  const int64_t v = int64_t{pitch} * std::max(row_count, 0) - client_height + header_height + hscroll_height;
  if (v <= 0) return 0;
  const int64_t rounded = (v + pitch - 1) / pitch * pitch;
  return static_cast<int>(std::min<int64_t>(rounded, int64_t{INT_MAX} / pitch * pitch));
}

RowSpan VisibleRows(int vertical_position, int pitch, int rows_area_height, int row_count) {
  pitch = std::max(pitch, 1);
  RowSpan span;
  span.first = std::max(vertical_position, 0) / pitch;
  const int wanted = std::max(rows_area_height, 0) / pitch + 1;
  span.count = std::clamp(row_count - span.first, 0, wanted);
  return span;
}

int HorizontalScrollTarget(int code, int thumb, int position, int client_width) {
  const int page = client_width * 4 / 5;
  switch (code) {
    case SB_LINELEFT: return position - kHorizontalLine;
    case SB_LINERIGHT: return position + kHorizontalLine;
    case SB_PAGELEFT:
    case SB_LEFT: return position - page;
    case SB_PAGERIGHT:
    case SB_RIGHT: return position + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return thumb;
    default: return position;
  }
}

int VerticalScrollTarget(int code, int thumb, int position, int pitch, int rows_area_height) {
  pitch = std::max(pitch, 1);
  const int page = std::max(rows_area_height, 0) / pitch * pitch;
  switch (code) {
    case SB_LINEUP:
    case SB_TOP: return position - pitch;
    case SB_LINEDOWN:
    case SB_BOTTOM: return position + pitch;
    case SB_PAGEUP: return position - page;
    case SB_PAGEDOWN: return position + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return std::max(thumb, 0) / pitch * pitch;
    default: return position;
  }
}

// ---- printing ---------------------------------------------------------

PrintLayout::PrintLayout(const PrintMetrics& m) {
  rx_ = m.display_dpi_x > 0 ? static_cast<double>(m.printer_dpi_x) / m.display_dpi_x : 1.0;
  ry_ = m.display_dpi_y > 0 ? static_cast<double>(m.printer_dpi_y) / m.display_dpi_y : 1.0;
  row_height_ = ScaleY(m.row_height);
  v_margin_ = ScaleY(m.v_margin);
  h_margin_ = ScaleX(m.h_margin);
  // A zero pitch (no font height) would stop the page arithmetic below.
  row_pitch_ = std::max(1, row_height_ + 2 * v_margin_);
  header_height_ = ScaleY(m.header_height);
  // The bottom row of every page holds the page number.
  printable_height_ = m.page_height - row_pitch_;
  page_width_ = std::max(1, m.page_width);
  // At least one row per page, however small the paper.
  rows_height_per_page_ = std::max(row_pitch_, (printable_height_ - header_height_) / row_pitch_ * row_pitch_);

  lefts_.reserve(m.widths.size() + 1);
  int64_t sum = 0;
  lefts_.push_back(0);
  for (int w : m.widths) {
    sum += std::max(w, 0);
    lefts_.push_back(static_cast<int64_t>(static_cast<double>(sum) * rx_));
  }
  total_width_ = lefts_.back();
  // With no column shown the table is zero wide: it still prints one page
  // across (headings and cells empty, page numbers present), never 0.
  pages_across_ = static_cast<int>(std::max<int64_t>(1, (total_width_ + page_width_ - 1) / page_width_));
  row_count_ = std::max(m.row_count, 0);
  const int per_page = rows_per_page();
  pages_down_ = std::max(1, (row_count_ + per_page - 1) / per_page);
}

int PrintLayout::ScaleX(int v) const { return static_cast<int>(v * rx_); }
int PrintLayout::ScaleY(int v) const { return static_cast<int>(v * ry_); }

PageRect PrintLayout::RowsRect(int page) const {
  PageRect r;
  r.left = int64_t{page_width_} * (PageColumn(page) - 1);
  r.right = r.left + page_width_;
  r.top = int64_t{rows_height_per_page_} * (PageRow(page) - 1);
  r.bottom = r.top + rows_height_per_page_;
  return r;
}

PageRect PrintLayout::PageRectOf(int page) const {
  PageRect r = RowsRect(page);
  r.top -= header_height_;
  r.bottom = r.top + printable_height_;
  return r;
}

RowSpan PrintLayout::RowsOnPage(int page) const {
  RowSpan span;
  const int per_page = rows_per_page();
  span.first = (PageRow(page) - 1) * per_page;
  span.count = std::clamp(row_count_ - span.first, 0, per_page);
  return span;
}

}  // namespace tebin
