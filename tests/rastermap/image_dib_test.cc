// Bitmap files (BM, RM, PM), the run-length code, DIB helpers and the
// image load chain.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rastermap/image/dib.h"
#include "rastermap/image/image_renderers.h"
#include "tests/rastermap/image_test_util.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

using testing::DibToRgb;
using testing::ImageFixture;
using testing::LoadExpectedPixels;
using testing::MakeDib;
using testing::ReadBytes;
using testing::SameImage;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

PackedDib ReadFileDib(CDib* dib, const std::string& path, Palette* palette = nullptr) {
  auto file = Env::Default()->Open(path, OpenMode::kRead);
  if (!file) return {};
  return dib->ReadDibFile(file.get(), palette);
}

// ---- Run-length code

TEST(RunLengthTest, CodesRunsAndSingleBytesAsDocumented) {
  std::string out;
  const std::vector<uint8_t> run200(200, 0x42);
  EXPECT_EQ(CDib::WriteRunLength(run200.data(), run200.size(), &out), 4u);
  EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{0xFF, 0x42, 0xC9, 0x42}));

  const struct {
    std::vector<uint8_t> in;
    std::vector<uint8_t> coded;
  } cases[] = {
      {{0x90}, {0x81, 0x90}},
      {{0x10}, {0x10}},
      {{0x10, 0x10}, {0x82, 0x10}},
      {{0x80}, {0x81, 0x80}},
      {{0x01, 0x02, 0x02, 0x02, 0xF0}, {0x01, 0x83, 0x02, 0x81, 0xF0}},
  };
  for (const auto& c : cases) {
    out.clear();
    CDib::WriteRunLength(c.in.data(), c.in.size(), &out);
    EXPECT_EQ(Bytes(out), c.coded);
  }
  // A run of 128: 127 copies, then the last byte on its own.
  out.clear();
  const std::vector<uint8_t> run128(128, 0xAA);
  CDib::WriteRunLength(run128.data(), run128.size(), &out);
  EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{0xFF, 0xAA, 0x81, 0xAA}));
}

TEST(RunLengthTest, DecodesWhatItCodesInPiecesOfAnySize) {
  std::mt19937 rng(5);
  std::vector<uint8_t> data(5000);
  for (size_t i = 0; i < data.size();) {
    const size_t run = 1 + rng() % 300;
    const auto b = static_cast<uint8_t>(rng());
    for (size_t k = 0; k < run && i < data.size(); ++k) data[i++] = b;
  }
  std::string coded;
  CDib::WriteRunLength(data.data(), data.size(), &coded);
  for (size_t i = 0; i + 1 < coded.size(); i += 2) {
    // The writer never emits a zero-length run.
    if (static_cast<uint8_t>(coded[i]) == 0x80) ADD_FAILURE() << "0x80 count at " << i;
  }
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, coded.size()}) {
    std::vector<uint8_t> out(data.size());
    RunLengthDecoder decoder(out.data(), out.size());
    const auto* p = reinterpret_cast<const uint8_t*>(coded.data());
    for (size_t i = 0; i < coded.size(); i += piece) {
      decoder.Feed(p + i, std::min(piece, coded.size() - i));
    }
    EXPECT_TRUE(decoder.full());
    EXPECT_EQ(out, data) << "piece size " << piece;
  }
}

TEST(RunLengthTest, RunsPastTheBufferStopAtItsEnd) {
  const uint8_t coded[] = {0xFF, 0x11, 0xFF, 0x22};
  std::vector<uint8_t> out(130, 0);
  RunLengthDecoder decoder(out.data(), out.size());
  decoder.Feed(coded, sizeof(coded));
  EXPECT_TRUE(decoder.full());
  EXPECT_EQ(out[126], 0x11);
  EXPECT_EQ(out[127], 0x22);
  EXPECT_EQ(out[129], 0x22);
}

// ---- Reading ImageMagick's BMP files

class BmpFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BmpFixtureTest, DecodesToTheEncodersPixels) {
  const std::string name = GetParam();
  CDib dib;
  Palette palette;
  const PackedDib image = ReadFileDib(&dib, ImageFixture(name + ".bmp"), &palette);
  ASSERT_FALSE(image.empty()) << dib.ErrorText();
  EXPECT_TRUE(SameImage(LoadExpectedPixels(ImageFixture(name + ".pixels")), DibToRgb(image)));
  DibLayout layout;
  ASSERT_TRUE(InspectDib(image, &layout));
  EXPECT_EQ(palette.size(), layout.colors);
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, BmpFixtureTest,
                         ::testing::Values("bmp_1bit", "bmp_4bit", "bmp_8bit", "bmp_24bit"));

// ---- Writing and reading back

TEST(DibFileTest, EveryTypeReadsBackTheSameDib) {
  testing::TempDir dir;
  for (const char* name : {"bmp_1bit", "bmp_4bit", "bmp_8bit", "bmp_24bit"}) {
    CDib dib;
    const PackedDib original = ReadFileDib(&dib, ImageFixture(std::string(name) + ".bmp"));
    ASSERT_FALSE(original.empty());
    DibLayout layout;
    ASSERT_TRUE(InspectDib(original, &layout));
    for (int type = CDib::kBm; type <= CDib::kPm; ++type) {
      SCOPED_TRACE(std::string(name) + " type " + std::to_string(type));
      const std::string path = dir.File("out.bm");
      const uint32_t size_field = dib.WriteDibFile(path, original, type);
      Palette palette;
      const PackedDib back = ReadFileDib(&dib, path, &palette);
      ASSERT_FALSE(back.empty()) << dib.ErrorText();
      EXPECT_TRUE(SameImage(DibToRgb(original), DibToRgb(back)));
      if (type != CDib::kPm) {
        EXPECT_EQ(size_field, original.size() + 14);
        EXPECT_EQ(back, original);
      }
    }
  }
}

TEST(DibFileTest, FileHeaderFieldsArePinned) {
  const PackedDib dib = MakeDib(3, 2, 8, 0, [](int x, int y) { return x + y; });
  CDib util;
  std::string bytes;
  ASSERT_TRUE(util.EncodeDibFile(dib, CDib::kRmCoded, &bytes));
  // 40 + 1024 + 2 x 4 = 1072; + 14 = 1086; pixels at 14 + 40 + 1024 = 1078.
  EXPECT_EQ(bytes.substr(0, 2), "RM");
  EXPECT_EQ(DecodeFixed32(bytes.data() + 2), 1086u);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 6), 0u);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 10), 1078u);
  // RM header: planes, bits, coding 1, image size, ..., header size, width, height.
  const char* rm = bytes.data() + 14;
  EXPECT_EQ(DecodeFixed16(rm), 1);
  EXPECT_EQ(DecodeFixed16(rm + 2), 8);
  EXPECT_EQ(DecodeFixed32(rm + 4), 1u);
  EXPECT_EQ(DecodeFixed32(rm + 8), 8u);
  EXPECT_EQ(DecodeFixed32(rm + 28), 40u);
  EXPECT_EQ(DecodeFixed32(rm + 32), 3u);
  EXPECT_EQ(DecodeFixed32(rm + 36), 2u);

  ASSERT_TRUE(util.EncodeDibFile(dib, CDib::kPm, &bytes));
  EXPECT_EQ(bytes.substr(0, 2), "PM");
  const char* pm = bytes.data() + 14;
  EXPECT_EQ(DecodeFixed16(pm + 4), 8);   // bits
  EXPECT_EQ(DecodeFixed16(pm + 6), 1);   // planes
  EXPECT_EQ(DecodeFixed32(pm + 8), 3u);  // width
  EXPECT_EQ(DecodeFixed32(pm + 20), 40u);
  EXPECT_EQ(DecodeFixed32(pm + 24), 2u);  // height
}

