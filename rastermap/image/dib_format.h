// Packed device-independent bitmaps and the pieces every image codec shares:
// the 40-byte bitmap information header, colour tables and logical palettes,
// the checked layout of a DIB, and the byte-run code of the RM and PM files.
//
// A packed DIB is one byte vector in the Windows layout:
//   header     40 bytes (BitmapInfoHeader, little-endian, field by field)
//   masks      12 bytes, only with compression 3 (bit fields)
//   colours    4 bytes an entry: blue, green, red, 0
//   rows       bottom row first, each padded to a multiple of 4 bytes
// An empty vector means "no bitmap".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tebin {

using PackedDib = std::vector<uint8_t>;

// One entry of a logical palette (the order of the Windows PALETTEENTRY).
struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t flags = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
// A logical palette; empty means "no palette".
using Palette = std::vector<PaletteEntry>;

// A colour as 0x00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef MakeColorRef(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) |
         (static_cast<ColorRef>(b) << 16);
}

constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kBitFieldMasksSize = 12;  // three 32-bit masks
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

// Hard limits on what any decoder allocates, whatever a file claims.
constexpr int32_t kMaxDibDimension = 32767;
constexpr uint64_t kMaxDibBytes = uint64_t{512} << 20;

struct BitmapInfoHeader {
  uint32_t size = kInfoHeaderSize;
  int32_t width = 0;
  int32_t height = 0;  // positive: rows stored bottom-up
  uint16_t planes = 1;
  uint16_t bit_count = 0;
  uint32_t compression = kCompressionNone;
  uint32_t size_image = 0;
  int32_t x_pels_per_meter = 0;
  int32_t y_pels_per_meter = 0;
  uint32_t clr_used = 0;
  uint32_t clr_important = 0;
  friend bool operator==(const BitmapInfoHeader&, const BitmapInfoHeader&) = default;
};

// REQUIRES: p holds kInfoHeaderSize bytes.
BitmapInfoHeader DecodeInfoHeader(const uint8_t* p);
void EncodeInfoHeader(const BitmapInfoHeader& h, uint8_t* p);
void AppendInfoHeader(const BitmapInfoHeader& h, std::string* dst);

// Colour-table entries a header calls for: colours used when not 0, else
// 2, 16 or 256 for 1, 4 or 8 bits per pixel, 0 for deeper pixels.
uint32_t PaletteEntryCount(const BitmapInfoHeader& h);
// ((width x bits + 31) / 32) x 4, in 64 bits so that no product overflows.
uint64_t DibRowBytes(int64_t width, int bits);

// Where the parts of a DIB lie. Offsets count from the start of the DIB.
struct DibLayout {
  BitmapInfoHeader header;
  uint32_t colors = 0;      // colour-table entries
  size_t table_offset = 0;  // 40, or 52 after bit-field masks
  size_t bits_offset = 0;
  size_t stride = 0;        // bytes per row
  size_t bits_size = 0;     // stride x height
  size_t total = 0;         // bits_offset + bits_size
};

// Checks a header against the limits (width and height 1..kMaxDibDimension,
// 1, 4, 8, 16, 24 or 32 bits, at most 256 colours, total size at most
// kMaxDibBytes) and fills the layout; false for anything no DIB may hold.
bool ComputeDibLayout(const BitmapInfoHeader& h, DibLayout* layout);
// The layout of an existing DIB, also checked against the DIB's length.
bool InspectDib(const PackedDib& dib, DibLayout* layout);

// A zero-filled DIB for the layout, with its header in place; empty when the
// memory cannot be had.
PackedDib AllocateDib(const DibLayout& layout);

// Colour-table entry i of a DIB (REQUIRES: i < layout.colors).
inline PaletteEntry DibColor(const PackedDib& dib, const DibLayout& layout, uint32_t i) {
  const uint8_t* q = dib.data() + layout.table_offset + 4 * i;
  return PaletteEntry{q[2], q[1], q[0], 0};
}
inline void SetDibColor(PackedDib* dib, const DibLayout& layout, uint32_t i, uint8_t r,
                        uint8_t g, uint8_t b) {
  uint8_t* q = dib->data() + layout.table_offset + 4 * i;
  q[0] = b;
  q[1] = g;
  q[2] = r;
  q[3] = 0;
}

// Run-length code of RM and PM files: a byte c >= 0x80 repeats the next
// byte c - 0x80 times; a byte below 0x80 stands for itself. The encoder
// writes a run of 2..127 equal bytes as 0x80 + n and the byte, a single byte
// >= 0x80 as 0x81 and the byte, a single smaller byte as itself, and never
// 0x80. Runs continue across row ends.
void AppendRunLength(const uint8_t* data, size_t n, std::string* dst);

// Decodes a run-length stream given in pieces of any size into a fixed
// buffer; a count byte that ends one piece takes its value from the next.
class RunLengthDecoder {
 public:
  // `dst` must remain live while this decoder is in use.
  RunLengthDecoder(uint8_t* dst, size_t capacity) : dst_(dst), capacity_(capacity) {}
  // Runs that would pass the end of the buffer are cut there.
  void Feed(const uint8_t* p, size_t n);
  bool full() const { return pos_ == capacity_; }
  size_t produced() const { return pos_; }

 private:
  uint8_t* dst_;
  size_t capacity_;
  size_t pos_ = 0;
  int pending_count_ = -1;  // a count byte waiting for its value byte
};

}  // namespace tebin
