// The drawing half of the image utility: bitmaps, saving bitmaps, screen
// capture and transparent pictures drawn into an image.
#include <QImage>
#include <string>

#include <gtest/gtest.h>

#include "rastermap/image_draw/dib_draw.h"
#include "tests/rastermap/image_test_util.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

using testing::DibToRgb;
using testing::MakeDib;
using testing::SameImage;

// 4 x 4, 8 bits: index = row (top row 0); entry 1 is magenta.
CTransparentPicture* MakePicture(CTransparentPicture* picture) {
  picture->dib = MakeDib(4, 4, 8, 4, [](int, int y) { return y; });
  DibLayout layout;
  InspectDib(picture->dib, &layout);
  const PaletteEntry colors[4] = {{255, 0, 0, 0}, {255, 0, 255, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
  for (uint32_t i = 0; i < 4; ++i) {
    SetDibColor(&picture->dib, layout, i, colors[i].red, colors[i].green, colors[i].blue);
  }
  picture->palette.assign(colors, colors + 4);
  return picture;
}

QImage Canvas(int w, int h, QRgb fill) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST(DibDrawTest, PlainPictureIsCopied) {
  CTransparentPicture picture;
  MakePicture(&picture);
  QImage image = Canvas(6, 6, 0xFF808080);
  {
    gdi::DeviceContext dc(&image);
    ASSERT_TRUE(CDibDraw::DrawPicture(&dc, picture, 1, 1, 0, 0, 0, 0, 0, 0));
  }
  EXPECT_EQ(Rgb(image, 1, 1), 0xFF0000u);  // top row: entry 0
  EXPECT_EQ(Rgb(image, 4, 2), 0xFF00FFu);
  EXPECT_EQ(Rgb(image, 2, 4), 0x0000FFu);
  EXPECT_EQ(Rgb(image, 0, 0), 0x808080u);
  EXPECT_EQ(Rgb(image, 5, 5), 0x808080u);
}

TEST(DibDrawTest, TransparentColoursLeaveTheBackground) {
  CTransparentPicture picture;
  MakePicture(&picture);
  const PaletteEntry magenta[] = {{255, 0, 255, 0}};
  CDib::SetPictureTransparency(&picture, magenta, 1);
  QImage image = Canvas(4, 4, 0xFF123456);
  {
    gdi::DeviceContext dc(&image);
    ASSERT_TRUE(CDibDraw::DrawPicture(&dc, picture, 0, 0, 0, 0, 0, 0, 0, 0));
  }
  EXPECT_EQ(Rgb(image, 0, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(image, 2, 1), 0x123456u);  // the magenta row
  EXPECT_EQ(Rgb(image, 3, 3), 0x0000FFu);
  // The picture keeps its own colours.
  EXPECT_EQ(testing::DibPixel(picture.dib, 2, 1), 0xFF00FFu);
}

TEST(DibDrawTest, MasksWithoutTransparentColoursLookLikeThePlainPicture) {
  CTransparentPicture plain, masked;
  MakePicture(&plain);
  MakePicture(&masked);
  const PaletteEntry absent[] = {{1, 2, 3, 0}};
  CDib::SetPictureTransparency(&masked, absent, 1);
  QImage a = Canvas(5, 5, 0xFF336699), b = Canvas(5, 5, 0xFF336699);
  {
    gdi::DeviceContext dc_a(&a), dc_b(&b);
    ASSERT_TRUE(CDibDraw::DrawPicture(&dc_a, plain, 1, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(CDibDraw::DrawPicture(&dc_b, masked, 1, 0, 0, 0, 0, 0, 0, 0));
  }
  EXPECT_EQ(a, b);
}

TEST(DibDrawTest, SourceRectanglesCountFromTheTop) {
  CTransparentPicture picture;
  MakePicture(&picture);
  QImage image = Canvas(4, 4, 0xFF000000);
  {
    gdi::DeviceContext dc(&image);
    // Rows 1 and 2 of the picture, stretched to 4 x 4.
    ASSERT_TRUE(CDibDraw::DrawPicture(&dc, picture, 0, 0, 4, 4, 0, 1, 4, 2));
  }
  EXPECT_EQ(Rgb(image, 0, 0), 0xFF00FFu);
  EXPECT_EQ(Rgb(image, 3, 1), 0xFF00FFu);
  EXPECT_EQ(Rgb(image, 0, 2), 0x00FF00u);
  EXPECT_EQ(Rgb(image, 3, 3), 0x00FF00u);
}

TEST(DibDrawTest, BitmapsAndDibsConvert) {
  const PackedDib dib = MakeDib(5, 3, 24, 0, [](int x, int y) { return 0x102030u * (x + 1) + y; });
  CDibDraw util;
  const gdi::Bitmap bitmap = util.DibToBitmap(dib, nullptr);
  ASSERT_FALSE(bitmap.IsNull());
  Palette out = {{1, 1, 1, 0}};
  const PackedDib back = util.BitmapToDib(bitmap, nullptr, &out);
  EXPECT_TRUE(SameImage(DibToRgb(dib), DibToRgb(back)));
  EXPECT_TRUE(out.empty());

  // With a palette: 8 bits, each pixel the nearest entry.
  const Palette palette = {{0, 0, 0, 0}, {255, 255, 255, 0}, {200, 0, 0, 0}};
  QImage image = Canvas(3, 1, 0);
  image.setPixel(0, 0, 0xFF101010);
  image.setPixel(1, 0, 0xFFF0F0F0);
  image.setPixel(2, 0, 0xFFB00010);
  const PackedDib indexed = util.BitmapToDib(gdi::Bitmap::FromImage(image), &palette, nullptr);
  ASSERT_FALSE(indexed.empty());
  EXPECT_EQ(testing::HeaderOf(indexed).bit_count, 8);
  const uint8_t* bits = CDib::FindBits(indexed);
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[1], 1);
  EXPECT_EQ(bits[2], 2);

  EXPECT_TRUE(util.BitmapToDib(gdi::Bitmap(), nullptr, nullptr).empty());
  EXPECT_EQ(util.LastError(), CDib::kConvertError);
}

TEST(DibDrawTest, SavedBitmapsReadBack) {
  testing::TempDir dir;
  QImage image = Canvas(7, 5, 0xFF000000);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) image.setPixel(x, y, qRgb(51 * (x % 6), 102, 51 * (y % 6)));
  }
  const gdi::Bitmap bitmap = gdi::Bitmap::FromImage(image);
  testing::RgbImage expected;
  expected.width = 7;
  expected.height = 5;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) expected.pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
  }
  CDibDraw util;
  for (int type = CDib::kBm; type <= CDib::kGif; ++type) {
    const std::string path = dir.File("shot" + std::to_string(type));
    ASSERT_NE(util.SaveBitmap(bitmap, path, type, nullptr), 0u) << type << util.ErrorText();
    const PackedDib back = util.LoadImageFile(path, nullptr, false);
    EXPECT_TRUE(SameImage(expected, DibToRgb(back))) << "type " << type;
  }
  // 16 colours: the standard ones.
  ASSERT_NE(util.SaveBitmap16(bitmap, dir.File("shot16"), CDib::kPm, nullptr), 0u);
  const PackedDib back16 = util.LoadImageFile(dir.File("shot16"), nullptr, false);
  ASSERT_FALSE(back16.empty());
  EXPECT_EQ(testing::HeaderOf(back16).bit_count, 4);

  EXPECT_EQ(util.SaveBitmap(gdi::Bitmap(), dir.File("none"), CDib::kBm, nullptr), 0u);
  EXPECT_EQ(util.ErrorText(), "IMPOSSIBILE CONVERTIRE IL BITMAP");
  EXPECT_EQ(util.SaveBitmap(bitmap, dir.File("no/folder"), CDib::kBm, nullptr), 0u);
  EXPECT_EQ(util.ErrorText(), "IMPOSSIBILE SCRIVERE IL FILE ");
}