TEST(DibFileTest, RmCodingFieldDecidesHowTheStreamIsRead) {
  // Bytes of 0x80 and above that never repeat: the coded stream is twice
  // as long as the plain one.
  const PackedDib dib = MakeDib(16, 4, 8, 0, [](int x, int y) { return 0x80 + x + 16 * y; });
  CDib util;
  std::string coded;
  ASSERT_TRUE(util.EncodeDibFile(dib, CDib::kRmCoded, &coded));
  const PackedDib decoded = util.ReadDibMemory(reinterpret_cast<const uint8_t*>(coded.data()),
                                               coded.size(), nullptr);
  EXPECT_EQ(decoded, dib);

  std::string as_plain = coded;
  EncodeFixed32(as_plain.data() + 14 + 4, 0);
  const PackedDib plain = util.ReadDibMemory(reinterpret_cast<const uint8_t*>(as_plain.data()),
                                             as_plain.size(), nullptr);
  ASSERT_FALSE(plain.empty());
  // The coded bytes themselves became the colour table and rows.
  EXPECT_EQ(0, std::memcmp(plain.data() + 40, coded.data() + 14 + 40, plain.size() - 40));
}

TEST(DibFileTest, PmOfAShortColourTableReadsBack) {
  // A PM header has no colours-used field: a 5-colour 8-bit DIB is written
  // with its table widened to 256 entries.
  const PackedDib dib = MakeDib(7, 3, 8, 5, [](int x, int y) { return (x + y) % 5; });
  CDib util;
  std::string bytes;
  ASSERT_TRUE(util.EncodeDibFile(dib, CDib::kPm, &bytes));
  const PackedDib back =
      util.ReadDibMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  ASSERT_FALSE(back.empty()) << util.ErrorText();
  EXPECT_TRUE(SameImage(DibToRgb(dib), DibToRgb(back)));
}

TEST(DibFileTest, FormatErrorsCarryTheirCodesAndTexts) {
  CDib util;
  const std::vector<uint8_t> bmp = ReadBytes(ImageFixture("bmp_8bit.bmp"));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int code;
    const char* text;
  };
  std::vector<uint8_t> rle8 = bmp;
  rle8[14 + 16] = 1;  // compression RLE8
  std::vector<uint8_t> other = bmp;
  other[0] = 'X';
  std::vector<uint8_t> short_header(bmp.begin(), bmp.begin() + 30);
  std::vector<uint8_t> short_data(bmp.begin(), bmp.end() - 1);
  const Case cases[] = {
      {"RLE8", rle8, CDib::kReadWriteError, "Formato non supportato"},
      {"unknown magic", other, CDib::kFormatError, "Invalid format"},
      {"13 bytes", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 13), CDib::kReadWriteError,
       "NOT DIB"},
      {"short header", short_header, CDib::kReadWriteError, "Read file error"},
      {"short data", short_data, CDib::kReadWriteError, "ERROR ON READ FROM FILE"},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    testing::WriteFile(dir.File("x.bmp"), std::string(c.bytes.begin(), c.bytes.end()));
    EXPECT_TRUE(ReadFileDib(&util, dir.File("x.bmp")).empty()) << c.what;
    EXPECT_EQ(util.LastError(), c.code) << c.what;
    EXPECT_EQ(util.ErrorText(), c.text) << c.what;
  }
  // In memory the compression is not checked (bitmap pieces of vector tiles).
  EXPECT_FALSE(util.ReadDibMemory(rle8.data(), rle8.size(), nullptr).empty());
}

TEST(DibFileTest, BitFieldBitmapsKeepTheirMasks) {
  // 2 x 2 at 32 bits with compression 3: three masks follow the header.
  std::string file = "BM";
  PutFixed32(&file, 14 + 40 + 12 + 16);
  PutFixed32(&file, 0);
  PutFixed32(&file, 14 + 40 + 12);
  BitmapInfoHeader h;
  h.width = 2;
  h.height = 2;
  h.bit_count = 32;
  h.compression = BI_BITFIELDS;
  AppendInfoHeader(h, &file);
  PutFixed32(&file, 0x00FF0000);
  PutFixed32(&file, 0x0000FF00);
  PutFixed32(&file, 0x000000FF);
  for (uint32_t px : {0x112233u, 0x445566u, 0x778899u, 0xAABBCCu}) PutFixed32(&file, px);
  CDib util;
  const PackedDib dib =
      util.ReadDibMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size(), nullptr);
  ASSERT_EQ(dib.size(), 40u + 12 + 16);
  EXPECT_EQ(DecodeFixed32(reinterpret_cast<const char*>(dib.data()) + 40), 0x00FF0000u);
  EXPECT_EQ(testing::DibPixel(dib, 0, 1), 0x112233u);  // bottom row first
  EXPECT_EQ(testing::DibPixel(dib, 1, 0), 0xAABBCCu);
  std::string again;
  ASSERT_TRUE(util.EncodeDibFile(dib, CDib::kBm, &again));
  EXPECT_EQ(again, file);
  EXPECT_FALSE(util.EncodeDibFile(dib, CDib::kPm, &again));
}

