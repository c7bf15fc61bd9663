// Palette files and the colour substitution table.
#include <gtest/gtest.h>

#include "view/palette/color_substitution.h"
#include "view/palette/vpa_file.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

Palette Rainbow() {
  Palette p(256);
  for (int i = 0; i < 256; ++i)
    p[static_cast<size_t>(i)] =
        PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7), 0};
  return p;
}

std::string Read(const std::string& path) {
  std::string s;
  Env::Default()->ReadFileToString(path, &s);
  return s;
}

void Write(const std::string& path, const std::string& text) {
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(path, text));
}

TEST(VpaFileTest, AWrittenFileReadsBackToTheSame256Colours) {
  testing::TempDir dir;
  const std::string path = dir.File("colours.vpa");
  ASSERT_EQ(WritePaletteFile(Rainbow(), path), 1);
  Palette back;
  ASSERT_EQ(ReadPaletteFile(&back, path), 1);
  EXPECT_EQ(back, Rainbow());
}

TEST(VpaFileTest, TheFileHoldsEightEntriesALineWithDotsBetweenThem) {
  testing::TempDir dir;
  Palette p(256);
  const PaletteEntry first[8] = {{0, 0, 0, 0},     {128, 0, 0, 0}, {0, 128, 0, 0},   {128, 128, 0, 0},
                                 {0, 0, 128, 0},   {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0}};
  for (int i = 0; i < 8; ++i) p[static_cast<size_t>(i)] = first[i];
  ASSERT_EQ(WritePaletteFile(p, dir.File("a.vpa")), 1);
  const std::string text = Read(dir.File("a.vpa"));
  EXPECT_EQ(text.substr(0, 11), "[Palette]\r\n");
  EXPECT_NE(text.find("Colors = 0,0,0.128,0,0.0,128,0.128,128,0.0,0,128.128,0,128.0,128,128.192,192,192\r\n"),
            std::string::npos);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 33u);
}

TEST(VpaFileTest, DamagedFilesLeaveNoEntryUndefined) {
  testing::TempDir dir;
  const std::string good = "Colors = 1,2,3.4,5,6.7,8,9.10,11,12.13,14,15.16,17,18.19,20,21.22,23,24\n";
  struct Case {
    const char* name;
    std::string text;
    PaletteEntry entry0;  // after reading
    PaletteEntry entry7;
  } cases[] = {
      {"a first line far longer than any buffer", std::string(5000, 'x') + "\n" + good, {1, 2, 3, 0}, {22, 23, 24, 0}},
      {"a line cut after two entries", "[Palette]\nColors = 1,2,3.4,5,6\n", {1, 2, 3, 0}, {0, 0, 0, 0}},
      {"a line that is no colour line", "[Palette]\nNothing here\n" + good, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"numbers keep their low eight bits", "[Palette]\nColors=257,512,1000.0,0,0.0,0,0.0,0,0.0,0,0.0,0,0.0,0,0.9,9,9\n",
       {1, 0, 232, 0}, {9, 9, 9, 0}},
      {"only a title", "[Palette]", {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("damaged.vpa");
    Write(path, c.text);
    Palette p = Rainbow();
    ASSERT_EQ(ReadPaletteFile(&p, path), 1) << c.name;
    ASSERT_EQ(p.size(), 256u) << c.name;
    EXPECT_EQ(p[0], c.entry0) << c.name;
    EXPECT_EQ(p[7], c.entry7) << c.name;
    EXPECT_EQ(p[255], (PaletteEntry{0, 0, 0, 0})) << c.name;
  }
}

TEST(VpaFileTest, AMissingOrOversizedFileLeavesThePaletteAlone) {
  testing::TempDir dir;
  Palette p = Rainbow();
  EXPECT_EQ(ReadPaletteFile(&p, dir.File("missing.vpa")), 0);
  Write(dir.File("huge.vpa"), std::string(1 << 20, 'C'));
  EXPECT_EQ(ReadPaletteFile(&p, dir.File("huge.vpa")), 0);
  EXPECT_EQ(p, Rainbow());
}

TEST(ColorSubstitutionTest, StartsAsTheIdentityAndPairsReplaceOnlyTheirSource) {
  ColorSubstitution s;
  for (int i = 0; i < 256; ++i) ASSERT_EQ(s.table()[static_cast<size_t>(i)], i);
  EXPECT_FALSE(s.Pick(10));
  EXPECT_EQ(s.pending_source(), 10);
  EXPECT_TRUE(s.Pick(200));
  EXPECT_EQ(s.pending_source(), -1);
  EXPECT_EQ(s.pair_count(), 1);
  EXPECT_EQ(s.table()[10], 200);
  EXPECT_EQ(s.table()[200], 200);
  EXPECT_EQ(s.table()[11], 11);
  EXPECT_FALSE(s.Pick(300));  // no such index: nothing picked
  EXPECT_EQ(s.last_picked(), 200);
}

TEST(ColorSubstitutionTest, SixPairsFillTheFirstColumnOfA190PixelFrame) {
  int x = 0, y = 0;
  ColorSubstitution::SwatchPosition(5, 190, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 5 * 30 + 10);
  ColorSubstitution::SwatchPosition(6, 190, &x, &y);
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 10);
}

}  // namespace
}  // namespace tebin
