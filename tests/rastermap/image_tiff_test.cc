// TIFF reader against ImageMagick's files and pixels, and against files
// built tag by tag.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rastermap/image/byte_source.h"
#include "rastermap/image/dib.h"
#include "rastermap/image/tiff.h"
#include "tests/rastermap/image_test_util.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

using testing::DibToRgb;
using testing::ImageFixture;
using testing::LoadExpectedPixels;
using testing::ReadBytes;
using testing::SameImage;

PackedDib ReadTiffBytes(CTiff* tiff, const std::vector<uint8_t>& bytes,
                        Palette* palette = nullptr) {
  MemorySource source(bytes.data(), bytes.size());
  return tiff->ReadTiffFrom(&source, palette);
}

// Builds an uncompressed Intel-order TIFF: the strips, then the values too
// long for their entries, then the directory.
class TiffBuilder {
 public:
  TiffBuilder& Short(uint16_t tag, std::vector<uint16_t> values) {
    std::string v;
    for (uint16_t x : values) PutFixed16(&v, x);
    tags_[tag] = {3, static_cast<uint32_t>(values.size()), v};
    return *this;
  }
  TiffBuilder& Long(uint16_t tag, std::vector<uint32_t> values) {
    std::string v;
    for (uint32_t x : values) PutFixed32(&v, x);
    tags_[tag] = {4, static_cast<uint32_t>(values.size()), v};
    return *this;
  }
  TiffBuilder& Rational(uint16_t tag, uint32_t num, uint32_t den) {
    std::string v;
    PutFixed32(&v, num);
    PutFixed32(&v, den);
    tags_[tag] = {5, 1, v};
    return *this;
  }
  TiffBuilder& Remove(uint16_t tag) {
    tags_.erase(tag);
    return *this;
  }
  // One strip per element; their offsets and byte counts are filled in.
  TiffBuilder& Strips(std::vector<std::string> strips) {
    strips_ = std::move(strips);
    return *this;
  }

  std::vector<uint8_t> Build() {
    std::string out = "II";
    PutFixed16(&out, 42);
    PutFixed32(&out, 0);  // directory offset, set below
    std::vector<uint32_t> offsets, counts;
    for (const std::string& s : strips_) {
      offsets.push_back(static_cast<uint32_t>(out.size()));
      counts.push_back(static_cast<uint32_t>(s.size()));
      out += s;
    }
    if (!strips_.empty()) {
      if (!tags_.count(273)) Long(273, offsets);
      if (!tags_.count(279)) Long(279, counts);
    }
    std::map<uint16_t, uint32_t> value_offsets;
    for (const auto& [tag, entry] : tags_) {
      if (entry.bytes.size() > 4) {
        value_offsets[tag] = static_cast<uint32_t>(out.size());
        out += entry.bytes;
      }
    }
    EncodeFixed32(out.data() + 4, static_cast<uint32_t>(out.size()));
    PutFixed16(&out, static_cast<uint16_t>(tags_.size()));
    for (const auto& [tag, entry] : tags_) {
      PutFixed16(&out, tag);
      PutFixed16(&out, entry.type);
      PutFixed32(&out, entry.count);
      if (entry.bytes.size() > 4) {
        PutFixed32(&out, value_offsets[tag]);
      } else {
        std::string v = entry.bytes;
        v.resize(4, '\0');
        out += v;
      }
    }
    PutFixed32(&out, 0);
    return {out.begin(), out.end()};
  }

 private:
  struct Entry {
    uint16_t type;
    uint32_t count;
    std::string bytes;
  };
  std::map<uint16_t, Entry> tags_;
  std::vector<std::string> strips_;
};

TiffBuilder Basic(uint32_t width, uint32_t height, uint16_t bits, uint16_t photometric) {
  TiffBuilder b;
  b.Long(256, {width}).Long(257, {height}).Short(258, {bits}).Short(259, {1}).Short(262, {photometric});
  return b;
}

class TiffFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TiffFixtureTest, DecodesToTheEncodersPixels) {
  const std::string name = GetParam();
  CTiff tiff;
  Palette palette;
  const PackedDib dib = tiff.ReadTiff(ImageFixture(name + ".tif"), &palette);
  ASSERT_FALSE(dib.empty()) << tiff.result() << " " << tiff.error_text();
  EXPECT_EQ(tiff.result(), CTiff::kOk);
  EXPECT_TRUE(SameImage(LoadExpectedPixels(ImageFixture(name + ".pixels")), DibToRgb(dib)));
  DibLayout layout;
  ASSERT_TRUE(InspectDib(dib, &layout));
  EXPECT_EQ(palette.size(), layout.colors);
}

INSTANTIATE_TEST_SUITE_P(
    ImageMagick, TiffFixtureTest,
    ::testing::Values("tiff_pal16_None", "tiff_pal16_LZW", "tiff_pal256_None", "tiff_pal256_LZW",
                      "tiff_grey_None", "tiff_grey_LZW", "tiff_grey_LZWnopred", "tiff_rgb_None",
                      "tiff_rgb_LZW", "tiff_rgb_LZWnopred", "tiff_bilevel_None",
                      "tiff_bilevel_miniswhite_LZW", "tiff_rgb_res"));

TEST(TiffReadTest, FullLzwTablesDecode) {
  CTiff tiff;
  const PackedDib dib = tiff.ReadTiff(ImageFixture("tiff_noise_LZW.tif"), nullptr);
  ASSERT_FALSE(dib.empty()) << tiff.error_text();
  CDib util;
  auto file = Env::Default()->Open(ImageFixture("tiff_noise_twin.bmp"), OpenMode::kRead);
  const PackedDib twin = util.ReadDibFile(file.get(), nullptr);
  ASSERT_FALSE(twin.empty());
  EXPECT_TRUE(SameImage(DibToRgb(twin), DibToRgb(dib)));
}

TEST(TiffReadTest, ResolutionsAreStoredWithoutConversion) {
  CTiff tiff;
  const PackedDib dib = tiff.ReadTiff(ImageFixture("tiff_rgb_res.tif"), nullptr);
  ASSERT_FALSE(dib.empty());
  const BitmapInfoHeader h = testing::HeaderOf(dib);
  EXPECT_EQ(h.x_pels_per_meter, 39);
  EXPECT_EQ(h.y_pels_per_meter, 39);
  EXPECT_EQ(h.bit_count, 24);
  EXPECT_EQ(h.size_image, 14 * DibRowBytes(19, 24));
}

TEST(TiffReadTest, RgbRowsArePaddedAndSwapped) {
  // Width 3: a file row of 9 bytes, a DIB row of 12.
  const std::string rows = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9) +
                           std::string("\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12", 9);
  std::vector<uint8_t> file =
      Basic(3, 2, 8, 2).Short(258, {8, 8, 8}).Short(277, {3}).Strips({rows}).Build();
  CTiff tiff;
  const PackedDib dib = ReadTiffBytes(&tiff, file);
  ASSERT_FALSE(dib.empty()) << tiff.error_text();
  const uint8_t* bits = CDib::FindBits(dib);
  // Bottom DIB row is the second file row.
  const std::vector<uint8_t> bottom(bits, bits + 12);
  EXPECT_EQ(bottom, (std::vector<uint8_t>{0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10,
                                          0, 0, 0}));
  EXPECT_EQ(bits[12], 0x03);

  // A fourth (extra) sample per pixel is dropped.
  file = Basic(2, 1, 8, 2)
             .Short(258, {8, 8, 8, 8})
             .Short(277, {4})
             .Strips({std::string("\x01\x02\x03\xFF\x04\x05\x06\xFF", 8)})
             .Build();
  const PackedDib rgba = ReadTiffBytes(&tiff, file);
  ASSERT_FALSE(rgba.empty()) << tiff.error_text();
  EXPECT_EQ(DibToRgb(rgba).pixels, (std::vector<uint32_t>{0x010203, 0x040506}));
}