TEST(DibFileTest, AFailedWriteLeavesTheOldFile) {
  testing::TempDir dir;
  const std::string path = dir.File("keep.bm");
  testing::WriteFile(path, "old contents");
  CDib util;
  EXPECT_EQ(util.WriteDibFile(path, PackedDib{1, 2, 3}, CDib::kBm), 0u);
  EXPECT_EQ(util.LastError(), CDib::kReadWriteError);
  EXPECT_EQ(testing::ReadFile(path), "old contents");

  const PackedDib dib = MakeDib(2, 2, 8, 0, [](int, int) { return 1; });
  EXPECT_EQ(util.WriteDibWithMessage(dib, dir.File("missing/folder.bm"), CDib::kBm), 0u);
  EXPECT_EQ(util.ErrorText(), "IMPOSSIBILE SCRIVERE IL FILE ");
  EXPECT_EQ(util.WriteDibWithMessage(PackedDib{}, path, CDib::kBm), 0u);
  EXPECT_EQ(util.ErrorText(), "IMPOSSIBILE CONVERTIRE IL BITMAP");
  EXPECT_EQ(testing::ReadFile(path), "old contents");
}

// ---- 16-colour writer

TEST(Bitmap16Test, MapsEachSourceColourToTheNearestTarget) {
  // Source table: index i has colour (i, i, i); targets are 16 greys of which
  // 0 and 1 are equal, and 2 and 3 straddle 0x30 at equal distance.
  Palette targets(16);
  const uint8_t levels[16] = {0x00, 0x00, 0x20, 0x40, 0x60, 0x70, 0x80, 0x90,
                              0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0xF8, 0xFF};
  for (int i = 0; i < 16; ++i) targets[i] = {levels[i], levels[i], levels[i], 0};
  PackedDib dib = MakeDib(256, 1, 8, 0, [](int x, int) { return x; });
  DibLayout layout;
  ASSERT_TRUE(InspectDib(dib, &layout));
  for (uint32_t i = 0; i < 256; ++i) {
    SetDibColor(&dib, layout, i, static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                static_cast<uint8_t>(i));
  }
  CDib util;
  std::string bytes;
  ASSERT_TRUE(util.EncodeBitmap16(dib, CDib::kBm, &targets, &bytes));
  EXPECT_EQ(DecodeFixed32(bytes.data() + 10), 118u);
  EXPECT_EQ(DecodeFixed32(bytes.data() + 2), 128u + 118u);
  const PackedDib back =
      util.ReadDibMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  ASSERT_FALSE(back.empty());
  const uint8_t* row = CDib::FindBits(back);
  auto nibble = [&](int x) { return (x & 1) ? row[x / 2] & 0xF : row[x / 2] >> 4; };
  EXPECT_EQ(nibble(0x00), 0);   // equal targets 0 and 1: the first
  EXPECT_EQ(nibble(0x30), 2);   // 0x20 and 0x40 equally far: the lower index
  EXPECT_EQ(nibble(0x31), 3);
  EXPECT_EQ(nibble(0xFF), 15);
  EXPECT_EQ(nibble(0xFC), 15);  // 0xF8 is 4 away, 0xFF 3
}

TEST(Bitmap16Test, PmTypeReadsBackWithTableAndRowsCoded) {
  PackedDib dib = MakeDib(33, 9, 8, 0, [](int x, int y) { return (x / 4 + y) % 16; });
  CDib util;
  std::string bytes;
  ASSERT_TRUE(util.EncodeBitmap16(dib, CDib::kPm, nullptr, &bytes));
  const PackedDib back =
      util.ReadDibMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  ASSERT_FALSE(back.empty()) << util.ErrorText();
  DibLayout layout;
  ASSERT_TRUE(InspectDib(back, &layout));
  EXPECT_EQ(layout.header.bit_count, 4);
  EXPECT_EQ(layout.colors, 16u);
  // Every pixel took the target nearest to its source colour, and the same
  // source index always gives the same target.
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 33; ++x) {
      EXPECT_EQ(testing::DibPixel(back, x, y),
                testing::DibPixel(back, (x / 4) * 4, y)) << x << "," << y;
    }
  }
}

