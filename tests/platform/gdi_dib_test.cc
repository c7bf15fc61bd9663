#include "tebin/gdi/dib.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/gdi_test_util.h"
#include "tebin/gdi/device_context.h"

namespace tebin::gdi {
namespace {

using testing::kBlack;
using testing::kWhite;
using testing::Px;
using testing::WhiteCanvas;

void Put32(PackedDib* d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*d)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(PackedDib* d, size_t at, uint16_t v) {
  (*d)[at] = static_cast<uint8_t>(v);
  (*d)[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Writes a packed DIB byte by byte, independent of the code under test.
// `value(x, y)` is the index (1, 4, 8 bits) or 0x00RRGGBB (24 bits) of the
// pixel at (x, y) counted from the top.
PackedDib MakeDib(int w, int h, int bits, const std::vector<uint32_t>& table,
                  const std::function<uint32_t(int, int)>& value) {
  const uint32_t stride = ((w * bits + 31) / 32) * 4;
  const size_t offset = 40 + 4 * table.size();
  PackedDib d(offset + stride * h, 0);
  Put32(&d, 0, 40);
  Put32(&d, 4, static_cast<uint32_t>(w));
  Put32(&d, 8, static_cast<uint32_t>(h));
  Put16(&d, 12, 1);
  Put16(&d, 14, static_cast<uint16_t>(bits));
  Put32(&d, 20, stride * h);
  Put32(&d, 24, 2835);
  Put32(&d, 28, 2835);
  Put32(&d, 32, bits <= 8 && table.size() < (1u << bits) ? static_cast<uint32_t>(table.size()) : 0);
  for (size_t i = 0; i < table.size(); ++i) {
    d[40 + 4 * i] = static_cast<uint8_t>(table[i]);  // blue
    d[41 + 4 * i] = static_cast<uint8_t>(table[i] >> 8);
    d[42 + 4 * i] = static_cast<uint8_t>(table[i] >> 16);
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = d.data() + offset + stride * (h - 1 - y);  // bottom row first
    for (int x = 0; x < w; ++x) {
      uint32_t v = value(x, y);
      switch (bits) {
        case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 24:
          row[3 * x] = static_cast<uint8_t>(v);
          row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
          break;
      }
    }
  }
  return d;
}

struct DepthCase {
  int bits;
  std::vector<uint32_t> table;  // 0x00RRGGBB: blue in the low byte, as stored
};

TEST(GdiDibTest, DibToImageAndBackGivesTheSameBytesAtEveryDepth) {
  const DepthCase cases[] = {
      {1, {0x000000, 0xFFFFFF}},
      {4, {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0x654321, 0xABCDEF}},
      {8, [] {
         std::vector<uint32_t> t;
         for (uint32_t i = 0; i < 256; ++i) t.push_back(i * 0x010203u & 0xFFFFFF);
         return t;
       }()},
      {24, {}},
  };
  for (const DepthCase& c : cases) {
    const int n = c.bits == 24 ? 0 : static_cast<int>(c.table.size());
    // Odd widths exercise the row padding.
    PackedDib dib = MakeDib(13, 7, c.bits, c.table, [&](int x, int y) {
      return c.bits == 24 ? static_cast<uint32_t>((x * 19) << 16 | (y * 37) << 8 | (x + y)) : (x + 3 * y) % n;
    });
    QImage image = DibToImage(dib);
    ASSERT_FALSE(image.isNull()) << c.bits;
    EXPECT_EQ(image.width(), 13);
    EXPECT_EQ(image.height(), 7);
    if (c.bits == 1) {
      EXPECT_EQ(image.format(), QImage::Format_Mono);
    }
    if (c.bits == 4 || c.bits == 8) {
      EXPECT_EQ(image.format(), QImage::Format_Indexed8);
      EXPECT_EQ(image.colorCount(), n);
      EXPECT_EQ(image.pixelIndex(2, 1), (2 + 3) % n);
    }
    EXPECT_EQ(ImageToDib(image, c.bits), dib) << c.bits;
  }
}

TEST(GdiDibTest, EightBitImageTakesItsColoursFromTheTableAndTheTopRowFromTheEnd) {
  PackedDib dib = MakeDib(2, 2, 8, {0xFF0000, 0x00FF00}, [](int, int y) { return y == 0 ? 1u : 0u; });
  // The first stored row is the bottom one.
  EXPECT_EQ(dib[40 + 8], 0);
  EXPECT_EQ(dib[40 + 8 + 4], 1);
  QImage image = DibToImage(dib);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));  // table entry 1
  EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));  // table entry 0
}

TEST(GdiDibTest, DamagedDibsAreRefusedWithAReason) {
  PackedDib good = MakeDib(8, 8, 8, std::vector<uint32_t>(256, 0), [](int, int) { return 0u; });
  DibView view;
  std::string why;
  ASSERT_TRUE(DibView::Parse(good, &view, &why)) << why;

  PackedDib cut(good.begin(), good.end() - 1);
  EXPECT_FALSE(DibView::Parse(cut, &view, &why));
  EXPECT_EQ(why, "DIB rows are truncated");
  PackedDib short_table(good.begin(), good.begin() + 100);
  EXPECT_FALSE(DibView::Parse(short_table, &view, &why));
  PackedDib rle = good;
  Put32(&rle, 16, BI_RLE8);
  EXPECT_FALSE(DibView::Parse(rle, &view, &why));
  PackedDib huge = good;
  Put32(&huge, 32, 0xFFFFFFFFu);  // colours used
  EXPECT_FALSE(DibView::Parse(huge, &view, &why));
  PackedDib wide = good;
  Put32(&wide, 4, 0x7FFFFFFF);
  EXPECT_FALSE(DibView::Parse(wide, &view, &why));
  EXPECT_FALSE(DibView::Parse(PackedDib(10, 0), &view, &why));
  EXPECT_TRUE(DibToImage(cut).isNull());
}

