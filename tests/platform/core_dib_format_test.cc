/*
 * Pins the byte form of bitmap headers and the size arithmetic that rests on it. Headers are
 * encoded, compared with literal bytes and decoded again, and blocks that are cut short or claim
 * an odd size must be refused. The layout tests follow one path: a header gives a layout, the
 * layout gives an allocated block, and inspecting the block must arrive at the same header and
 * total. Each test builds its own header, so none depends on another having run.
 */
#include "tebin/core/dib_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tebin {
namespace {

// A header whose every field differs, so that a swapped or misplaced field
// shows in the bytes.
BitmapInfoHeader DistinctHeader() {
  BitmapInfoHeader h;
  h.width = 0x01020304;
  h.height = -2;
  h.planes = 1;
  h.bit_count = 24;
  h.compression = BI_BITFIELDS;
  h.size_image = 0x11121314;
  h.x_pels_per_meter = 2835;
  h.y_pels_per_meter = 0x21222324;
  h.clr_used = 0x31323334;
  h.clr_important = 0x41424344;
  return h;
}

TEST(DibFormatTest, EncodePinsTheLittleEndianBytesAndDecodeGivesThemBack) {
  const BitmapInfoHeader h = DistinctHeader();
  uint8_t bytes[kInfoHeaderSize];
  EncodeInfoHeader(h, bytes);
  // Written out by hand because a mistake shared by encoder and decoder would cancel out in a
  // round trip. Nine fields of four bytes and two of two make the 40. Height -2 is 0xFFFFFFFE, so
  // FE comes first; 2835 is 0x0B13, so 13 comes before 0B.
  const uint8_t expected[kInfoHeaderSize] = {
      40, 0, 0, 0,                                     // size
      0x04, 0x03, 0x02, 0x01,                          // width
      0xFE, 0xFF, 0xFF, 0xFF,                          // height -2
      1, 0, 24, 0,                                     // planes, bit count
      3, 0, 0, 0,                                      // compression
      0x14, 0x13, 0x12, 0x11,                          // image size
      0x13, 0x0B, 0, 0,                                // x pels/metre 2835
      0x24, 0x23, 0x22, 0x21,                          // y pels/metre
      0x34, 0x33, 0x32, 0x31,                          // colours used
      0x44, 0x43, 0x42, 0x41,                          // important colours
  };
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kInfoHeaderSize),
            std::vector<uint8_t>(expected, expected + kInfoHeaderSize));

  std::string appended;
  AppendInfoHeader(h, &appended);
  // The length is passed because the bytes hold zeros: without it the string would end after the
  // first byte, 40.
  EXPECT_EQ(appended, std::string(reinterpret_cast<const char*>(expected), kInfoHeaderSize));

  BitmapInfoHeader back;
  ASSERT_TRUE(DecodeInfoHeader(bytes, sizeof(bytes), &back));
  EXPECT_EQ(back, h);
}

TEST(DibFormatTest, EncodeAlwaysWritesTheFortyByteForm) {
  BitmapInfoHeader h = DistinctHeader();
  h.size = 124;  // as decoded from a later header version
  uint8_t bytes[kInfoHeaderSize];
  EncodeInfoHeader(h, bytes);
  BitmapInfoHeader back;
  ASSERT_TRUE(DecodeInfoHeader(bytes, sizeof(bytes), &back));
  EXPECT_EQ(back.size, kInfoHeaderSize);
}

TEST(DibFormatTest, CoreHeadersDecodeIntoTheSameFields) {
  const uint8_t core[kCoreHeaderSize] = {12, 0, 0, 0, 0x34, 0x12, 0xFF, 0xFF, 1, 0, 8, 0};
  BitmapInfoHeader h;
  ASSERT_TRUE(DecodeInfoHeader(core, sizeof(core), &h));
  EXPECT_EQ(h.size, kCoreHeaderSize);
  EXPECT_EQ(h.width, 0x1234);
  EXPECT_EQ(h.height, 0xFFFF);  // unsigned 16 bits, never top-down
  EXPECT_EQ(h.planes, 1);
  EXPECT_EQ(h.bit_count, 8);
  EXPECT_EQ(h.compression, BI_RGB);
  // The core form carries no colour count, so it follows from the depth: 2^8 = 256.
  EXPECT_EQ(DibColorCount(h), 256u);
}

TEST(DibFormatTest, LaterHeaderVersionsDecodeTheirFirstFortyBytes) {
  BitmapInfoHeader h = DistinctHeader();
  // The 84 bytes beyond the first forty stay 0xAA, so a decoder that let them into a field would
  // break the comparison.
  std::vector<uint8_t> v5(124, 0xAA);
  EncodeInfoHeader(h, v5.data());
  // Patched after encoding, which writes 40 here. 124 fits the low byte, so the other three stay
  // zero.
  v5[0] = 124;
  BitmapInfoHeader back;
  ASSERT_TRUE(DecodeInfoHeader(v5.data(), v5.size(), &back));
  h.size = 124;
  EXPECT_EQ(back, h);
}

TEST(DibFormatTest, DecodeRefusesShortBlocksAndUnknownSizes) {
  const struct {
    uint32_t size_field;
    size_t n;
    const char* why;
  } bad[] = {
      {40, 3, "no size field"},     {12, 11, "cut core header"}, {40, 39, "cut header"},
      {124, 123, "cut v5 header"},  {0, 40, "size 0"},           {20, 40, "size 20"},
      {39, 40, "size 39"},
  };
  for (const auto& c : bad) {
    // The buffer is longer than every n below, so a decoder that ignores n still reads valid
    // memory and fails the expectation instead of overrunning.
    std::vector<uint8_t> bytes(kInfoHeaderSize + 100, 0);
    bytes[0] = static_cast<uint8_t>(c.size_field);
    BitmapInfoHeader h;
    h.width = 7;
    EXPECT_FALSE(DecodeInfoHeader(bytes.data(), c.n, &h)) << c.why;
    EXPECT_EQ(h.width, 7) << c.why << ": the output is left untouched";
  }
  BitmapInfoHeader h;
  EXPECT_FALSE(DecodeInfoHeader(nullptr, 0, &h));
}