// ---- DIB helpers

TEST(DibHelpersTest, InitDibHeaderRoundsTheDepth) {
  const struct {
    int bits;
    int expected;
  } cases[] = {{1, 1}, {2, 4}, {4, 4}, {5, 8}, {8, 8}, {15, 24}, {32, 24}};
  for (const auto& c : cases) {
    const BitmapInfoHeader h = CDib::InitDibHeader(10, 3, c.bits);
    EXPECT_EQ(h.bit_count, c.expected) << c.bits;
    EXPECT_EQ(h.size_image, 3 * DibRowBytes(10, c.expected)) << c.bits;
    EXPECT_EQ(h.size, 40u);
  }
}

TEST(DibHelpersTest, RemapColorsRewritesIndexes) {
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  PackedDib dib8 = MakeDib(3, 1, 8, 0, [](int x, int) { return x; });
  CDib::RemapColors(&dib8, table);
  const uint8_t* p = CDib::FindBits(dib8);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[2], 253);
  EXPECT_EQ(p[3], 255);  // padding is rewritten too

  for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>((i + 1) % 16);
  PackedDib dib4 = MakeDib(2, 1, 4, 0, [](int x, int) { return x == 0 ? 0x3 : 0xF; });
  CDib::RemapColors(&dib4, table);
  EXPECT_EQ(CDib::FindBits(dib4)[0], 0x40);  // high 3 -> 4, low 15 -> 0
}

TEST(DibHelpersTest, SolidAndPatternDibs) {
  PaletteEntry entries[256] = {};
  entries[7] = {10, 20, 30, 0};
  const PackedDib indexed = CDib::CreateSolidDib(MakeColorRef(1, 2, 3), 7, entries, 8);
  EXPECT_EQ(testing::DibPixel(indexed, 5, 5), 0x0A141Eu);
  const PackedDib solid = CDib::CreateSolidDib(MakeColorRef(0x12, 0x34, 0x56), 7, nullptr);
  EXPECT_EQ(testing::DibPixel(solid, 7, 0), 0x123456u);
  EXPECT_EQ(testing::DibPixel(solid, 0, 7), 0x123456u);
  const PackedDib entry0 = CDib::CreateSolidDib(MakeColorRef(9, 8, 7), 0, nullptr, 8);
  EXPECT_EQ(testing::DibPixel(entry0, 3, 3), 0x090807u);

  Palette palette(256);
  palette[4] = {200, 100, 50, 0};
  const PackedDib pattern = CDib::CreatePatternDib(0, 4, &palette, 4);
  EXPECT_EQ(testing::DibPixel(pattern, 1, 1), 0xC86432u);
}

TEST(DibHelpersTest, PalettesAndTables) {
  PackedDib dib = MakeDib(2, 2, 4, 3, [](int x, int y) { return x + y; });
  Palette palette = CDib::CreateDibPalette(dib);
  ASSERT_EQ(palette.size(), 3u);
  EXPECT_EQ(CDib::CreateDibPalette(dib, 8).size(), 8u);
  EXPECT_EQ(CDib::CreateDibPalette(dib, 8)[7], PaletteEntry{});
  palette[1] = {1, 2, 3, 4};
  CDib::SetDibColors(&dib, palette);
  EXPECT_EQ(testing::DibPixel(dib, 1, 0), 0x010203u);
  CDib::FillBits(&dib, 0x22);
  EXPECT_EQ(testing::DibPixel(dib, 0, 0), 0x4AFD1Bu);  // every pixel index 2
}

