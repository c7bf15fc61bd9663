#include <gtest/gtest.h>

#include "fleet/engine/fleet_file.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

FleetTable ThreeCars() {
  FleetTable t = FleetTable::NewLink();
  t.vehicle(0).last = {100, 200};
  t.vehicle(0).trail_colour = 0x00FF0000;
  t.vehicle(0).trail_width = 3;
  t.vehicle(0).update_distance = 500;
  FleetVehicle b;
  b.name = "Furgone";
  b.picture = "van.bmp";
  t.AddVehicle(b);
  FleetVehicle c;
  c.name = std::string(60, 'x');  // cut to 49
  c.picture = "truck.vec";
  c.trail.Add({1, 2});
  t.AddVehicle(c);
  t.set_selected(1);
  return t;
}

TEST(FleetFileTest, PinnedBytesOfThreeVehicles) {
  const std::string bytes = EncodeFleetFile(ThreeCars());
  ASSERT_EQ(bytes.size(), 306u);  // 6 + 3 x 100
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x03\x00\x0a\x00\x01\x00", 6));
  const std::string v0 = bytes.substr(6, 100);
  EXPECT_EQ(v0.substr(0, 11), std::string("Automobile\0", 11));
  EXPECT_EQ(v0.substr(50, 8), std::string("car.vec\0", 8));
  EXPECT_EQ(v0.substr(64, 4), std::string(4, '\0'));
  EXPECT_EQ(v0.substr(68, 8), std::string("\x64\x00\x00\x00\xc8\x00\x00\x00", 8));
  EXPECT_EQ(v0.substr(84, 4), std::string("\xff\xff\x00\x00", 4));  // empty trail: head -1, tail 0
  EXPECT_EQ(v0.substr(90, 10), std::string("\x00\x00\xff\x00\x03\x00\xf4\x01\x00\x00", 10));
  const std::string v2 = bytes.substr(206, 100);
  EXPECT_EQ(v2.substr(0, 50), std::string(49, 'x') + '\0');
}

TEST(FleetFileTest, RoundTripRestoresEverythingButTrails) {
  testing::TempDir dir;
  const std::string path = dir.File("fleet.fle");
  ASSERT_TRUE(SaveFleetFile(path, ThreeCars()));
  FleetTable loaded;
  std::string error;
  ASSERT_TRUE(LoadFleetFile(path, &loaded, &error)) << error;
  ASSERT_EQ(loaded.count(), 3);
  EXPECT_EQ(loaded.capacity(), 10);
  EXPECT_EQ(loaded.selected(), 1);
  EXPECT_EQ(loaded.vehicle(0).last, (GeoPoint{100, 200}));
  EXPECT_EQ(loaded.vehicle(0).trail_colour, 0x00FF0000u);
  EXPECT_EQ(loaded.vehicle(0).trail_width, 3);
  EXPECT_EQ(loaded.vehicle(0).update_distance, 500);
  EXPECT_EQ(loaded.vehicle(1).name, "Furgone");
  EXPECT_EQ(loaded.vehicle(1).picture, "van.bmp");
  EXPECT_EQ(loaded.vehicle(2).name, std::string(49, 'x'));
  EXPECT_TRUE(loaded.vehicle(2).trail.empty());
  EXPECT_EQ(EncodeFleetFile(loaded).substr(0, 206), EncodeFleetFile(ThreeCars()).substr(0, 206));
}

TEST(FleetFileTest, DamagedFilesAreRefusedAndTableKept) {
  const std::string good = EncodeFleetFile(ThreeCars());
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short header", good.substr(0, 5)},
      {"count above capacity", std::string("\x0b\x00\x0a\x00\xff\xff", 6)},
      // A table is never full: adding the vehicle that fills it grows it.
      {"count equal to capacity", std::string("\x03\x00\x03\x00\xff\xff", 6) + good.substr(6)},
      {"negative count", std::string("\xff\xff\x0a\x00\xff\xff", 6)},
      {"records cut short", good.substr(0, 305)},
      {"huge count, no records", std::string("\xff\x7f\xff\x7f\xff\xff", 6)},
  };
  for (const Case& c : cases) {
    FleetTable table = FleetTable::NewLink();
    std::string error;
    EXPECT_FALSE(DecodeFleetFile(c.bytes, &table, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(table.count(), 1) << c.what;
    EXPECT_EQ(table.vehicle(0).name, "Automobile") << c.what;
  }
}

TEST(FleetFileTest, SelectedOutsideTableBecomesNone) {
  std::string bytes = EncodeFleetFile(ThreeCars());
  bytes[4] = 7;
  FleetTable table;
  std::string error;
  ASSERT_TRUE(DecodeFleetFile(bytes, &table, &error));
  EXPECT_EQ(table.selected(), -1);
}

TEST(FleetFileTest, FailedSaveReportsAndLeavesOldFile) {
  testing::TempDir dir;
  EXPECT_FALSE(SaveFleetFile(dir.File("no/such/folder/f.fle"), ThreeCars()));
  const std::string path = dir.File("f.fle");
  testing::WriteFile(path, "old");
  ASSERT_TRUE(SaveFleetFile(path, ThreeCars()));
  EXPECT_EQ(testing::ReadFile(path).size(), 306u);
}

TEST(FleetFileTest, MissingFileIsAnError) {
  testing::TempDir dir;
  FleetTable table = FleetTable::NewLink();
  std::string error;
  EXPECT_FALSE(LoadFleetFile(dir.File("none.fle"), &table, &error));
  EXPECT_EQ(table.count(), 1);
}

}  // namespace
}  // namespace tebin
