// GIF reader and writer against ImageMagick's files and pixels.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "tests/rastermap/image_test_util.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

using testing::DibToRgb;
using testing::ImageFixture;
using testing::LoadExpectedPixels;
using testing::MakeDib;
using testing::ReadBytes;
using testing::SameImage;

PackedDib ReadGifBytes(CGif* gif, const std::vector<uint8_t>& bytes, Palette* palette = nullptr) {
  return gif->ReadGifMemory(bytes.data(), bytes.size(), palette);
}

// Offsets into a GIF file: the end of the global table and the image
// separator.
struct GifParts {
  size_t table_end = 0;
  size_t separator = 0;
  int table_bits = 0;
};

GifParts FindParts(const std::vector<uint8_t>& g) {
  GifParts parts;
  parts.table_bits = (g[10] & 0x80) ? (g[10] & 7) + 1 : 0;
  size_t pos = 13 + (parts.table_bits ? (size_t{3} << parts.table_bits) : 0);
  parts.table_end = pos;
  while (g[pos] == '!') {
    pos += 2;
    while (g[pos] != 0) pos += g[pos] + 1;
    ++pos;
  }
  parts.separator = pos;
  return parts;
}

// The same image with its global colour table moved into the image as a
// local table; `keep_global` leaves a global table of black in place.
std::vector<uint8_t> WithLocalTable(const std::vector<uint8_t>& g, bool keep_global) {
  const GifParts parts = FindParts(g);
  const std::vector<uint8_t> table(g.begin() + 13, g.begin() + parts.table_end);
  std::vector<uint8_t> out(g.begin(), g.begin() + 13);
  if (keep_global) {
    out.insert(out.end(), table.size(), 0);
  } else {
    out[10] &= 0x70;
  }
  out.insert(out.end(), g.begin() + parts.table_end, g.begin() + parts.separator + 10);
  out.back() = static_cast<uint8_t>(0x80 | (out.back() & 0x40) | (parts.table_bits - 1));
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), g.begin() + parts.separator + 10, g.end());
  return out;
}

class GifFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GifFixtureTest, DecodesToTheEncodersPixels) {
  const std::string name = GetParam();
  CGif gif;
  Palette palette;
  const PackedDib dib = gif.ReadGif(ImageFixture(name + ".gif"), &palette);
  ASSERT_FALSE(dib.empty()) << gif.error_text();
  EXPECT_TRUE(SameImage(LoadExpectedPixels(ImageFixture(name + ".pixels")), DibToRgb(dib)));
  DibLayout layout;
  ASSERT_TRUE(InspectDib(dib, &layout));
  const int expected_bits = name.find("_256") != std::string::npos  ? 8
                            : name.find("_16") != std::string::npos ? 4
                                                                    : 1;
  EXPECT_EQ(layout.header.bit_count, expected_bits);
  EXPECT_EQ(palette.size(), layout.colors);
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, GifFixtureTest,
                         ::testing::Values("gif_2", "gif_16", "gif_256", "gif_2_interlaced",
                                           "gif_16_interlaced", "gif_256_interlaced"));

TEST(GifReadTest, FullStringTablesAndClearCodesDecode) {
  // 80 x 60 of noise in 256 colours: the encoder's table fills and clears.
  CGif gif;
  const PackedDib dib = gif.ReadGif(ImageFixture("gif_noise.gif"), nullptr);
  ASSERT_FALSE(dib.empty()) << gif.error_text();
  CDib util;
  auto file = Env::Default()->Open(ImageFixture("gif_noise_twin.bmp"), OpenMode::kRead);
  const PackedDib twin = util.ReadDibFile(file.get(), nullptr);
  ASSERT_FALSE(twin.empty());
  EXPECT_TRUE(SameImage(DibToRgb(twin), DibToRgb(dib)));
}

TEST(GifReadTest, LocalColourTablesColourTheImage) {
  const std::vector<uint8_t> original = ReadBytes(ImageFixture("gif_16_interlaced.gif"));
  const testing::RgbImage expected = LoadExpectedPixels(ImageFixture("gif_16_interlaced.pixels"));
  for (bool keep_global : {false, true}) {
    CGif gif;
    const PackedDib dib = ReadGifBytes(&gif, WithLocalTable(original, keep_global));
    ASSERT_FALSE(dib.empty()) << gif.error_text();
    EXPECT_TRUE(SameImage(expected, DibToRgb(dib))) << "global table kept: " << keep_global;
  }
}