TEST(DibFormatTest, RowBytesAndColourCounts) {
  EXPECT_EQ(DibRowBytes(1, 1), 4u);
  // Rows are padded to four bytes: 33 bits need 5 bytes, which become 8.
  EXPECT_EQ(DibRowBytes(33, 1), 8u);
  EXPECT_EQ(DibRowBytes(3, 24), 12u);
  EXPECT_EQ(DibRowBytes(5, 8), 8u);
  EXPECT_EQ(DibRowBytes(0x7FFFFFFF, 32), uint64_t{0x7FFFFFFF} * 4);  // no 32-bit overflow
  EXPECT_EQ(DibRowBytes(-5, 8), 0u);
  BitmapInfoHeader h;
  h.bit_count = 1;
  EXPECT_EQ(DibColorCount(h), 2u);
  h.bit_count = 4;
  EXPECT_EQ(DibColorCount(h), 16u);
  // A nonzero count overrides the 16 that four bits would give.
  h.clr_used = 5;
  EXPECT_EQ(DibColorCount(h), 5u);
  h.bit_count = 24;
  h.clr_used = 0;
  EXPECT_EQ(DibColorCount(h), 0u);
}

TEST(DibFormatTest, LayoutPlacesMasksTableAndRows) {
  BitmapInfoHeader h;
  h.width = 5;
  h.height = 3;
  h.bit_count = 8;
  h.clr_used = 3;
  DibLayout layout;
  ASSERT_TRUE(ComputeDibLayout(h, &layout));
  EXPECT_EQ(layout.colors, 3u);
  EXPECT_EQ(layout.table_offset, 40u);
  // Table entries take four bytes each: 40 + 12 = 52, and three rows of 8 bring the total to 76.
  EXPECT_EQ(layout.bits_offset, 40u + 3 * 4);
  EXPECT_EQ(layout.stride, 8u);
  EXPECT_EQ(layout.total, 40u + 3 * 4 + 3 * 8);

  h.bit_count = 16;
  h.clr_used = 0;
  h.compression = BI_BITFIELDS;
  ASSERT_TRUE(ComputeDibLayout(h, &layout));
  // Three four-byte masks stand between header and table. With no colours the table is empty, so
  // the rows start at 52 too.
  EXPECT_EQ(layout.table_offset, 40u + 12);
  EXPECT_EQ(layout.bits_offset, 40u + 12);

  const PackedDib dib = AllocateDib(layout);
  ASSERT_EQ(dib.size(), layout.total);
  DibLayout inspected;
  ASSERT_TRUE(InspectDib(dib, &inspected));
  EXPECT_EQ(inspected.header, h);
  EXPECT_EQ(inspected.total, layout.total);
  // One byte short of the total is already too little.
  EXPECT_FALSE(InspectDib(PackedDib(dib.begin(), dib.end() - 1), &inspected));
  EXPECT_FALSE(InspectDib(PackedDib(), &inspected));
}

TEST(DibFormatTest, LayoutRefusesWhatNoDibMayHold) {
  // A negative height decodes well but gets no layout. 0x40000 x 0x10000 is 2^34, which wraps to 0
  // in 32 bits and would pass for a tiny block. 32768 x 32767 still fits 32 bits, so only a limit
  // can refuse it.
  const struct {
    int32_t width, height;
    uint16_t bits;
    uint32_t colors;
    uint32_t compression;
  } bad[] = {
      {0, 5, 8, 0, BI_RGB},          {5, 0, 8, 0, BI_RGB},       {5, -5, 8, 0, BI_RGB},
      {-1, 5, 8, 0, BI_RGB},         {5, 5, 7, 0, BI_RGB},       {5, 5, 8, 257, BI_RGB},
      {5, 5, 24, 100000, BI_RGB},    {5, 5, 8, 0, BI_BITFIELDS},
      {0x10000, 0x10000, 32, 0, BI_RGB},  // stride x height overflows 32 bits
      {32767, 32767, 8, 0, BI_RGB},       // beyond the size limit
      {40000, 1, 8, 0, BI_RGB},
  };
  for (const auto& c : bad) {
    BitmapInfoHeader h;
    h.width = c.width;
    h.height = c.height;
    h.bit_count = c.bits;
    h.clr_used = c.colors;
    h.compression = c.compression;
    DibLayout layout;
    EXPECT_FALSE(ComputeDibLayout(h, &layout)) << c.width << "x" << c.height << "x" << c.bits;
  }
}

TEST(DibFormatTest, InspectRefusesHeadersOtherThanFortyBytes) {
  BitmapInfoHeader h;
  h.width = 2;
  h.height = 2;
  h.bit_count = 24;
  DibLayout layout;
  ASSERT_TRUE(ComputeDibLayout(h, &layout));
  PackedDib dib = AllocateDib(layout);
  // The size is little-endian, so this byte alone turns 40 into 12, a size DecodeInfoHeader
  // accepts.
  dib[0] = 12;  // now reads as a core header
  EXPECT_FALSE(InspectDib(dib, &layout));
}

}  // namespace
}  // namespace tebin
