// What the image loaders and the screen capture ask of the layers above
// them, supplied by the application for its whole run: vector tiles and
// metafiles rendered by the drawing code, bitmap resources from the resource
// loader, and the screen's pixels from the window layer.
#pragma once

#include "rastermap/image/image_renderers.h"
#include "rastermap/image_draw/dib_draw.h"

namespace tebin {

class ImageServices final : public ImageRenderers, public ScreenGrabber {
 public:
  // Installs itself; uninstalls when destroyed.
  ImageServices();
  ~ImageServices() override;
  ImageServices(const ImageServices&) = delete;
  ImageServices& operator=(const ImageServices&) = delete;

  PackedDib RenderVectorTile(const std::string& path, Palette* palette) override;
  PackedDib RenderMetafile(const std::string& path, int width, int height) override;
  PackedDib LoadBitmapResource(int id) override;

  gdi::Size ScreenSize() override;
  gdi::Bitmap Grab(const gdi::Rect& rect) override;
};

}  // namespace tebin