TEST(GifReadTest, ExtensionsBeforeTheImageAreSkipped) {
  std::vector<uint8_t> g = ReadBytes(ImageFixture("gif_256.gif"));
  const GifParts parts = FindParts(g);
  // Graphic control (transparent index 3), comment, and application blocks.
  const std::vector<uint8_t> extensions = {
      0x21, 0xF9, 4, 0x01, 0, 0, 3, 0,
      0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 2, '!', '!', 0,
      0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,
      0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 1, 1, 0, 1, 3, 'a', 'b', 'c', 0,
  };
  g.insert(g.begin() + parts.separator, extensions.begin(), extensions.end());
  g[4] = '9';
  CGif gif;
  const PackedDib dib = ReadGifBytes(&gif, g);
  ASSERT_FALSE(dib.empty()) << gif.error_text();
  EXPECT_TRUE(SameImage(LoadExpectedPixels(ImageFixture("gif_256.pixels")), DibToRgb(dib)));
}

TEST(GifReadTest, NotAGifAndNoImage) {
  CGif gif;
  const std::vector<uint8_t> bmp = ReadBytes(ImageFixture("bmp_1bit.bmp"));
  EXPECT_TRUE(ReadGifBytes(&gif, bmp).empty());
  EXPECT_EQ(gif.status(), CGif::kNotGif);
  EXPECT_EQ(gif.error_text(), "This is not a gif file");

  std::vector<uint8_t> g = ReadBytes(ImageFixture("gif_2.gif"));
  g.resize(FindParts(g).separator);
  g.push_back(';');
  EXPECT_TRUE(ReadGifBytes(&gif, g).empty());
  EXPECT_EQ(gif.status(), CGif::kReadError);
  EXPECT_EQ(gif.error_text(), "This File doesn't contain an image");

  g.resize(10);
  EXPECT_TRUE(ReadGifBytes(&gif, g).empty());
  EXPECT_EQ(gif.error_text(), "Error reading GIF header");
}

TEST(GifReadTest, CodesBeyondTheNextFreeCodeAreRefused) {
  // 2 x 1 image, code size 2 (clear 4, end 5, first free 6): clear, 0, then 7
  // while 6 is the next free code.
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '7', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                            0, 0, 0, 255, 255, 255,
                            ',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2};
  // Codes of 3 bits, least significant first: 4, 0, 7, 5.
  const uint32_t bits = 4 | (0 << 3) | (7 << 6) | (5 << 9);
  g.insert(g.end(), {2, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), 0, ';'});
  CGif gif;
  EXPECT_TRUE(ReadGifBytes(&gif, g).empty());
  EXPECT_EQ(gif.status(), CGif::kReadError);

  // The same with code 6 (the string being defined) is the KwKwK case: 0 0 0.
  const uint32_t ok_bits = 4 | (0 << 3) | (6 << 6) | (5 << 9);
  g[g.size() - 4] = static_cast<uint8_t>(ok_bits);
  g[g.size() - 3] = static_cast<uint8_t>(ok_bits >> 8);
  g[24] = 3;  // width 3
  const PackedDib dib = ReadGifBytes(&gif, g);
  ASSERT_FALSE(dib.empty()) << gif.error_text();
  EXPECT_EQ(DibToRgb(dib).pixels, (std::vector<uint32_t>{0, 0, 0}));
}

TEST(GifReadTest, InfoAndLayout) {
  CGif gif;
  GifInfo info;
  ASSERT_TRUE(gif.ReadGifInfo(ImageFixture("gif_16.gif"), &info));
  EXPECT_EQ(info.width, 19);
  EXPECT_EQ(info.height, 14);
  EXPECT_EQ(info.bits, 4);
  EXPECT_EQ(info.byte_size, 14u * 3 * 4);
  EXPECT_EQ(info.colors.size(), 16u);
  const GifLayout layout = CGif::ComputeLayout(info);
  EXPECT_EQ(layout.dib_bits, 4);
  EXPECT_EQ(layout.row_bytes, 12);
  EXPECT_EQ(layout.height, 14);
  ASSERT_TRUE(gif.ReadGifInfo(ImageFixture("gif_2.gif"), &info));
  EXPECT_EQ(info.colors, (Palette{{0, 0, 0, 0}, {255, 255, 255, 0}}));
}

