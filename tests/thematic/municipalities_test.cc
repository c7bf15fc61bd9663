#include "thematic/engine/municipalities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "thematic/engine/analysis.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

// The copy the build makes the sample project from.
const std::string kBoundaries =
    std::string(TEBIN_SOURCE_DIR) + "/tools/make_sample_thematic/liechtenstein-municipalities.csv";
const std::string kUpdateFile = std::string(TEBIN_SOURCE_DIR) + "/samples/liechtenstein/liechtenstein.upd";

std::string ReadAll(const std::string& path) {
  std::string text;
  EXPECT_TRUE(Env::Default()->ReadFileToString(path, &text)) << path;
  return text;
}

class MunicipalitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ReadMunicipalities(ReadAll(kBoundaries), &municipalities_, &error)) << error;
    BuildMunicipalityProject(municipalities_, &project_);
  }

  const CGisPolygon& Polygon(const std::string& name) {
    const int i = project_.FindPolygon(name);
    EXPECT_GE(i, 0) << name;
    return project_.Polygons[static_cast<size_t>(std::max(i, 0))];
  }

  testing::RecordingHooks hooks_;
  std::vector<Municipality> municipalities_;
  CGisProject project_;
};

TEST(RingAreaTest, OneDegreeSquareAtTheEquatorAndEitherWinding) {
  const int32_t d = kGeoUnitsPerDegree;
  const std::vector<GeoPoint> ccw = {{0, 0}, {d, 0}, {d, d}, {0, d}};
  const std::vector<GeoPoint> cw = {{0, 0}, {0, d}, {d, d}, {d, 0}};
  EXPECT_NEAR(RingAreaKm2(ccw), 12363.7, 1.0);
  EXPECT_DOUBLE_EQ(RingAreaKm2(ccw), RingAreaKm2(cw));
  EXPECT_EQ(RingAreaKm2({}), 0);
}

TEST_F(MunicipalitiesTest, ElevenMunicipalitiesWithTheirPartsAsRings) {
  ASSERT_EQ(project_.Polygons.size(), 11u);
  EXPECT_TRUE(project_.IsOpen && project_.IsShown);
  const CGisPolygon& vaduz = Polygon("Vaduz");
  EXPECT_EQ(SplitRings(vaduz.Points).size(), 7u);
  EXPECT_EQ(vaduz.Kind, kUserPolygon);
  EXPECT_EQ(vaduz.GetValue(0), "5229");
  EXPECT_EQ(SplitRings(Polygon("Mauren").Points).size(), 1u);
}

// The program's area of each municipality, its enclaved neighbours taken
// out, agrees with the area the file states within 1%.
TEST_F(MunicipalitiesTest, AreasAgreeWithTheStatedOnes) {
  for (size_t i = 0; i < municipalities_.size(); ++i) {
    const double area = PolygonAreaKm2(project_, static_cast<int>(i));
    const double stated = municipalities_[i].stated_area_km2;
    EXPECT_NEAR(area, stated, stated * 0.01) << municipalities_[i].name;
    EXPECT_NEAR(std::stod(project_.Polygons[i].GetValue(kMunicipalityArea - 1)), area, 0.001);
  }
}

// Every town of the network's update file lies in the polygon of its own
// municipality, and picking there finds that polygon.
TEST_F(MunicipalitiesTest, EveryTownCentreLiesInItsOwnMunicipality) {
  std::istringstream lines(ReadAll(kUpdateFile));
  std::string line;
  int towns = 0;
  const GeoRect everywhere{-1000000000, 1000000000, 1000000000, -1000000000};
  while (std::getline(lines, line)) {
    if (line.rfind("TOWN,ADD,", 0) != 0) continue;
    // "TOWN,ADD,1,<name>,2,<lon>,3,<lat>,..."
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    ASSERT_GE(fields.size(), 8u);
    const std::string& name = fields[3];
    const GeoPoint at{std::stoi(fields[5]), std::stoi(fields[7])};
    const int hit = project_.HitTest(at.lon, at.lat, everywhere);
    ASSERT_GE(hit, 0) << name;
    EXPECT_EQ(project_.Polygons[static_cast<size_t>(hit)].Name, name);
    ++towns;
  }
  EXPECT_EQ(towns, 11);
}

