// The receiver stand-in: NMEA sentences in, track points out.
#include <gtest/gtest.h>

#include <cstdio>

#include "fleet/engine/gps_ui.h"
#include "fleet/engine/nmea_receiver.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

// A sentence with its checksum.
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail;
}

constexpr char kKnownRmc[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";

TEST(NmeaSentenceTest, WholeValidSentencesOnly) {
  struct Case {
    const char* what;
    std::string line;
    bool taken;
  } cases[] = {
      {"known RMC", kKnownRmc, true},
      {"GGA with a fix", Sentence("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), true},
      {"other talker", Sentence("GNRMC,123519,A,4807.038,N,01131.000,E,0.0,0.0,230394,,"), true},
      {"lower-case checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a", true},
      {"bad checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B", false},
      {"cut before the checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084", false},
      {"cut checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6", false},
      {"no dollar", "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", false},
      {"receiver warning", Sentence("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,,"), false},
      {"GGA without a fix", Sentence("GPGGA,123520,4807.038,N,01131.000,E,0,00,,,M,,M,,"), false},
      {"satellites in view", Sentence("GPGSV,2,1,08,01,40,083,46,02,17,308,41"), false},
      {"minutes past 60", Sentence("GPRMC,123519,A,4867.038,N,01131.000,E,0,0,230394,,"), false},
      {"time of 30 digits", Sentence("GPRMC,123519000000000000000000000000,A,4807.038,N,01131.000,E,0,0,230394,,"),
       false},
      {"hour 24", Sentence("GPRMC,240000,A,4807.038,N,01131.000,E,0,0,230394,,"), false},
      {"bad hemisphere", Sentence("GPRMC,123519,A,4807.038,X,01131.000,E,0,0,230394,,"), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    NmeaFix fix;
    EXPECT_EQ(ParseNmeaSentence(c.line, &fix), c.taken) << c.what;
    EXPECT_EQ(fix.has_position, c.taken) << c.what;
  }
  NmeaFix fix;
  ASSERT_TRUE(ParseNmeaSentence(kKnownRmc, &fix));
  EXPECT_NEAR(fix.lat_deg, 48.1173, 1e-9);
  EXPECT_NEAR(fix.lon_deg, 11.0 + 31.0 / 60.0, 1e-9);
  EXPECT_NEAR(fix.speed_kmh, 22.4 * 1.852, 1e-4);
  EXPECT_EQ(fix.date_seconds + fix.seconds_of_day, 764426119);  // 1994-03-23 12:35:19 UTC
  // West and south keep their sign.
  ASSERT_TRUE(ParseNmeaSentence(Sentence("GPRMC,000000,A,3345.000,S,07030.000,W,0,0,010120,,"), &fix));
  EXPECT_NEAR(fix.lat_deg, -33.75, 1e-9);
  EXPECT_NEAR(fix.lon_deg, -70.5, 1e-9);
}

class NmeaTrackTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_.File(name);
    EXPECT_TRUE(Env::Default()->ReplaceFileContents(path, text));
    return path;
  }
  std::vector<TrackPoint> ReadTrack(const std::string& path) {
    std::string data, error;
    std::vector<TrackPoint> points;
    EXPECT_TRUE(Env::Default()->ReadFileToString(path, &data)) << path;
    EXPECT_TRUE(DecodeTrackFile(data, &points, &error)) << error;
    return points;
  }
  testing::TempDir dir_;
};

TEST_F(NmeaTrackTest, SentencesFeedTheRecorderIntoTrackPoints) {
  const std::string feed =
      std::string(kKnownRmc) + "\r\n" +
      // Damaged on the line: a wrong checksum and a sentence cut short.
      "$GPRMC,123520,A,4807.100,N,01131.000,E,022.4,084.4,230394,003.1,W*00\r\n"
      "$GPRMC,123520,A,4807.1\r\n" +
      Sentence("GPRMC,123521,A,4807.138,N,01131.100,E,010.0,084.4,230394,,") + "\r\n" +
      // The same position again is not stored twice.
      Sentence("GPRMC,123522,A,4807.138,N,01131.100,E,000.0,084.4,230394,,") + "\r\n" +
      Sentence("GPGGA,123523,4807.238,N,01131.100,E,1,08,0.9,545.4,M,46.9,M,,") +
      "\n$GPRMC,1235";  // the receiver was unplugged mid-sentence
  GpsUi gps;
  gps.settings().save_interval = 3600;
  ASSERT_TRUE(gps.OpenReceiver(Write("feed.nmea", feed)));
  const std::string track = dir_.File("drive.trk");
  gps.StartRecording(track);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(gps.UpdatePosition(1000 + i));
  ASSERT_TRUE(gps.StopRecording());

  const std::vector<TrackPoint> points = ReadTrack(track);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0], (TrackPoint{41460000, 173222280, static_cast<float>(22.4 * 1.852), 764426119}));
  EXPECT_EQ(points[1].lon, 41460000 + 6000);      // 0.1 minute east
  EXPECT_EQ(points[1].lat, 173222280 + 6000);     // 0.1 minute north
  EXPECT_EQ(points[1].time, 764426121);
  EXPECT_EQ(points[2].lat, 173222280 + 12000);
  EXPECT_EQ(points[2].time, 764426123);  // the date of the last RMC
}

TEST_F(NmeaTrackTest, PauseWritesABreakPoint) {
  const std::string feed = std::string(kKnownRmc) + "\n" +
                           Sentence("GPRMC,123521,A,4807.138,N,01131.100,E,0,0,230394,,") + "\n";
  GpsUi gps;
  gps.settings().save_interval = 3600;
  ASSERT_TRUE(gps.OpenReceiver(Write("feed.nmea", feed)));
  gps.StartRecording(dir_.File("p.trk"));
  ASSERT_TRUE(gps.UpdatePosition(1));
  gps.Pause(2);
  ASSERT_TRUE(gps.UpdatePosition(3));  // read while paused: not stored
  gps.Continue();
  ASSERT_TRUE(gps.StopRecording());
  const std::vector<TrackPoint> points = ReadTrack(dir_.File("p.trk"));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_TRUE(points[1].IsBreak());
}

TEST_F(NmeaTrackTest, MissingReceiverIsReported) {
  GpsUi gps;
  EXPECT_FALSE(gps.OpenReceiver(dir_.File("no-such-device")));
  EXPECT_FALSE(gps.live());
}

}  // namespace
}  // namespace tebin
