/*
 * Gives direct access to 32-bit pixel rows. Of the two bitmap readers, one returns a row in place
 * and refuses formats other than RGB32, while the other walks a converted image. The writer cuts a
 * device rectangle down to the image and the clip, then calls back once per row of each rectangle
 * left.
 */
#include "tebin/gdi/pixels.h"

#include <QImage>
#include <QRegion>

namespace tebin::gdi {

size_t BitmapSizeInBytes(const Bitmap& bitmap) {
  const QImage* image = bitmap.image();
  return image ? static_cast<size_t>(image->sizeInBytes()) : 0;
}

const Pixel32* BitmapRow32(const Bitmap& bitmap, int y) {
  const QImage* image = bitmap.image();
  if (!image || image->format() != QImage::Format_RGB32 || y < 0 || y >= image->height()) return nullptr;
  return reinterpret_cast<const Pixel32*>(image->constScanLine(y));
}

void ForEachBitmapRow32(const Bitmap& bitmap, const BitmapRowVisitor& row) {
  const QImage* image = bitmap.image();
  if (!image) return;
  // The row pointers point into this local image, so a visitor must not keep them after it
  // returns.
  const QImage rgb = image->convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    row(y, reinterpret_cast<const Pixel32*>(rgb.constScanLine(y)), rgb.width());
  }
}

bool WriteTargetSpans(DeviceContext* dc, const Rect& device, const TargetSpanWriter& span) {
  QImage* target = dc->image();
  if (!target) return false;
  const QImage::Format f = target->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
    return false;
  if (device.IsEmpty()) return true;
  QRegion area = QRegion(target->rect()).intersected(QRect(device.left, device.top, device.Width(), device.Height()));
  Region clip;
  if (dc->GetClipRgn(&clip) == 1) area = area.intersected(clip.qregion());
  if (area.isEmpty()) return true;
  // End the painter before the rows are written behind its back.
  dc->Flush();
  for (const QRect& r : area) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* line = reinterpret_cast<Pixel32*>(target->scanLine(y));
      span(y, r.left(), r.width(), line + r.left());
    }
  }
  return true;
}

}  // namespace tebin::gdi
