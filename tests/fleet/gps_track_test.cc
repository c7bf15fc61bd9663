#include <gtest/gtest.h>

#include "fleet/engine/gps_track.h"
#include "fleet/engine/gps_ui.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

std::vector<TrackPoint> Points(int n) {
  std::vector<TrackPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({1000 + i, 2000 + i, 1.5f, 100 + i * 10});
  return pts;
}

TEST(GpsTrackFileTest, PinnedHeaderAndRoundTrip) {
  const std::string bytes = EncodeTrackFile("t.trk", Points(10));
  ASSERT_EQ(bytes.size(), 364u + 10u * 16u);
  EXPECT_EQ(bytes.substr(0, 100), std::string(100, '\0'));
  EXPECT_EQ(bytes.substr(100, 6), std::string("t.trk\0", 6));
  EXPECT_EQ(bytes.substr(360, 4), std::string("\x0b\0\0\0", 4));  // 10 points plus one
  EXPECT_EQ(bytes.substr(364, 16), std::string("\xe8\x03\0\0\xd0\x07\0\0\0\0\xc0\x3f\x64\0\0\0", 16));
  std::vector<TrackPoint> back;
  std::string error;
  ASSERT_TRUE(DecodeTrackFile(bytes, &back, &error)) << error;
  EXPECT_EQ(back, Points(10));
  const std::string brk = EncodeTrackFile("", {TrackPoint::Break()});
  EXPECT_EQ(brk.substr(364), std::string("\0\0\0\0\0\0\0\0\0\0\x80\xbf\xff\xff\xff\xff", 16));
}

