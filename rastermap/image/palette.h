// Colours and logical palettes of the image codecs, and colour-table access
// on packed DIBs (tebin/core/dib_format.h holds the DIB format itself).
#pragma once

#include <cstdint>
#include <vector>

#include "tebin/core/dib_format.h"

namespace tebin {

// A logical palette; empty means "no palette".
using Palette = std::vector<PaletteEntry>;

// A colour as 0x00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef MakeColorRef(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) |
         (static_cast<ColorRef>(b) << 16);
}

// Colour-table entry i of a DIB (REQUIRES: i < layout.colors).
inline PaletteEntry DibColor(const PackedDib& dib, const DibLayout& layout, uint32_t i) {
  const uint8_t* q = dib.data() + layout.table_offset + 4 * i;
  return PaletteEntry{q[2], q[1], q[0], 0};
}
inline void SetDibColor(PackedDib* dib, const DibLayout& layout, uint32_t i, uint8_t r,
                        uint8_t g, uint8_t b) {
  uint8_t* q = dib->data() + layout.table_offset + 4 * i;
  q[0] = b;
  q[1] = g;
  q[2] = r;
  q[3] = 0;
}

}  // namespace tebin
