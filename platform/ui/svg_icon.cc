/*
 * Turns SVG bytes into a QIcon that draws itself at whatever size is asked for. SvgIcon checks the
 * bytes and wraps them in an engine; paint() goes through pixmap(), which renders, fades the
 * disabled look and caches the result. Nothing leaves the cache while the engine lives.
 */
#include "tebin/ui/svg_icon.h"

#include <algorithm>
#include <map>
#include <tuple>

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace tebin {
namespace {

// Grey, at half strength: reads as "not now" on any button face.
void Fade(QImage* image) {
  for (int y = 0; y < image->height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
    for (int x = 0; x < image->width(); ++x) {
      const QRgb c = line[x];
      const int alpha = qAlpha(c) / 2;
      // A clear pixel has alpha 0; the divisor of 1 avoids dividing by zero.
      const int grey = qGray(c) * alpha / std::max(1, qAlpha(c));
      line[x] = qRgba(grey, grey, grey, alpha);
    }
  }
}

class SvgIconEngine final : public QIconEngine {
 public:
  explicit SvgIconEngine(QByteArray svg) : svg_(std::move(svg)), renderer_(svg_) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect.topLeft(), pixmap(rect.size(), mode, state));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (size.isEmpty()) return {};
    // Normal, active and selected share one picture, and `state` plays no part.
    const auto key = std::make_tuple(size.width(), size.height(), mode == QIcon::Disabled);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      // The block ends the painter before Fade and fromImage use the image.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      // Centred: a 20x10 picture asked for at 32x32 is drawn 32x16, 8 pixels down.
      const QSize drawn = actualSize(size, mode, state);
      renderer_.render(&painter, QRectF(QPointF((size.width() - drawn.width()) / 2.0,
                                                (size.height() - drawn.height()) / 2.0),
                                        drawn));
    }
    if (mode == QIcon::Disabled) Fade(&image);
    return cache_[key] = QPixmap::fromImage(image);
  }

  // The picture keeps its proportions inside the size asked for.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const QSize natural = renderer_.defaultSize();
    return natural.isEmpty() ? size : natural.scaled(size, Qt::KeepAspectRatio);
  }

  // The copy parses the bytes again and starts with an empty cache.
  QIconEngine* clone() const override { return new SvgIconEngine(svg_); }
  QString key() const override { return QStringLiteral("tebin_svg"); }
  bool isNull() override { return !renderer_.isValid(); }

 private:
  // Must stay declared before renderer_, which is constructed from it.
  QByteArray svg_;
  QSvgRenderer renderer_;
  std::map<std::tuple<int, int, bool>, QPixmap> cache_;
};

}  // namespace

QIcon SvgIcon(const QByteArray& svg) {
  if (!QSvgRenderer(svg).isValid()) return {};
  // The QIcon takes ownership of the engine.
  return QIcon(new SvgIconEngine(svg));
}

}  // namespace tebin
