#include "rastermap/metafile/wmf.h"
#include "rastermap/metafile/wmf_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "tests/support/qt_gui_app.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"
#include "tebin/gdi/dib.h"

// The font library keeps caches for the life of the process.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

namespace tebin {
namespace {

using gdi::COLORREF;
using gdi::RGB;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Builds a metafile record by record, in the layout the reader decodes.
using WmfBuilder = MetafileWriter;

class WmfTest : public ::testing::Test {
 protected:
  // Writes the file and renders it at 100 x 100 (an 800-unit area by default).
  gdi::Bitmap Render(const std::string& bytes, int w = 100, int h = 100) {
    const std::string path = dir_.File("picture.wmf");
    testing::WriteFile(path, bytes);
    gdi::Palette palette;
    gdi::Bitmap bitmap = reader_.RenderToBitmap(path, &palette, w, h);
    if (!bitmap.IsNull()) {
      EXPECT_FALSE(palette.IsNull());
      EXPECT_EQ(palette.size(), 0);  // true colour: no system palette
    }
    return bitmap;
  }
  static COLORREF Px(const gdi::Bitmap& b, int x, int y) { return gdi::FromQRgb(b.image()->pixel(x, y)); }

  // A red filled square (logical 0..400) under a blue outline pen, a green
  // ellipse and a blue polyline: a few records of each kind.
  static WmfBuilder Sample() {
    WmfBuilder b;
    b.CreatePen(gdi::PS_NULL, 0, 0)              // object 0
        .CreateBrush(gdi::BS_SOLID, kRed)        // object 1
        .Select(0)
        .Select(1)
        .Rectangle(0, 0, 400, 400)               // device 0..49
        .CreateBrush(gdi::BS_SOLID, kGreen)      // object 2
        .Select(2)
        .Ellipse(400, 400, 800, 800)             // device 50..99
        .CreatePen(gdi::PS_SOLID, 0, kBlue)      // object 3
        .Select(3)
        .Points(0x0325, {{0, 720}, {320, 720}})  // polyline along device row 90
        .Delete(1);
    return b;
  }

