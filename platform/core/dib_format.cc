// Packed DIB, little-endian, fields written one by one:
//
//   BitmapInfoHeader, 40 bytes (3 * 4 + 2 * 2 + 6 * 4):
//      0  u32  size             40 (a later header version: its size, 40 fields first)
//      4  i32  width            pixels
//      8  i32  height           > 0 rows stored bottom-up, < 0 top-down
//     12  u16  planes           1
//     14  u16  bit count        1, 4, 8, 16, 24 or 32
//     16  u32  compression      BI_RGB 0, BI_RLE8 1, BI_RLE4 2, BI_BITFIELDS 3
//     20  u32  image size       bytes of the rows (may be 0 for BI_RGB)
//     24  i32  x pels/metre
//     28  i32  y pels/metre
//     32  u32  colours used     0: the full table for the depth
//     36  u32  important colours
//   masks, 12 bytes (3 * 4), only with BI_BITFIELDS after a 40-byte header:
//      u32 red, u32 green, u32 blue
//   colour table, DibColorCount entries of 4 bytes:
//      u8 blue, u8 green, u8 red, u8 0
//   rows, height of them, DibRowBytes(width, bit count) each (padded to a
//   multiple of 4 bytes), bottom row first unless the height is negative
//
//   BitmapCoreHeader, 12 bytes (4 + 4 * 2), read only:
//      0  u32  size 12     4  u16  width     6  u16  height
//      8  u16  planes     10  u16  bit count
//   followed by 3-byte colour entries (blue, green, red), 2^bits of them up
//   to 8 bits.

#include "tebin/core/dib_format.h"

#include <new>

#include "tebin/core/coding.h"

namespace tebin {

namespace {

const char* C(const uint8_t* p) { return reinterpret_cast<const char*>(p); }

}  // namespace

bool DecodeInfoHeader(const uint8_t* p, size_t n, BitmapInfoHeader* out) {
  if (p == nullptr || n < 4) return false;
  BitmapInfoHeader h;
  h.size = DecodeFixed32(C(p));
  if (h.size == kCoreHeaderSize) {
    if (n < kCoreHeaderSize) return false;
    h.width = DecodeFixed16(C(p + 4));
    h.height = DecodeFixed16(C(p + 6));
    h.planes = DecodeFixed16(C(p + 8));
    h.bit_count = DecodeFixed16(C(p + 10));
    *out = h;
    return true;
  }
  if (h.size < kInfoHeaderSize || n < h.size) return false;
  h.width = static_cast<int32_t>(DecodeFixed32(C(p + 4)));
  h.height = static_cast<int32_t>(DecodeFixed32(C(p + 8)));
  h.planes = DecodeFixed16(C(p + 12));
  h.bit_count = DecodeFixed16(C(p + 14));
  h.compression = DecodeFixed32(C(p + 16));
  h.size_image = DecodeFixed32(C(p + 20));
  h.x_pels_per_meter = static_cast<int32_t>(DecodeFixed32(C(p + 24)));
  h.y_pels_per_meter = static_cast<int32_t>(DecodeFixed32(C(p + 28)));
  h.clr_used = DecodeFixed32(C(p + 32));
  h.clr_important = DecodeFixed32(C(p + 36));
  *out = h;
  return true;
}

void EncodeInfoHeader(const BitmapInfoHeader& h, uint8_t* p) {
  char* c = reinterpret_cast<char*>(p);
  EncodeFixed32(c, static_cast<uint32_t>(kInfoHeaderSize));
  EncodeFixed32(c + 4, static_cast<uint32_t>(h.width));
  EncodeFixed32(c + 8, static_cast<uint32_t>(h.height));
  EncodeFixed16(c + 12, h.planes);
  EncodeFixed16(c + 14, h.bit_count);
  EncodeFixed32(c + 16, h.compression);
  EncodeFixed32(c + 20, h.size_image);
  EncodeFixed32(c + 24, static_cast<uint32_t>(h.x_pels_per_meter));
  EncodeFixed32(c + 28, static_cast<uint32_t>(h.y_pels_per_meter));
  EncodeFixed32(c + 32, h.clr_used);
  EncodeFixed32(c + 36, h.clr_important);
}

void AppendInfoHeader(const BitmapInfoHeader& h, std::string* dst) {
  uint8_t buf[kInfoHeaderSize];
  EncodeInfoHeader(h, buf);
  dst->append(C(buf), sizeof(buf));
}

uint32_t DibColorCount(const BitmapInfoHeader& h) {
  if (h.clr_used != 0) return h.clr_used;
  switch (h.bit_count) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

uint64_t DibRowBytes(int64_t width, int bit_count) {
  if (width <= 0 || bit_count <= 0) return 0;
  return ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bit_count) + 31) / 32) * 4;
}

bool ComputeDibLayout(const BitmapInfoHeader& h, DibLayout* layout) {
  if (h.width <= 0 || h.height <= 0 || h.width > kMaxDibDimension ||
      h.height > kMaxDibDimension) {
    return false;
  }
  switch (h.bit_count) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  const bool masks = h.compression == BI_BITFIELDS;
  if (masks && h.bit_count != 16 && h.bit_count != 32) return false;
  const uint32_t colors = DibColorCount(h);
  if (colors > 256) return false;
  const uint64_t stride = DibRowBytes(h.width, h.bit_count);
  const uint64_t bits_size = stride * static_cast<uint64_t>(h.height);
  const uint64_t table_offset = kInfoHeaderSize + (masks ? kBitFieldMasksSize : 0);
  const uint64_t bits_offset = table_offset + 4 * uint64_t{colors};
  if (bits_offset + bits_size > kMaxDibBytes) return false;
  layout->header = h;
  layout->colors = colors;
  layout->table_offset = static_cast<size_t>(table_offset);
  layout->bits_offset = static_cast<size_t>(bits_offset);
  layout->stride = static_cast<size_t>(stride);
  layout->bits_size = static_cast<size_t>(bits_size);
  layout->total = static_cast<size_t>(bits_offset + bits_size);
  return true;
}

bool InspectDib(const PackedDib& dib, DibLayout* layout) {
  BitmapInfoHeader h;
  if (!DecodeInfoHeader(dib.data(), dib.size(), &h) || h.size != kInfoHeaderSize) return false;
  return ComputeDibLayout(h, layout) && dib.size() >= layout->total;
}

PackedDib AllocateDib(const DibLayout& layout) {
  if (layout.total < kInfoHeaderSize) return {};
  PackedDib dib;
  try {
    dib.assign(layout.total, 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  EncodeInfoHeader(layout.header, dib.data());
  return dib;
}

void AppendPaletteEntry(const PaletteEntry& e, std::string* dst) {
  dst->push_back(static_cast<char>(e.red));
  dst->push_back(static_cast<char>(e.green));
  dst->push_back(static_cast<char>(e.blue));
  dst->push_back(static_cast<char>(e.flags));
}

PaletteEntry DecodePaletteEntry(const uint8_t* p) { return PaletteEntry{p[0], p[1], p[2], p[3]}; }

}  // namespace tebin
