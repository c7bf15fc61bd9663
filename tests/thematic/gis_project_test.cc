#include "thematic/engine/gis_project.h"

#include <gtest/gtest.h>

#include "thematic/engine/data_file.h"
#include "thematic/engine/polygon.h"
#include "tests/thematic/fake_towns.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

using ::tebin::testing::ReadFile;
using ::tebin::testing::RecordingHooks;
using ::tebin::testing::TempDir;
using ::tebin::testing::WriteFile;

TEST(GisPolygonTest, ValuesRectCentreAndOffset) {
  CGisPolygon p({{-10, 4}, {30, 8}, NoPoint, {0, -6}}, "p");
  p.Values = {"1", "2"};
  EXPECT_EQ(p.GetValue(0), "1");
  EXPECT_EQ(p.GetValue(1), "2");
  EXPECT_EQ(p.GetValue(2), "");
  EXPECT_EQ(p.GetValue(-1), "");  // attribute 0 has no values
  EXPECT_EQ(p.GetBoundingRect(), (GeoRect{-10, 8, 30, -6}));
  EXPECT_EQ(p.GetCentre(), (GeoPoint{10, 1}));
  p.Offset(5, -1);
  EXPECT_EQ(p.Points[0], (GeoPoint{-5, 3}));
  EXPECT_TRUE(IsNoPoint(p.Points[2]));  // separators stay
  EXPECT_TRUE(CGisPolygon().GetBoundingRect().IsEmpty());
  const CGisPolygon extreme({{2147483647, 2147483647}, {2147483645, 2147483645}}, "");
  EXPECT_EQ(extreme.GetCentre(), (GeoPoint{2147483646, 2147483646}));
}

