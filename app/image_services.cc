#include "app/image_services.h"

#include "rastermap/map_draw/vectors.h"
#include "rastermap/metafile/wmf.h"
#include "tebin/gdi/dib.h"
#include "tebin/ui/help.h"
#include "tebin/ui/resources.h"

namespace tebin {

ImageServices::ImageServices() {
  SetImageRenderers(this);
  SetScreenGrabber(this);
}

ImageServices::~ImageServices() {
  SetScreenGrabber(nullptr);
  SetImageRenderers(nullptr);
}

PackedDib ImageServices::RenderVectorTile(const std::string& path, Palette* palette) {
  return RenderVectorTileFile(path, palette);
}

PackedDib ImageServices::RenderMetafile(const std::string& path, int width, int height) {
  gdi::Palette palette;
  CWmf reader;
  const gdi::Bitmap bitmap = reader.RenderToBitmap(path, &palette, width, height);
  return bitmap.IsNull() ? PackedDib() : gdi::BitmapToDib(bitmap);
}

PackedDib ImageServices::LoadBitmapResource(int id) {
  const QImage image = CurrentResources().Bitmap(id);
  return image.isNull() ? PackedDib() : gdi::ImageToDib(image);
}

gdi::Size ImageServices::ScreenSize() {
  const QRect screen = ScreenRect();
  return {screen.width(), screen.height()};
}

gdi::Bitmap ImageServices::Grab(const gdi::Rect& rect) {
  const QImage image = CaptureScreenRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
  return image.isNull() ? gdi::Bitmap() : gdi::Bitmap::FromImage(image);
}

}  // namespace tebin
