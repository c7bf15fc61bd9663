// Printed tables keep the screen's text widths at the paper's scale. The
// screen's glyphs are hinted to whole pixels and a printer's are not, so at
// the same scaled height the printed texts came out up to 6% wider, and a
// text that fills its cell on screen was cut at the cell's edge on paper.
#pragma once

#include <vector>

#include <QFont>
#include <QString>

class QPaintDevice;

namespace tebin {

// Narrows `printer_font` (already of the scaled height) by its stretch so
// that none of `texts` prints on `device` wider than it shows in
// `screen_font` on screen times `scale_x`; a stretch the font set itself
// is the one scaled. Without a text to measure the font stays as it is.
void FitPrinterFontWidth(const QFont& screen_font, QFont* printer_font, QPaintDevice* device, double scale_x,
                         const std::vector<QString>& texts);

}  // namespace tebin
