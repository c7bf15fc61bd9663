// The pixel engine behind the block transfers: stretches a source rectangle
// onto a destination rectangle of a 32-bit image, within a visible region,
// combining pattern, source and destination by any ternary raster operation.
#pragma once

#include <QImage>
#include <QRegion>
#include <cstdint>

#include "tebin/gdi/dib.h"

namespace tebin::gdi::internal {

// Pixels of a blit source, in top-down coordinates.
class PixelSource {
 public:
  virtual ~PixelSource() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // n opaque pixels of row y from column x0; the span lies inside the source.
  virtual void FetchRow(int y, int x0, int n, QRgb* out) const = 0;
};

// A 32-bit image (RGB32 or ARGB32); must outlive the source.
class ImageSource : public PixelSource {
 public:
  explicit ImageSource(const QImage* image) : image_(image) {}
  int width() const override { return image_->width(); }
  int height() const override { return image_->height(); }
  void FetchRow(int y, int x0, int n, QRgb* out) const override;

 private:
  const QImage* image_;
};

// A parsed DIB; the block must outlive the source.
class DibSource : public PixelSource {
 public:
  explicit DibSource(const DibView* dib) : dib_(dib) {}
  int width() const override { return dib_->width(); }
  int height() const override { return dib_->height(); }
  void FetchRow(int y, int x0, int n, QRgb* out) const override;

 private:
  const DibView* dib_;
};

// The brush side of a raster operation: nothing, one colour, or a tile whose
// fully transparent pixels leave the destination alone.
struct PatternSource {
  enum Kind { kNone, kSolid, kTile } kind = kNone;
  QRgb solid = 0;
  QImage tile;  // Format_ARGB32
  int org_x = 0;
  int org_y = 0;
};

struct BlitRequest {
  QRect dest;            // device pixels, normalised
  bool flip_x = false;   // mirror the source across the destination
  bool flip_y = false;
  const PixelSource* source = nullptr;  // may be null when the ROP ignores it
  QRect source_rect;     // normalised, top-down; may reach outside the source
  const PatternSource* pattern = nullptr;
  uint8_t rop = 0xCC;    // the truth-table byte of the ternary ROP
  int stretch_mode = 1;  // BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE
};

// Which of the three operands a ROP byte reads.
inline bool RopUsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
inline bool RopUsesPattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
inline bool RopUsesDest(uint8_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

// Result of the ROP on 24-bit colours (the alpha byte of the result is set).
uint32_t ApplyRop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d);

// Draws into `dest` (Format_RGB32 / ARGB32 / ARGB32_Premultiplied) inside
// `visible`. Destination pixels whose source pixel lies outside the source
// stay as they are.
void Blit(QImage* dest, const QRegion& visible, const BlitRequest& request);

}  // namespace tebin::gdi::internal
