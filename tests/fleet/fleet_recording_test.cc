#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fleet/engine/fleet_link.h"
#include "fleet/engine/fleet_recording.h"
#include "tests/fleet/fake_view.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

class FakeHost : public FleetHost {
 public:
  int64_t now = 1000000;
  std::vector<std::pair<int, uint32_t>> timers;
  std::vector<int> killed;
  std::vector<std::string> messages;
  int fleet_changes = 0;
  int replay_ended = 0;

  void SetTimer(int id, uint32_t ms) override { timers.push_back({id, ms}); }
  void KillTimer(int id) override { killed.push_back(id); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void FleetChanged() override { ++fleet_changes; }
  void ReplayEnded() override { ++replay_ended; }
  int64_t Now() override { return now; }
};

FleetRecording TwoEntries() {
  FleetRecording r;
  r.smallest_gap = 10;
  r.fleet_file = "f.fle";
  r.entries = {{0, 100.0, 5, 6}, {1, 110.0, -7, 8}};
  return r;
}

TEST(FleetRecordingFileTest, PinnedBytes) {
  const std::string bytes = EncodeRecording(TwoEntries());
  ASSERT_EQ(bytes.size(), 312u + 2 * 18u);
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x02\0\0\0\xf4\x01\0\0\x0a\0\0\0", 12));
  EXPECT_EQ(bytes.substr(12, 6), std::string("f.fle\0", 6));
  EXPECT_EQ(bytes.substr(18, 294), std::string(294, '\0'));
  // Entry 1: vehicle 1, time 110.0, longitude -7, latitude 8.
  EXPECT_EQ(bytes.substr(330, 18),
            std::string("\x01\x00" "\x00\x00\x00\x00\x00\x80\x5b\x40" "\xf9\xff\xff\xff" "\x08\x00\x00\x00", 18));
}

TEST(FleetRecordingFileTest, RoundTrip) {
  testing::TempDir dir;
  ASSERT_TRUE(WriteRecordingFile(dir.File("a.rec"), TwoEntries()));
  FleetRecording back;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(dir.File("a.rec"), &back, &error)) << error;
  EXPECT_EQ(back.entries, TwoEntries().entries);
  EXPECT_EQ(back.capacity, 500);
  EXPECT_EQ(back.smallest_gap, 10u);
  EXPECT_EQ(back.fleet_file, "f.fle");
}