TEST(TiffReadTest, BilevelWithoutBitsPerSampleIsOneBit) {
  std::vector<uint8_t> file =
      Basic(8, 1, 1, 0).Remove(258).Strips({std::string("\xF0", 1)}).Build();
  CTiff tiff;
  const PackedDib dib = ReadTiffBytes(&tiff, file);
  ASSERT_FALSE(dib.empty()) << tiff.error_text();
  DibLayout layout;
  ASSERT_TRUE(InspectDib(dib, &layout));
  EXPECT_EQ(layout.header.bit_count, 1);
  EXPECT_EQ(layout.colors, 2u);
  // White is zero: the four set bits are black.
  EXPECT_EQ(DibToRgb(dib).pixels,
            (std::vector<uint32_t>{0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
}

TEST(TiffReadTest, ColourMapsOfEightAndSixteenBitValues) {
  // 1-bit palette image: entry 0 red, entry 1 a colour given per case.
  const struct {
    uint16_t red1;
    uint32_t expected_red1;
    uint32_t expected_red0;
  } cases[] = {
      {0xFF00, 0xFF, 0xFF},  // 16-bit map with the colour in the high byte
      {0x1234, 0x12, 0xFF},  // 16-bit map: the high byte is the colour
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file = Basic(2, 1, 1, 3)
                                    .Short(320, {0xFF00, c.red1, 0, 0, 0, 0})
                                    .Strips({std::string("\x40", 1)})
                                    .Build();
    CTiff tiff;
    Palette palette;
    const PackedDib dib = ReadTiffBytes(&tiff, file, &palette);
    ASSERT_FALSE(dib.empty()) << tiff.error_text();
    EXPECT_EQ(testing::DibPixel(dib, 0, 0), c.expected_red0 << 16);
    EXPECT_EQ(testing::DibPixel(dib, 1, 0), c.expected_red1 << 16);
    EXPECT_EQ(palette[1].red, c.expected_red1);
  }
  // A map whose values all fit in 8 bits is an 8-bit map.
  std::vector<uint8_t> file = Basic(2, 1, 1, 3)
                                  .Short(320, {0x00FF, 0x0080, 0, 0, 0, 0x0040})
                                  .Strips({std::string("\x40", 1)})
                                  .Build();
  CTiff tiff;
  const PackedDib dib = ReadTiffBytes(&tiff, file);
  ASSERT_FALSE(dib.empty());
  EXPECT_EQ(testing::DibPixel(dib, 0, 0), 0xFF0000u);
  EXPECT_EQ(testing::DibPixel(dib, 1, 0), 0x800040u);
}

TEST(TiffReadTest, StripsOfThirtyRowsOfAHundred) {
  std::vector<std::string> strips;
  for (int s = 0; s < 4; ++s) {
    const int rows = s < 3 ? 30 : 10;
    std::string strip;
    for (int r = 0; r < rows; ++r) strip += std::string(4, static_cast<char>(s * 30 + r));
    strips.push_back(strip);
  }
  std::vector<uint8_t> file = Basic(4, 100, 8, 1).Short(278, {30}).Strips(strips).Build();
  CTiff tiff;
  const PackedDib dib = ReadTiffBytes(&tiff, file);
  ASSERT_FALSE(dib.empty()) << tiff.error_text();
  for (int y = 0; y < 100; ++y) {
    const uint32_t g = static_cast<uint32_t>(y);
    ASSERT_EQ(testing::DibPixel(dib, 3, y), (g << 16) | (g << 8) | g) << y;
  }
  // Offsets as 16-bit values read the same.
  uint32_t pos = 8;
  std::vector<uint16_t> short_offsets;
  for (const auto& s : strips) {
    short_offsets.push_back(static_cast<uint16_t>(pos));
    pos += static_cast<uint32_t>(s.size());
  }
  file = Basic(4, 100, 8, 1).Short(278, {30}).Short(273, short_offsets).Strips(strips).Build();
  const PackedDib dib16 = ReadTiffBytes(&tiff, file);
  EXPECT_EQ(dib16, dib);
}

TEST(TiffReadTest, RefusalsCarryTheirCodes) {
  const std::vector<uint8_t> good = ReadBytes(ImageFixture("tiff_rgb_LZW.tif"));
  std::vector<uint8_t> motorola = good;
  motorola[0] = motorola[1] = 'M';
  const std::string one_row(4, '\0');
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int code;
    const char* text;
  };
  TiffBuilder beyond = Basic(4, 2, 8, 1).Short(278, {1});
  beyond.Long(273, {8, 5000}).Strips({std::string(4, 'a'), std::string(4, 'b')});
  const std::vector<uint8_t> strip_beyond = beyond.Build();
  const Case cases[] = {
      {"Motorola order", motorola, CTiff::kNotTiff, "This isn't a TIFF file"},
      // An unsupported compression says why, as every other refusal does.
      {"PackBits", Basic(4, 1, 8, 1).Short(259, {32773}).Strips({one_row}).Build(), CTiff::kNotTiff,
       "Unsupported TIFF format"},
      {"planar", Basic(4, 1, 8, 2).Short(258, {8, 8, 8}).Short(277, {3}).Short(284, {2})
                     .Strips({std::string(12, '\0')}).Build(),
       CTiff::kNotTiff, "Unsupported TIFF format"},
      {"16-bit grey", Basic(4, 1, 16, 1).Strips({std::string(8, '\0')}).Build(), CTiff::kNotTiff,
       "Unsupported TIFF format"},
      {"CMYK", Basic(4, 1, 8, 5).Strips({std::string(16, '\0')}).Build(), CTiff::kNotTiff,
       "Unsupported TIFF format"},
      {"strip beyond the file", strip_beyond, CTiff::kBadFile, "Bad tiff file"},
      {"no strips", Basic(4, 1, 8, 1).Build(), CTiff::kBadFile, "Bad tiff file"},
      {"palette without map", Basic(4, 1, 8, 3).Strips({one_row}).Build(), CTiff::kBadFile,
       "Bad tiff file"},
      {"huge", Basic(40000, 40000, 8, 1).Strips({one_row}).Build(), CTiff::kNoMemory,
       "FREE MEMORY NOT SUFFICIENT"},
  };
  for (const Case& c : cases) {
    CTiff tiff;
    EXPECT_TRUE(ReadTiffBytes(&tiff, c.bytes).empty()) << c.what;
    EXPECT_EQ(tiff.result(), c.code) << c.what;
    EXPECT_EQ(tiff.error_text(), c.text) << c.what;
  }
}

TEST(TiffReadTest, AFileEndingInsideTheLastStripIsBad) {
  for (const char* name : {"tiff_rgb_None.tif", "tiff_rgb_LZW.tif", "tiff_pal16_LZW.tif"}) {
    std::vector<uint8_t> bytes = ReadBytes(ImageFixture(name));
    // The last strip made to start 3 bytes before the end of the file.
    const char* p = reinterpret_cast<const char*>(bytes.data());
    const uint32_t dir = DecodeFixed32(p + 4);
    const uint16_t n = DecodeFixed16(p + dir);
    uint32_t offsets_at = 0, count = 0;
    for (uint16_t i = 0; i < n; ++i) {
      const char* e = p + dir + 2 + 12 * i;
      if (DecodeFixed16(e) == 273) {
        count = DecodeFixed32(e + 4);
        offsets_at = count == 1 ? dir + 2 + 12 * i + 8 : DecodeFixed32(e + 8);
      }
    }
    ASSERT_GT(offsets_at, 0u);
    const uint32_t last = offsets_at + 4 * (count - 1);
    EncodeFixed32(reinterpret_cast<char*>(bytes.data()) + last,
                  static_cast<uint32_t>(bytes.size() - 3));
    CTiff tiff;
    EXPECT_TRUE(ReadTiffBytes(&tiff, bytes).empty()) << name;
    EXPECT_EQ(tiff.result(), CTiff::kBadFile) << name;
    EXPECT_EQ(tiff.error_text(), "Bad tiff file") << name;
  }
}

TEST(TiffReadTest, MissingFileIsAFileError) {
  CTiff tiff;
  EXPECT_TRUE(tiff.ReadTiff(ImageFixture("none.tif"), nullptr).empty());
  EXPECT_EQ(tiff.result(), CTiff::kFileError);
  EXPECT_EQ(tiff.error_text(), "FILE ERROR");
}

}  // namespace
}  // namespace tebin