// A polygon of several parts has its name and circle in its largest part,
// not at the middle of all of them (which can lie in a neighbour between
// them); one of a single part keeps the middle of its rectangle where that
// lies inside it.
TEST(GisPolygonTest, ThePartCentreLiesInTheLargestPart) {
  const std::vector<GeoPoint> small{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<GeoPoint> large{{100, 0}, {160, 0}, {160, 60}, {100, 60}};
  // A "C" open to the east: the middle of its rectangle is outside it.
  const std::vector<GeoPoint> hooked{{100, 0}, {200, 0}, {200, 20}, {120, 20}, {120, 80},
                                     {200, 80}, {200, 100}, {100, 100}};
  auto joined = [](std::initializer_list<std::vector<GeoPoint>> rings) {
    std::vector<GeoPoint> points;
    for (const auto& ring : rings) {
      if (!points.empty()) points.push_back(NoPoint);
      points.insert(points.end(), ring.begin(), ring.end());
    }
    return points;
  };
  EXPECT_EQ(CGisPolygon(joined({small, large}), "").GetPartCentre(), (GeoPoint{130, 30}));
  EXPECT_EQ(CGisPolygon(joined({large, small}), "").GetPartCentre(), (GeoPoint{130, 30}));
  const GeoPoint in_hook = CGisPolygon(joined({small, hooked}), "").GetPartCentre();
  CPolygon hook;
  hook.SetPoints(hooked);
  EXPECT_TRUE(hook.Contains(in_hook.lon, in_hook.lat)) << in_hook.lon << "," << in_hook.lat;
  // One part: the middle of its rectangle where that lies in it, else inside.
  EXPECT_EQ(CGisPolygon(large, "").GetPartCentre(), (GeoPoint{130, 30}));
  const GeoPoint in_one = CGisPolygon(hooked, "").GetPartCentre();
  EXPECT_TRUE(hook.Contains(in_one.lon, in_one.lat)) << in_one.lon << "," << in_one.lat;
  EXPECT_EQ(CGisPolygon().GetPartCentre(), GeoPoint{});

  CGisProject project;
  project.Polygons.emplace_back(joined({small, large}), "two parts");
  EXPECT_EQ(project.GetCentre(0), (GeoPoint{130, 30}));
  // The handle that moves a polygon stays at the middle of its rectangle.
  EXPECT_EQ(project.Polygons[0].GetCentre(), (GeoPoint{80, 30}));
}

class GisProjectTest : public ::testing::Test {
 protected:
  GisProjectTest() {
    towns_.AddTown(1, Town("Alfa", 1200, 15, 1, {5, 5}), Square(0, 0, 10));
    towns_.AddTown(2, Town("Beta", 300, -2, 3, {25, 5}), Square(20, 0, 10));
    towns_.AddTown(3, Town("Senza bordo", 10, 0, 2, {0, 0}), {});
    towns_.AddTown(401, Town("Fissa", 77, 8, 9, {50, 50}), Square(45, 45, 10));
    project_.Attach(&towns_);
  }
  // The index of the polygon of town `id`.
  int TownIndex(int32_t id) const {
    for (size_t i = 0; i < project_.Polygons.size(); ++i)
      if (project_.Polygons[i].TownId == id) return static_cast<int>(i);
    return -1;
  }

  RecordingHooks hooks_;
  FakeTowns towns_;
  CGisProject project_;
  TempDir dir_;
};

TEST_F(GisProjectTest, NewProjectHasTownPolygonsThenTheNineFixedOnes) {
  ASSERT_TRUE(project_.New());
  EXPECT_TRUE(project_.IsOpen && project_.IsShown && project_.IsModified);
  EXPECT_EQ(project_.AttributeNames, (std::vector<std::string>{"Popolazione", "Altezza"}));
  // Towns 1 and 2 have borders; 3 has none; 401 is one of the fixed nine.
  ASSERT_EQ(project_.Polygons.size(), 2u + 9u);
  EXPECT_EQ(project_.Polygons[0].Name, "Alfa");
  EXPECT_EQ(project_.Polygons[0].Values, (std::vector<std::string>{"1200", "15"}));
  EXPECT_EQ(project_.Polygons[0].Priority, 4);
  EXPECT_EQ(project_.Polygons[1].Values, (std::vector<std::string>{"300", "-2"}));
  EXPECT_EQ(project_.Polygons[1].Priority, 1);
  EXPECT_EQ(project_.Polygons[0].BackColor, project_.DefBackground);
  EXPECT_EQ(project_.Polygons[0].LineWidth, project_.BoundaryWidth);
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(project_.Polygons[2 + k].TownId, static_cast<int32_t>(kFixedTownPolygons[k]));
    EXPECT_EQ(project_.Polygons[2 + k].Kind, kTownPolygon);
  }
  EXPECT_EQ(project_.Polygons[3].Name, "Fissa");
  EXPECT_EQ(project_.Polygons[3].Priority, 2);
  EXPECT_EQ(project_.Polygons[2].Name, "");  // town 55 does not exist
}

TEST_F(GisProjectTest, NewProjectWithoutTownsStillHasTheNineFixedOnes) {
  CGisProject p;
  ASSERT_TRUE(p.New());
  ASSERT_EQ(p.Polygons.size(), 9u);
  EXPECT_TRUE(p.GetPoints(0).empty());
  EXPECT_EQ(p.HitTest(0, 0, GeoRect{-100, 100, 100, -100}), -1);
}

TEST_F(GisProjectTest, NewOverAnOpenProjectAsksFirst) {
  ASSERT_TRUE(project_.New());
  project_.AddPolygon(Square(100, 100, 5), "mio");
  hooks_.QueueAnswer(IDNO);
  EXPECT_FALSE(project_.New());
  EXPECT_EQ(project_.FindPolygon("MIO"), 11);
  hooks_.QueueAnswer(IDYES);
  EXPECT_TRUE(project_.New());
  EXPECT_EQ(project_.FindPolygon("mio"), -1);
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  EXPECT_EQ(hooks_.boxes()[0].text, "Chiudere il progetto GIS corrente?");
}

TEST_F(GisProjectTest, TownOutlineComesFromTheBoundaryChain) {
  project_.New();
  EXPECT_EQ(project_.GetPoints(TownIndex(2)), Square(20, 0, 10));
  EXPECT_EQ(project_.GetCentre(TownIndex(2)), (GeoPoint{25, 5}));
  EXPECT_EQ(project_.GetRect(TownIndex(2)), (GeoRect{20, 10, 30, 0}));
}

