// A fill style (solid or hatched, colours, transparency) and its painting
// through the device context, shared by the fill swatch and its dialog.
#pragma once

#include <cstdint>

#include <QImage>

#include "tebin/gdi/objects.h"
#include "tebin/gdi/types.h"

namespace tebin {

// Copied in and out whole.
struct FillStyle {
  int32_t brush_style = gdi::BS_SOLID;  // BS_SOLID (0) or BS_HATCHED (2)
  int32_t hatch = gdi::HS_HORIZONTAL;   // HS_* (0..5) for hatched fills
  gdi::COLORREF back_color = gdi::RGB(255, 255, 255);  // behind the hatch lines
  gdi::COLORREF main_color = gdi::RGB(0, 0, 0);        // solid fill or hatch lines
  uint8_t transparent = 0;  // 1: the background is not painted behind hatch lines
  uint8_t flag2 = 0;        // carried along, not interpreted here
  friend bool operator==(const FillStyle&, const FillStyle&) = default;
};

// The brush a style describes: hatched in the main colour, or solid.
gdi::Brush BrushOfFillStyle(const FillStyle& style);

// Fills `area` of `image` with `brush` the way a swatch shows it: background
// mode from the style's transparent flag, background colour from the style.
// Hatch patterns are aligned to the image's pixel (0, 0).
void PaintFill(QImage* image, const QRect& area, const gdi::Brush& brush, const FillStyle& style);

}  // namespace tebin
