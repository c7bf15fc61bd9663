// The fleet's keys in the map-set file, its corrections beside it, and the
// GPS track's writes while recording, on a disk that fails each operation of
// the write in turn.
#include <gtest/gtest.h>

#include "fleet/engine/fleet_link.h"
#include "fleet/engine/fleet_supplier_link.h"
#include "fleet/engine/gps_track.h"
#include "tests/reliability/fault_sweep.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"

namespace tebin::testing {
namespace {

constexpr char kOldMapSet[] = "[Map]\r\nName=Monaco\r\n[Records]\r\nGPS_FLAG=0,0,0\r\n[FLEET]\r\nServerName=old\r\n";

TEST(FleetSettingsSaveFaults, GpsOptionsAreOldOrNew) {
  TempDir dir;
  const std::string map_set = dir.File("monaco.ktr");
  GpsSettings settings;
  settings.save_interval = 30;
  settings.snap = 1;
  ExpectNoFaults(SweepFaults({
      .files = {map_set},
      .write_old = [&] { WriteFile(map_set, kOldMapSet); },
      .save = [&](Env* env) { return settings.Write(map_set, env); },
      .reopen = [&] { return IniFile(map_set).Load(); },
  }));
}

// Both keys name one supplier: a failed write must not leave the new
// server's name beside the old program.
TEST(FleetSettingsSaveFaults, SupplierLinkKeysAreWrittenTogether) {
  TempDir dir;
  const std::string map_set = dir.File("monaco.ktr");
  FleetLinkSettings settings;
  settings.service_name = "NewServer";
  settings.program_path = "/opt/new/server";
  ExpectNoFaults(SweepFaults({
      .files = {map_set},
      .write_old = [&] { WriteFile(map_set, kOldMapSet); },
      .save = [&](Env* env) { return settings.Write(map_set, env); },
  }));
}

// The fleet's name goes into the map-set file and its corrections into their
// own file: each is read on its own, so each must be old or new.
TEST(FleetSettingsSaveFaults, FleetNameAndCorrectionsAreEachOldOrNew) {
  TempDir dir;
  const std::string map_set = dir.File("monaco.ktr");
  const std::string fix = dir.File("monaco.fix");
  FleetHost host;
  ExpectNoFaults(SweepFaults({
      .files = {map_set, fix},
      .write_old =
          [&] {
            WriteFile(map_set, kOldMapSet);
            Env::Default()->RemoveFile(fix);
          },
      .save =
          [&](Env* env) {
            FleetLink link(&host, env);
            link.ReadSettings(map_set, 0, 0, 1000, 1000);
            link.LoadFleet(dir.File("new.fle"));  // remembered even though it is missing
            if (!link.fix_grid().AddCorrection({150, 150}, {160, 170})) return false;
            return link.WriteSettings(map_set);
          },
      .files_independent = true,
  }));
}

std::vector<TrackPoint> Track(int points) {
  std::vector<TrackPoint> out;
  for (int i = 1; i <= points; ++i) out.push_back({100 * i, 50 * i, 1.0f, i});
  return out;
}

// The periodic save rewrites the whole track and keeps the previous file as
// ".bak"; the backup is a copy of the old track, so it may be new while the
// track is still old.
TEST(FleetSettingsSaveFaults, PeriodicTrackSaveIsOldOrNewAndReported) {
  TempDir dir;
  const std::string track = dir.File("trip.trk");
  ExpectNoFaults(SweepFaults({
      .files = {track, dir.File("trip.bak")},
      .write_old = [&] { WriteFile(track, EncodeTrackFile({}, Track(2))); },
      .save =
          [&](Env* env) {
            GpsTrackRecorder recorder(env);
            recorder.Start(track, 5);  // saves once, at the point of second 6
            for (const TrackPoint& p : Track(9)) {
              if (!recorder.Add(p)) return false;
            }
            return true;
          },
      .reopen =
          [&] {
            std::vector<TrackPoint> points;
            std::string error;
            return DecodeTrackFile(ReadFile(track), &points, &error);
          },
      .files_independent = true,
  }));
}

TEST(FleetSettingsSaveFaults, FullTrackBufferIsOldOrNewAndReported) {
  TempDir dir;
  const std::string track = dir.File("long.trk");
  const std::vector<TrackPoint> points = Track(kTrackBufferPoints);
  ExpectNoFaults(SweepFaults({
      .files = {track, dir.File("long001.trk")},
      .write_old = [&] { WriteFile(track, EncodeTrackFile({}, Track(2))); },
      .save =
          [&](Env* env) {
            GpsTrackRecorder recorder(env);
            recorder.Start(track, 1 << 30);
            for (const TrackPoint& p : points) {
              if (!recorder.Add(p)) return false;
            }
            return recorder.recording() && recorder.track_file() == dir.File("long001.trk");
          },
  }));
}

}  // namespace
}  // namespace tebin::testing
