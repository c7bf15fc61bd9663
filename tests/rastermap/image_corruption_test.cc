// Damaged and hostile files of every format: cut at each length, bytes
// overwritten with garbage, and headers with absurd counts. Every case must
// come back as a failure (or, for garbage in pixel data, any image), never
// a crash or an out-of-bounds access (the test build runs under ASan).
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rastermap/image/byte_source.h"
#include "rastermap/image/dib.h"
#include "rastermap/image/gif.h"
#include "rastermap/image/tiff.h"
#include "tests/rastermap/image_test_util.h"
#include "tebin/core/coding.h"

namespace tebin {
namespace {

using testing::ImageFixture;
using testing::ReadBytes;

enum class Format { kDib, kGif, kTiff };

// Decodes with the format's reader; true when an image came back, which
// must then be a well-formed DIB.
bool Decode(Format format, const std::vector<uint8_t>& bytes) {
  PackedDib dib;
  switch (format) {
    case Format::kDib: {
      CDib util;
      dib = util.ReadDibMemory(bytes.data(), bytes.size(), nullptr);
      if (dib.empty()) {
        EXPECT_NE(util.LastError(), 0);
      }
      break;
    }
    case Format::kGif: {
      CGif gif;
      dib = gif.ReadGifMemory(bytes.data(), bytes.size(), nullptr);
      if (dib.empty()) {
        EXPECT_NE(gif.status(), CGif::kOk);
      }
      break;
    }
    case Format::kTiff: {
      CTiff tiff;
      MemorySource source(bytes.data(), bytes.size());
      dib = tiff.ReadTiffFrom(&source, nullptr);
      if (dib.empty()) {
        EXPECT_NE(tiff.result(), CTiff::kOk);
      }
      break;
    }
  }
  if (dib.empty()) return false;
  DibLayout layout;
  EXPECT_TRUE(InspectDib(dib, &layout));
  return true;
}

struct Sample {
  const char* file;
  Format format;
  // Bytes at the end whose loss may still leave a whole image: a GIF's
  // trailer, block terminator and a last data byte that holds only the end
  // code.
  size_t optional_tail;
};

std::vector<uint8_t> SampleBytes(const Sample& s) {
  std::vector<uint8_t> bytes = ReadBytes(ImageFixture(s.file));
  if (bytes.empty()) ADD_FAILURE() << "missing fixture " << s.file;
  return bytes;
}

// Our own RM and PM files, coded and plain.
std::vector<uint8_t> OwnFile(int type) {
  CDib util;
  auto bytes = ReadBytes(ImageFixture("bmp_8bit.bmp"));
  const PackedDib dib = util.ReadDibMemory(bytes.data(), bytes.size(), nullptr);
  std::string out;
  EXPECT_TRUE(util.EncodeDibFile(dib, type, &out));
  return {out.begin(), out.end()};
}

const Sample kSamples[] = {
    {"bmp_1bit.bmp", Format::kDib, 0},        {"bmp_8bit.bmp", Format::kDib, 0},
    {"bmp_24bit.bmp", Format::kDib, 0},       {"gif_2.gif", Format::kGif, 3},
    {"gif_256_interlaced.gif", Format::kGif, 3}, {"gif_16.gif", Format::kGif, 3},
    {"tiff_pal16_None.tif", Format::kTiff, 0}, {"tiff_rgb_LZW.tif", Format::kTiff, 0},
    {"tiff_grey_LZW.tif", Format::kTiff, 0},
};

PackedDib DecodeTiff(const std::vector<uint8_t>& bytes, int* result) {
  CTiff tiff;
  MemorySource source(bytes.data(), bytes.size());
  PackedDib dib = tiff.ReadTiffFrom(&source, nullptr);
  *result = tiff.result();
  return dib;
}

// A cut TIFF fails with a code, or, when the cut kept every strip and every
// value the picture needs, gives the whole file's picture: same size, depth,
// colour table and pixels. Only the resolutions may be lost. True when it
// read.
bool ExpectFailureOrTheWholePicture(const PackedDib& whole, const std::vector<uint8_t>& cut,
                                    const std::string& what) {
  int result = CTiff::kOk;
  const PackedDib dib = DecodeTiff(cut, &result);
  if (dib.empty()) {
    EXPECT_NE(result, CTiff::kOk) << what;
    return false;
  }
  DibLayout got, want;
  EXPECT_TRUE(InspectDib(whole, &want));
  EXPECT_TRUE(InspectDib(dib, &got)) << what;
  EXPECT_EQ(got.header.width, want.header.width) << what;
  EXPECT_EQ(got.header.height, want.header.height) << what;
  EXPECT_EQ(got.header.bit_count, want.header.bit_count) << what;
  EXPECT_TRUE(dib.size() == whole.size() &&
              std::equal(dib.begin() + kInfoHeaderSize, dib.end(), whole.begin() + kInfoHeaderSize))
      << what << ": another picture";
  return true;
}

TEST(CorruptionTest, EveryCutFileFails) {
  for (const Sample& s : kSamples) {
    const std::vector<uint8_t> bytes = SampleBytes(s);
    ASSERT_TRUE(Decode(s.format, bytes)) << s.file;
    int result = CTiff::kOk;
    const PackedDib whole = s.format == Format::kTiff ? DecodeTiff(bytes, &result) : PackedDib{};
    for (size_t n = 0; n + s.optional_tail < bytes.size(); ++n) {
      const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
      if (s.format == Format::kTiff) {
        // A TIFF's directory may precede the pixels or follow them: a cut
        // past everything the picture needs still reads.
        ExpectFailureOrTheWholePicture(whole, cut, std::string(s.file) + " cut at " + std::to_string(n));
      } else {
        EXPECT_FALSE(Decode(s.format, cut)) << s.file << " cut at " << n;
      }
    }
  }
  for (int type : {CDib::kRmPlain, CDib::kRmCoded, CDib::kPm}) {
    const std::vector<uint8_t> bytes = OwnFile(type);
    for (size_t n = 0; n < bytes.size(); ++n) {
      EXPECT_FALSE(Decode(Format::kDib, std::vector<uint8_t>(bytes.begin(), bytes.begin() + n)))
          << "type " << type << " cut at " << n;
    }
  }
}

TEST(CorruptionTest, CutTiffFilesFailWhenTheirStripsAreCut) {
  // In ImageMagick's files the directory comes last: cutting anywhere
  // before it loses the directory, and cutting inside it loses entries.
  for (const char* name : {"tiff_pal16_None.tif", "tiff_rgb_LZW.tif", "tiff_noise_LZW.tif"}) {
    const std::vector<uint8_t> bytes = ReadBytes(ImageFixture(name));
    const uint32_t dir = DecodeFixed32(reinterpret_cast<const char*>(bytes.data()) + 4);
    ASSERT_LT(dir, bytes.size());
    for (size_t n = 0; n < dir + 2 + 12; ++n) {
      EXPECT_FALSE(Decode(Format::kTiff, std::vector<uint8_t>(bytes.begin(), bytes.begin() + n)))
          << name << " cut at " << n;
    }
  }
}

TEST(CorruptionTest, GarbageBytesNeverCrash) {
  std::mt19937 rng(17);
  for (const Sample& s : kSamples) {
    const std::vector<uint8_t> bytes = SampleBytes(s);
    // Every header byte (and the start of the data) with three values.
    const size_t header = std::min<size_t>(bytes.size(), 160);
    for (size_t i = 0; i < header; ++i) {
      for (uint8_t v : {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(bytes[i] ^ 0x80)}) {
        std::vector<uint8_t> damaged = bytes;
        damaged[i] = v;
        Decode(s.format, damaged);
      }
    }
    // Random bursts anywhere.
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> damaged = bytes;
      const size_t at = rng() % damaged.size();
      for (size_t k = 0; k < 1 + rng() % 8 && at + k < damaged.size(); ++k) {
        damaged[at + k] = static_cast<uint8_t>(rng());
      }
      Decode(s.format, damaged);
    }
  }
  for (int type : {CDib::kRmPlain, CDib::kRmCoded, CDib::kPm}) {
    const std::vector<uint8_t> bytes = OwnFile(type);
    for (size_t i = 0; i < 14 + 40; ++i) {
      for (uint8_t v : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x7F}}) {
        std::vector<uint8_t> damaged = bytes;
        damaged[i] = v;
        Decode(Format::kDib, damaged);
      }
    }
  }
}

