// Text export and printing of the itinerary table.
//
// Export file: cp1252, CRLF line ends. First line the titles of the enabled
// columns in display order, then one line per table line; every cell (also
// an empty one) is followed by the separator, texts are written unquoted.
// When the characters counted on an output line (each cell's length + 1)
// reach the maximum line length, a line end is inserted and the count
// restarts, so a long table line goes on over several output lines.
//
// Printing: a header band of titles on every page, one printed line per
// table line, "Pag. n" centred at the foot, on the device's paper within its
// margins, which printing leaves as they are. The table prints at the
// screen's size on paper: one wider than the page goes on over pages
// across, each one page width of the table further right, like map sheets
// laid side by side (a column at a page's edge is cut there and goes on on
// the next page), and page n shows column band (n-1) % across of line band
// (n-1) / across. The printed texts keep the screen's widths at the paper's
// scale, so a text whole in its cell on screen is whole on paper.
#pragma once

#include <string>

#include "route/ui/itinerary_table.h"

class QFont;
class QPagedPaintDevice;

namespace tebin {

class Env;

constexpr int kDefaultMaxLineLength = 251;

struct ExportOptions {
  int type = kPrintNormal;
  std::string separator = ";";
  int max_line_length = kDefaultMaxLineLength;  // the options dialog accepts 50..1000
};

// The whole file text. Lays the table out for the type and back to the
// screen layout (kPrintNormal) afterwards.
std::string BuildItineraryExport(ItineraryTable* table, const ExportOptions& options);
// Writes it through a temporary file renamed over `path`; false (and no
// file change) when it cannot be written, at once where no regular file
// stands at `path` (IsOutputFileName).
bool ExportItinerary(const std::string& path, ItineraryTable* table, const ExportOptions& options,
                     Env* env = nullptr);

// What the page geometry depends on. All sizes in device pixels.
struct ItineraryPrintMetrics {
  int type = kPrintNormal;
  double scale_x = 1;        // printer / screen pixels per inch
  double scale_y = 1;
  int page_res_x = 0;        // printable width
  int page_res_y = 0;        // printable height
  int font_text_height = 0;  // screen height of "I" in the table font
  int line_margin = 1;
  int header_lines = 1;      // lines of the titles' band: 2 when a title wraps
  int enabled_width = 0;     // screen pixels
  int printed_lines = 0;
  // Type 1 ("Contenuto Finestra") only: the window's client width, the
  // lines its data area holds and its scroll position (screen pixels).
  int client_width = 0;
  int window_lines = 0;
  int scroll_x = 0;
  int scroll_y = 0;
};

// Where a page's piece of the table starts (device pixels of the table):
// x at the page's left edge, y at the top of its row band.
struct ItineraryPageOrigin {
  int x = 0;
  int y = 0;
};

struct ItineraryPageGeometry {
  int line_height = 1;     // printed line height, at least 1
  int page_width = 1;
  int page_height = 1;     // above the footer line
  int header_height = 1;   // the titles' band: one or two lines
  int usable_height = 1;   // the row band of a page: whole lines below the header
  int total_width = 0;
  int total_height = 0;
  int pages_across = 1;
  int pages_down = 1;
  int offset_x = 0;        // type 1: where the window's view starts
  int offset_y = 0;
  int page_count() const { return pages_across * pages_down; }
  // Page n (from 1): column band (n-1) % across, line band (n-1) / across.
  ItineraryPageOrigin Origin(int page) const {
    const int across = (page - 1) % pages_across;
    const int band = (page - 1) / pages_across;
    return {offset_x + across * page_width, offset_y + band * usable_height};
  }
};

// Every divisor is kept at 1 or more, so tiny paper or an empty table still
// gives one page.
ItineraryPageGeometry ComputeItineraryPages(const ItineraryPrintMetrics& metrics);

// Prints the table onto `device` (a printer or a PDF writer), one device
// page after the other; the number of pages printed, 0 when they did not
// reach their printer or file whole (the user was told). `screen_font` is the
// table font, `window` the type-1 window values of ItineraryPrintMetrics (others
// are filled here).
int PrintItinerary(QPagedPaintDevice* device, ItineraryTable* table, int type, const QFont& screen_font,
                   const ItineraryPrintMetrics& window = {}, int screen_dpi = 96);

}  // namespace tebin
