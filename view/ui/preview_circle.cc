#include "view/ui/preview_circle.h"

#include <QImage>

#include "tebin/gdi/device_context.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

void PreviewCircle::Show(QPoint centre, int radius) {
  Erase();
  if (radius <= 0) return;
  QImage& image = view_.BackingImage();
  // A pass under way owns the pixels: no circle this time.
  if (image.paintingActive()) return;
  centre_ = centre;
  radius_ = radius;
  gdi::DeviceContext dc(&image);
  Invert(&dc);
  dc.Flush();
  view_.RefreshScreen(Bounds());
}

void PreviewCircle::Erase() {
  if (radius_ <= 0) return;
  const QRect bounds = Bounds();
  QImage& image = view_.BackingImage();
  if (image.paintingActive()) {
    // The pass under way draws over part of it: the rest is drawn again too.
    view_.paint().MarkStale(bounds);
  } else {
    gdi::DeviceContext dc(&image);
    Invert(&dc);
    dc.Flush();
  }
  radius_ = 0;
  view_.RefreshScreen(bounds);
}

void PreviewCircle::Invert(gdi::DeviceContext* dc) const {
  const int old_rop = dc->SetROP2(gdi::R2_NOT);
  const gdi::Pen old_pen = dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)));
  const gdi::Brush old_brush = dc->SelectObject(gdi::Brush::Null());
  dc->Ellipse(centre_.x() - radius_, centre_.y() - radius_, centre_.x() + radius_ + 1, centre_.y() + radius_ + 1);
  dc->SelectObject(old_brush);
  dc->SelectObject(old_pen);
  dc->SetROP2(old_rop);
}

QRect PreviewCircle::Bounds() const {
  return QRect(centre_.x() - radius_ - 1, centre_.y() - radius_ - 1, 2 * radius_ + 3, 2 * radius_ + 3);
}

}  // namespace tebin
