#include "view/styles/sample_label.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>

namespace tebin {

QImage PaintSampleLabel(QWidget* placeholder, const std::function<void(gdi::DeviceContext&, const gdi::Rect&)>& draw) {
  auto* label = qobject_cast<QLabel*>(placeholder);
  if (label == nullptr) return {};
  const QSize size = label->contentsRect().size().expandedTo(QSize(1, 1));
  QImage image(size, QImage::Format_RGB32);
  image.fill(label->palette().color(QPalette::Window));
  {
    gdi::DeviceContext dc(&image);
    draw(dc, gdi::Rect{0, 0, size.width(), size.height()});
  }
  label->setPixmap(QPixmap::fromImage(image));
  return image;
}

}  // namespace tebin
