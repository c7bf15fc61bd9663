// Fleet files, recordings, position corrections and GPS tracks on a disk
// that fails each operation of their save in turn.
#include <gtest/gtest.h>

#include "fleet/engine/fleet_file.h"
#include "fleet/engine/fleet_recording.h"
#include "fleet/engine/gps_track.h"
#include "fleet/engine/position_fix.h"
#include "tests/reliability/fault_sweep.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

FleetTable Fleet(int vehicles) {
  FleetTable t;
  for (int i = 0; i < vehicles; ++i) {
    FleetVehicle v;
    v.name = 'v' + std::to_string(i);
    v.update_distance = 10 * i;
    EXPECT_TRUE(t.AddVehicle(v));
  }
  return t;
}

TEST(FleetSaveFaults, FleetFileIsOldOrNew) {
  TempDir dir;
  const std::string path = dir.File("fleet.fle");
  ExpectNoFaults(SweepFaults({
      .files = {path},
      .write_old = [&] { ASSERT_TRUE(SaveFleetFile(path, Fleet(2))); },
      .save = [&](Env* env) { return SaveFleetFile(path, Fleet(13), env); },
      .reopen =
          [&] {
            FleetTable t;
            std::string error;
            return LoadFleetFile(path, &t, &error);
          },
  }));
}

FleetRecording Recording(int entries) {
  FleetRecording rec;
  rec.fleet_file = "fleet.fle";
  for (int i = 0; i < entries; ++i) rec.entries.push_back({1, 1000.0 + i, 7 * i, 11 * i});
  return rec;
}

TEST(FleetSaveFaults, RecordingIsOldOrNew) {
  TempDir dir;
  const std::string path = dir.File("run.rec");
  ExpectNoFaults(SweepFaults({
      .files = {path},
      .write_old = [&] { ASSERT_TRUE(WriteRecordingFile(path, Recording(3))); },
      .save = [&](Env* env) { return WriteRecordingFile(path, Recording(40), env); },
      .reopen =
          [&] {
            FleetRecording rec;
            std::string error;
            return ReadRecordingFile(path, &rec, &error);
          },
  }));
}

TEST(FleetSaveFaults, CorrectionsAreOldOrNew) {
  TempDir dir;
  const std::string path = dir.File("map.fix");
  PositionFixGrid old_grid, new_grid;
  ASSERT_TRUE(old_grid.Init(0, 0, 1000, 1000));
  ASSERT_TRUE(new_grid.Init(0, 0, 1000, 1000));
  ASSERT_TRUE(new_grid.AddCorrection({150, 150}, {160, 170}));
  ExpectNoFaults(SweepFaults({
      .files = {path},
      .write_old = [&] { ASSERT_TRUE(old_grid.Save(path)); },
      .save = [&](Env* env) { return new_grid.Save(path, env); },
      .reopen =
          [&] {
            PositionFixGrid g;
            std::string error;
            return g.Load(path, &error);
          },
  }));
}

std::vector<TrackPoint> Track(int points) {
  std::vector<TrackPoint> out;
  for (int i = 1; i <= points; ++i) out.push_back({100 * i, 50 * i, 1.0f, i});
  return out;
}

TEST(FleetSaveFaults, TrackFileIsOldOrNewWhenRecordingStops) {
  TempDir dir;
  const std::string path = dir.File("trip.trk");
  ExpectNoFaults(SweepFaults({
      .files = {path},
      .write_old = [&] { WriteFile(path, EncodeTrackFile({}, Track(2))); },
      .save =
          [&](Env* env) {
            GpsTrackRecorder recorder(env);
            recorder.Start(path, 1000);
            for (const TrackPoint& p : Track(9)) {
              if (!recorder.Add(p)) return false;
            }
            return recorder.Stop();
          },
      .reopen =
          [&] {
            std::vector<TrackPoint> points;
            std::string error;
            return DecodeTrackFile(ReadFile(path), &points, &error);
          },
  }));
}

}  // namespace
}  // namespace tebin::testing