TEST_F(MunicipalitiesTest, DensityStepsPerMunicipality) {
  const std::map<std::string, int> expected = {
      {"Planken", 0}, {"Triesenberg", 0}, {"Triesen", 1},      {"Schaan", 2}, {"Balzers", 2}, {"Gamprin", 2},
      {"Ruggell", 2}, {"Schellenberg", 2}, {"Vaduz", 3}, {"Eschen", 4},  {"Mauren", 5}};
  ASSERT_TRUE(project_.ProgressiveLayer.IsUsed());
  EXPECT_EQ(project_.AnalysisKinds, std::vector<int32_t>{kProgressiveAnalysis});
  EXPECT_EQ(project_.ProgressiveLayer.Attribute, kMunicipalityDensity);
  for (const auto& [name, step] : expected) {
    const auto density = ParseAttributeValue(Polygon(name).GetValue(kMunicipalityDensity - 1));
    ASSERT_TRUE(density) << name;
    EXPECT_EQ(ProgressiveStep(project_.ProgressiveLayer, *density), step) << name << " " << *density;
  }
  EXPECT_EQ(project_.ProgressiveLayer.Colors.front(), MakeRgb(255, 255, 0));
  EXPECT_EQ(project_.ProgressiveLayer.Colors.back(), MakeRgb(255, 0, 0));
}

// The saved project opens again as built: rings, values and the analysis.
TEST_F(MunicipalitiesTest, SavedProjectOpensAgainWithItsAnalysis) {
  testing::TempDir dir;
  const std::string path = dir.path() + "comuni.tgd";
  ASSERT_EQ(project_.Save(path), kGisOk);
  CGisProject reopened;
  ASSERT_EQ(reopened.OpenConfirmed(path), kGisOk);
  EXPECT_EQ(reopened.Polygons, project_.Polygons);
  EXPECT_EQ(reopened.AttributeNames, project_.AttributeNames);
  EXPECT_EQ(reopened.ProgressiveLayer, project_.ProgressiveLayer);
  EXPECT_EQ(reopened.AnalysisKinds, project_.AnalysisKinds);
  EXPECT_TRUE(reopened.IsShown);
}

TEST(ReadMunicipalitiesTest, BadFilesAreRefusedWithTheirLine) {
  const std::string header = "municipality,population,area_km2,ring,vertex,lon,lat\n";
  const std::string a = "A,10,1.5,0,0,0,0\nA,10,1.5,0,1,10,0\nA,10,1.5,0,2,10,10\n";
  const struct {
    const char* what;
    std::string body;
    const char* error;
  } cases[] = {
      {"no rows", "", "no municipality"},
      {"vertex skipped", "A,10,1.5,0,0,0,0\nA,10,1.5,0,2,10,0\n", "line 3"},
      {"ring of two", "A,10,1.5,0,0,0,0\nA,10,1.5,0,1,10,0\n", "line 3"},
      {"ring of two before the next", "A,10,1.5,0,0,0,0\nA,10,1.5,0,1,10,0\nA,10,1.5,1,0,5,5\n", "line 4"},
      {"parts apart", a + "B,5,1,0,0,0,0\nB,5,1,0,1,1,0\nB,5,1,0,2,1,1\n" + a, "line 8"},
      {"separator as vertex", "A,10,1.5,0,0,-2147483648,-2147483648\n", "line 2"},
      {"population not whole", "A,1.5,1.5,0,0,0,0\n", "line 2"},
      {"starts at ring 1", "A,10,1.5,1,0,0,0\n", "line 2"},
  };
  for (const auto& c : cases) {
    std::vector<Municipality> out;
    std::string error;
    EXPECT_FALSE(ReadMunicipalities(header + c.body, &out, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
  std::vector<Municipality> out;
  std::string error;
  ASSERT_TRUE(ReadMunicipalities(header + a, &out, &error)) << error;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].population, 10u);
  EXPECT_EQ(out[0].rings, (std::vector<std::vector<GeoPoint>>{{{0, 0}, {10, 0}, {10, 10}}}));
}

}  // namespace
}  // namespace tebin
