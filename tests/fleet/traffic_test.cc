#include <gtest/gtest.h>

#include "fleet/engine/traffic.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

TrafficMessage Message(uint32_t ref, uint8_t object, uint16_t road, std::vector<TrafficAttribute> attrs = {}) {
  TrafficMessage m;
  m.ref = ref;
  m.data_object_code = object;
  m.road_code = road;
  m.description = "msg " + std::to_string(ref);
  m.attributes = std::move(attrs);
  return m;
}

class TrafficLayerTest : public ::testing::Test {
 protected:
  TrafficLayerTest() {
    layer_.data_object_codes = {{"RMT", "lavori"}, {"FOS", "nebbia"}, {"ACC", "incidente"}, {"XYZ", "altro"}};
    layer_.attribute_codes = {{"DLT", "cancellato"}, {"DUR", "durata"}};
    layer_.locations = {{"A1", {1000, 1000}}, {"A4", {1075, 925}}, {"A22", {5000, 5000}}};
    TrafficEvent works;
    works.ref = 7;
    works.messages = {Message(70, 1, 1), Message(71, 3, 2, {{2, "10"}, {1, "x"}})};
    TrafficEvent fog;
    fog.ref = 8;
    fog.messages = {Message(80, 2, 3)};
    TrafficEvent none;
    none.ref = 9;
    layer_.situations = {works, fog, none};
  }
  TrafficLayer layer_;
};

TEST_F(TrafficLayerTest, ClassesFollowCodeTexts) {
  EXPECT_EQ(layer_.EventClass(0, 0), 1);
  EXPECT_EQ(layer_.EventClass(0, 1), 4);  // "DLT" wins over "ACC"
  EXPECT_EQ(layer_.EventClass(1, 0), 2);
  EXPECT_EQ(layer_.SituationClass(0), 4);
  EXPECT_EQ(layer_.SituationClass(1), 2);
  EXPECT_EQ(layer_.SituationClass(2), 0);
  EXPECT_EQ(layer_.EventClass(5, 0), 0);  // out of range
  EXPECT_EQ(layer_.CodeText(layer_.data_object_codes, 3), "ACC - incidente");
  EXPECT_EQ(layer_.CodeText(layer_.data_object_codes, 0), "");
}

TEST_F(TrafficLayerTest, FindNearUsesASquareWithBorders) {
  const auto near = layer_.FindNear({1000, 1000}, 75);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[0].message_ref, 70u);
  EXPECT_EQ(near[1].message_ref, 71u);
  EXPECT_EQ(layer_.FindNear({1000, 1000}, 74).size(), 1u);
}

TEST_F(TrafficLayerTest, PickWithSeveralMessagesAsksTheChooser) {
  size_t offered = 0;
  layer_.Pick({1000, 1000}, 75, [&](const std::vector<TrafficSelection>& list) {
    offered = list.size();
    return std::optional<size_t>(1);
  });
  EXPECT_EQ(offered, 2u);
  ASSERT_EQ(layer_.selection.size(), 1u);
  EXPECT_EQ(layer_.selection[0].message_ref, 71u);
  layer_.Pick({1000, 1000}, 75, [](const auto&) { return std::nullopt; });
  EXPECT_TRUE(layer_.selection.empty());
}

TEST_F(TrafficLayerTest, StaleSelectionIsLookedUpOrDropped) {
  layer_.Pick({5000, 5000}, 10, nullptr);
  ASSERT_EQ(layer_.selection.size(), 1u);
  std::swap(layer_.situations[0], layer_.situations[1]);
  TrafficSelection item = layer_.selection[0];
  ASSERT_TRUE(layer_.ValidateSelection(&item));
  EXPECT_EQ(item.situation, 0);
  layer_.situations.erase(layer_.situations.begin());
  EXPECT_FALSE(layer_.SetRelatedFromSelection());
  EXPECT_TRUE(layer_.selection.empty());
}

TEST_F(TrafficLayerTest, ArchiveRoundTripAndDamage) {
  ArchiveWriter w;
  WriteTrafficEvent(&w, layer_.situations[0]);
  const std::string bytes = w.data();
  // ref | "" x4 | source | priority | count 2 | first message ref 70.
  EXPECT_EQ(bytes.substr(0, 13), std::string("\x07\0\0\0" "\0\0\0\0" "\0\0" "\0" "\x02\0", 13));
  EXPECT_EQ(bytes.substr(13, 4), std::string("\x46\0\0\0", 4));
  ArchiveReader r(bytes);
  TrafficEvent back;
  ASSERT_TRUE(ReadTrafficEvent(&r, &back));
  ASSERT_EQ(back.messages.size(), 2u);
  EXPECT_EQ(back.messages[1].attributes.size(), 2u);
  EXPECT_EQ(back.messages[1].attributes[0].value, "10");
  EXPECT_EQ(back.messages[1].description, "msg 71");
  EXPECT_EQ(back.messages[0].input_time, -1);
  for (size_t cut = 0; cut < bytes.size(); cut += 3) {
    ArchiveReader bad(std::string_view(bytes).substr(0, cut));
    TrafficEvent e;
    EXPECT_FALSE(ReadTrafficEvent(&bad, &e)) << cut;
  }
  std::string huge = bytes;
  huge[11] = '\xfe', huge[12] = '\xff';  // 65534 messages
  ArchiveReader bad(huge);
  TrafficEvent e;
  EXPECT_FALSE(ReadTrafficEvent(&bad, &e));
}

TEST(TrafficRecordsTest, FixedRecordsPinned) {
  std::string code;
  EncodeTrafficCode({"DLTX", "cancellato"}, &code);
  ASSERT_EQ(code.size(), kTrafficCodeSize);
  EXPECT_EQ(code.substr(0, 4), std::string("DLT\0", 4));
  std::string loc;
  EncodeTrafficLocation({"A1", {-2, 3}}, &loc);
  ASSERT_EQ(loc.size(), kTrafficLocationSize);
  EXPECT_EQ(loc.substr(36, 8), std::string("\xfe\xff\xff\xff\x03\0\0\0", 8));
  ByteReader in(loc);
  TrafficLocation back;
  ASSERT_TRUE(DecodeTrafficLocation(&in, &back));
  EXPECT_EQ(back.name, "A1");
  EXPECT_EQ(back.position, (GeoPoint{-2, 3}));
}

TEST(TrafficRecordsTest, TimesAndOptions) {
  EXPECT_EQ(FormatTrafficTime(-1), "");
  EXPECT_EQ(FormatTrafficTime(0).size(), 19u);
  TrafficOptions o;
  EXPECT_EQ(o.RefreshPeriodMs(), 10000u);
  o.refresh_seconds = 0;
  EXPECT_EQ(o.RefreshPeriodMs(), 0u);
  testing::TempDir dir;
  EXPECT_TRUE(IsValidEventFolder(dir.path()));
  EXPECT_FALSE(IsValidEventFolder(""));
  EXPECT_FALSE(IsValidEventFolder(dir.File("missing")));
}

}  // namespace
}  // namespace tebin
