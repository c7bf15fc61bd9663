// The arithmetic of map printing: an area of the map cut into page-sized
// tiles ("quadri") numbered row by row from 1, each printed as a picture at
// screen resolution that is then scaled onto the paper. No drawing here:
// page_composer draws one page, map_printer drives the print job.
//
// Units: map units (MapPoint) for the area and the tiles; one screen pixel
// of a page picture covers zoom / 10000 map units.
#pragma once

#include <cstdint>

namespace tebin {

// What the paper and the screen give a print: the paper size in centimetres
// (one decimal, truncated), screen pixels per centimetre of paper and the
// frame margins in centimetres.
struct PaperMetrics {
  double width_cm = 0;
  double height_cm = 0;
  double pixels_per_cm_x = 0;  // screen pixels per cm of paper
  double pixels_per_cm_y = 0;
  double margin_x_cm = 0;  // twice the width of "999"
  double margin_y_cm = 0;  // nine times its height
};

// From the printer: resolution in pixels and pixels per inch, its size in
// millimetres, the screen's pixels per inch and the size of "999" on screen;
// with the step between the title block's lines (`title_step`, screen
// pixels) the margin also holds the frame's rows and the seven title lines,
// so that a tile of the paper's height prints with its title on the page.
PaperMetrics ComputePaperMetrics(int printer_px_x, int printer_px_y, int printer_dpi_x, int printer_dpi_y,
                                 double paper_mm_x, double paper_mm_y, int screen_dpi_x, int screen_dpi_y,
                                 int unit_width, int unit_height, int title_step = 0);

// Tile size in map units for a tile of `size_cm` (less the margin when the
// frame with crosses is on) at `zoom`.
double TileMapSize(double pixels_per_cm, double size_cm, double margin_cm, bool crosses, double zoom);

// Tiles needed to cover `extent` map units with tiles of `tile` units:
// rounded up, an exact quotient gives itself; 1 when the tile is not
// positive.
int TileCount(double extent, double tile);

// A tile size is refused when it exceeds the paper by more than 1 cm.
bool TileFitsPaper(double size_cm, double paper_cm);

// The job the view keeps when the parameters dialog ends with "&Stampa".
struct PrintJob {
  int32_t x0 = 0;  // area, map units
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  double zoom = 10000;
  bool network = false;
  bool signs = false;
  bool crosses = false;
  int tiles_across = 1;
  int tiles_down = 1;
  int32_t tile_width = 0;  // map units
  int32_t tile_height = 0;
  int first_page = 1;
  int last_page = 1;
  int unit_width = 0;  // "999" on screen, pixels
  int unit_height = 0;
  // Pixels between the title block's lines; 0: the unit height. The title
  // font is taller than the unit text, so its lines are set this far apart.
  int title_step = 0;

  // The paper the tiles were laid out for and the tile size chosen on it,
  // centimetres (0: not known, the job prints as it is).
  double paper_width_cm = 0;
  double paper_height_cm = 0;
  double tile_width_cm = 0;
  double tile_height_cm = 0;

  int title_line_step() const { return title_step > unit_height ? title_step : unit_height; }

  int page_count() const { return tiles_across * tiles_down; }
  // The area between two corners, whichever way round (map units).
  void SetArea(int32_t ax, int32_t ay, int32_t bx, int32_t by);
  // Sets the tiles of `width_cm` x `height_cm` on `paper` and the grid they
  // give over the area; the page range is left as it is.
  void LayOutTiles(const PaperMetrics& paper, double width_cm, double height_cm);
  // True when the tiles were laid out for paper of this size (or for no
  // known paper).
  bool LaidOutFor(const PaperMetrics& paper) const;
};

// The job with its tiles laid out again for `paper` (another paper than
// theirs): a tile that filled the old paper fills the new one, a smaller one
// stays where the new paper holds it and is cut to the paper where not.
// The page range becomes every page when the grid changes.
PrintJob LaidOutAgain(const PrintJob& job, const PaperMetrics& paper);

// One page of a job: where its block lies and how big its picture is.
struct PageBlock {
  int column = 0;
  int row = 0;
  // The block in map units, grown by the margins with crosses.
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t margin_x = 0;  // B and D, map units (0 without crosses)
  int32_t margin_y = 0;
  // The page picture in screen pixels (room for the title block, seven
  // title lines, included).
  int picture_width = 0;
  int picture_height = 0;
  // The framed block in pixels (W and G).
  int frame_width = 0;
  int frame_height = 0;
};

// Page n (from 1) of the job.
PageBlock ComputePageBlock(const PrintJob& job, int page);

// The neighbour pages of page n that exist in the grid (0 where none).
struct NeighbourPages {
  int above = 0;
  int right = 0;
  int left = 0;
  int below = 0;
};
NeighbourPages NeighboursOf(const PrintJob& job, int page);

}  // namespace tebin