TEST(GpsTrackFileTest, DamagedFilesAreRefused) {
  const std::string good = EncodeTrackFile("", Points(3));
  auto with_count = [&](int32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[360 + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    return b;
  };
  for (const std::string& bytes : {good.substr(0, 363), good.substr(0, good.size() - 1), with_count(0),
                                   with_count(-5), with_count(30002), with_count(0x7fffffff)}) {
    std::vector<TrackPoint> pts;
    std::string error;
    EXPECT_FALSE(DecodeTrackFile(bytes, &pts, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(GpsSettingsTest, MissingKeyGivesZeros) {
  testing::TempDir dir;
  GpsSettings s;
  ASSERT_TRUE(s.Read(dir.File("set.ktr")));
  EXPECT_EQ(s.colour_trail, 0u);
  EXPECT_EQ(s.width_star, 0);
  EXPECT_EQ(s.save_interval, 0);
  EXPECT_EQ(s.snap, 0);
  GpsSettings d;
  d.colour_track = 0x00030201;
  d.save_interval = 60;
  ASSERT_TRUE(d.Write(dir.File("set.ktr")));
  EXPECT_EQ(ReadProfileString(dir.File("set.ktr"), "Records", "GPS_FLAG"), "255,0,0,1,2,3,255,0,0,1,1,1,60,0");
  GpsSettings back;
  back.Read(dir.File("set.ktr"));
  EXPECT_EQ(back.Format(), d.Format());
}

TEST(GpsTrackRecorderTest, PauseWritesBreakAndDuplicatesAreSkipped) {
  testing::TempDir dir;
  GpsTrackRecorder rec;
  rec.Start(dir.File("a.trk"), 1000000);
  rec.Add({1, 2, 0, 10});
  rec.Add({1, 2, 0, 11});  // same position
  rec.set_paused(true);
  rec.Add({5, 6, 0, 12});  // paused
  rec.set_paused(false);
  rec.Add({5, 6, 0, 13});
  ASSERT_EQ(rec.points().size(), 3u);
  EXPECT_TRUE(rec.points()[1].IsBreak());
  ASSERT_TRUE(rec.Stop());
  std::vector<TrackPoint> back;
  std::string error;
  ASSERT_TRUE(DecodeTrackFile(testing::ReadFile(dir.File("a.trk")), &back, &error));
  EXPECT_EQ(back, rec.points());
}

TEST(GpsTrackRecorderTest, TrailModeCollectsWithoutWritingAndStaysBounded) {
  testing::TempDir dir;
  GpsTrackRecorder rec;
  rec.set_trail(true);
  for (int i = 0; i < kTrackBufferPoints + 5; ++i) rec.Add({i + 1, 1, 0, 10});
  // A full trail drops its oldest 1000 points before taking the next.
  EXPECT_EQ(rec.points().size(), static_cast<size_t>(kTrackBufferPoints - 1000 + 5));
  EXPECT_EQ(rec.points().back().lon, kTrackBufferPoints + 5);
  EXPECT_TRUE(rec.track_file().empty());
}

TEST(GpsTrackRecorderTest, FullBufferIsKeptAndLaterPointsGoToTheNextFile) {
  testing::TempDir dir;
  GpsTrackRecorder rec;
  rec.Start(dir.File("a.trk"), 1000000);
  for (int i = 0; i < kTrackBufferPoints; ++i) rec.Add({i + 1, 1, 0, 10});
  EXPECT_TRUE(rec.points().empty());
  EXPECT_EQ(rec.track_file(), dir.File("a001.trk"));
  rec.Add({-1, -1, 0, 10});
  ASSERT_TRUE(rec.Stop());
  std::vector<TrackPoint> full, rest;
  std::string error;
  ASSERT_TRUE(DecodeTrackFile(testing::ReadFile(dir.File("a.trk")), &full, &error));
  EXPECT_EQ(full.size(), static_cast<size_t>(kTrackBufferPoints));
  ASSERT_TRUE(DecodeTrackFile(testing::ReadFile(dir.File("a001.trk")), &rest, &error));
  EXPECT_EQ(rest.size(), 1u);
}

TEST(GpsTrackRecorderTest, BackupNameReplacesTheNameFromItsFirstDot) {
  EXPECT_EQ(TrackBackupName("/d.x/run.2024.trk"), "/d.x/run.bak");
  EXPECT_EQ(TrackBackupName("/d.x/run"), "/d.x/run.bak");
}

TEST(GpsTrackRecorderTest, AnExistingBackupIsKeptAndTheTrackWrittenOver) {
  testing::TempDir dir;
  GpsTrackRecorder rec;
  rec.Start(dir.File("a.trk"), 0);  // a save at every point
  rec.Add({1, 1, 0, 10});
  rec.Add({2, 2, 0, 11});
  rec.Add({3, 3, 0, 12});
  std::vector<TrackPoint> now, bak;
  std::string error;
  ASSERT_TRUE(DecodeTrackFile(testing::ReadFile(dir.File("a.trk")), &now, &error));
  ASSERT_TRUE(DecodeTrackFile(testing::ReadFile(dir.File("a.bak")), &bak, &error));
  EXPECT_EQ(now.size(), 3u);
  EXPECT_EQ(bak.size(), 1u);  // the first save's
}

TEST(GpsTrackRecorderTest, PeriodicSaveKeepsTheOldFileAsBak) {
  testing::TempDir dir;
  GpsTrackRecorder rec;
  rec.Start(dir.File("a.trk"), 0);  // a save at every point
  rec.Add({1, 1, 0, 10});
  rec.Add({2, 2, 0, 11});
  std::vector<TrackPoint> now, bak;
  std::string error;
  ASSERT_TRUE(DecodeTrackFile(testing::ReadFile(dir.File("a.trk")), &now, &error));
  ASSERT_TRUE(DecodeTrackFile(testing::ReadFile(dir.File("a.bak")), &bak, &error));
  EXPECT_EQ(now.size(), 2u);
  EXPECT_EQ(bak.size(), 1u);
}

TEST(GpsTrackPlayerTest, StepsWrapAtBothEnds) {
  GpsTrackPlayer p;
  p.Load(Points(10));
  p.JumpToEnd();
  EXPECT_EQ(p.index(), 9);
  p.Play(0);
  p.Update(100);  // elapsed 100 > gap 10
  EXPECT_EQ(p.index(), 0);
  p.Update(105);  // gap to the previous of point 0 is 0, elapsed 5
  EXPECT_EQ(p.index(), 1);
  p.Update(110);  // elapsed 5 < gap 10
  EXPECT_EQ(p.index(), 1);
  p.Update(116);
  EXPECT_EQ(p.index(), 2);

  p.PlayFromStart(200);
  p.ToggleReverse();
  p.Update(203);  // 3 x 4 = 12 > 10
  EXPECT_EQ(p.index(), 9);
  p.set_step(4);
  p.ToggleFastForward();
  EXPECT_FALSE(p.reverse());
  p.Update(206);
  EXPECT_EQ(p.index(), 0);  // 9 + 4 passes the end
  p.Pause();
  p.Update(1000);
  EXPECT_EQ(p.index(), 0);
}

TEST(GpsStarTest, ArmsTurnWithTheAngle) {
  const auto up = StarPoints({100, 100}, 0.0);
  EXPECT_EQ(up[0], (IntPoint{92, 133}));
  EXPECT_EQ(up[4], (IntPoint{119, 127}));
  const auto turned = StarPoints({100, 100}, kPi / 2);
  EXPECT_EQ(turned[2], (IntPoint{82, 100}));
}

// The star points the way the position goes (geographic y grows north; the
// star turns clockwise from up on the screen).
TEST(GpsStarTest, TravelAngleAndSimulation) {
  struct Case {
    const char* going;
    IntPoint now, before;
    double angle;
  } cases[] = {
      {"north", {0, 10}, {0, 0}, 0.0},          {"east", {10, 0}, {0, 0}, kPi / 2},
      {"south", {0, 0}, {0, 10}, kPi},          {"west", {0, 0}, {10, 0}, 3 * kPi / 2},
  };
  for (const Case& c : cases) EXPECT_NEAR(TravelAngle(c.now, c.before, false, 1.0), c.angle, 1e-9) << c.going;
  // In reverse the previous point lies ahead.
  EXPECT_NEAR(TravelAngle({0, 0}, {0, 10}, true, 1.0), kTwoPi, 1e-9);
  EXPECT_DOUBLE_EQ(TravelAngle({5, 5}, {5, 5}, false, 1.25), 1.25);
  EXPECT_EQ(SimulateMove({0, 0}, {.k = true, .i = true}), (IntPoint{-10000, 10000}));
  EXPECT_EQ(SimulateMove({0, 0}, {.l = true, .m = true}), (IntPoint{10000, -10000}));
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

// Recording and replay share one pause: either "Continue" or "Play" ends it
// for both.
TEST(GpsUiTest, OnePauseForTheRecordingAndTheReplay) {
  testing::TempDir dir;
  GpsUi gps;
  gps.player().Load({{0, 0, 0, 100}, {0, 10, 0, 101}, {0, 20, 0, 102}});
  gps.StartRecording(dir.File("a.trk"));
  gps.Play(1000);
  gps.Pause(1000);
  EXPECT_TRUE(gps.paused());
  EXPECT_TRUE(gps.player().paused());
  gps.Continue();
  EXPECT_FALSE(gps.player().paused());
  gps.Pause(1001);
  gps.Play(1001);
  EXPECT_FALSE(gps.paused());
  EXPECT_FALSE(gps.player().paused());
}

TEST(GpsUiTest, StarFollowsTheReplayedTrackAndRingKeepsThirtyPlaces) {
  GpsUi gps;
  // Northwards, then eastwards.
  gps.player().Load({{0, 0, 0, 100}, {0, 1000, 0, 101}, {1000, 1000, 0, 102}});
  gps.Play(1000);
  ASSERT_TRUE(gps.UpdatePosition(1002));
  EXPECT_EQ(gps.player().index(), 1);
  EXPECT_NEAR(gps.StarAngle(), 0.0, 1e-9);
  ASSERT_TRUE(gps.UpdatePosition(1004));
  EXPECT_EQ(gps.player().index(), 2);
  EXPECT_NEAR(gps.StarAngle(), kPi / 2, 1e-9);

  for (int i = 0; i < 31; ++i) gps.RememberStar({i, i});
  EXPECT_EQ(gps.ring()[0], (IntPoint{30, 30}));  // after slot 29 comes slot 0
  EXPECT_EQ(gps.ring()[29], (IntPoint{29, 29}));
  gps.Pause(1005);
  gps.Play(1005);  // resumed: the ring stays
  EXPECT_EQ(gps.ring()[0], (IntPoint{30, 30}));
  gps.Play(1006);  // started afresh: emptied
  EXPECT_EQ(gps.ring()[0], (IntPoint{-1, -1}));
}

TEST(GpsUiTest, SimulationStartsAtTheGivenPlaceAndMovesWithTheKeys) {
  GpsUi gps;
  gps.set_simulate(true, {5000000, 6000000});
  ASSERT_TRUE(gps.UpdatePosition(10, SimulationKeys{.l = true, .i = true}));
  EXPECT_EQ(gps.position(), (IntPoint{5010000, 6010000}));
}

}  // namespace
}  // namespace tebin
