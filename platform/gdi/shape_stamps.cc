/*
 * Draws a shape once on a scratch image, scans the result into horizontal runs of non-transparent
 * pixels, and replays those runs later. Small shapes are kept relative to an origin in an
 * open-addressed table, where Find looks up and Make draws and inserts. Polygons are kept at fixed
 * target positions, and Get does both jobs, making the runs at a look's second request. Each cache
 * belongs to one thread and empties itself when a bound is passed, which ends the life of stamps
 * handed out before.
 */
#include "platform/gdi/shape_stamps.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace tebin::gdi::internal {

namespace {

// Signed bit width of an edge: 63 gives 6, 64 gives 7, 0 gives 0 and -5 gives -3. Negating in 64
// bits keeps the smallest int defined.
int8_t Binade(int v) {
  const int bits = std::bit_width(static_cast<unsigned>(v < 0 ? -static_cast<int64_t>(v) : v));
  return static_cast<int8_t>(v < 0 ? -bits : bits);
}

}  // namespace

void ShapeStamp::Stamp(QImage* image, QPoint at) const {
  uchar* bits = image->bits();
  const qsizetype stride = image->bytesPerLine();
  // No stored pixels means that every run is filled with solid_, which Make arranges for shapes of
  // one colour.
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
  // QRect's right() and bottom() are the last pixels inside, so 1 is added to get the edge itself:
  // a box from 60, 4 wide, has right() 63 but its edge at 64, binade 7.
  key->binades[1] = Binade(extent.right() + 1);
  key->binades[2] = Binade(extent.top());
  key->binades[3] = Binade(extent.bottom() + 1);
}

size_t StampKeyHash::operator()(const StampKey& k) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the fields
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<uint64_t>(k.kind));
  // Only the low half is cast to 32 bits first: a line's rise may be negative, and its sign
  // extension would otherwise overwrite the width's bits.
  mix(static_cast<uint64_t>(k.width) << 32 | static_cast<uint32_t>(k.height));
  mix(static_cast<uint64_t>(k.pen_width));
  mix(static_cast<uint64_t>(k.pen) << 32 | k.brush);
  mix(k.fill);
  for (int8_t b : k.binades) mix(static_cast<uint8_t>(b));
  // The multiplications carry low bits upwards only: fold the high half in.
  return static_cast<size_t>(h ^ (h >> 29) ^ (h >> 47));
}

ShapeStampCache& ShapeStampCache::ForThisThread() {
  static thread_local ShapeStampCache cache;
  return cache;
}

// Linear probing, wrapping by the mask, so the table must be a power of two in size and not empty.
// The loop ends at the key or at a free slot, and Make's load limit guarantees that there is one.
size_t ShapeStampCache::SlotOf(const StampKey& key) const {
  const size_t mask = slots_.size() - 1;
  size_t i = StampKeyHash()(key) & mask;
  while (slots_[i].stamp != 0 && !(slots_[i].key == key)) i = (i + 1) & mask;
  return i;
}

void ShapeStampCache::Grow() {
  const size_t size = std::max<size_t>(1024, slots_.size() * 2);
  const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
  for (const Slot& slot : old) {
    // The hash is masked by the new size, so each key must be placed afresh. The stamp numbers
    // carry over, as stamps_ does not change here.
    if (slot.stamp != 0) slots_[SlotOf(slot.key)] = slot;
  }
}

const ShapeStamp* ShapeStampCache::Find(const StampKey& key) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[SlotOf(key)];
  return slot.stamp == 0 ? nullptr : &stamps_[slot.stamp - 1];
}