TEST(FleetRecordingFileTest, DamagedFilesAreRefused) {
  const std::string good = EncodeRecording(TwoEntries());
  std::string above_capacity = good;
  above_capacity[4] = 1, above_capacity[5] = 0;  // capacity 1 < count 2
  std::string negative = good;
  negative[3] = '\x80';
  std::string huge = good;
  huge[0] = '\xff', huge[1] = '\xff', huge[2] = '\xff', huge[3] = '\x7f';
  huge[4] = '\xff', huge[5] = '\xff', huge[6] = '\xff', huge[7] = '\x7f';
  std::string nan_time = good;
  const uint64_t nan_bits = 0x7ff8000000000000ull;
  for (int i = 0; i < 8; ++i) nan_time[312 + 2 + i] = static_cast<char>(nan_bits >> (8 * i));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"short header", good.substr(0, 311)}, {"entries cut", good.substr(0, good.size() - 1)},
               {"count above capacity", above_capacity}, {"negative count", negative},
               {"huge count", huge},                     {"time not a number", nan_time}};
  for (const Case& c : cases) {
    FleetRecording rec = TwoEntries();
    std::string error;
    EXPECT_FALSE(DecodeRecording(c.bytes, &rec, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(rec.entries.size(), 2u) << c.what;
  }
}

TEST(FleetRecorderTest, SmallestGapAndGrowth) {
  FleetRecorder rec;
  rec.Start("x.fle", 500);
  rec.Append({1, 0, 1, 1}, 100);
  EXPECT_EQ(rec.recording().smallest_gap, 60000u);  // a single entry
  for (int i = 1; i < 600; ++i) rec.Append({1, 0, 1, 1}, 100 + i);
  EXPECT_EQ(rec.recording().smallest_gap, 1u);
  EXPECT_EQ(rec.recording().entries.size(), 600u);
  EXPECT_EQ(rec.recording().capacity, 1000);
  EXPECT_EQ(rec.recording().fleet_file, "x.fle");
}

class FleetLinkTest : public ::testing::Test {
 protected:
  FleetLinkTest() : link_(&host_) { link_.set_current_view(&view_); }

  // Records positions at the given times and writes the recording.
  std::string Record(const std::vector<std::pair<int64_t, FleetPositionRecord>>& items) {
    const std::string path = dir_.File("r.rec");
    link_.StartRecording(path);
    for (const auto& [t, r] : items) {
      host_.now = t;
      link_.AppendRecord(r);
    }
    EXPECT_TRUE(link_.StopRecording());
    return path;
  }

  testing::TempDir dir_;
  FakeHost host_;
  testing::FakeView view_;
  FleetLink link_;
};

TEST_F(FleetLinkTest, ReplayWaitsWallClockTimeBetweenEntries) {
  const std::string path = Record({{100, {1, 0, 10, 20}}, {110, {1, 0, 30, 40}}});
  host_.now = 5000;
  ASSERT_TRUE(link_.StartPlayback(path));
  ASSERT_EQ(host_.timers.size(), 1u);
  EXPECT_EQ(host_.timers[0], (std::pair<int, uint32_t>{2, 10}));
  link_.OnPlaybackTimer();  // entry 0 is due at once
  EXPECT_EQ(link_.table().vehicle(0).last, (GeoPoint{10, 20}));
  host_.now = 5009;
  link_.OnPlaybackTimer();
  link_.OnPlaybackTimer();
  EXPECT_EQ(link_.replay_index(), 1);
  EXPECT_TRUE(link_.replaying());
  host_.now = 5010;
  link_.OnPlaybackTimer();
  EXPECT_EQ(link_.table().vehicle(0).last, (GeoPoint{30, 40}));
  EXPECT_FALSE(link_.replaying());
  EXPECT_EQ(host_.replay_ended, 1);
  EXPECT_EQ(host_.killed, std::vector<int>{2});  // no idle polling after the end
}

TEST_F(FleetLinkTest, EntriesSharingASecondFollowOnConsecutiveTicks) {
  const std::string path = Record({{100, {1, 0, 10, 20}}, {100, {1, 0, 30, 40}}, {100, {1, 0, 50, 60}}});
  ASSERT_TRUE(link_.StartPlayback(path));
  EXPECT_EQ(host_.timers.back().second, 0u);
  link_.OnPlaybackTimer();
  EXPECT_EQ(link_.replay_index(), 1);
  link_.OnPlaybackTimer();
  EXPECT_EQ(link_.replay_index(), 2);
}

TEST_F(FleetLinkTest, ZeroPositionIsSkippedButCounted) {
  const std::string path = Record({{100, {1, 0, 0, 0}}, {100, {1, 0, 30, 40}}});
  ASSERT_TRUE(link_.StartPlayback(path));
  link_.OnPlaybackTimer();
  EXPECT_EQ(link_.replay_index(), 1);
  EXPECT_EQ(link_.table().vehicle(0).last, (GeoPoint{0, 0}));
  EXPECT_TRUE(link_.table().vehicle(0).trail.empty());
}

TEST_F(FleetLinkTest, OneVehicleFleetIsSelectedAndFollowed) {
  const std::string path = Record({{100, {1, 0, 10, 20}}});
  ASSERT_TRUE(link_.StartPlayback(path));
  EXPECT_EQ(link_.table().selected(), 0);
  EXPECT_EQ(host_.timers.back().second, 60000u);
  link_.OnPlaybackTimer();
  EXPECT_EQ(view_.followed, (std::vector<GeoPoint>{GeoPoint{10, 20}}));
}

TEST_F(FleetLinkTest, SameFleetNameDoesNotReload) {
  const std::string fleet = dir_.File("f.fle");
  ASSERT_TRUE(link_.SaveFleet(fleet));
  const std::string path = Record({{100, {1, 0, 10, 20}}});
  link_.table().vehicle(0).name = "changed";
  ASSERT_TRUE(link_.StartPlayback(path));
  EXPECT_EQ(link_.table().vehicle(0).name, "changed");
}

TEST_F(FleetLinkTest, OtherFleetNameIsLoadedAndMissingOneReported) {
  FleetTable two = FleetTable::NewLink();
  FleetVehicle truck;
  truck.name = "Camion";
  two.AddVehicle(truck);
  ASSERT_TRUE(SaveFleetFile(dir_.File("two.fle"), two));
  FleetRecording rec;
  rec.fleet_file = dir_.File("two.fle");
  rec.entries = {{1, 100.0, 3, 4}};
  ASSERT_TRUE(WriteRecordingFile(dir_.File("two.rec"), rec));
  ASSERT_TRUE(link_.StartPlayback(dir_.File("two.rec")));
  EXPECT_EQ(link_.table().count(), 2);
  EXPECT_EQ(link_.fleet_file_name(), dir_.File("two.fle"));
  EXPECT_TRUE(host_.messages.empty());

  rec.fleet_file = dir_.File("gone.fle");
  ASSERT_TRUE(WriteRecordingFile(dir_.File("gone.rec"), rec));
  ASSERT_TRUE(link_.StartPlayback(dir_.File("gone.rec")));
  // The message names the file and why it could not be loaded.
  EXPECT_EQ(host_.messages, std::vector<std::string>{"Impossibile caricare il file della flotta:\n" +
                                                     dir_.File("gone.fle") + "\nImpossibile leggere il file " +
                                                     dir_.File("gone.fle") + "."});
  EXPECT_EQ(link_.table().count(), 2);
}

TEST_F(FleetLinkTest, UnreadableRecordingStartsNothing) {
  EXPECT_FALSE(link_.StartPlayback(dir_.File("none.rec")));
  EXPECT_FALSE(link_.replaying());
  EXPECT_TRUE(host_.timers.empty());
}

TEST_F(FleetLinkTest, SettingsRememberFleetAndCorrections) {
  const std::string map_set = dir_.File("set.ktr");
  ASSERT_TRUE(link_.SaveFleet(dir_.File("f.fle")));
  link_.ReadSettings(map_set, 0, 0, 1000, 1000);  // no fix file: an empty grid
  ASSERT_TRUE(link_.fix_grid().active());
  link_.table().set_selected(0);
  link_.table().vehicle(0).last = {150, -80};  // map point (150, 80) on the fake view
  ASSERT_TRUE(link_.AddPositionCorrection({160, 90}, view_));
  ASSERT_TRUE(link_.WriteSettings(map_set));

  FakeHost host2;
  FleetLink other(&host2);
  other.ReadSettings(map_set, 0, 0, 1000, 1000);
  EXPECT_EQ(other.fleet_file_name(), dir_.File("f.fle"));
  EXPECT_EQ(other.fix_grid().count(), link_.fix_grid().count());
  IntPoint p{500, 500};
  other.fix_grid().Correct(&p);
  EXPECT_EQ(p, (IntPoint{510, 510}));
}

TEST_F(FleetLinkTest, ClickCorrectsTheSelectedVehicleOnAnActiveGrid) {
  EXPECT_FALSE(link_.AddPositionCorrection({1, 1}, view_));  // grid inactive
  link_.fix_grid().Init(0, 0, 1000, 1000);
  EXPECT_FALSE(link_.AddPositionCorrection({1, 1}, view_));  // nothing selected
  EXPECT_EQ(link_.fix_grid().count(), 0);
  link_.table().set_selected(0);
  link_.table().vehicle(0).last = {150, -80};
  // The "&Correggi" mode changes only the cursor: any click corrects.
  ASSERT_FALSE(link_.correction_mode());
  EXPECT_TRUE(link_.AddPositionCorrection({160, 90}, view_));
  IntPoint p{150, 80};
  link_.fix_grid().Correct(&p);
  EXPECT_EQ(p, (IntPoint{160, 90}));
}

}  // namespace
}  // namespace tebin
