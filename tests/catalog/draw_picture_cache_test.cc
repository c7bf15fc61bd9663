// Pictures drawn fitted into a rectangle, magenta transparent, and the cache
// of the seven pictures drawn last.
#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <string>

#include "catalog/draw/picture_cache.h"
#include "tests/support/recording_hooks.h"

namespace tebin::testing {
namespace {

gdi::Bitmap Solid(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return gdi::Bitmap::FromImage(image);
}

// The box of pixels that are not white: left, top, right, bottom (exclusive).
QRect Inked(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
  return box;
}

class PictureDrawTest : public ::testing::Test {
 protected:
  PictureDrawTest() { image_.fill(Qt::white); }
  QImage image_{60, 60, QImage::Format_RGB32};
};

TEST_F(PictureDrawTest, FittedKeepsProportionsAndCentres) {
  const struct {
    int width, height;
    QRect drawn;
  } cases[] = {
      {100, 50, QRect(10, 20, 40, 20)},  // 40 x 20, ten pixels down
      {50, 100, QRect(20, 10, 20, 40)},
      {10, 10, QRect(10, 10, 40, 40)},   // grown to fit
      {30, 7, QRect(10, 25, 40, 9)},     // 9.33 truncated
  };
  for (const auto& c : cases) {
    image_.fill(Qt::white);
    {
      gdi::DeviceContext dc(&image_);
      EXPECT_TRUE(DrawBitmapFitted(Solid(c.width, c.height, qRgb(0, 0, 255)), &dc, 10, 10, 40, 40, false));
    }
    EXPECT_EQ(Inked(image_), c.drawn) << c.width << "x" << c.height;
  }
}

TEST_F(PictureDrawTest, MagentaLeavesTheBackground) {
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(qRgb(255, 0, 255));
  picture.setPixel(1, 0, qRgb(0, 128, 0));
  image_.fill(qRgb(10, 20, 30));
  {
    gdi::DeviceContext dc(&image_);
    EXPECT_TRUE(DrawBitmapFitted(gdi::Bitmap::FromImage(picture), &dc, 0, 0, 40, 20, true));
  }
  EXPECT_EQ(image_.pixel(15, 5) & 0xFFFFFF, 0x008000u);
  EXPECT_EQ(image_.pixel(5, 5) & 0xFFFFFF, 0x0A141Eu);
  EXPECT_EQ(image_.pixel(15, 15) & 0xFFFFFF, 0x0A141Eu);
  image_.fill(qRgb(10, 20, 30));
  {
    gdi::DeviceContext dc(&image_);
    EXPECT_TRUE(DrawBitmapFitted(gdi::Bitmap::FromImage(picture), &dc, 0, 0, 40, 20, false));
  }
  EXPECT_EQ(image_.pixel(5, 5) & 0xFFFFFF, 0xFF00FFu) << "opaque copies magenta too";
}

TEST_F(PictureDrawTest, NoBitmapDrawsNothing) {
  gdi::DeviceContext dc(&image_);
  EXPECT_FALSE(DrawBitmapFitted(gdi::Bitmap(), &dc, 0, 0, 40, 40, true));
}

class PictureCacheTest : public PictureDrawTest {
 protected:
  // "missing" gives no picture; every other path a small solid one.
  PictureCache cache_{[this](const std::string& path, int, int) {
    ++loads_[path];
    return path == "missing" ? gdi::Bitmap() : Solid(4, 4, qRgb(0, 0, 0));
  }};
  std::map<std::string, int> loads_;
  RecordingHooks hooks_;

  bool Draw(const std::string& path) {
    gdi::DeviceContext dc(&image_);
    return cache_.DrawPicture(path, &dc, 0, 0, 8, 8, true);
  }
};

TEST_F(PictureCacheTest, KeepsTheSevenDrawnLast) {
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(Draw('p' + std::to_string(i)));
  ASSERT_EQ(cache_.size(), PictureCache::kCapacity);
  EXPECT_EQ(cache_.path_at(0), "p8");
  EXPECT_EQ(cache_.path_at(6), "p2");
  EXPECT_TRUE(Draw("p1"));
  EXPECT_EQ(loads_["p1"], 2) << "fallen out, so loaded again";
  EXPECT_EQ(cache_.path_at(6), "p3");
  EXPECT_TRUE(Draw("p5"));
  EXPECT_EQ(loads_["p5"], 1) << "cached";
  EXPECT_EQ(cache_.path_at(0), "p5");
  EXPECT_EQ(cache_.path_at(1), "p1");
  EXPECT_EQ(cache_.path_at(2), "p8");
  int busy = 0;
  for (const std::string& text : hooks_.status_texts()) busy += text == "Attivazione dell'immagine" ? 1 : 0;
  EXPECT_EQ(busy, 9) << "one status text per load";
  EXPECT_EQ(hooks_.wait_depth(), 0);
}

TEST_F(PictureCacheTest, PictureThatCannotBeLoadedLeavesTheCache) {
  EXPECT_TRUE(Draw("a"));
  EXPECT_FALSE(Draw("missing"));
  ASSERT_EQ(cache_.size(), 1u);
  EXPECT_EQ(cache_.path_at(0), "a");
  EXPECT_EQ(Inked(image_), QRect(0, 0, 8, 8));
}

}  // namespace
}  // namespace tebin::testing
