#include <gtest/gtest.h>

#include "thematic/engine/gis_project.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

using ::tebin::testing::ReadFile;
using ::tebin::testing::TempDir;
using ::tebin::testing::WriteFile;

class SettingsFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("proj.tgp"); }
  std::string Text() const { return ReadFile(Path()); }
  TempDir dir_;
};

TEST_F(SettingsFileTest, WritesEveryKeyInOrder) {
  CGisProject p;
  p.AttributeNames = {"Popolazione", "Altezza"};
  p.ProgressiveLayer.Assign(p.ProgressiveDefaults);
  p.ProgressiveLayer.Attribute = 1;
  p.AnalysisKinds = {kProgressiveAnalysis};
  ASSERT_TRUE(p.WriteSettings("GIS", Path()));
  EXPECT_EQ(Text(),
            "[GIS]\r\n"
            "ShowTownPoly=1\r\nShowUserPoly=1\r\nShowBackground=1\r\nShowBoundary=1\r\nShowText=0\r\n"
            "ShowCenter=0\r\nUseDefault=0\r\nDefBackground=255,255,0\r\nDefBoundary=0,0,0\r\n"
            "BoundaryWidth=2\r\nFontColor=0,0,0\r\nDefFont=16,0,0,0,400,0,0,0,0,0,0,0,0,Arial\r\n"
            "ProgColAttribute=1\r\nProgColStartVal=0.000000\r\nProgColEndVal=1000.000000\r\n"
            "ProgColSteps=2\r\nProgColColor1=255,255,0\r\nProgColColor2=255,0,0\r\nProgColModifyPoly=0\r\n"
            "DotsAttribute=1\r\nDotsValue=10.000000\r\nDotsWidth=4\r\nDotsColor=0,0,0\r\n"
            "CirclesAttribute=1\r\nCirclesValue=10.000000\r\nCirclesBackground=255,0,0\r\n"
            "CirclesBoundary=255,0,0\r\nExcelFirstAttrib=1\r\nExcelDataOrder=0\r\nAttribSize=2\r\n"
            "AttribName1=Popolazione\r\nAttribName2=Altezza\r\nAnalysisSize=1\r\nAnalysis1=1,1\r\n");
}

TEST_F(SettingsFileTest, RoundTripsSettingsAndAnalyses) {
  CGisProject a;
  a.ShowTownPoly = 0;
  a.ShowText = 1;
  a.UseDefault = 1;
  a.DefBackground = MakeRgb(10, 20, 30);
  a.BoundaryWidth = 7;
  a.DefFont.face_name = "Times New Roman";
  a.DefFont.height = -13;
  a.DefFont.italic = 1;
  a.ProgressiveDefaults.StartValue = -2.5;
  a.ProgressiveDefaults.EndValue = 1e6;
  a.ProgressiveDefaults.Steps = 3;
  a.ProgressiveDefaults.Colors = {MakeRgb(1, 1, 1), MakeRgb(2, 2, 2), MakeRgb(3, 3, 3)};
  a.DotsDefaults.Value = 2.5;
  a.DotsDefaults.Width = 6;
  a.ExcelDataOrder = 0;
  a.AttributeNames = {"Uno", "Due", "Tre"};
  // Three dots layers: only the first one's attribute is stored.
  a.DotsLayers = {DotsAnalysis{2}, DotsAnalysis{4}, DotsAnalysis{5}};
  a.CirclesLayers = {CirclesAnalysis{3}};
  a.AnalysisKinds = {kDotsAnalysis, kCirclesAnalysis};
  ASSERT_TRUE(a.WriteSettings("GIS", Path()));

  CGisProject b;
  b.ReadSettings("GIS", Path());
  EXPECT_EQ(b.ShowTownPoly, 0);
  EXPECT_EQ(b.ShowText, 1);
  EXPECT_EQ(b.UseDefault, 1);
  EXPECT_EQ(b.DefBackground, MakeRgb(10, 20, 30));
  EXPECT_EQ(b.BoundaryWidth, 7);
  EXPECT_EQ(b.DefFont, a.DefFont);
  EXPECT_EQ(b.ProgressiveDefaults, a.ProgressiveDefaults);
  EXPECT_EQ(b.ExcelDataOrder, 0);
  EXPECT_EQ(b.AttributeNames, a.AttributeNames);
  EXPECT_EQ(b.AnalysisKinds, a.AnalysisKinds);
  ASSERT_EQ(b.DotsLayers.size(), 1u);
  EXPECT_EQ(b.DotsLayers[0].Attribute, 2);
  EXPECT_EQ(b.DotsLayers[0].Value, 2.5);  // made from the stored defaults
  ASSERT_EQ(b.CirclesLayers.size(), 1u);
  EXPECT_EQ(b.CirclesLayers[0].Attribute, 3);
  EXPECT_FALSE(b.ProgressiveLayer.IsUsed());
}

