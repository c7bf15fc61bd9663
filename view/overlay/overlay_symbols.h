// The small symbols of the network overlay, in window coordinates: node
// marks, one-way arrow heads, slope chevrons, road-sign pictures and house
// number texts. The route drawing reuses them. Sizes follow the symbol
// scale of the pass (symbol_scale.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "view/overlay/symbol_scale.h"
#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"

namespace tebin {

// [OTHER] "Civic Numbers" (offset, height, width) and "Civic BkColor".
struct HouseNumberStyle {
  uint8_t offset = 7;
  uint8_t height = 20;
  uint8_t width = 9;
  gdi::COLORREF background = gdi::RGB(255, 153, 0);
};

// Give way, stop and traffic-light pictures (road signs 1, 2 and 3).
using SignPictures = std::array<gdi::Bitmap, 3>;

// The texts of the odd and even house-number ranges: "%hu" when first and
// last are equal, "%hu \xF7 %hu" (cp1252 division sign) when they differ,
// empty when the first number is 0.
std::string HouseRangeText(uint16_t first, uint16_t last);

class OverlaySymbols {
 public:
  // `dc` must outlive this object.
  OverlaySymbols(gdi::DeviceContext* dc, const SymbolScale& scale) : dc_(dc), scale_(scale) {}

  const SymbolScale& scale() const { return scale_; }

  // A square of half-size 3 (6 when large), filled with the pen's colour or
  // with the current brush.
  // `memo` (may be null) is kept by a caller that draws the same marker again.
  void DrawNodeMarker(int x, int y, const gdi::Pen& pen, bool filled, bool large,
                      gdi::DeviceContext::StampMemo* memo = nullptr);
  // An open arrow head at the leg's middle pointing from (x1, y1) to (x2, y2).
  void DrawArrowHead(int x1, int y1, int x2, int y2, const gdi::Pen& pen);
  // One to three chevrons at the leg's middle pointing uphill; a negative
  // (signed) slope byte points them back towards (x1, y1).
  void DrawSlopeMarks(int x1, int y1, int x2, int y2, int8_t slope, const gdi::Pen& pen);
  // Sign 1-3 at the node (nx, ny) whose neighbour across the segment is at
  // (ox, oy); `bearing` is the plane angle from the node to the other node
  // (y northwards). Give way and stop stand along the road, beside it when
  // the road is two-way; traffic lights stand on the node.
  void DrawSign(int sign, int nx, int ny, int ox, int oy, double bearing, bool two_way,
                const SignPictures& pictures);
  // The odd and even ranges along the leg, rotated with it and never upside
  // down. `way` is the segment's way (0 both, 1 to end, 2 to start).
  void DrawHouseNumbers(int x1, int y1, int x2, int y2, uint16_t odd_first, uint16_t odd_last, uint16_t even_first,
                        uint16_t even_last, int way, const HouseNumberStyle& style);

 private:
  void Line(int x1, int y1, int x2, int y2);
  void RotatedText(int x, int y, double angle, const std::string& text, int height, int width);

  gdi::DeviceContext* dc_;
  SymbolScale scale_;
};

}  // namespace tebin
