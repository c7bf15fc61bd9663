#include <gtest/gtest.h>

#include "fleet/engine/gps_track.h"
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

TEST(GpsStarTest, TravelAngleAndSimulation) {
  EXPECT_NEAR(TravelAngle({0, 0}, {0, 10}, false, 1.0), kPi, 1e-9);
  EXPECT_NEAR(TravelAngle({0, 0}, {0, 10}, true, 1.0), kTwoPi, 1e-9);
  EXPECT_NEAR(TravelAngle({0, 0}, {10, 0}, false, 1.0), kPi / 2, 1e-9);
  EXPECT_DOUBLE_EQ(TravelAngle({5, 5}, {5, 5}, false, 1.25), 1.25);
  EXPECT_EQ(SimulateMove({0, 0}, {.k = true, .i = true}), (IntPoint{-10000, 10000}));
  EXPECT_EQ(SimulateMove({0, 0}, {.l = true, .m = true}), (IntPoint{10000, -10000}));
}

}  // namespace
}  // namespace tebin
