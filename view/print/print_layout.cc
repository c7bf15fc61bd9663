#include "view/print/print_layout.h"

#include <algorithm>
#include <cmath>

namespace tebin {

namespace {

constexpr double kUnit = 0.0001;  // zoom x kUnit = map units per screen pixel

// One decimal, cut (not rounded), as the dialog shows paper sizes.
double CutToOneDecimal(double v) { return std::trunc(v * 10.0) / 10.0; }

}  // namespace

PaperMetrics ComputePaperMetrics(int printer_px_x, int printer_px_y, int printer_dpi_x, int printer_dpi_y,
                                 double paper_mm_x, double paper_mm_y, int screen_dpi_x, int screen_dpi_y,
                                 int unit_width, int unit_height, int title_step) {
  PaperMetrics m;
  m.width_cm = CutToOneDecimal(paper_mm_x * 0.1);
  m.height_cm = CutToOneDecimal(paper_mm_y * 0.1);
  if (printer_dpi_x <= 0 || printer_dpi_y <= 0 || paper_mm_x <= 0 || paper_mm_y <= 0) return m;
  // The page in screen pixels: the paper's inches at the screen's density.
  const double page_px_x = screen_dpi_x * (static_cast<double>(printer_px_x) / printer_dpi_x);
  const double page_px_y = screen_dpi_y * (static_cast<double>(printer_px_y) / printer_dpi_y);
  m.pixels_per_cm_x = page_px_x / (paper_mm_x * 0.1);
  m.pixels_per_cm_y = page_px_y / (paper_mm_y * 0.1);
  if (m.pixels_per_cm_x > 0) m.margin_x_cm = 2.0 * unit_width / m.pixels_per_cm_x;
  // A page picture is its tile, a unit row above and below it and seven
  // title lines (PrintJob::title_line_step).
  const double margin_y_px = std::max(9.0 * unit_height, 2.0 * unit_height + 7.0 * std::max(title_step, unit_height));
  if (m.pixels_per_cm_y > 0) m.margin_y_cm = margin_y_px / m.pixels_per_cm_y;
  return m;
}

double TileMapSize(double pixels_per_cm, double size_cm, double margin_cm, bool crosses, double zoom) {
  return pixels_per_cm * (crosses ? size_cm - margin_cm : size_cm) * zoom * kUnit;
}

int TileCount(double extent, double tile) {
  if (tile <= 0) return 1;
  const double q = extent / tile;
  const double whole = std::floor(q);
  const int n = static_cast<int>(q == whole ? whole : whole + 1);
  return n < 1 ? 1 : n;
}

bool TileFitsPaper(double size_cm, double paper_cm) { return size_cm - paper_cm <= 1.0; }

void PrintJob::SetArea(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  x0 = std::min(ax, bx);
  y0 = std::min(ay, by);
  x1 = std::max(ax, bx);
  y1 = std::max(ay, by);
}

void PrintJob::LayOutTiles(const PaperMetrics& paper, double width_cm, double height_cm) {
  paper_width_cm = paper.width_cm;
  paper_height_cm = paper.height_cm;
  tile_width_cm = width_cm;
  tile_height_cm = height_cm;
  const double tw = TileMapSize(paper.pixels_per_cm_x, width_cm, paper.margin_x_cm, crosses, zoom);
  const double th = TileMapSize(paper.pixels_per_cm_y, height_cm, paper.margin_y_cm, crosses, zoom);
  tile_width = static_cast<int32_t>(tw);
  tile_height = static_cast<int32_t>(th);
  tiles_across = TileCount(x1 - x0, tw);
  tiles_down = TileCount(y1 - y0, th);
}

bool PrintJob::LaidOutFor(const PaperMetrics& paper) const {
  if (paper_width_cm <= 0 || paper_height_cm <= 0) return true;
  return paper_width_cm == paper.width_cm && paper_height_cm == paper.height_cm;
}

namespace {

double TileOnNewPaper(double tile_cm, double old_paper_cm, double new_paper_cm) {
  return tile_cm >= old_paper_cm ? new_paper_cm : std::min(tile_cm, new_paper_cm);
}

}  // namespace

PrintJob LaidOutAgain(const PrintJob& job, const PaperMetrics& paper) {
  PrintJob again = job;
  again.LayOutTiles(paper, TileOnNewPaper(job.tile_width_cm, job.paper_width_cm, paper.width_cm),
                    TileOnNewPaper(job.tile_height_cm, job.paper_height_cm, paper.height_cm));
  if (again.tiles_across != job.tiles_across || again.tiles_down != job.tiles_down) {
    again.first_page = 1;
    again.last_page = again.page_count();
  }
  return again;
}

PageBlock ComputePageBlock(const PrintJob& job, int page) {
  PageBlock b;
  const int across = job.tiles_across > 0 ? job.tiles_across : 1;
  b.column = (page - 1) % across;
  b.row = (page - 1) / across;
  b.x = job.x0 + b.column * job.tile_width;
  b.y = job.y0 + b.row * job.tile_height;
  b.width = std::min(job.tile_width, job.x1 - b.x);
  b.height = std::min(job.tile_height, job.y1 - b.y);
  if (b.width < 0) b.width = 0;
  if (b.height < 0) b.height = 0;
  if (job.crosses) {
    b.margin_x = static_cast<int32_t>(job.unit_width * job.zoom * kUnit);
    b.margin_y = static_cast<int32_t>(job.unit_height * job.zoom * kUnit);
    b.x -= b.margin_x;
    b.y -= b.margin_y;
    b.width += 2 * b.margin_x;
    b.height += 2 * b.margin_y;
  }
  const double to_pixels = 10000.0 / job.zoom;
  b.picture_width = static_cast<int>(job.tile_width * to_pixels) + (job.crosses ? 2 * job.unit_width : 0);
  b.picture_height = static_cast<int>(b.height * to_pixels) + (job.crosses ? 7 * job.title_line_step() : 0);
  b.frame_width = static_cast<int>(b.width * to_pixels);
  b.frame_height = static_cast<int>(b.height * to_pixels);
  return b;
}

NeighbourPages NeighboursOf(const PrintJob& job, int page) {
  NeighbourPages n;
  const int across = job.tiles_across > 0 ? job.tiles_across : 1;
  const int column = (page - 1) % across;
  const int row = (page - 1) / across;
  if (row > 0) n.above = page - across;
  if (row + 1 < job.tiles_down) n.below = page + across;
  if (column > 0) n.left = page - 1;
  if (column + 1 < across) n.right = page + 1;
  return n;
}

}  // namespace tebin