// ---- Writer

TEST(GifWriteTest, RoundTripsEveryDepth) {
  std::mt19937 rng(11);
  const struct {
    int width, height, bits;
    int runs;  // pixels repeat in runs of this length
  } cases[] = {
      {10, 3, 1, 1}, {33, 17, 1, 5}, {9, 9, 4, 1}, {64, 40, 4, 3},
      {1, 1, 8, 1},  {300, 200, 8, 1}, {300, 200, 8, 40}, {257, 3, 8, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.bits));
    std::vector<uint32_t> values(static_cast<size_t>(c.width) * c.height);
    for (size_t i = 0; i < values.size(); ++i) {
      values[i] = (i % c.runs == 0) ? rng() % (1u << c.bits) : values[i - 1];
    }
    const PackedDib dib = MakeDib(c.width, c.height, c.bits, 0, [&](int x, int y) {
      return values[static_cast<size_t>(y) * c.width + x];
    });
    std::string bytes;
    ASSERT_TRUE(CGif::EncodeGif(dib, &bytes));
    EXPECT_EQ(bytes.substr(0, 6), "GIF87a");
    EXPECT_EQ(bytes.back(), ';');
    CGif gif;
    const PackedDib back = gif.ReadGifMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size(), nullptr);
    ASSERT_FALSE(back.empty()) << gif.error_text();
    EXPECT_TRUE(SameImage(DibToRgb(dib), DibToRgb(back)));
    // Same depth, same table, same pixel bytes.
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 40, back.end()),
              std::vector<uint8_t>(dib.begin() + 40, dib.end()));
  }
}

TEST(GifWriteTest, OneBitRowsKeepTheirLastPixelsInTheTopBits) {
  // Width 10: pixels 9 and 10 are the top two bits of each row's second byte.
  const PackedDib dib = MakeDib(10, 2, 1, 0, [](int x, int y) { return x >= 8 ? 1 : 0; });
  std::string bytes;
  ASSERT_TRUE(CGif::EncodeGif(dib, &bytes));
  CGif gif;
  const PackedDib back =
      gif.ReadGifMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  ASSERT_FALSE(back.empty());
  const uint8_t* row = CDib::FindBits(back);
  EXPECT_EQ(row[0], 0x00);
  EXPECT_EQ(row[1], 0xC0);
  EXPECT_EQ(row[2], 0x00);  // padding
}

TEST(GifWriteTest, DepthsOtherThan1_4_8AreRefused) {
  testing::TempDir dir;
  CGif gif;
  EXPECT_EQ(gif.WriteGif(dir.File("x.gif"), MakeDib(2, 2, 24, 0, [](int, int) { return 0; })), 0);
  EXPECT_FALSE(Env::Default()->FileExists(dir.File("x.gif")));
  EXPECT_EQ(gif.WriteGif(dir.File("x.gif"), MakeDib(2, 2, 8, 0, [](int, int) { return 0; })), 1);
}

TEST(GifWriteTest, ImageMagickReadsWhatWeWrite) {
  // The scripts install ImageMagick; without it this check cannot be made.
  ASSERT_EQ(std::system("convert -version > /dev/null 2>&1"), 0) << "ImageMagick's convert is not installed";
  testing::TempDir dir;
  std::mt19937 rng(3);
  const PackedDib dib = MakeDib(150, 90, 8, 0, [&](int x, int y) {
    return (x / 7 + y / 5) % 3 == 0 ? rng() % 256 : (x + y) % 256;
  });
  CGif gif;
  ASSERT_EQ(gif.WriteGif(dir.File("ours.gif"), dib), 1);
  const std::string cmd = "convert '" + dir.File("ours.gif") + "' -compress None BMP3:'" +
                          dir.File("theirs.bmp") + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  CDib util;
  auto file = Env::Default()->Open(dir.File("theirs.bmp"), OpenMode::kRead);
  ASSERT_TRUE(file);
  const PackedDib theirs = util.ReadDibFile(file.get(), nullptr);
  ASSERT_FALSE(theirs.empty()) << util.ErrorText();
  EXPECT_TRUE(SameImage(DibToRgb(dib), DibToRgb(theirs)));
}

}  // namespace
}  // namespace tebin