const ShapeStamp* ShapeStampCache::Make(const StampKey& key, QPoint origin, const QRect& extent,
                                        const std::function<void(QPainter*)>& paint) {
  // Device coordinates are used directly as scratch coordinates, so negative ones cannot be
  // served, and 4095 is the last column or row allowed.
  if (extent.left() < 0 || extent.top() < 0 || extent.right() >= kMaxCoordinate || extent.bottom() >= kMaxCoordinate)
    return nullptr;
  if (extent.right() >= scratch_.width() || extent.bottom() >= scratch_.height()) {
    // The painter is still open on the old scratch image and must end before that image is
    // replaced.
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
  // Source mode makes the transparent fill overwrite what the last shape left; under SourceOver it
  // would change nothing.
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
      // Recorded before the pixels are appended, so that `first` is the index of this run's first
      // pixel. With the origin at x = 8, opaque pixels 10 to 13 give dx 2 and length 4.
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
  // Checked while the new stamp is still a local, so it survives the reset and becomes the first
  // of the new generation. The generation change tells holders of older pointers that those are
  // dead.
  if (stamps_.size() == kMaxStamps || pixels_ + size > kMaxPixels) {
    stamps_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
    pixels_ = 0;
    ++generation_;
  }
  pixels_ += size;
  // At most half full, so that a miss ends at a free slot soon.
  if (2 * (stamps_.size() + 1) > slots_.size()) Grow();
  Slot& slot = slots_[SlotOf(key)];
  stamp.key_ = key;
  if (slot.stamp != 0) {
    // Made again (a caller that did not look first): the new pixels replace the old.
    stamps_[slot.stamp - 1] = std::move(stamp);
    return &stamps_[slot.stamp - 1];
  }
  stamps_.push_back(std::move(stamp));
  // The size after the push is the stamp's place plus 1, which leaves 0 to mean a free slot.
  // Appending to a deque does not move its elements, so pointers from earlier calls hold.
  slot = Slot{key, static_cast<uint32_t>(stamps_.size())};
  return &stamps_.back();
}

void PolygonStamp::Stamp(QImage* image, const QRegion& clip) const {
  uchar* bits = image->bits();
  const qsizetype stride = image->bytesPerLine();
  for (const QRect& r : clip) {
    const int left = r.left(), right = r.right() + 1;
    for (const Run& run : runs_) {
      if (run.y < r.top() || run.y > r.bottom()) continue;
      // Cuts the run to the clip rectangle: a run at x = 10 of length 20 against columns 15 to 24
      // fills from 15 up to 25, exclusive.
      const int from = std::max<int>(run.x, left);
      const int to = std::min<int>(run.x + run.length, right);
      if (from >= to) continue;
      auto* row = reinterpret_cast<QRgb*>(bits + run.y * stride);
      std::fill(row + from, row + to, run.colour);
    }
  }
}

PolygonStampCache& PolygonStampCache::ForThisThread() {
  static thread_local PolygonStampCache cache;
  return cache;
}

// The hash only narrows the search; Get compares whole looks within a bucket, so a collision costs
// time and not a wrong picture.
uint64_t PolygonStampCache::HashOf(const PolygonLook& look) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const QPoint& p : look.points)
    mix(static_cast<uint64_t>(static_cast<uint32_t>(p.x())) << 32 | static_cast<uint32_t>(p.y()));
  mix(static_cast<uint64_t>(look.pen_width) << 32 | static_cast<uint32_t>(look.rule));
  mix(static_cast<uint64_t>(look.pen) << 32 | look.brush);
  mix(static_cast<uint64_t>(look.fill));
  mix(static_cast<uint64_t>(static_cast<uint32_t>(look.target.width())) << 32 |
      static_cast<uint32_t>(look.target.height()));
  return h ^ (h >> 29) ^ (h >> 47);
}

// The returned pointer holds only until a later call, since any call may drop entries to stay
// within the bounds.
const PolygonStamp* PolygonStampCache::Get(const PolygonLook& look, const std::function<void(QPainter*)>& paint) {
  const uint64_t hash = HashOf(look);
  Entry* entry = nullptr;
  for (auto [it, end] = looks_.equal_range(hash); it != end; ++it) {
    if (it->second.look == look) {
      entry = &it->second;
      break;
    }
  }
  if (entry == nullptr) {
    // Passing either bound forgets all looks, stamps included, so a polygon dropped here must be
    // seen twice again before it has a stamp.
    if (looks_.size() >= kMaxLooks || points_ + static_cast<size_t>(look.points.size()) > kMaxPoints) {
      looks_.clear();
      runs_ = 0;
      points_ = 0;
    }
    points_ += static_cast<size_t>(look.points.size());
    looks_.emplace(hash, Entry{look, nullptr});
    return nullptr;
  }
  if (entry->stamp) return entry->stamp.get();

  const QRect target(QPoint(0, 0), look.target);
  const QRect box = look.points.boundingRect()
                        .adjusted(-ShapeStampCache::Margin(look.pen_width), -ShapeStampCache::Margin(look.pen_width),
                                  ShapeStampCache::Margin(look.pen_width), ShapeStampCache::Margin(look.pen_width))
                        .intersected(target);
  // Runs hold 16-bit coordinates, so a target may be at most 32768 pixels on a side. The entry
  // stays without a stamp on this path.
  if (box.isEmpty() || target.right() > INT16_MAX || target.bottom() > INT16_MAX) return nullptr;
  // Of the target's own size: Qt clips a one-pixel outline to the device,
  // so the pixels at the edges are those of a drawing on the target.
  QImage scratch(look.target, QImage::Format_ARGB32_Premultiplied);
  if (scratch.isNull()) return nullptr;
  scratch.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the scratch pixels are read.
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing, false);
    paint(&painter);
  }
  auto stamp = std::make_unique<PolygonStamp>();
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    for (int x = box.left(); x <= box.right();) {
      if (qAlpha(row[x]) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      const QRgb colour = row[x];
      while (x <= box.right() && row[x] == colour && x - start < INT16_MAX) ++x;
      stamp->runs_.push_back(PolygonStamp::Run{static_cast<int16_t>(start), static_cast<int16_t>(y),
                                               static_cast<int16_t>(x - start), colour});
    }
  }
  if (runs_ + stamp->runs_.size() > kMaxRuns) {
    // Start again, but keep the entry being made.
    for (auto it = looks_.begin(); it != looks_.end();) {
      // `entry` stays valid through the loop, because erasing from the map leaves references to
      // its other elements intact.
      if (&it->second == entry) {
        ++it;
      } else {
        it = looks_.erase(it);
      }
    }
    runs_ = 0;
    // Only this entry's points are left to count; its runs are added below.
    points_ = static_cast<size_t>(entry->look.points.size());
  }
  runs_ += stamp->runs_.size();
  entry->stamp = std::move(stamp);
  return entry->stamp.get();
}

}  // namespace tebin::gdi::internal
