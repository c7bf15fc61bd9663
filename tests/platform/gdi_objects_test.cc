#include "tebin/gdi/objects.h"

#include <gtest/gtest.h>

namespace tebin::gdi {
namespace {

TEST(GdiLogFontTest, EncodesSixtyBytesFieldByFieldAndDecodesThemBack) {
  LogFont f;
  f.height = -13;
  f.width = 7;
  f.escapement = 900;
  f.orientation = 900;
  f.weight = FW_BOLD;
  f.italic = 1;
  f.underline = 1;
  f.char_set = ANSI_CHARSET;
  f.out_precision = OUT_TT_ONLY_PRECIS;
  f.quality = PROOF_QUALITY;
  f.face_name = "Arial";
  std::string bytes;
  f.EncodeTo(&bytes);
  ASSERT_EQ(bytes.size(), LogFont::kEncodedSize);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xF3\xFF\xFF\xFF", 4));
  EXPECT_EQ(bytes.substr(8, 4), std::string("\x84\x03\x00\x00", 4));
  EXPECT_EQ(static_cast<uint8_t>(bytes[24]), OUT_TT_ONLY_PRECIS);
  EXPECT_EQ(bytes.substr(28, 6), std::string("Arial\0", 6));
  LogFont back;
  ASSERT_TRUE(LogFont::Decode(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back, f);
  EXPECT_FALSE(LogFont::Decode(bytes.data(), 59, &back));
}

TEST(GdiLogFontTest, FaceNameIsCutToThirtyOneBytesAndStopsAtItsZero) {
  LogFont f;
  f.face_name = std::string(40, 'x');
  std::string bytes;
  f.EncodeTo(&bytes);
  ASSERT_EQ(bytes.size(), 60u);
  EXPECT_EQ(bytes[59], '\0');
  LogFont back;
  ASSERT_TRUE(LogFont::Decode(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back.face_name, std::string(31, 'x'));
}

TEST(GdiPaletteTest, PalettesAreSharedHandlesOfColourTables) {
  Palette p = Palette::Create({{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 250, 0}});
  Palette copy = p;
  PaletteEntry e{1, 2, 3, PC_NOCOLLAPSE};
  EXPECT_EQ(copy.SetEntries(1, 1, &e), 1);
  EXPECT_EQ(p.entries()[1], e);
  EXPECT_EQ(p.GetNearestPaletteIndex(RGB(0, 0, 255)), 2);
  EXPECT_EQ(p.EntryColor(0), RGB(255, 0, 0));
  EXPECT_EQ(p.EntryColor(9), 0u);
  p.Resize(5);
  EXPECT_EQ(copy.size(), 5);
  EXPECT_TRUE(Palette().IsNull());
}

TEST(GdiRegionTest, CombineOffsetAndBox) {
  Region a = Region::CreateRectRgn(0, 0, 10, 10);
  Region b = Region::CreateRectRgn(5, 5, 15, 15);
  Region r;
  EXPECT_EQ(r.CombineRgn(a, b, RGN_AND), SIMPLEREGION);
  Rect box;
  r.GetRgnBox(&box);
  EXPECT_EQ(box, (Rect{5, 5, 10, 10}));
  EXPECT_EQ(r.CombineRgn(a, b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(r.PtInRegion(12, 12));
  EXPECT_EQ(r.CombineRgn(a, b, RGN_DIFF), COMPLEXREGION);
  EXPECT_FALSE(r.PtInRegion(7, 7));
  r.OffsetRgn(100, 0);
  EXPECT_TRUE(r.PtInRegion(101, 1));
  EXPECT_EQ(Region().Kind(), NULLREGION);
  Region e = Region::CreateEllipticRgn(0, 0, 20, 20);
  EXPECT_TRUE(e.PtInRegion(10, 10));
  EXPECT_FALSE(e.PtInRegion(1, 1));
}

TEST(GdiObjectTest, StockObjectsAndReadBack) {
  EXPECT_EQ(GetStockPen(BLACK_PEN).GetLogPen(), (LogPen{PS_SOLID, 0, 0}));
  EXPECT_TRUE(GetStockPen(NULL_PEN).IsNull());
  EXPECT_TRUE(GetStockBrush(NULL_BRUSH).IsNull());
  EXPECT_EQ(GetStockBrush(WHITE_BRUSH).color(), RGB(255, 255, 255));
  Brush h = Brush::FromLogBrush({BS_HATCHED, RGB(1, 2, 3), HS_CROSS});
  EXPECT_EQ(h.GetLogBrush(), (LogBrush{BS_HATCHED, RGB(1, 2, 3), HS_CROSS}));
  EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

TEST(GdiObjectTest, BitmapsShareTheirPixels) {
  Bitmap a = Bitmap::Create(3, 3);
  Bitmap b = a;
  b.image()->setPixel(1, 1, qRgb(9, 9, 9));
  EXPECT_EQ(a.image()->pixel(1, 1), qRgb(9, 9, 9));
  EXPECT_EQ(a.image()->pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_TRUE(Bitmap::Create(0, 5).IsNull());
}

}  // namespace
}  // namespace tebin::gdi
