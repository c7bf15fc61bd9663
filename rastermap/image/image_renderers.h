// What the image loaders ask of the layers above them: vector map tiles and
// metafiles are rendered by the drawing code, and bitmap resources come from
// the resource loader. Each is installed once at start-up; until then the
// load chains simply find nothing there.
#pragma once

#include <string>

#include "rastermap/image/palette.h"

namespace tebin {

class ImageRenderers {
 public:
  virtual ~ImageRenderers() = default;
  // The file rendered as a vector map tile, with its palette when `palette`
  // is given; empty when the file is not one.
  virtual PackedDib RenderVectorTile(const std::string& path, Palette* palette) = 0;
  // The file played as a metafile into a width x height image; empty when it
  // is not one.
  virtual PackedDib RenderMetafile(const std::string& path, int width, int height) = 0;
  // Bitmap resource `id` of the program as a DIB; empty when there is none.
  virtual PackedDib LoadBitmapResource(int id) = 0;
};

// Not owned; must remain live while installed. nullptr uninstalls.
void SetImageRenderers(ImageRenderers* renderers);
ImageRenderers* GetImageRenderers();

}  // namespace tebin