TEST(GdiDibTest, StretchDibitsDrawsAnEightBitDibThroughItsColourTable) {
  // 4 x 4: left half table entry 1 (red), right half entry 2 (blue); the
  // bottom row is entry 0 (black).
  PackedDib dib = MakeDib(4, 4, 8, {0x000000, 0xFF0000, 0x0000FF}, [](int x, int y) {
    return y == 3 ? 0u : (x < 2 ? 1u : 2u);
  });
  QImage image = WhiteCanvas();
  DeviceContext dc(&image);
  dc.SetStretchBltMode(COLORONCOLOR);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 8, 8, 0, 0, 4, 4, dib, DIB_RGB_COLORS, SRCCOPY), 4);
  // Only the top two rows of the DIB: the source y counts from the bottom.
  dc.StretchDIBits(20, 0, 4, 2, 0, 2, 4, 2, dib, DIB_RGB_COLORS, SRCCOPY);
  dc.Flush();
  EXPECT_EQ(Px(image, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(Px(image, 6, 1), RGB(0, 0, 255));
  EXPECT_EQ(Px(image, 3, 7), kBlack);
  EXPECT_EQ(Px(image, 8, 1), kWhite);
  EXPECT_EQ(Px(image, 20, 0), RGB(255, 0, 0));
  EXPECT_EQ(Px(image, 23, 1), RGB(0, 0, 255));
  EXPECT_EQ(Px(image, 20, 2), kWhite);
}

TEST(GdiDibTest, PaletteColourTablesIndexTheSelectedPalette) {
  // A DIB_PAL_COLORS table holds 16-bit indexes: entry 0 -> palette index 2.
  PackedDib dib = MakeDib(2, 2, 8, {}, [](int, int) { return 0u; });
  PackedDib pal_dib(dib.begin(), dib.begin() + 40);
  Put32(&pal_dib, 32, 1);  // one colour
  pal_dib.push_back(2);
  pal_dib.push_back(0);
  pal_dib.insert(pal_dib.end(), dib.begin() + 40, dib.end());
  QImage image = WhiteCanvas(4, 4);
  DeviceContext dc(&image);
  dc.SelectPalette(Palette::Create({{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 2, 3, 0}}), false);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, pal_dib, DIB_PAL_COLORS, SRCCOPY), 2);
  dc.Flush();
  EXPECT_EQ(Px(image, 1, 1), RGB(1, 2, 3));
}

TEST(GdiDibTest, TransparentPictureMaskPassesKeepTheBackground) {
  // The two-pass drawing of pictures with transparent colours: index 0 is
  // transparent. Mask A: white for it, black otherwise, drawn with AND;
  // mask B: black for it, the colour otherwise, drawn with OR.
  auto value = [](int x, int) { return x < 2 ? 0u : 1u; };
  PackedDib mask_a = MakeDib(4, 1, 8, {0xFFFFFF, 0x000000}, value);
  PackedDib mask_b = MakeDib(4, 1, 8, {0x000000, 0x00FF00}, value);  // green either way
  QImage image = WhiteCanvas(4, 1);
  image.fill(qRgb(200, 100, 50));
  DeviceContext dc(&image);
  dc.StretchDIBits(0, 0, 4, 1, 0, 0, 4, 1, mask_a, DIB_RGB_COLORS, SRCAND);
  dc.StretchDIBits(0, 0, 4, 1, 0, 0, 4, 1, mask_b, DIB_RGB_COLORS, SRCPAINT);
  dc.Flush();
  EXPECT_EQ(Px(image, 0, 0), RGB(200, 100, 50));
  EXPECT_EQ(Px(image, 3, 0), RGB(0, 255, 0));
}

TEST(GdiDibTest, SetDibitsToDeviceCopiesOneToOne) {
  PackedDib dib = MakeDib(3, 2, 24, {}, [](int x, int y) { return static_cast<uint32_t>(x * 50 + y * 100); });
  QImage image = WhiteCanvas(10, 10);
  DeviceContext dc(&image);
  EXPECT_EQ(dc.SetDIBitsToDevice(1, 1, 3, 2, 0, 0, 0, 2, dib.data(), dib.size(), DIB_RGB_COLORS), 2);
  dc.Flush();
  EXPECT_EQ(Px(image, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(Px(image, 3, 2), RGB(0, 0, 200));  // x 2, y 1: value 200 in the blue byte
}

TEST(GdiDibTest, BitmapAndDibConvertBothWays) {
  Bitmap bitmap = Bitmap::Create(5, 3);
  bitmap.image()->setPixel(4, 0, qRgb(1, 2, 3));
  PackedDib dib = BitmapToDib(bitmap);
  DibView view;
  ASSERT_TRUE(DibView::Parse(dib, &view));
  EXPECT_EQ(view.bit_count(), 24);
  EXPECT_EQ(view.header().size_image, DibRowBytes(5, 24) * 3);
  EXPECT_EQ(view.PixelRgb(4, 0), qRgb(1, 2, 3));
  Bitmap back = DibToBitmap(dib);
  ASSERT_FALSE(back.IsNull());
  EXPECT_EQ(back.image()->pixel(4, 0), qRgb(1, 2, 3));
  EXPECT_EQ(back.image()->format(), QImage::Format_RGB32);
}

}  // namespace
}  // namespace tebin::gdi