TEST_F(GisProjectTest, LoopingBorderChainEnds) {
  towns_.MakeLoop(1);
  project_.New();
  EXPECT_EQ(project_.GetPoints(TownIndex(1)), Square(0, 0, 10));
}

TEST_F(GisProjectTest, HitTestPicksTheTopmostShownPolygon) {
  project_.New();
  const GeoRect all{-1000, 1000, 1000, -1000};
  EXPECT_EQ(project_.HitTest(5, 5, all), TownIndex(1));
  // A user polygon over town 1 is found first (it is later in the list).
  std::vector<GeoPoint> two_rings = Square(2, 2, 4);
  two_rings.push_back(NoPoint);
  for (const GeoPoint& p : Square(200, 200, 10)) two_rings.push_back(p);
  project_.AddPolygon(two_rings, "due");
  const int user = static_cast<int>(project_.Polygons.size()) - 1;
  EXPECT_EQ(project_.HitTest(3, 3, all), user);
  EXPECT_EQ(project_.HitTest(205, 205, all), user);  // second ring
  EXPECT_EQ(project_.HitTest(8, 8, all), TownIndex(1));
  // Town polygons outside the visible rectangle are skipped.
  EXPECT_EQ(project_.HitTest(25, 5, GeoRect{-5, 15, 15, -5}), -1);
  // Switched-off kinds are not picked, whatever UseDefault says.
  project_.ShowTownPoly = 0;
  project_.UseDefault = 0;
  EXPECT_EQ(project_.HitTest(8, 8, all), -1);
  project_.ShowUserPoly = 0;
  EXPECT_EQ(project_.HitTest(3, 3, all), -1);
}

TEST_F(GisProjectTest, DeletingTheSelectionKeepsTownPolygons) {
  project_.New();
  project_.AddPolygon(Square(100, 100, 5), "u1");
  project_.AddPolygon(Square(200, 200, 5), "u2");
  project_.AddPolygon(Square(300, 300, 5), "u3");
  const int town = TownIndex(2);
  project_.Selection = {11, town, 13};
  std::vector<GeoRect> invalidated;
  project_.IsModified = 0;
  project_.DeleteSelection([&](const GeoRect& r) { invalidated.push_back(r); });
  ASSERT_EQ(project_.Selection, std::vector<int32_t>{town});
  EXPECT_EQ(project_.Polygons[static_cast<size_t>(town)].Name, "Beta");
  EXPECT_EQ(project_.FindPolygon("u1"), -1);
  EXPECT_EQ(project_.FindPolygon("u3"), -1);
  EXPECT_EQ(project_.FindPolygon("u2"), 11);
  ASSERT_EQ(invalidated.size(), 2u);
  EXPECT_EQ(invalidated[0], (GeoRect{300, 305, 305, 300}));  // greatest index first
  EXPECT_TRUE(project_.IsModified);
}

// A data file may hold user polygons before town polygons, and a Ctrl-click
// selects a polygon twice: after the deletions every entry still names the
// polygon it named, and nothing else is deleted.
TEST_F(GisProjectTest, SelectionStaysValidWhatEverTheFileOrder) {
  project_.Polygons = {CGisPolygon(Square(0, 0, 5), "u0"), CGisPolygon(kTownPolygon, 2, "Beta"),
                       CGisPolygon(Square(10, 10, 5), "u2"), CGisPolygon(kTownPolygon, 1, "Alfa"),
                       CGisPolygon(Square(20, 20, 5), "u4")};
  project_.Selection = {3, 0, 2, 0, 1};
  project_.DeleteSelection();
  ASSERT_EQ(project_.Polygons.size(), 3u);
  EXPECT_EQ(project_.Polygons[0].Name, "Beta");
  EXPECT_EQ(project_.Polygons[1].Name, "Alfa");
  EXPECT_EQ(project_.Polygons[2].Name, "u4");
  ASSERT_EQ(project_.Selection.size(), 2u);
  for (int32_t k : project_.Selection) ASSERT_LT(static_cast<size_t>(k), project_.Polygons.size());
  EXPECT_EQ(project_.Polygons[static_cast<size_t>(project_.Selection[0])].Name, "Alfa");
  EXPECT_EQ(project_.Polygons[static_cast<size_t>(project_.Selection[1])].Name, "Beta");
}

