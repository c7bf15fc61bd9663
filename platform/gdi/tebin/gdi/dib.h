// Packed device-independent bitmaps on the Qt side: a checked view over a
// DIB in any layout Windows writes (tebin/core/dib_format.h holds the
// format), and the one conversion each way between DIBs and QImage.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "tebin/core/dib_format.h"
#include "tebin/gdi/objects.h"

namespace tebin::gdi {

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
// the image is null, cannot be stored at that depth or passes the DIB size
// limits of ComputeDibLayout.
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
