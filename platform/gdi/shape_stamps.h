// Stamps of small shapes: a shape drawn once, kept as runs of its opaque
// pixels and copied into the target wherever the same shape is drawn again.
// The map overlays draw thousands of identical marks per pass (node dots and
// squares in a level's pen) and the same road legs at every repaint of one
// scale; Qt strokes each wide outline or round-capped line along a curve
// path, which costs far more than copying its pixels.
//
// Only shapes drawn with the plain copy pen and solid colours qualify: their
// pixels are opaque and do not depend on what lies under them. Qt computes a
// stroke in floating point, so a shape moved by whole pixels is the same
// pixels moved only while its coordinates keep their binary exponents: a
// stamp is made by drawing the shape in place, and serves shapes whose edges
// lie in the same powers of two.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tebin::gdi::internal {

// What a shape looks like, apart from where it is drawn.
struct StampKey {
  int kind = 0;               // the drawing call
  int width = 0, height = 0;  // device box; for a line, its signed run and rise
  int pen_width = 0;          // device pixels; 0 without an outline
  QRgb pen = 0;
  bool fill = false;
  QRgb brush = 0;
  // Powers of two of the extent's left, right, top and bottom edges.
  int8_t binades[4] = {0, 0, 0, 0};
  bool operator==(const StampKey&) const = default;
};

class ShapeStamp {
 public:
  // Copies the shape's pixels with its origin (a box's top-left corner, a
  // line's first point) at `at`.
  // REQUIRES: the whole extent lies inside `image`.
  void Stamp(QImage* image, QPoint at) const;

 private:
  friend class ShapeStampCache;
  struct Run {
    int16_t dx, dy;  // from the origin
    int16_t length;
    uint32_t first;  // index into pixels_
  };
  std::vector<Run> runs_;
  // The runs' pixels in order; empty when all are `solid_` (a line).
  std::vector<QRgb> pixels_;
  QRgb solid_ = 0;
};

struct StampKeyHash {
  size_t operator()(const StampKey& k) const;
};

// The stamps made so far. Each thread that draws has its own; a stamp is
// the shape's own pixels, so it serves every target.
class ShapeStampCache {
 public:
  // Shapes larger than this, or reaching further from the origin, are
  // drawn directly.
  static constexpr int kMaxBox = 64;
  static constexpr int kMaxPen = 16;
  static constexpr int kMaxCoordinate = 4096;
  // Lines longer than this on either axis are drawn directly.
  static constexpr int kMaxLine = 1024;
  // A drawing pass uses a few dozen mark looks, each in a few dozen
  // binades, and one line stamp per road leg in view; past either bound the
  // stamps start again.
  static constexpr size_t kMaxStamps = 1u << 16;
  static constexpr size_t kMaxPixels = 4u << 20;

  static ShapeStampCache& ForThisThread();

  // The pixels a shape's outline may reach beyond its box.
  static int Margin(int pen_width) { return pen_width + 2; }
  // The box grown by the margin: every pixel the shape may draw.
  static QRect Extent(const QRect& box, int pen_width) {
    const int m = Margin(pen_width);
    return box.adjusted(-m, -m, m, m);
  }
  // Fills in the key's binades from where the shape is drawn.
  static void SetBinades(const QRect& extent, StampKey* key);

  // Null when the look has no stamp yet.
  const ShapeStamp* Find(const StampKey& key) const;
  // Makes the stamp of `key` by drawing the shape in place on a scratch
  // image: paint(painter) draws it, nothing of it outside `extent`; its runs
  // are kept from `origin`. Null when the extent reaches beyond
  // kMaxCoordinate or the scratch image cannot be had.
  const ShapeStamp* Make(const StampKey& key, QPoint origin, const QRect& extent,
                         const std::function<void(QPainter*)>& paint);

 private:
  std::unordered_map<StampKey, ShapeStamp, StampKeyHash> stamps_;
  size_t pixels_ = 0;  // kept in all stamps, a solid run counting as one
  QImage scratch_;  // grows to the largest extent drawn
  std::unique_ptr<QPainter> painter_;
};

}  // namespace tebin::gdi::internal