TEST_F(GisProjectTest, ApplyingProgressiveColoursPaintsPolygonsAndDropsTheLayer) {
  project_.New();
  project_.Polygons[0].Values = {"2500"};
  project_.Polygons[1].Values = {"-5"};
  project_.Polygons[2].Values = {};           // missing: counts as 0
  project_.Polygons[3].Values = {"n.d."};     // unreadable: counts as 0
  CGisProject::Analyses a = project_.GetAnalyses();
  a.progressive_defaults.ModifyPoly = 1;
  a.progressive_layer = a.progressive_defaults;
  a.progressive_layer.Attribute = 1;
  a.kinds = {kDotsAnalysis, kProgressiveAnalysis};
  project_.UseDefault = 1;
  project_.SetAnalyses(a);
  EXPECT_EQ(project_.Polygons[0].BackColor, MakeRgb(255, 0, 0));
  EXPECT_EQ(project_.Polygons[1].BackColor, MakeRgb(255, 255, 0));
  EXPECT_EQ(project_.Polygons[2].BackColor, MakeRgb(255, 255, 0));
  EXPECT_EQ(project_.Polygons[3].BackColor, MakeRgb(255, 255, 0));
  EXPECT_FALSE(project_.ProgressiveLayer.IsUsed());
  EXPECT_EQ(project_.AnalysisKinds, std::vector<int32_t>{kDotsAnalysis});
  EXPECT_EQ(project_.UseDefault, 0);
}

TEST_F(GisProjectTest, DefaultsDialogsUpdateTheLayersInUse) {
  project_.New();
  project_.ProgressiveLayer = project_.ProgressiveDefaults;
  project_.ProgressiveLayer.Attribute = 2;
  project_.DotsLayers = {DotsAnalysis{2}};
  ProgressiveAnalysis p = project_.ProgressiveDefaults;
  p.Steps = 1;
  p.Colors = {MakeRgb(0, 0, 255)};
  p.Attribute = 5;
  project_.SetProgressiveDefaults(p);
  EXPECT_EQ(project_.ProgressiveLayer.Attribute, 2);
  EXPECT_EQ(project_.ProgressiveLayer.Colors, p.Colors);
  DotsAnalysis d;
  d.Attribute = 9;
  d.Value = 3;
  project_.SetDotsDefaults(d);
  EXPECT_EQ(project_.DotsLayers[0].Attribute, 2);
  EXPECT_EQ(project_.DotsLayers[0].Value, 3);
}

TEST_F(GisProjectTest, PolygonDataKeepsHighFlagBitsAndOffersToDropCommonSettings) {
  project_.New();
  project_.Polygons[0].Flags = 0xA3;
  PolygonData d = project_.GetPolygonData(0);
  d.ShowName = true;
  d.Fill = false;
  d.Name = "Nuovo";
  project_.UseDefault = 1;
  hooks_.QueueAnswer(IDYES);
  project_.SetPolygonData(0, d, true);
  EXPECT_EQ(project_.Polygons[0].Flags, 0xA6);
  EXPECT_EQ(project_.Polygons[0].Name, "Nuovo");
  EXPECT_EQ(project_.UseDefault, 0);
  EXPECT_EQ(hooks_.boxes().size(), 1u);
}

TEST_F(GisProjectTest, OptionsRoundTripAndRefreshTheViews) {
  int refreshed = 0;
  project_.refresh_views = [&] { ++refreshed; };
  DisplayOptions o = project_.GetOptions();
  o.ShowCenter = 1;
  o.AttributeNames = {"A", "B", "C"};
  o.DefFont.face_name = "Courier";
  o.ArchiveFolder = "/tmp/gis";
  project_.SetOptions(o);
  EXPECT_EQ(project_.ShowCenter, 1);
  EXPECT_EQ(project_.AttributeNames.size(), 3u);
  EXPECT_EQ(project_.GetArchiveFolder(), "/tmp/gis");
  EXPECT_EQ(project_.GetOptions().DefFont.face_name, "Courier");
  EXPECT_TRUE(project_.IsModified);
  EXPECT_EQ(refreshed, 1);
}

