#include "foundation/listwnd/print_font.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QFontMetricsF>

namespace tebin {

void FitPrinterFontWidth(const QFont& screen_font, QFont* printer_font, QPaintDevice* device, double scale_x,
                         const std::vector<QString>& texts) {
  const QFontMetrics screen(screen_font);
  const QFontMetricsF printer(*printer_font, device);
  double ratio = 0;
  for (const QString& text : texts) {
    const double printed = printer.horizontalAdvance(text);
    if (text.isEmpty() || printed <= 0) continue;
    const double wanted = screen.horizontalAdvance(text) * scale_x;
    ratio = ratio > 0 ? std::min(ratio, wanted / printed) : wanted / printed;
  }
  if (ratio <= 0) return;
  const int stretch = printer_font->stretch() > 0 ? printer_font->stretch() : 100;
  printer_font->setStretch(std::clamp(static_cast<int>(std::floor(stretch * ratio)), 1, 4000));
}

}  // namespace tebin
