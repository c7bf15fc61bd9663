#include "foundation/listwnd/fill_style.h"

#include "tebin/gdi/device_context.h"

namespace tebin {

gdi::Brush BrushOfFillStyle(const FillStyle& style) {
  if (style.brush_style == gdi::BS_HATCHED) return gdi::Brush::Hatched(style.hatch, style.main_color);
  return gdi::Brush::Solid(style.main_color);
}

void PaintFill(QImage* image, const QRect& area, const gdi::Brush& brush, const FillStyle& style) {
  if (!image || image->isNull() || area.isEmpty()) return;
  gdi::DeviceContext dc(image);
  dc.SetBkMode(style.transparent ? gdi::TRANSPARENT : gdi::OPAQUE);
  dc.SetBkColor(style.back_color);
  dc.FillRect({area.left(), area.top(), area.left() + area.width(), area.top() + area.height()}, brush);
  dc.Flush();
}

}  // namespace tebin
