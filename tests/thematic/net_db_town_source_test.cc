#include <gtest/gtest.h>

#include "netdb/db/net_db.h"
#include "thematic/engine/gis_project.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

TEST(NetDbTownSourceTest, TownPolygonsComeFromTheNetworkBorders) {
  testing::TempDir dir;
  const testing::SampleNetwork ids = testing::BuildSampleNetwork(dir.path());
  CNetDB db;
  ASSERT_EQ(testing::OpenNetwork(&db, ids), 0);
  // A square border for Milano, chained 1 -> 2 -> 3 -> 4.
  const GeoPoint corners[] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  for (uint32_t i = 0; i < 4; ++i) {
    SegPointRecord r;
    r.id = i + 1;
    r.longitude = corners[i].lon;
    r.latitude = corners[i].lat;
    r.next = i < 3 ? i + 2 : 0;
    ASSERT_EQ(db.boundary_points().WriteRecord(i + 1, &r), 0);
  }
  db.towns().SetPointId(ids.town_milano, 1);

  NetDbTownSource towns(&db);
  TownInfo info;
  ASSERT_TRUE(towns.GetTown(ids.town_milano, &info));
  EXPECT_EQ(info.first_boundary, 1u);
  EXPECT_FALSE(towns.GetTown(60000, &info));

  CGisProject project;
  project.Attach(&towns);
  ASSERT_TRUE(project.New());
  const int milano = project.FindPolygon(info.name);
  ASSERT_GE(milano, 0);
  EXPECT_EQ(project.Polygons[static_cast<size_t>(milano)].TownId, static_cast<int32_t>(ids.town_milano));
  EXPECT_EQ(project.GetPoints(milano), std::vector<GeoPoint>(std::begin(corners), std::end(corners)));
  // Only Milano has a border: it and the nine fixed towns.
  EXPECT_EQ(project.Polygons.size(), 10u);
}

}  // namespace
}  // namespace tebin
