// Direct access to 32-bit pixels for drawing code that copies whole rows at
// once (map tiles, palette reduction), where a painter call per pixel or a
// blit through a temporary bitmap would cost more than the copy. Pixels are
// 0xAARRGGBB words, the form of every true-colour image of the layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"
#include "tebin/gdi/types.h"

namespace tebin::gdi {

using Pixel32 = uint32_t;

constexpr Pixel32 MakePixel32(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (static_cast<Pixel32>(r) << 16) | (static_cast<Pixel32>(g) << 8) | b;
}
constexpr uint8_t Pixel32Red(Pixel32 p) { return static_cast<uint8_t>((p >> 16) & 0xFF); }
constexpr uint8_t Pixel32Green(Pixel32 p) { return static_cast<uint8_t>((p >> 8) & 0xFF); }
constexpr uint8_t Pixel32Blue(Pixel32 p) { return static_cast<uint8_t>(p & 0xFF); }

// Bytes a bitmap's pixels take; 0 for a null bitmap.
size_t BitmapSizeInBytes(const Bitmap& bitmap);

// Row y of a bitmap held as opaque 32-bit pixels; null for a null bitmap,
// one held in another form, or a row outside it.
const Pixel32* BitmapRow32(const Bitmap& bitmap, int y);

// Calls `row(y, pixels, width)` for every row of the bitmap, top row first,
// with its pixels as opaque 32-bit pixels whatever form the bitmap holds.
using BitmapRowVisitor = std::function<void(int y, const Pixel32* pixels, int width)>;
void ForEachBitmapRow32(const Bitmap& bitmap, const BitmapRowVisitor& row);

// Writes straight into the 32-bit pixels of the context's target inside
// `device` (device pixels), clipped to the target and to the context's clip
// region: `span(y, left, count, out)` fills `count` pixels of row `y` from
// column `left`. Painting still pending in the context is flushed first.
// False, with nothing written, when the target does not hold 32-bit pixels;
// the caller then draws through the context's own calls.
using TargetSpanWriter = std::function<void(int y, int left, int count, Pixel32* out)>;
bool WriteTargetSpans(DeviceContext* dc, const Rect& device, const TargetSpanWriter& span);

}  // namespace tebin::gdi