TEST_F(SettingsFileTest, MissingFileGivesTheReaderDefaults) {
  CGisProject p;
  p.ShowText = 1;
  p.AttributeNames = {"x"};
  p.ReadSettings("GIS", dir_.File("none.tgp"));
  EXPECT_EQ(p.ShowTownPoly, 0);
  EXPECT_EQ(p.UseDefault, 0);
  EXPECT_EQ(p.ShowText, 0);
  EXPECT_EQ(p.ExcelDataOrder, 1);
  EXPECT_EQ(p.AttributeNames, std::vector<std::string>{"x"});  // no AttribSize: untouched
  EXPECT_TRUE(p.AnalysisKinds.empty());
}

TEST_F(SettingsFileTest, EmptyValuesAndBadTextsLeaveFieldsAlone) {
  WriteFile(Path(),
            "[GIS]\r\nShowTownPoly=\r\nDefBackground=12,x\r\nBoundaryWidth=258\r\nProgColSteps=4\r\n"
            "ProgColColor1=1,2,3\r\nProgColColor2=4,5,6\r\nDotsValue=abc\r\nDefFont=1,2,3\r\n"
            "AttribSize=2\r\nAttribName2=B\r\nAnalysisSize=4\r\nAnalysis1=2,7\r\nAnalysis2=2,9\r\n"
            "Analysis3=9,1\r\nAnalysis4=oops\r\n");
  CGisProject p;
  p.ShowTownPoly = 1;
  const ThematicFont font = p.DefFont;
  p.ReadSettings("GIS", Path());
  EXPECT_EQ(p.ShowTownPoly, 1);
  EXPECT_EQ(p.DefBackground, MakeRgb(255, 255, 0));
  EXPECT_EQ(p.BoundaryWidth, 2);  // 258 keeps its low 8 bits
  EXPECT_EQ(p.ProgressiveDefaults.Colors,
            (std::vector<ColorRef>{MakeRgb(1, 2, 3), MakeRgb(4, 5, 6), 0, 0}));
  EXPECT_EQ(p.DotsDefaults.Value, 10);
  EXPECT_EQ(p.DefFont, font);
  EXPECT_EQ(p.AttributeNames, (std::vector<std::string>{"", "B"}));
  EXPECT_EQ(p.AnalysisKinds, std::vector<int32_t>{kDotsAnalysis});
  ASSERT_EQ(p.DotsLayers.size(), 1u);
  EXPECT_EQ(p.DotsLayers[0].Attribute, 7);
}

// Attribute numbers start at 1: a first import attribute of 0, negative or
// past 16 bits is refused and the one held stays, so an import never writes
// before the first value.
TEST_F(SettingsFileTest, FirstImportAttributeOutOfRangeIsRefused) {
  const struct {
    const char* text;
    uint16_t expected;
  } cases[] = {{"0", 4}, {"-1", 4}, {"65536", 4}, {"x", 4}, {"1", 1}, {"7", 7}, {"65535", 65535}};
  for (const auto& c : cases) {
    WriteFile(Path(), std::string("[GIS]\r\nExcelFirstAttrib=") + c.text + "\r\n");
    CGisProject p;
    p.ExcelFirstAttrib = 4;
    p.ReadSettings("GIS", Path());
    EXPECT_EQ(p.ExcelFirstAttrib, c.expected) << c.text;
  }
}

TEST_F(SettingsFileTest, FontWithoutFaceNameIsNotTakenBack) {
  CGisProject a;
  a.DefFont.face_name = "";
  ASSERT_TRUE(a.WriteSettings("GIS", Path()));
  EXPECT_NE(Text().find("DefFont=16,0,0,0,400,0,0,0,0,0,0,0,0,\r\n"), std::string::npos);
  CGisProject b;
  b.DefFont.face_name = "Courier";
  b.ReadSettings("GIS", Path());
  EXPECT_EQ(b.DefFont.face_name, "Courier");
}

TEST_F(SettingsFileTest, ShorterNameListLeavesOldKeysUnread) {
  CGisProject a;
  a.AttributeNames = {"1", "2", "3", "4", "5"};
  ASSERT_TRUE(a.WriteSettings("GIS", Path()));
  a.AttributeNames.resize(3);
  ASSERT_TRUE(a.WriteSettings("GIS", Path()));
  EXPECT_NE(Text().find("AttribName5=5"), std::string::npos);
  CGisProject b;
  b.ReadSettings("GIS", Path());
  EXPECT_EQ(b.AttributeNames.size(), 3u);
}

TEST_F(SettingsFileTest, LongFaceNameIsCutTo31Characters) {
  CGisProject a;
  a.DefFont.face_name = std::string(40, 'f');
  ASSERT_TRUE(a.WriteSettings("GIS", Path()));
  CGisProject b;
  b.ReadSettings("GIS", Path());
  EXPECT_EQ(b.DefFont.face_name, std::string(31, 'f'));
}

}  // namespace
}  // namespace tebin
