// The fleet state of the program: the vehicle table, the fleet file, the
// recording and its replay and the position corrections, with the settings
// the map-set file keeps for them. The window side (timers, the fleet bar,
// message boxes) is reached through FleetHost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fleet/engine/fleet_file.h"
#include "fleet/engine/fleet_recording.h"
#include "fleet/engine/fleet_vehicle.h"
#include "fleet/engine/position_fix.h"

namespace tebin {

class Env;

// What the fleet asks of the main frame and the fleet bar.
class FleetHost {
 public:
  virtual ~FleetHost() = default;
  // Timers on the main frame's window; the replay uses id 2.
  virtual void SetTimer(int id, uint32_t period_ms) {}
  virtual void KillTimer(int id) {}
  // A plain message box.
  virtual void ShowMessage(const std::string& text) {}
  // The vehicle table changed (loaded fleet, new selection).
  virtual void FleetChanged() {}
  // The replay ended: the bar unchecks "R&iproduci".
  virtual void ReplayEnded() {}
  // Seconds since 1970 (the C library's time).
  virtual int64_t Now();
};

class FleetLink {
 public:
  static constexpr int kReplayTimerId = 2;

  // `host` and `env` (null: the real file system) must outlive the link.
  explicit FleetLink(FleetHost* host, Env* env = nullptr);
  // Stops a running recording, which writes its file.
  ~FleetLink();
  FleetLink(const FleetLink&) = delete;
  FleetLink& operator=(const FleetLink&) = delete;

  FleetTable& table() { return table_; }
  const FleetTable& table() const { return table_; }
  PositionFixGrid& fix_grid() { return grid_; }
  const PositionFixGrid& fix_grid() const { return grid_; }
  const std::string& fleet_file_name() const { return fleet_file_; }
  const std::string& recording_file_name() const { return recording_file_; }
  bool recording() const { return recording_; }
  bool replaying() const { return replay_.replaying(); }
  const FleetRecording& recording_data() const { return recorder_.recording(); }
  int32_t replay_index() const { return replay_.index(); }

  // A map view became active: the vehicle it follows becomes the selected
  // one (none when it follows none). Returns whether it follows one.
  bool FollowViewVehicle(const FleetView& view);

  // The map view last drawn on or given; null for none. Borrowed.
  void set_current_view(FleetView* view) { view_ = view; }
  FleetView* current_view() const { return view_; }

  // ---- Positions --------------------------------------------------------
  bool AddPosition(const FleetPositionRecord& r) { return table_.AddPosition(r, view_); }

  // ---- Fleet files ------------------------------------------------------
  // Both remember the path as the fleet file name, even when they fail.
  bool SaveFleet(const std::string& path);
  bool LoadFleet(const std::string& path);
  const std::string& last_error() const { return error_; }

  // ---- Recording --------------------------------------------------------
  void StartRecording(const std::string& path);
  void AppendRecord(const FleetPositionRecord& r);
  // Writes the recording; false when it could not be written.
  bool StopRecording();

  // ---- Replay -----------------------------------------------------------
  // Loads the recording (and the fleet it names when that differs from the
  // current one) and starts the replay timer with the smallest gap as
  // milliseconds. False when the recording cannot be read.
  bool StartPlayback(const std::string& path);
  // One tick of the replay timer: replays the next entry when it is due.
  void OnPlaybackTimer();
  void StopPlayback();

  // ---- Corrections --------------------------------------------------------
  // "&Correggi": the map view shows the cross cursor while it is on.
  void set_correction_mode(bool on) { correction_mode_ = on; }
  bool correction_mode() const { return correction_mode_; }
  // A left-button release on the map while a vehicle is selected: its last
  // position should be at `clicked` (a map point of `view`).
  bool AddPositionCorrection(IntPoint clicked, const FleetView& view);

  // ---- Settings of the map-set file --------------------------------------
  // [FLEET] PreviousFleetName (loaded unless it is the fleet in use), and the
  // corrections of the map set (its file with the extension "fix"; without
  // one an empty grid over the map box from (x0, y0) to (x1, y1) in map
  // points; a damaged one is reported and left alone, the grid inactive).
  void ReadSettings(const std::string& map_set_path, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  bool WriteSettings(const std::string& map_set_path);

 private:
  FleetHost* host_;
  Env* env_;
  FleetView* view_ = nullptr;
  FleetTable table_ = FleetTable::NewLink();
  PositionFixGrid grid_;
  std::string fleet_file_;
  std::string recording_file_;
  std::string error_;
  std::string reported_fix_;  // the damaged corrections file last reported
  bool recording_ = false;
  bool replay_timer_ = false;
  bool correction_mode_ = false;
  FleetRecorder recorder_;
  FleetReplay replay_;
};

}  // namespace tebin
