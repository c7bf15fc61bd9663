#include "view/overlay/town_layer.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/view/overlay/monaco_network.h"
#include "tests/platform/gdi_test_util.h"

namespace tebin {
namespace {

using gdi::testing::Px;

TEST(TownStyleTableTest, ClassesFollowTheLimitsAndOutOfTableClassesHaveNoEntry) {
  const std::vector<double> limits{100, 200};
  struct Case {
    double v;
    int cls;
  } cases[] = {{50, 0}, {100, 0}, {150, 1}, {200, 1}, {250, 2}};
  for (const Case& c : cases) EXPECT_EQ(TownStyleTable::ClassOf(c.v, limits), c.cls) << c.v;

  TownStyleTable styles;
  styles.zoom_limits = {10000, 50000};
  styles.population_limits = {1000};
  styles.entries.resize(4);
  styles.entries[1 + 1 * 2].flags = 7;
  ASSERT_NE(styles.EntryFor(20000, 5000), nullptr);
  EXPECT_EQ(styles.EntryFor(20000, 5000)->flags, 7);
  EXPECT_EQ(styles.EntryFor(90000, 500), nullptr);
}

TEST(TownLayerTest, LongNamesSplitAtTheFirstBlankAfterTheSixthCharacter) {
  EXPECT_EQ(TownLayer::LabelLines("Monaco"), (std::vector<std::string>{"Monaco"}));
  EXPECT_EQ(TownLayer::LabelLines("Sesto San Giovanni"), (std::vector<std::string>{"Sesto San", "Giovanni"}));
  EXPECT_EQ(TownLayer::LabelLines("Cinisello-Balsamo"), (std::vector<std::string>{"Cinisello-Balsamo"}));
  EXPECT_EQ(TownLayer::LabelLines("La Spezia"), (std::vector<std::string>{"La Spezia"}));
}

TEST(TownLayerTest, MonacoAreaIsFilledAndItsLabelWrittenAtTheTownPosition) {
  tebin::testing::EnsureTestGuiApplication();
  testing::MonacoNetwork monaco;
  CNetDB& db = monaco.db();
  const testing::LinearTransform transform(testing::kMonacoRect.west, testing::kMonacoRect.north, 110.0, 1200, 1100,
                                           25000);
  TownStyleTable styles;
  styles.zoom_limits = {1000000};
  styles.population_limits = {10000000};
  styles.label_mask = 1;
  styles.area_mask = 2;
  TownStyleEntry entry;
  entry.font.height = 30;
  entry.font.face_name = "Arial";
  entry.text_color = gdi::RGB(10, 20, 30);
  entry.fill_color = gdi::RGB(250, 230, 120);
  entry.flags = 3;
  styles.entries = {entry};

  // Collect the legs as the network drawing would.
  TownLayer layer;
  layer.AddTownLeg(0, 0, 1, 1, 1, 0);  // no town: ignored
  for (uint32_t s = 1; s <= db.LastId(kSegmentKind); ++s) {
    if (db.IsValidSegmentId(s)) layer.AddTownLeg(0, 0, 0, 0, s, db.ResolveZones(0, s, 2));
  }
  ASSERT_EQ(layer.town_count(), 1u);

  QImage image = gdi::testing::WhiteCanvas(1200, 1100);
  gdi::DeviceContext dc(&image);
  const OverlayTarget target{&dc, &transform, nullptr, nullptr};
  layer.DrawAreas(target, db, styles, 25000);
  dc.Flush();
  int filled = 0;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) filled += Px(image, x, y) == entry.fill_color;
  }
  EXPECT_GT(filled, 0);

  TownRecord town;
  ASSERT_EQ(db.GetTown(1, &town), 0);
  WindowPoint at;
  transform.GeoToWindow(town.longitude, town.latitude, &at);
  image.fill(Qt::white);
  layer.DrawLabels(target, db, styles, 25000);
  dc.Flush();
  int ink = 0;
  for (int y = at.y; y < at.y + 40; ++y) {
    for (int x = at.x; x < at.x + 120; ++x) ink += Px(image, x, y) == entry.text_color;
  }
  EXPECT_GT(ink, 20);
  EXPECT_TRUE(layer.empty());
}

}  // namespace
}  // namespace tebin
