// Drawing a map set into a device context: the MapCanvas of the raster map
// object over a gdi::DeviceContext, and one call that draws a request.
//
//   gdi::DeviceContext dc(&image);
//   DrawMap(&map, &dc, 0, 0, w, h, map_x, map_y, w * zoom / 10000, h * zoom / 10000, zoom);
#pragma once

// The drawing layer's headers first (its palette class must be declared
// before the codecs' palette alias is seen).
#include <functional>

#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"

#include "rastermap/map/map_canvas.h"
#include "rastermap/map/tebin_map.h"

namespace tebin {

// A device-dependent bitmap in the image cache or a rendered tile piece.
class GdiCanvasImage final : public CanvasImage {
 public:
  explicit GdiCanvasImage(gdi::Bitmap bitmap) : bitmap_(std::move(bitmap)) {}
  int width() const override { return bitmap_.width(); }
  int height() const override { return bitmap_.height(); }
  size_t bytes() const override;
  PackedDib ToDib(const Palette* palette) const override;
  const gdi::Bitmap& bitmap() const { return bitmap_; }

 private:
  gdi::Bitmap bitmap_;
};

// The canvas over one device context for one or more draws. `dc` must
// outlive it.
class DcMapCanvas final : public MapCanvas {
 public:
  explicit DcMapCanvas(gdi::DeviceContext* dc);
  ~DcMapCanvas() override;

  void Begin() override;
  void End() override;
  bool IsPrinter() const override;
  void SelectPalette(const Palette& palette) override;
  void FillWhite(const DeviceRect& rect) override;
  void DrawDib(const PackedDib& dib, const ImageRect& src, const DeviceRect& dst) override;
  void DrawImage(const CanvasImage& image, const ImageRect& src, const DeviceRect& dst) override;
  void ExcludeRect(const DeviceRect& rect) override;
  void FillHole(const DeviceRect& rect, ColorRef colour, const PackedDib* pattern) override;
  std::unique_ptr<CanvasImage> MakeDeviceImage(const PackedDib& dib) override;
  std::unique_ptr<TilePieceRenderer> CreateTileRenderer(const Palette& palette) override;

 private:
  // Copies (stretching by dropping or repeating pixels, as COLORONCOLOR
  // does) straight into the context's image within its visible region, the
  // way the context's own blits write. False when the case is not covered
  // (mirroring, a printer, an image that is not 32 bits): the caller then
  // goes through the context's general blit.
  template <typename Fetch>
  bool FastCopy(const ImageRect& src, const DeviceRect& dst, Fetch fetch);

  gdi::DeviceContext* dc_;
  gdi::DeviceContext memory_;  // source of DrawImage
  int saved_ = 0;
};

// What the set's vector drawings poll before each row of their tiles; true
// stops them (the program installs the S key held down). Unset, nothing
// stops them.
void SetVectorStopPoll(std::function<bool()> poll);

// The set's vector drawings over the maps of a drawn rectangle: the map
// rectangle from (mx, my), mw map units wide, lands on the device rectangle
// (dx, dy, dw, dh); the drawings' units are map units.
void DrawSetDrawings(CTebinMap* map, gdi::DeviceContext* dc, int dx, int dy, int dw, int dh, double mx, double my,
                     double mw);

// CTebinMap::DrawMap into a device context, the set's vector drawings over it.
int DrawMap(CTebinMap* map, gdi::DeviceContext* dc, int dx, int dy, int dw, int dh, double mx, double my, double mw,
            double mh, double zoom);

}  // namespace tebin
