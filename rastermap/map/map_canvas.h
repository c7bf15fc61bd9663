// What the map drawing asks of a drawing target. The raster map object plans
// the drawing (areas, pieces, holes, the image cache) without knowing the
// device; the drawing layer implements this interface over a device context
// (map_draw/map_drawer.h). Rectangles are x, y, width, height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "rastermap/image/palette.h"

namespace tebin {

class TvcTile;

// A rectangle of pixels, counted from the top row: of a source image, or of
// the target (DeviceRect, the same shape; the name says which side of a copy
// a rectangle stands on).
struct ImageRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ImageRect&, const ImageRect&) = default;
};
using DeviceRect = ImageRect;

// An image in the target's own form (a device-dependent bitmap): the cache
// of FlagBmpHandles 0 and the rendered pieces of vector tiles.
class CanvasImage {
 public:
  virtual ~CanvasImage() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Bytes it holds, charged to the image cache's budget.
  virtual size_t bytes() const = 0;
  // The pixels as a packed DIB, for saving an edited image: 8 bits of the
  // palette's colours when one is given, else 24 bits.
  virtual PackedDib ToDib(const Palette* palette) const = 0;
};

// The renderer of vector tile pieces, created once per map set on the first
// vector tile drawn and kept until the map object goes.
class TilePieceRenderer {
 public:
  virtual ~TilePieceRenderer() = default;
  virtual void SetPalette(const Palette& palette) = 0;
  // Piece `index` of the tile, or null when it cannot be rendered. The tile
  // is not changed.
  virtual std::unique_ptr<CanvasImage> RenderPiece(const TvcTile& tile, int index) = 0;
};

// A vector drawing of the set's [VECTORS] section in the drawing layer's own
// form: loaded on its first draw and kept with the map set.
class SetDrawing {
 public:
  virtual ~SetDrawing() = default;
};

class MapCanvas {
 public:
  virtual ~MapCanvas() = default;

  // Around one DrawMap: COLORONCOLOR stretching and a saved device state.
  virtual void Begin() = 0;
  virtual void End() = 0;
  // Printers draw DIBs stretched even at 1:1.
  virtual bool IsPrinter() const { return false; }

  // The area's palette, selected before each map is drawn.
  virtual void SelectPalette(const Palette& palette) = 0;
  virtual void FillWhite(const DeviceRect& rect) = 0;
  virtual void DrawDib(const PackedDib& dib, const ImageRect& src, const DeviceRect& dst) = 0;
  virtual void DrawImage(const CanvasImage& image, const ImageRect& src, const DeviceRect& dst) = 0;
  // Later fills leave these rectangles alone.
  virtual void ExcludeRect(const DeviceRect& rect) = 0;
  // Fills with the hole brush: the pattern when given, else the colour.
  virtual void FillHole(const DeviceRect& rect, ColorRef colour, const PackedDib* pattern) = 0;

  // A device-dependent bitmap of a DIB (the cache form of FlagBmpHandles 0).
  virtual std::unique_ptr<CanvasImage> MakeDeviceImage(const PackedDib& dib) = 0;
  virtual std::unique_ptr<TilePieceRenderer> CreateTileRenderer(const Palette& palette) = 0;
};

}  // namespace tebin
