// Packed device-independent bitmaps: byte vectors in the exact Windows
// layout, and the one conversion each way between them and QImage.
//
// Layout of a packed DIB (all little-endian):
//   BITMAPINFOHEADER, 40 bytes:
//     0 uint32 size (40)      4 int32 width        8 int32 height (> 0 bottom-up rows,
//    12 uint16 planes (1)    14 uint16 bit count                  < 0 top-down rows)
//    16 uint32 compression   20 uint32 image size  24 int32 x pixels per metre
//    28 int32 y pixels per metre  32 uint32 colours used  36 uint32 important colours
//   (compression BI_BITFIELDS: three uint32 masks, red, green, blue)
//   colour table: DibColorCount entries of 4 bytes, blue, green, red, reserved
//   rows: DibRowBytes(width, bit count) each (4-byte aligned), bottom row first
// A 12-byte BITMAPCOREHEADER (size, uint16 width, height, planes, bit count,
// 3-byte colour entries) is also read.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "tebin/gdi/objects.h"

namespace tebin::gdi {

using PackedDib = std::vector<uint8_t>;

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

struct BitmapInfoHeader {
  static constexpr size_t kSize = 40;      // 3 * 4 + 2 * 2 + 6 * 4
  static constexpr size_t kCoreSize = 12;  // 4 + 4 * 2

  uint32_t size = kSize;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bit_count = 0;
  uint32_t compression = BI_RGB;
  uint32_t size_image = 0;
  int32_t x_pels_per_meter = 0;
  int32_t y_pels_per_meter = 0;
  uint32_t clr_used = 0;
  uint32_t clr_important = 0;

  // Decodes a 40-byte header (or a 12-byte core header, into the same
  // fields); false when n is too small or the size field is neither.
  static bool Decode(const uint8_t* p, size_t n, BitmapInfoHeader* out);
  // Writes the 40-byte form at p (which must have room for 40 bytes).
  void EncodeTo(uint8_t* p) const;
  friend bool operator==(const BitmapInfoHeader&, const BitmapInfoHeader&) = default;
};

struct RgbQuad {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
  friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

// ((width x bit count + 31) / 32) x 4, the stored length of one row.
uint32_t DibRowBytes(int32_t width, int bit_count);
// Colour-table entries of a header: colours used when not 0; else 2, 16 or
// 256 for 1, 4 and 8 bits per pixel, 0 for more.
int DibColorCount(const BitmapInfoHeader& header);

// A checked view over a packed DIB that the caller keeps alive. Parse checks
// the header, the colour table and every row against the given size, so that
// the accessors never read past it.
class DibView {
 public:
  // False (with a reason in *error when given) for a truncated block, a bad
  // bit count, planes other than 1, or compression other than BI_RGB and
  // BI_BITFIELDS (16 and 32 bits). With DIB_PAL_COLORS the colour table
  // holds 16-bit indexes into `palette` (black beyond it).
  static bool Parse(const uint8_t* dib, size_t size, DibView* out, std::string* error = nullptr,
                    int usage = DIB_RGB_COLORS, const Palette* palette = nullptr);
  static bool Parse(const PackedDib& dib, DibView* out, std::string* error = nullptr) {
    return Parse(dib.data(), dib.size(), out, error);
  }

  const BitmapInfoHeader& header() const { return header_; }
  int width() const { return header_.width; }
  int height() const { return height_; }  // always positive
  bool top_down() const { return top_down_; }
  int bit_count() const { return header_.bit_count; }
  int color_count() const { return static_cast<int>(colors_.size()); }
  // Colour table entry i as opaque QRgb (black beyond the table).
  QRgb Color(int i) const {
    return i >= 0 && i < color_count() ? colors_[static_cast<size_t>(i)] : qRgb(0, 0, 0);
  }
  const std::vector<QRgb>& colors() const { return colors_; }
  // The stored rows and their length.
  const uint8_t* bits() const { return bits_; }
  size_t stride() const { return stride_; }
  // Row y counted from the top of the picture, whatever the storage order.
  const uint8_t* Row(int y) const {
    return bits_ + stride_ * static_cast<size_t>(top_down_ ? y : height_ - 1 - y);
  }
  // Colour of a pixel for 16, 24 and 32 bits (0x00RRGGBB as QRgb without
  // alpha); for 1, 4 and 8 bits the colour-table entry of its index.
  QRgb PixelRgb(int x, int y) const;
  // Index of a pixel for 1, 4 and 8 bits.
  int PixelIndex(int x, int y) const;
  // Byte offset of the rows inside the block.
  size_t bits_offset() const { return static_cast<size_t>(bits_ - base_); }

 private:
  const uint8_t* base_ = nullptr;
  BitmapInfoHeader header_;
  std::vector<QRgb> colors_;
  const uint8_t* bits_ = nullptr;
  size_t stride_ = 0;
  int height_ = 0;
  bool top_down_ = false;
  uint32_t masks_[3] = {0, 0, 0};
  int shifts_[3] = {0, 0, 0};
  int widths_[3] = {0, 0, 0};
};

// DIB -> QImage. 8-bit and 4-bit DIBs give Format_Indexed8 with the DIB's
// colour table (a 4-bit DIB's table keeps its 16 or fewer entries); 1-bit
// DIBs give Format_Mono with their two colours; 16, 24 and 32 bits give
// Format_RGB32. The pixels-per-metre fields become the image's dots per metre.
// A null image when the DIB does not parse. `usage` DIB_PAL_COLORS takes the
// colour table as 16-bit indexes into `palette`.
QImage DibToImage(const uint8_t* dib, size_t size, int usage = DIB_RGB_COLORS, const Palette* palette = nullptr);
inline QImage DibToImage(const PackedDib& dib) { return DibToImage(dib.data(), dib.size()); }

// QImage -> DIB at `bit_count` bits per pixel; 0 picks 1 for Format_Mono and
// MonoLSB, 8 for Format_Indexed8 and 24 for everything else. 1, 4 and 8 bits
// need an indexed image whose indexes fit (the table is written as the
// image's colour table, colours used = its size when below 2^bits); 24 and
// 32 bits take any image. Bottom-up, BI_RGB, image size filled in. Empty when
// the image is null or cannot be stored at that depth.
PackedDib ImageToDib(const QImage& image, int bit_count = 0);

// A device-dependent bitmap of a DIB, and the reverse (24 bits by default,
// the depth the program's InitDibHeader gives a true-colour display).
Bitmap DibToBitmap(const uint8_t* dib, size_t size, int usage = DIB_RGB_COLORS, const Palette* palette = nullptr);
inline Bitmap DibToBitmap(const PackedDib& dib) { return DibToBitmap(dib.data(), dib.size()); }
PackedDib BitmapToDib(const Bitmap& bitmap, int bit_count = 24);

// The colour table of a DIB as palette entries (flags 0), and a palette
// made of them; an empty vector or a null palette when the table is empty.
std::vector<PaletteEntry> DibColorTable(const DibView& dib);
Palette CreateDibPalette(const DibView& dib);

}  // namespace tebin::gdi