  testing::TempDir dir_;
  CWmf reader_;
};

TEST_F(WmfTest, RendersRecordsOfEachKindOnAnEightHundredUnitArea) {
  gdi::Bitmap b = Render(Sample().Finish());
  ASSERT_FALSE(b.IsNull());
  EXPECT_EQ(b.width(), 100);
  EXPECT_EQ(b.height(), 100);
  EXPECT_EQ(Px(b, 10, 10), kRed);
  EXPECT_EQ(Px(b, 48, 48), kRed);
  EXPECT_EQ(Px(b, 51, 20), kWhite);  // background
  EXPECT_EQ(Px(b, 75, 75), kGreen);
  EXPECT_EQ(Px(b, 52, 52), kWhite);  // outside the ellipse, inside its box
  EXPECT_EQ(Px(b, 10, 90), kBlue);
  EXPECT_EQ(Px(b, 10, 89), kWhite);
}

TEST_F(WmfTest, PlaceableFileGivesTheSamePicture) {
  gdi::Bitmap plain = Render(Sample().Finish());
  gdi::Bitmap placeable = Render(Sample().Finish(true));
  ASSERT_FALSE(placeable.IsNull());
  EXPECT_EQ(*plain.image(), *placeable.image());
}

TEST_F(WmfTest, MetafileWindowExtentMapsOntoTheRequestedSize) {
  WmfBuilder b;
  b.WindowOrg(0, 0)
      .WindowExt(100, 50)
      .CreatePen(gdi::PS_NULL, 0, 0)
      .CreateBrush(gdi::BS_SOLID, kBlue)
      .Select(0)
      .Select(1)
      .Rectangle(50, 25, 101, 51);  // the bottom right quarter
  gdi::Bitmap bitmap = Render(b.Finish(), 80, 40);
  ASSERT_FALSE(bitmap.IsNull());
  EXPECT_EQ(Px(bitmap, 45, 25), kBlue);
  EXPECT_EQ(Px(bitmap, 79, 39), kBlue);
  EXPECT_EQ(Px(bitmap, 38, 25), kWhite);
  EXPECT_EQ(Px(bitmap, 45, 18), kWhite);
}

TEST_F(WmfTest, PolygonsPolyPolygonsAndPies) {
  WmfBuilder b;
  b.CreatePen(gdi::PS_NULL, 0, 0).CreateBrush(gdi::BS_SOLID, kRed).Select(0).Select(1);
  b.Points(0x0324, {{0, 0}, {400, 0}, {0, 400}});  // triangle, device top left
  // Two squares in one poly-polygon record.
  std::string pp;
  for (int v : {2, 4, 4, 480, 80, 560, 80, 560, 160, 480, 160, 640, 80, 720, 80, 720, 160, 640, 160}) {
    PutFixed16(&pp, static_cast<uint16_t>(v));
  }
  b.Raw(0x0538, pp);
  // Pie: the upper right quarter of the circle in device 0..50 x 50..100.
  b.Rec(0x081A, {400, 200, 600, 400, 800, 400, 400, 0});
  gdi::Bitmap bitmap = Render(b.Finish());
  ASSERT_FALSE(bitmap.IsNull());
  EXPECT_EQ(Px(bitmap, 5, 5), kRed);
  EXPECT_EQ(Px(bitmap, 45, 45), kWhite);
  EXPECT_EQ(Px(bitmap, 65, 15), kRed);
  EXPECT_EQ(Px(bitmap, 85, 15), kRed);
  EXPECT_EQ(Px(bitmap, 75, 15), kWhite);
  EXPECT_EQ(Px(bitmap, 35, 62), kRed);   // pie quarter
  EXPECT_EQ(Px(bitmap, 15, 62), kWhite);
  EXPECT_EQ(Px(bitmap, 35, 85), kWhite);
}

TEST_F(WmfTest, StretchDibRecordDrawsAnEightBitBitmap) {
  // A 2 x 2 DIB: top row table entry 1 (blue), bottom row entry 0 (red).
  PackedDib dib(40 + 8 + 8, 0);
  BitmapInfoHeader h;
  h.width = 2;
  h.height = 2;
  h.bit_count = 8;
  h.clr_used = 2;
  EncodeInfoHeader(h, dib.data());
  dib[40 + 2] = 255;  // entry 0: red
  dib[44 + 0] = 255;  // entry 1: blue
  dib[48 + 4] = 1;    // second stored row is the top
  dib[48 + 5] = 1;
  std::string params;
  for (int w : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 400, 800, 0, 0}) PutFixed16(&params, static_cast<uint16_t>(w));
  params.append(reinterpret_cast<const char*>(dib.data()), dib.size());
  WmfBuilder b;
  b.Raw(0x0F43, params);  // SRCCOPY, 2 x 2 -> logical 800 x 400
  gdi::Bitmap bitmap = Render(b.Finish());
  ASSERT_FALSE(bitmap.IsNull());
  EXPECT_EQ(Px(bitmap, 10, 10), kBlue);
  EXPECT_EQ(Px(bitmap, 90, 40), kRed);
  EXPECT_EQ(Px(bitmap, 50, 60), kWhite);
}

TEST_F(WmfTest, SaveAndRestoreDcAndUnknownRecordsAreHandled) {
  WmfBuilder b;
  b.CreatePen(gdi::PS_NULL, 0, 0).CreateBrush(gdi::BS_SOLID, kRed).Select(0).Select(1);
  b.Rec(0x001E, {});                 // SaveDC
  b.Rec(0x020C, {8000, 8000});       // SetWindowExt: shrinks everything
  b.Rec(0x0103, {8});                // SetMapMode anisotropic keeps the extents
  b.Rec(0x0127, {-1});               // RestoreDC
  b.Rec(0x7777, {1, 2, 3});          // unknown
  b.Rec(0x0626, {15, 0});            // escape
  b.Rectangle(0, 0, 400, 400);
  gdi::Bitmap bitmap = Render(b.Finish());
  ASSERT_FALSE(bitmap.IsNull());
  EXPECT_EQ(Px(bitmap, 40, 40), kRed);
}

TEST_F(WmfTest, TextRecordsDraw) {
  tebin::testing::EnsureTestGuiApplication();
  WmfBuilder b;
  std::string font;
  for (int w : {-160, 0, 0, 0, 700}) PutFixed16(&font, static_cast<uint16_t>(w));
  font += std::string(8, '\0');
  font += std::string("DejaVu Sans\0", 12);
  b.Raw(0x02FB, font);
  b.objects_++;
  b.Select(0);
  b.Rec(0x0102, {1});  // transparent
  b.Rec(0x0209, {0x00FF, 0x0000});  // text colour red
  std::string text;
  PutFixed16(&text, 3);
  text += "WWW";
  text.push_back('\0');
  PutFixed16(&text, 80);   // y
  PutFixed16(&text, 80);   // x
  b.Raw(0x0521, text);
  gdi::Bitmap bitmap = Render(b.Finish());
  ASSERT_FALSE(bitmap.IsNull());
  int red = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (Px(bitmap, x, y) == kRed) {
        ++red;
        EXPECT_GE(x, 10);
        EXPECT_GE(y, 10);
        EXPECT_LT(y, 10 + 24);
      }
    }
  }
  EXPECT_GT(red, 20);
}