class FakeScreen : public ScreenGrabber {
 public:
  gdi::Size ScreenSize() override { return {100, 80}; }
  gdi::Bitmap Grab(const gdi::Rect& rect) override {
    grabbed = rect;
    return gdi::Bitmap::Create(rect.Width(), rect.Height());
  }
  gdi::Rect grabbed;
};

TEST(DibDrawTest, CapturesAreCutAtTheScreenEdges) {
  FakeScreen screen;
  SetScreenGrabber(&screen);
  CDibDraw util;
  const gdi::Bitmap shot = util.CaptureScreenRect({90, -5, 130, 20});
  ASSERT_FALSE(shot.IsNull());
  EXPECT_EQ(shot.width(), 10);
  EXPECT_EQ(shot.height(), 20);
  EXPECT_EQ(screen.grabbed, (gdi::Rect{90, 0, 100, 20}));

  EXPECT_TRUE(util.CaptureScreenRect({120, 10, 150, 20}).IsNull());
  EXPECT_EQ(util.ErrorText(), "The rectangle is empty");
  EXPECT_TRUE(util.CaptureScreenRect({10, 10, 10, 20}).IsNull());
  EXPECT_EQ(util.ErrorText(), "The rectangle is empty");
  SetScreenGrabber(nullptr);
  EXPECT_TRUE(util.CaptureScreenRect({0, 0, 10, 10}).IsNull());
}

}  // namespace
}  // namespace tebin
