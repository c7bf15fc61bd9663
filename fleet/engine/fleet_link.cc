#include "fleet/engine/fleet_link.h"

#include <ctime>

#include "foundation/util/file_texts.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/env.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_fleet.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {

int64_t FleetHost::Now() { return static_cast<int64_t>(std::time(nullptr)); }

FleetLink::FleetLink(FleetHost* host, Env* env) : host_(host), env_(env ? env : Env::Default()) {}

FleetLink::~FleetLink() {
  if (recording_) StopRecording();
  if (replay_timer_) host_->KillTimer(kReplayTimerId);
}

bool FleetLink::SaveFleet(const std::string& path) {
  fleet_file_ = path;
  error_.clear();
  if (!SaveFleetFile(path, table_, env_)) {
    error_ = CannotWriteFileText(path);
    return false;
  }
  return true;
}

bool FleetLink::LoadFleet(const std::string& path) {
  fleet_file_ = path;
  error_.clear();
  if (!LoadFleetFile(path, &table_, &error_, env_)) return false;
  host_->FleetChanged();
  return true;
}

void FleetLink::StartRecording(const std::string& path) {
  recording_ = true;
  recording_file_ = path;
  recorder_.Start(fleet_file_, recorder_.recording().capacity);
}

void FleetLink::AppendRecord(const FleetPositionRecord& r) {
  if (recording_) recorder_.Append(r, host_->Now());
}

bool FleetLink::StopRecording() {
  if (!recording_) return false;
  recording_ = false;
  const bool ok = WriteRecordingFile(recording_file_, recorder_.recording(), env_);
  recording_file_.clear();
  const int32_t capacity = recorder_.recording().capacity;
  recorder_.Start({}, capacity);  // releases the entries, keeps the room for the next one
  return ok;
}

bool FleetLink::StartPlayback(const std::string& path) {
  recording_file_ = path;
  FleetRecording rec;
  error_.clear();
  if (!ReadRecordingFile(path, &rec, &error_, env_)) return false;

  bool refresh = false;
  bool fleet_ok = true;
  if (!rec.fleet_file.empty() && rec.fleet_file != fleet_file_) {
    fleet_ok = LoadFleet(rec.fleet_file);
    if (!fleet_ok) {
      // The whole name and why it failed, in the interface's language.
      host_->ShowMessage(FillPlaceholders(
                             LoadResString(res::kStrCannotLoadFleet, "Impossibile caricare il file della flotta:\n%s"),
                             {rec.fleet_file}) +
                         "\n" + error_);
    }
    refresh = fleet_ok;
  }
  if (fleet_ok && table_.count() == 1) {
    table_.set_selected(0);
    refresh = true;
  }
  if (refresh) host_->FleetChanged();

  // Recording and replay share the entries: a recording running now goes on
  // after the replayed ones.
  FleetRecording& shared = recorder_.recording();
  shared = rec;
  replay_.Start(std::move(rec.entries), host_->Now());
  if (replay_timer_) host_->KillTimer(kReplayTimerId);
  host_->SetTimer(kReplayTimerId, shared.smallest_gap);
  replay_timer_ = true;
  return true;
}

void FleetLink::OnPlaybackTimer() {
  const auto entry = replay_.Tick(host_->Now());
  if (!entry) return;
  if (entry->lon != 0 || entry->lat != 0) {
    table_.AddPosition({1, entry->vehicle, entry->lon, entry->lat}, view_);
    if (entry->vehicle == table_.selected() && view_ != nullptr) view_->FollowPosition({entry->lon, entry->lat});
  }
  if (!replay_.replaying()) {
    // Nothing is left to replay: a timer left running would only poll.
    host_->KillTimer(kReplayTimerId);
    replay_timer_ = false;
    host_->ReplayEnded();
  }
}

void FleetLink::StopPlayback() {
  if (!replay_.replaying()) return;
  replay_.Stop();
  host_->KillTimer(kReplayTimerId);
  replay_timer_ = false;
}

bool FleetLink::FollowViewVehicle(const FleetView& view) {
  table_.set_selected(view.FollowedVehicle());
  return view.FollowedVehicle() >= 0;
}

bool FleetLink::AddPositionCorrection(IntPoint clicked, const FleetView& view) {
  const int16_t i = table_.selected();
  if (i < 0 || i >= table_.count() || !grid_.active()) return false;
  return grid_.AddCorrection(view.GeoToMap(table_.vehicle(i).last), clicked);
}

void FleetLink::ReadSettings(const std::string& map_set_path, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const std::string previous = ReadProfileString(map_set_path, "FLEET", "PreviousFleetName");
  // The fleet in use is that file already: loading it again would drop the
  // vehicles added since, and every position and trail.
  if (!previous.empty() && previous != fleet_file_) LoadFleet(previous);
  std::string error;
  PositionFixGrid loaded;
  const std::string fix = ReplaceExtension(map_set_path, "fix");
  if (loaded.Load(fix, &error, env_)) {
    grid_ = std::move(loaded);
    return;
  }
  grid_ = PositionFixGrid{};
  if (!env_->FileExists(fix)) {
    grid_.Init(x0, y0, x1, y1);
    return;
  }
  // A damaged file stays as it is: the grid stays inactive, so nothing is
  // added to it or written over the file. The user hears of it once.
  if (fix != reported_fix_) {
    reported_fix_ = fix;
    host_->ShowMessage(FillPlaceholders(
        LoadResString(res::kStrFixFileDamaged, "Il file delle correzioni di posizione %s \xE8 danneggiato: resta com'\xE8 "
                                           "e non si aggiungono correzioni finch\xE9 non lo si sostituisce."),
        {fix}));
  }
}

bool FleetLink::WriteSettings(const std::string& map_set_path) {
  bool ok = true;
  if (!fleet_file_.empty()) {
    IniFile ini(map_set_path, env_);
    ok = ini.Load();
    ini.SetString("FLEET", "PreviousFleetName", fleet_file_);
    ok = ok && ini.Save();
  }
  if (grid_.active()) ok = grid_.Save(ReplaceExtension(map_set_path, "fix"), env_) && ok;
  return ok;
}

}  // namespace tebin
