#include "image/dib_format.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "tebin/core/coding.h"

namespace tebin {

// BitmapInfoHeader, 40 bytes, little-endian:
//   0 size (40)       4 width          8 height        12 planes (u16)
//  14 bit count (u16) 16 compression  20 image size    24 x pels/metre
//  28 y pels/metre    32 colours used 36 important colours
BitmapInfoHeader DecodeInfoHeader(const uint8_t* p) {
  const char* c = reinterpret_cast<const char*>(p);
  BitmapInfoHeader h;
  h.size = DecodeFixed32(c);
  h.width = static_cast<int32_t>(DecodeFixed32(c + 4));
  h.height = static_cast<int32_t>(DecodeFixed32(c + 8));
  h.planes = DecodeFixed16(c + 12);
  h.bit_count = DecodeFixed16(c + 14);
  h.compression = DecodeFixed32(c + 16);
  h.size_image = DecodeFixed32(c + 20);
  h.x_pels_per_meter = static_cast<int32_t>(DecodeFixed32(c + 24));
  h.y_pels_per_meter = static_cast<int32_t>(DecodeFixed32(c + 28));
  h.clr_used = DecodeFixed32(c + 32);
  h.clr_important = DecodeFixed32(c + 36);
  return h;
}

void EncodeInfoHeader(const BitmapInfoHeader& h, uint8_t* p) {
  char* c = reinterpret_cast<char*>(p);
  EncodeFixed32(c, h.size);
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
  dst->append(reinterpret_cast<const char*>(buf), sizeof(buf));
}

uint32_t PaletteEntryCount(const BitmapInfoHeader& h) {
  if (h.clr_used != 0) return h.clr_used;
  switch (h.bit_count) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

uint64_t DibRowBytes(int64_t width, int bits) {
  return ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32) * 4;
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
  const bool masks = h.compression == kCompressionBitFields;
  if (masks && h.bit_count != 16 && h.bit_count != 32) return false;
  const uint32_t colors = PaletteEntryCount(h);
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
  if (dib.size() < kInfoHeaderSize) return false;
  const BitmapInfoHeader h = DecodeInfoHeader(dib.data());
  if (h.size != kInfoHeaderSize) return false;
  return ComputeDibLayout(h, layout) && dib.size() >= layout->total;
}

PackedDib AllocateDib(const DibLayout& layout) {
  PackedDib dib;
  try {
    dib.assign(layout.total, 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  BitmapInfoHeader h = layout.header;
  h.size = kInfoHeaderSize;
  EncodeInfoHeader(h, dib.data());
  return dib;
}

void AppendRunLength(const uint8_t* data, size_t n, std::string* dst) {
  size_t i = 0;
  while (i < n) {
    const uint8_t b = data[i];
    size_t run = 1;
    while (run < 127 && i + run < n && data[i + run] == b) ++run;
    if (run >= 2) {
      dst->push_back(static_cast<char>(0x80 + run));
      dst->push_back(static_cast<char>(b));
    } else if (b >= 0x80) {
      dst->push_back(static_cast<char>(0x81));
      dst->push_back(static_cast<char>(b));
    } else {
      dst->push_back(static_cast<char>(b));
    }
    i += run;
  }
}

void RunLengthDecoder::Feed(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n && pos_ < capacity_) {
    if (pending_count_ >= 0) {
      const size_t count = std::min<size_t>(static_cast<size_t>(pending_count_), capacity_ - pos_);
      std::memset(dst_ + pos_, p[i++], count);
      pos_ += count;
      pending_count_ = -1;
      continue;
    }
    const uint8_t c = p[i++];
    if (c >= 0x80) {
      pending_count_ = c - 0x80;
    } else {
      dst_[pos_++] = c;
    }
  }
}

}  // namespace tebin
