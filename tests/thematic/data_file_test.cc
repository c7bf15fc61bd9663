#include "thematic/engine/data_file.h"

#include <gtest/gtest.h>

namespace tebin {
namespace {

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

CGisPolygon Triangle() { return CGisPolygon({{0, 0}, {1000, 0}, {0, 1000}}, "A"); }

TEST(DataFileTest, EmptyProjectIsMagicAndZeroCount) {
  const std::string bytes = EncodeDataFile({});
  ASSERT_EQ(bytes.size(), 27u);
  EXPECT_EQ(bytes.substr(0, 25), "Tebin GIS Data File V1.00");
  EXPECT_EQ(Hex(bytes.substr(25)), "00 00");
}

TEST(DataFileTest, OneUserPolygonHasPinnedBytes) {
  const std::string bytes = EncodeDataFile({Triangle()});
  EXPECT_EQ(Hex(bytes.substr(25)),
            "01 00 01 41 00 00 00 00 FF FF FF 00 00 00 00 00 00 08 00 FC FF 00 01 03 03 00 "
            "00 00 00 00 00 00 00 00 E8 03 00 00 00 00 00 00 00 00 00 00 E8 03 00 00 00 00");
}

TEST(DataFileTest, EveryFieldRoundTrips) {
  CGisPolygon town(kTownPolygon, 401, "Citt\xE0 di Prova");
  town.Values = {"12000", "", "3,5"};
  town.BackColor = MakeRgb(1, 2, 3);
  town.LineColor = MakeRgb(250, 128, 7);
  town.TextDx = -300;
  town.TextDy = 32000;
  town.Flags = 0x0F;
  town.Priority = 255;
  town.LineWidth = 9;
  CGisPolygon rings({{1, 2}, {3, 4}, {5, 6}, NoPoint, {-7, -8}, {9, -10}, {11, 12}}, "Due anelli");
  const std::vector<CGisPolygon> in = {town, rings, Triangle()};
  std::vector<CGisPolygon> out;
  std::string error;
  ASSERT_EQ(DecodeDataFile(EncodeDataFile(in), &out, &error), DataFileStatus::kOk) << error;
  EXPECT_EQ(out, in);
}

TEST(DataFileTest, LongNamesAndCountsUseTheWideForms) {
  CGisPolygon p(std::vector<GeoPoint>(70000, GeoPoint{1, 1}), std::string(300, 'x'));
  std::string rec;
  EncodePolygon(p, &rec);
  EXPECT_EQ(Hex(rec.substr(0, 3)), "FF 2C 01");
  // Name 3 + 300, fixed fields 20, then the point count.
  EXPECT_EQ(Hex(rec.substr(323, 6)), "FF FF 70 11 01 00");
  std::vector<CGisPolygon> out;
  std::string error;
  ASSERT_EQ(DecodeDataFile(EncodeDataFile({p}), &out, &error), DataFileStatus::kOk);
  EXPECT_EQ(out[0], p);
}

TEST(DataFileTest, OtherVersionIsStillADataFile) {
  std::string bytes = EncodeDataFile({Triangle()});
  bytes.replace(20, 5, "V2.00");
  std::vector<CGisPolygon> out;
  std::string error;
  EXPECT_EQ(DecodeDataFile(bytes, &out, &error), DataFileStatus::kOk);
  EXPECT_EQ(out.size(), 1u);
}

TEST(DataFileTest, WrongOrShortMagicIsNotADataFile) {
  std::vector<CGisPolygon> out;
  std::string error;
  EXPECT_EQ(DecodeDataFile("Tebin GIS Data", &out, &error), DataFileStatus::kNotDataFile);
  EXPECT_EQ(DecodeDataFile(std::string("Tebin GIS\0Data File V1.00\0\0", 27), &out, &error),
            DataFileStatus::kNotDataFile);
  EXPECT_EQ(DecodeDataFile("Tebin CAD Data File V1.00\0\0", &out, &error), DataFileStatus::kNotDataFile);
}

// Damaged files: every cut inside the records, and counts or lengths that
// claim more than the file holds, fail cleanly without a huge allocation.
TEST(DataFileTest, DamagedFilesAreRefused) {
  const std::string good = EncodeDataFile({Triangle(), Triangle()});
  std::vector<CGisPolygon> out;
  std::string error;
  for (size_t n = 20; n < good.size(); ++n) {
    EXPECT_NE(DecodeDataFile(good.substr(0, n), &out, &error), DataFileStatus::kOk) << n;
  }
  // Count 3 with only one record after it.
  std::string three = EncodeDataFile({Triangle()});
  three[25] = 3;
  EXPECT_EQ(DecodeDataFile(three, &out, &error), DataFileStatus::kDamaged);
  // A polygon count of 2^32 - 1.
  std::string huge_count = good.substr(0, 25) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6);
  EXPECT_EQ(DecodeDataFile(huge_count, &out, &error), DataFileStatus::kDamaged);
  // A point count of 2^32 - 1 (offset 25 + 2 + name 2 + 20).
  std::string huge_points = good;
  huge_points.replace(49, 2, "\xFF\xFF");
  huge_points.insert(51, "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(DecodeDataFile(huge_points, &out, &error), DataFileStatus::kDamaged);
  // A name length of 2^32 - 1.
  std::string huge_name = good;
  huge_name.replace(27, 2, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7));
  EXPECT_EQ(DecodeDataFile(huge_name, &out, &error), DataFileStatus::kDamaged);
  EXPECT_TRUE(out.empty());
}

TEST(DataFileTest, WideCharacterNamesAreReadAsCp1252) {
  std::string bytes = EncodeDataFile({Triangle()});
  // Replace the name "A" (01 41) by the 16-bit form of "Pé€".
  bytes.replace(27, 2, std::string("\xFF\xFE\xFF\x03P\0\xE9\0\xAC\x20", 10));
  std::vector<CGisPolygon> out;
  std::string error;
  ASSERT_EQ(DecodeDataFile(bytes, &out, &error), DataFileStatus::kOk) << error;
  EXPECT_EQ(out[0].Name, "P\xE9\x80");
}

}  // namespace
}  // namespace tebin
