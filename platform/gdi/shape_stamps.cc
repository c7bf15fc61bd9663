#include "platform/gdi/shape_stamps.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tebin::gdi::internal {

namespace {

int8_t Binade(int v) {
  const int bits = std::bit_width(static_cast<unsigned>(v < 0 ? -static_cast<int64_t>(v) : v));
  return static_cast<int8_t>(v < 0 ? -bits : bits);
}

}  // namespace

void ShapeStamp::Stamp(QImage* image, QPoint at) const {
  uchar* bits = image->bits();
  const qsizetype stride = image->bytesPerLine();
  if (pixels_.empty()) {
    for (const Run& run : runs_) {
      auto* row = reinterpret_cast<QRgb*>(bits + (at.y() + run.dy) * stride);
      std::fill_n(row + at.x() + run.dx, run.length, solid_);
    }
    return;
  }
  for (const Run& run : runs_) {
    auto* row = reinterpret_cast<QRgb*>(bits + (at.y() + run.dy) * stride);
    std::memcpy(row + at.x() + run.dx, pixels_.data() + run.first, sizeof(QRgb) * run.length);
  }
}

void ShapeStampCache::SetBinades(const QRect& extent, StampKey* key) {
  key->binades[0] = Binade(extent.left());
  key->binades[1] = Binade(extent.right() + 1);
  key->binades[2] = Binade(extent.top());
  key->binades[3] = Binade(extent.bottom() + 1);
}

size_t StampKeyHash::operator()(const StampKey& k) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the fields
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<uint64_t>(k.kind));
  mix(static_cast<uint64_t>(k.width) << 32 | static_cast<uint32_t>(k.height));
  mix(static_cast<uint64_t>(k.pen_width));
  mix(static_cast<uint64_t>(k.pen) << 32 | k.brush);
  mix(k.fill);
  for (int8_t b : k.binades) mix(static_cast<uint8_t>(b));
  // The multiplications carry low bits upwards only: fold the high half in.
  return static_cast<size_t>(h ^ (h >> 29) ^ (h >> 47));
}

ShapeStampCache& ShapeStampCache::ForThisThread() {
  static thread_local ShapeStampCache cache = [] {
    ShapeStampCache made;
    // Short bucket chains: a repaint looks up every road leg's stamp.
    made.stamps_.max_load_factor(0.25f);
    return made;
  }();
  return cache;
}

const ShapeStamp* ShapeStampCache::Find(const StampKey& key) const {
  auto it = stamps_.find(key);
  return it == stamps_.end() ? nullptr : &it->second;
}

const ShapeStamp* ShapeStampCache::Make(const StampKey& key, QPoint origin, const QRect& extent,
                                        const std::function<void(QPainter*)>& paint) {
  if (extent.left() < 0 || extent.top() < 0 || extent.right() >= kMaxCoordinate || extent.bottom() >= kMaxCoordinate)
    return nullptr;
  if (extent.right() >= scratch_.width() || extent.bottom() >= scratch_.height()) {
    painter_.reset();
    // Only the extents drawn are ever touched, each cleared before its
    // shape, so the pixels are left as allocated.
    const int side = std::max({scratch_.width(), scratch_.height(), extent.right() + 1, extent.bottom() + 1, 1024});
    scratch_ = QImage(std::min(side, kMaxCoordinate), std::min(side, kMaxCoordinate),
                      QImage::Format_ARGB32_Premultiplied);
  }
  if (!painter_) {
    if (scratch_.isNull()) return nullptr;  // no memory for it
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&scratch_)) {
      painter_.reset();
      return nullptr;
    }
    painter_->setRenderHint(QPainter::Antialiasing, false);
  }
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->fillRect(extent, Qt::transparent);
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  paint(painter_.get());

  // Aliased drawing in opaque colours leaves every pixel either untouched or
  // opaque.
  ShapeStamp stamp;
  for (int y = extent.top(); y <= extent.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
    for (int x = extent.left(); x <= extent.right();) {
      if (qAlpha(row[x]) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x <= extent.right() && qAlpha(row[x]) != 0) ++x;
      stamp.runs_.push_back(ShapeStamp::Run{static_cast<int16_t>(start - origin.x()),
                                            static_cast<int16_t>(y - origin.y()), static_cast<int16_t>(x - start),
                                            static_cast<uint32_t>(stamp.pixels_.size())});
      stamp.pixels_.insert(stamp.pixels_.end(), row + start, row + x);
    }
  }
  // One colour throughout (a line, a mark without a fill): the runs alone.
  const bool one_colour = !stamp.pixels_.empty() &&
                          std::all_of(stamp.pixels_.begin(), stamp.pixels_.end(),
                                      [&](QRgb v) { return v == stamp.pixels_.front(); });
  if (one_colour) {
    stamp.solid_ = stamp.pixels_.front();
    stamp.pixels_ = {};
  }
  const size_t size = std::max(stamp.pixels_.size(), stamp.runs_.size());
  if (stamps_.size() == kMaxStamps || pixels_ + size > kMaxPixels) {
    stamps_.clear();
    pixels_ = 0;
  }
  pixels_ += size;
  return &stamps_.insert_or_assign(key, std::move(stamp)).first->second;
}

}  // namespace tebin::gdi::internal
