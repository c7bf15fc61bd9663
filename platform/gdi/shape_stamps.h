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
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <deque>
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
  const StampKey& key() const { return key_; }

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
  StampKey key_;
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

  // Null when the look has no stamp yet. A stamp stays put until the
  // stamps start again, which moves the generation on.
  const ShapeStamp* Find(const StampKey& key) const;
  uint64_t generation() const { return generation_; }
  // Makes the stamp of `key` by drawing the shape in place on a scratch
  // image: paint(painter) draws it, nothing of it outside `extent`; its runs
  // are kept from `origin`. Null when the extent reaches beyond
  // kMaxCoordinate or the scratch image cannot be had.
  const ShapeStamp* Make(const StampKey& key, QPoint origin, const QRect& extent,
                         const std::function<void(QPainter*)>& paint);

 private:
  // A slot of the open-addressed table: the key and 1 + the stamp's place,
  // 0 when free. A repaint looks up every road leg's stamp; one probe in a
  // flat, at most half-full table costs far less than a node-based map's
  // division and chained nodes.
  struct Slot {
    StampKey key;
    uint32_t stamp = 0;
  };
  // The slot where `key` is or would go.
  size_t SlotOf(const StampKey& key) const;
  void Grow();

  std::vector<Slot> slots_;  // a power of two in size, or empty
  std::deque<ShapeStamp> stamps_;
  size_t pixels_ = 0;  // kept in all stamps, a solid run counting as one
  uint64_t generation_ = 1;
  QImage scratch_;  // grows to the largest extent drawn
  std::unique_ptr<QPainter> painter_;
};

// What a polygon looks like where it is drawn: its device points and
// colours. Polygons are told apart by the whole look, not by a hash alone.
struct PolygonLook {
  QPolygon points;
  Qt::FillRule rule = Qt::OddEvenFill;
  int pen_width = 0;  // 0 without an outline
  QRgb pen = 0;
  bool fill = false;
  QRgb brush = 0;
  QSize target;  // the pixels kept are those inside the target
  bool operator==(const PolygonLook&) const = default;
};

// A large polygon's pixels inside its target, as runs of one colour each.
class PolygonStamp {
 public:
  // Copies the runs that fall inside `clip` (target pixels).
  void Stamp(QImage* image, const QRegion& clip) const;

 private:
  friend class PolygonStampCache;
  struct Run {
    int16_t x, y, length;
    QRgb colour;
  };
  std::vector<Run> runs_;
};

// Large polygons drawn again in the same place, the areas of a thematic map
// at every repaint of one view, are copied from their pixels instead of
// being filled and stroked again. A look seen once is only remembered: the
// pixels are kept from its second drawing on, so that scrolling, where each
// place is drawn once, pays nothing for them.
class PolygonStampCache {
 public:
  // Polygons with fewer points cost little to draw.
  static constexpr int kMinPoints = 24;
  static constexpr size_t kMaxLooks = 4096;
  // Points remembered in all looks: scrolling a map of many large areas
  // remembers each anew at every place.
  static constexpr size_t kMaxPoints = 4u << 20;
  static constexpr size_t kMaxRuns = 1u << 20;

  static PolygonStampCache& ForThisThread();

  // The look's stamp, made now by `paint` (which draws the polygon on a
  // transparent image of the target's size) when the look was seen before;
  // null the first time a look is seen, or when no image can be had.
  const PolygonStamp* Get(const PolygonLook& look, const std::function<void(QPainter*)>& paint);

 private:
  struct Entry {
    PolygonLook look;
    std::unique_ptr<PolygonStamp> stamp;  // null while seen once
  };
  static uint64_t HashOf(const PolygonLook& look);

  std::unordered_multimap<uint64_t, Entry> looks_;
  size_t runs_ = 0;
  size_t points_ = 0;
};

}  // namespace tebin::gdi::internal