TEST(CorruptionTest, AbsurdBitmapHeadersFailBeforeAllocating) {
  const std::vector<uint8_t> bmp = ReadBytes(ImageFixture("bmp_8bit.bmp"));
  struct Field {
    size_t offset;  // in the file
    uint32_t value;
  };
  const Field fields[] = {
      {14 + 4, 0x7FFFFFFF},  // width
      {14 + 8, 0x7FFFFFFF},  // height
      {14 + 8, 0x80000001},  // negative height
      {14 + 4, 0x00010000},  // width 65536 ...
      {14 + 14, 32},         // ... at 32 bits
      {14 + 32, 0xFFFFFFFF}, // colours used
      {14 + 14, 3},          // bit count 3
      {14 + 0, 0xFFFF},      // header size
      {14 + 0, 12},          // core header in a BM file
  };
  for (const Field& f : fields) {
    std::vector<uint8_t> damaged = bmp;
    EncodeFixed32(reinterpret_cast<char*>(damaged.data()) + f.offset, f.value);
    CDib util;
    EXPECT_TRUE(util.ReadDibMemory(damaged.data(), damaged.size(), nullptr).empty())
        << f.offset << "=" << f.value;
    EXPECT_EQ(util.LastError(), CDib::kReadWriteError);
  }
  // A coded PM stream claiming a picture far larger than its data allows.
  std::vector<uint8_t> pm = OwnFile(CDib::kPm);
  EncodeFixed32(reinterpret_cast<char*>(pm.data()) + 14 + 8, 20000);   // width
  EncodeFixed32(reinterpret_cast<char*>(pm.data()) + 14 + 24, 20000);  // height
  CDib util;
  EXPECT_TRUE(util.ReadDibMemory(pm.data(), pm.size(), nullptr).empty());
  EXPECT_EQ(util.ErrorText(), "ERROR ON READ FROM FILE");
}

