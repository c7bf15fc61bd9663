// Packed device-independent bitmaps: the one definition of the Windows
// layout (header, colour masks, colour table, rows) that the image codecs
// and the device context share. The byte layout is drawn in dib_format.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tebin {

// One entry of a logical palette or palette file: red, green, blue, flags
// (the order of the Windows PALETTEENTRY).
struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t flags = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// The four stored bytes of a palette entry, in the order above.
void AppendPaletteEntry(const PaletteEntry& e, std::string* dst);
// Decodes one entry at p (REQUIRES: 4 bytes at p).
PaletteEntry DecodePaletteEntry(const uint8_t* p);

// A packed DIB: header, masks, colour table and rows in one byte vector. An
// empty vector means "no bitmap".
using PackedDib = std::vector<uint8_t>;

// Values of the header's compression field.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

constexpr size_t kInfoHeaderSize = 40;     // 3 * 4 + 2 * 2 + 6 * 4
constexpr size_t kCoreHeaderSize = 12;     // 4 + 4 * 2
constexpr size_t kBitFieldMasksSize = 12;  // 3 * 4: red, green, blue

// Hard limits on what any decoder allocates, whatever a file claims.
constexpr int32_t kMaxDibDimension = 32767;
constexpr uint64_t kMaxDibBytes = uint64_t{512} << 20;

struct BitmapInfoHeader {
  uint32_t size = kInfoHeaderSize;  // as stored: 12, 40 or a later version's size
  int32_t width = 0;
  int32_t height = 0;  // positive: rows stored bottom-up; negative: top-down
  uint16_t planes = 1;
  uint16_t bit_count = 0;
  uint32_t compression = BI_RGB;
  uint32_t size_image = 0;
  int32_t x_pels_per_meter = 0;
  int32_t y_pels_per_meter = 0;
  uint32_t clr_used = 0;
  uint32_t clr_important = 0;
  friend bool operator==(const BitmapInfoHeader&, const BitmapInfoHeader&) = default;
};

// Decodes the header at the start of p[0, n): a 12-byte core header (its
// four fields widened, the others left at their defaults) or a header of 40
// bytes or more, of which the first 40 are read. False, with *out
// untouched, when n is shorter than the size field says or the size field
// is neither 12 nor at least 40.
bool DecodeInfoHeader(const uint8_t* p, size_t n, BitmapInfoHeader* out);
// Writes the 40-byte form (size field 40, whatever h.size holds).
// REQUIRES: p has room for kInfoHeaderSize bytes.
void EncodeInfoHeader(const BitmapInfoHeader& h, uint8_t* p);
void AppendInfoHeader(const BitmapInfoHeader& h, std::string* dst);

// Colour-table entries a header calls for: colours used when not 0, else
// 2, 16 or 256 for 1, 4 or 8 bits per pixel, 0 for deeper pixels.
uint32_t DibColorCount(const BitmapInfoHeader& h);
// ((width x bits + 31) / 32) x 4, the stored length of one row, in 64 bits
// so that no product overflows; 0 for a negative width or depth.
uint64_t DibRowBytes(int64_t width, int bit_count);

// Where the parts of a bottom-up DIB with a 40-byte header lie. Offsets
// count from the start of the DIB.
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
// 1, 4, 8, 16, 24 or 32 bits, bit fields only at 16 and 32, at most 256
// colours, total size at most kMaxDibBytes) and fills the layout; false for
// anything no DIB may hold.
bool ComputeDibLayout(const BitmapInfoHeader& h, DibLayout* layout);
// The layout of an existing DIB with a 40-byte header, also checked against
// the DIB's length.
bool InspectDib(const PackedDib& dib, DibLayout* layout);

// A zero-filled DIB for the layout, with its 40-byte header in place; empty
// when the memory cannot be had.
PackedDib AllocateDib(const DibLayout& layout);

}  // namespace tebin