TEST(DibHelpersTest, GetBitsSkipsCoreAndInfoHeaders) {
  // Core header: 12 bytes, 1 bit per pixel: two 3-byte colours.
  std::string core;
  PutFixed32(&core, 12);
  PutFixed16(&core, 8);
  PutFixed16(&core, 1);
  PutFixed16(&core, 1);
  PutFixed16(&core, 1);
  core.append(6, '\0');
  core.append(4, 'x');
  const auto* p = reinterpret_cast<const uint8_t*>(core.data());
  EXPECT_EQ(CDib::GetBits(p, core.size()), p + 18);
  EXPECT_EQ(CDib::GetBits(p, 10), nullptr);
  const PackedDib dib = MakeDib(2, 2, 8, 0, [](int, int) { return 0; });
  EXPECT_EQ(CDib::GetBits(dib.data(), dib.size()), dib.data() + 40 + 1024);
}

// ---- Transparent pictures

TEST(TransparencyTest, MasksWhitenAndBlackenTheListedColours) {
  CTransparentPicture picture;
  picture.palette = {{10, 20, 30, 0}, {255, 0, 255, 0}, {1, 2, 3, 0}};
  const PaletteEntry transparent[] = {{255, 0, 255, 0}};
  CDib::SetPictureTransparency(&picture, transparent, 1);
  ASSERT_EQ(picture.mask_a.size(), 256u);
  EXPECT_EQ(picture.mask_a[0], (PaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(picture.mask_a[1], (PaletteEntry{255, 255, 255, 0}));
  EXPECT_EQ(picture.mask_b[0], (PaletteEntry{10, 20, 30, 0}));
  EXPECT_EQ(picture.mask_b[1], (PaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(picture.mask_b[2], (PaletteEntry{1, 2, 3, 0}));
  picture.Release();
  EXPECT_TRUE(picture.mask_a.empty());
  EXPECT_TRUE(picture.palette.empty());
}

TEST(TransparencyTest, LoadPictureFileReadsBitmapsAndGifs) {
  CDib util;
  CTransparentPicture picture;
  ASSERT_TRUE(util.LoadPictureFile(ImageFixture("bmp_8bit.bmp"), &picture));
  EXPECT_EQ(picture.palette.size(), CDib::CreateDibPalette(picture.dib).size());
  VectorPicture vp;
  ASSERT_TRUE(util.LoadVectorPicture(ImageFixture("gif_16.gif"), &vp));
  EXPECT_EQ(vp.palette.size(), 16u);
  EXPECT_FALSE(util.LoadPictureFile(ImageFixture("tiff_rgb_None.tif"), &picture));
  EXPECT_EQ(util.LastError(), CDib::kFormatError);
  EXPECT_FALSE(util.LoadPictureFile(ImageFixture("no_such.bmp"), &picture));
  EXPECT_EQ(util.LastError(), CDib::kFileNotFound);
}

// ---- The load chain

class RecordingRenderers : public ImageRenderers {
 public:
  PackedDib RenderVectorTile(const std::string& path, Palette* palette) override {
    calls += "vector;";
    return vector_result;
  }
  PackedDib RenderMetafile(const std::string& path, int width, int height) override {
    calls += "metafile " + std::to_string(width) + "x" + std::to_string(height) + ";";
    return {};
  }
  PackedDib LoadBitmapResource(int id) override { return {}; }

  std::string calls;
  PackedDib vector_result;
};

class LoadChainTest : public ::testing::Test {
 protected:
  void SetUp() override { SetImageRenderers(&renderers_); }
  void TearDown() override { SetImageRenderers(nullptr); }
  RecordingRenderers renderers_;
  testing::TempDir dir_;
};

TEST_F(LoadChainTest, EachFormatLoadsThroughTheChain) {
  for (const char* name : {"bmp_4bit", "tiff_pal256_LZW", "gif_256_interlaced"}) {
    const std::string base = std::string(name);
    const std::string ext = base.rfind("bmp", 0) == 0 ? ".bmp" : base.rfind("gif", 0) == 0 ? ".gif" : ".tif";
    CDib util;
    Palette palette;
    const PackedDib dib = util.LoadImageFile(ImageFixture(base + ext), &palette, false);
    ASSERT_FALSE(dib.empty()) << name << ": " << util.ErrorText();
    EXPECT_TRUE(SameImage(LoadExpectedPixels(ImageFixture(base + ".pixels")), DibToRgb(dib)))
        << name;
    EXPECT_FALSE(palette.empty()) << name;
    Palette kept = {{1, 2, 3, 0}};
    EXPECT_FALSE(util.LoadImageFile(ImageFixture(base + ext), &kept, true).empty());
    EXPECT_EQ(kept, (Palette{{1, 2, 3, 0}})) << name;
  }
  EXPECT_EQ(renderers_.calls, "");
}

TEST_F(LoadChainTest, UnknownFilesGoToVectorTilesThenMetafiles) {
  testing::WriteFile(dir_.File("x.tvc"), "neither bitmap nor tiff nor gif");
  CDib util;
  util.SetRenderSize(64, 32);
  EXPECT_TRUE(util.LoadImageFile(dir_.File("x.tvc"), nullptr, false).empty());
  EXPECT_EQ(renderers_.calls, "vector;metafile 64x32;");
  EXPECT_EQ(util.LastError(), CDib::kFormatError);

  renderers_.calls.clear();
  renderers_.vector_result = MakeDib(4, 4, 8, 0, [](int, int) { return 3; });
  EXPECT_FALSE(util.LoadImageFile(dir_.File("x.tvc"), nullptr, false).empty());
  EXPECT_EQ(renderers_.calls, "vector;");
}

TEST_F(LoadChainTest, DamagedBitmapsSkipTheOtherReadersButNotTheMetafile) {
  std::vector<uint8_t> bmp = ReadBytes(ImageFixture("bmp_8bit.bmp"));
  bmp.resize(bmp.size() - 10);
  testing::WriteFile(dir_.File("cut.bmp"), std::string(bmp.begin(), bmp.end()));
  CDib util;
  EXPECT_TRUE(util.LoadImageFile(dir_.File("cut.bmp"), nullptr, false).empty());
  EXPECT_EQ(renderers_.calls, "metafile 110x110;");

  renderers_.calls.clear();
  EXPECT_TRUE(util.LoadImageFile(dir_.File("none.bmp"), nullptr, false).empty());
  EXPECT_EQ(util.LastError(), CDib::kFileNotFound);
  EXPECT_EQ(util.ErrorText(), "FILE NOT FOUND");
  EXPECT_EQ(renderers_.calls, "");
}

TEST_F(LoadChainTest, LoadDibFileTakesBitmapsVectorTilesAndGifs) {
  CDib util;
  EXPECT_FALSE(util.LoadDibFile(ImageFixture("gif_2.gif"), nullptr).empty());
  EXPECT_EQ(renderers_.calls, "vector;");
  EXPECT_TRUE(util.LoadDibFile(ImageFixture("tiff_grey_None.tif"), nullptr).empty());
  EXPECT_EQ(util.LastError(), CDib::kFormatError);
  EXPECT_TRUE(util.LoadDibFile(dir_.File("none.bmp"), nullptr).empty());
  EXPECT_EQ(util.ErrorText(), "FILE NOT FOUND");
}

TEST_F(LoadChainTest, SaveDibWritesBitmapsAndGifs) {
  const PackedDib dib = MakeDib(9, 5, 4, 0, [](int x, int y) { return (x * y) % 16; });
  CDib util;
  EXPECT_EQ(util.SaveDib(dib, dir_.File("a.gif"), CDib::kGif), 1u);
  const PackedDib gif = util.LoadImageFile(dir_.File("a.gif"), nullptr, false);
  EXPECT_TRUE(SameImage(DibToRgb(dib), DibToRgb(gif)));
  EXPECT_EQ(util.SaveDib(dib, dir_.File("a.rm"), CDib::kRmCoded), dib.size() + 14);
  EXPECT_EQ(util.LoadImageFile(dir_.File("a.rm"), nullptr, false), dib);
  const PackedDib deep = MakeDib(2, 2, 24, 0, [](int, int) { return 0; });
  EXPECT_EQ(util.SaveDib(deep, dir_.File("b.gif"), CDib::kGif), 0u);
  EXPECT_EQ(util.ErrorText(), "IMPOSSIBILE SCRIVERE IL FILE ");
}

}  // namespace
}  // namespace tebin