TEST(CorruptionTest, AbsurdTiffCountsFail) {
  const std::vector<uint8_t> tif = ReadBytes(ImageFixture("tiff_rgb_LZW.tif"));
  const char* p = reinterpret_cast<const char*>(tif.data());
  const uint32_t dir = DecodeFixed32(p + 4);
  const uint16_t n = DecodeFixed16(p + dir);
  auto entry_at = [&](uint16_t tag) -> size_t {
    for (uint16_t i = 0; i < n; ++i) {
      if (DecodeFixed16(p + dir + 2 + 12 * i) == tag) return dir + 2 + 12 * i;
    }
    return 0;
  };
  struct Patch {
    uint16_t tag;
    size_t field;  // 4 count, 8 value
    uint32_t value;
  };
  const Patch patches[] = {
      {273, 4, 0xFFFFFFFF}, {273, 8, 0xFFFFFFF0}, {279, 4, 0xFFFFFFFF},
      {256, 8, 0},          {257, 8, 0xFFFF},     {278, 8, 1},
      {258, 8, 0xFFFFFFFF}, {320, 4, 1},
  };
  for (const Patch& patch : patches) {
    const size_t at = entry_at(patch.tag);
    if (at == 0) continue;
    std::vector<uint8_t> damaged = tif;
    EncodeFixed32(reinterpret_cast<char*>(damaged.data()) + at + patch.field, patch.value);
    EXPECT_FALSE(Decode(Format::kTiff, damaged)) << patch.tag << "@" << patch.field;
  }
  // An entry count running past the end of the file.
  std::vector<uint8_t> damaged = tif;
  EncodeFixed16(reinterpret_cast<char*>(damaged.data()) + dir, 0xFFFF);
  EXPECT_FALSE(Decode(Format::kTiff, damaged));
  // A directory offset beyond the file.
  damaged = tif;
  EncodeFixed32(reinterpret_cast<char*>(damaged.data()) + 4, 0xFFFFFFF0);
  EXPECT_FALSE(Decode(Format::kTiff, damaged));
}

TEST(CorruptionTest, AbsurdGifSizesFail) {
  std::vector<uint8_t> gif = ReadBytes(ImageFixture("gif_16.gif"));
  // Find the image descriptor and claim a 65535 x 65535 picture.
  size_t pos = 13 + (size_t{3} << ((gif[10] & 7) + 1));
  while (gif[pos] == '!') {
    pos += 2;
    while (gif[pos] != 0) pos += gif[pos] + 1;
    ++pos;
  }
  ASSERT_EQ(gif[pos], ',');
  std::vector<uint8_t> damaged = gif;
  EncodeFixed16(reinterpret_cast<char*>(damaged.data()) + pos + 5, 0xFFFF);
  EncodeFixed16(reinterpret_cast<char*>(damaged.data()) + pos + 7, 0xFFFF);
  EXPECT_FALSE(Decode(Format::kGif, damaged));
  // A large picture whose end code comes after a few pixels: the rest of
  // the picture stays 0.
  damaged = gif;
  EncodeFixed16(reinterpret_cast<char*>(damaged.data()) + pos + 5, 3000);
  EncodeFixed16(reinterpret_cast<char*>(damaged.data()) + pos + 7, 3000);
  CGif reader;
  const PackedDib big = reader.ReadGifMemory(damaged.data(), damaged.size(), nullptr);
  ASSERT_FALSE(big.empty());
  EXPECT_EQ(testing::HeaderOf(big).width, 3000);
  // Code sizes outside 2..9.
  for (uint8_t size : {uint8_t{0}, uint8_t{1}, uint8_t{10}, uint8_t{255}}) {
    damaged = gif;
    damaged[pos + 10] = size;
    EXPECT_TRUE(reader.ReadGifMemory(damaged.data(), damaged.size(), nullptr).empty());
    EXPECT_EQ(reader.error_text(), "Bad initial code size");
  }
}

}  // namespace
}  // namespace tebin