TEST_F(GisProjectTest, ClosingKeepsTheDisplaySettings) {
  project_.New();
  project_.DefBackground = MakeRgb(1, 2, 3);
  project_.ShowText = 1;
  hooks_.QueueAnswer(IDYES);
  ASSERT_TRUE(project_.Close());
  EXPECT_FALSE(project_.IsOpen);
  EXPECT_TRUE(project_.Polygons.empty());
  project_.New();
  EXPECT_EQ(project_.Polygons[0].BackColor, MakeRgb(1, 2, 3));
  EXPECT_EQ(project_.ShowText, 1);
}

TEST_F(GisProjectTest, SaveAndOpenRoundTripTheProject) {
  project_.New();
  project_.AddPolygon(Square(100, 100, 5), "utente");
  project_.DotsLayers = {DotsAnalysis{1}};
  project_.AnalysisKinds = {kDotsAnalysis};
  const std::string path = dir_.File("prova.tgd");
  ASSERT_EQ(project_.Save(path), kGisOk);
  EXPECT_FALSE(project_.IsModified);
  EXPECT_EQ(project_.ProjectPath, dir_.File("prova"));
  EXPECT_EQ(ReadFile(path), EncodeDataFile(project_.Polygons));

  CGisProject other;
  other.Attach(&towns_);
  ASSERT_EQ(other.Open(path), kGisOk);
  EXPECT_TRUE(other.IsOpen && other.IsShown);
  EXPECT_FALSE(other.IsModified);
  EXPECT_EQ(other.Polygons, project_.Polygons);
  EXPECT_EQ(other.AnalysisKinds, project_.AnalysisKinds);
  EXPECT_EQ(other.AttributeNames, project_.AttributeNames);
  EXPECT_TRUE(hooks_.boxes().empty());
}

TEST_F(GisProjectTest, OpeningAFileThatIsNotADataFileLeavesTheProject) {
  project_.New();
  const std::string path = dir_.File("altro.tgd");
  WriteFile(path, "Qualcosa di diverso dal file atteso");
  hooks_.QueueAnswer(IDYES);
  EXPECT_EQ(project_.Open(path), kGisNotDataFile);
  EXPECT_TRUE(project_.IsOpen);
  EXPECT_EQ(project_.Polygons.size(), 11u);
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  EXPECT_EQ(hooks_.boxes()[1].text, "Il file selezionato non \xE8 un file di dati GIS\n" + path);
  EXPECT_EQ(hooks_.boxes()[1].flags & MB_ICONMASK, static_cast<uint32_t>(MB_ICONSTOP));
}

TEST_F(GisProjectTest, OpeningADamagedOrMissingFileReportsAReadError) {
  project_.New();
  std::string bytes = EncodeDataFile({CGisPolygon(Square(0, 0, 1), "a")});
  bytes[25] = 3;  // three polygons announced, one present
  const std::string path = dir_.File("rotto.tgd");
  WriteFile(path, bytes);
  hooks_.QueueAnswer(IDYES);
  EXPECT_EQ(project_.Open(path), kGisReadError);
  EXPECT_FALSE(project_.IsOpen);
  EXPECT_TRUE(project_.Polygons.empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Errore di lettura su disco!\n" + path);
  EXPECT_EQ(project_.Open(dir_.File("manca.tgd")), kGisReadError);
  EXPECT_EQ(hooks_.boxes().back().text, "Errore di lettura su disco!\n" + dir_.File("manca.tgd"));
}

TEST_F(GisProjectTest, FailedSaveReportsAndKeepsTheOldFile) {
  project_.New();
  const std::string path = dir_.File("prova.tgd");
  ASSERT_EQ(project_.Save(path), kGisOk);
  const std::string before = ReadFile(path);
  project_.AddPolygon(Square(1, 1, 1), "x");
  EXPECT_EQ(project_.Save(dir_.File("manca/prova.tgd")), kGisWriteError);
  EXPECT_TRUE(project_.IsModified);
  EXPECT_EQ(hooks_.boxes().back().text, "Errore di scrittura su disco!");
  EXPECT_EQ(ReadFile(path), before);
}

}  // namespace
}  // namespace tebin