TEST_F(WmfTest, PlaceableFileReadsTheWholeMetafileItsHeaderAnnounces) {
  // 40,000 words: an escape record pads the metafile before the drawing.
  auto build = [](size_t pad) {
    WmfBuilder b;
    b.CreatePen(gdi::PS_NULL, 0, 0).CreateBrush(gdi::BS_SOLID, kRed).Select(0).Select(1);
    b.Raw(0x0626, std::string(pad, '\x11'));
    b.Rectangle(0, 0, 800, 800);
    return b;
  };
  const size_t unpadded = build(0).Finish().size();
  WmfBuilder b = build(80000 - unpadded);
  std::string file = b.Finish(true);
  ASSERT_EQ(file.size(), 22u + 80000u);
  EXPECT_EQ(DecodeFixed32(file.data() + 22 + 6), 40000u);
  gdi::Bitmap bitmap = Render(file);
  ASSERT_FALSE(bitmap.IsNull());
  EXPECT_EQ(Px(bitmap, 50, 50), kRed);
}

TEST_F(WmfTest, ShortMissingAndForeignFilesGiveNull) {
  EXPECT_TRUE(Render("").IsNull());
  EXPECT_TRUE(Render("\x01\x00\x09").IsNull());
  EXPECT_TRUE(Render("BM this is a bitmap, not a metafile at all").IsNull());
  gdi::Palette palette;
  EXPECT_TRUE(reader_.RenderToBitmap(dir_.File("missing.wmf"), &palette, 10, 10).IsNull());
  EXPECT_TRUE(reader_.RenderToBitmap(dir_.File("missing.wmf"), nullptr, 10, 10).IsNull());
}

TEST_F(WmfTest, EveryTruncationOfAFileFailsCleanly) {
  for (bool placeable : {false, true}) {
    const std::string good = Sample().Finish(placeable);
    ASSERT_FALSE(Render(good).IsNull());
    for (size_t n = 0; n < good.size(); ++n) {
      EXPECT_TRUE(Render(good.substr(0, n)).IsNull()) << placeable << " " << n;
    }
  }
}

// Record sizes and counts that reach past their record or the metafile.
TEST_F(WmfTest, DamagedRecordsFailCleanly) {
  struct Case {
    const char* name;
    std::function<void(WmfBuilder*)> add;
  };
  const Case cases[] = {
      {"polygon count past the record", [](WmfBuilder* b) { b->Rec(0x0324, {50, 0, 0, 10, 10}); }},
      {"rectangle without parameters", [](WmfBuilder* b) { b->Rec(0x041B, {1, 2}); }},
      {"poly-polygon counts past the points",
       [](WmfBuilder* b) { b->Rec(0x0538, {2, 3, 60000, 0, 0, 1, 1, 2, 2}); }},
      {"text longer than its record", [](WmfBuilder* b) { b->Rec(0x0521, {200, 0x4141, 5, 5}); }},
      {"stretched DIB cut short", [](WmfBuilder* b) {
         b->Rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 10, 10, 0, 0, 40, 0, 2, 0});
       }},
  };
  for (const Case& c : cases) {
    WmfBuilder b;
    c.add(&b);
    EXPECT_TRUE(Render(b.Finish()).IsNull()) << c.name;
  }
  // A record whose size runs past the metafile, and a record of size 0.
  for (uint32_t size : {1000u, 0u}) {
    std::string file = Sample().Finish();
    EncodeFixed32(file.data() + 18, size);
    EXPECT_TRUE(Render(file).IsNull()) << size;
  }
  // A header announcing more words than the file holds.
  std::string file = Sample().Finish();
  EncodeFixed32(file.data() + 6, 1000000);
  EXPECT_TRUE(Render(file).IsNull());
}

TEST_F(WmfTest, PlayFileDrawsIntoAnyContext) {
  const std::string path = dir_.File("p.wmf");
  testing::WriteFile(path, Sample().Finish());
  QImage image(50, 50, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  gdi::DeviceContext dc(&image);
  EXPECT_TRUE(reader_.PlayFile(&dc, path));  // MM_TEXT: one unit one pixel
  dc.Flush();
  EXPECT_EQ(gdi::FromQRgb(image.pixel(30, 30)), kRed);
  // The metafile's selections do not outlive the playback.
  EXPECT_EQ(dc.GetCurrentBrush().color(), kWhite);
}

}  // namespace
}  // namespace tebin
