// The GPS object of one map view: its current position (from the receiver,
// the keyboard or a loaded track being replayed), the recorder of track
// files and the player of a loaded track. The view's update message calls
// UpdatePosition; the window side draws the star and shows the messages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "fleet/engine/gps_track.h"
#include "fleet/engine/nmea_receiver.h"

namespace tebin {

class Env;

class GpsUi {
 public:
  explicit GpsUi(Env* env = nullptr) : recorder_(env), env_(env) {}

  GpsSettings& settings() { return settings_; }
  GpsTrackRecorder& recorder() { return recorder_; }
  GpsTrackPlayer& player() { return player_; }
  NmeaReceiver& receiver() { return receiver_; }
  IntPoint position() const { return position_; }
  float speed() const { return speed_; }
  bool live() const { return receiver_.is_open(); }
  bool simulate() const { return simulate_; }
  // Switching the simulation on starts it at `start` (the view's place).
  void set_simulate(bool on, IntPoint start = {});
  // "&Monitor": the view keeps the position in sight.
  bool monitor() const { return monitor_; }
  void set_monitor(bool on) { monitor_ = on; }
  bool track_loaded() const { return track_loaded_; }
  bool track_shown() const { return track_shown_; }
  void set_track_shown(bool on) { track_shown_ = on; }
  // Positions are moved onto the road network when snapping is on.
  void set_snap(std::function<IntPoint(IntPoint)> snap) { snap_ = std::move(snap); }

  // The receiver stand-in: NMEA sentences from a file or serial device.
  bool OpenReceiver(const std::string& path) { return receiver_.Open(path); }

  void StartRecording(const std::string& track_file);
  // Saves the track; false when the file could not be written.
  bool StopRecording() { return recorder_.Stop(); }
  // One pause for the recording and the replay. "Pause": a break point
  // while recording, and the replay waits; "Continue" and "Play" resume
  // both. "Play" also starts the replay, emptying the star's ring unless it
  // resumes a pause.
  void Pause(int64_t now);
  void Continue();
  void Play(int64_t now);
  // The track dialog's "&Fine" (replay from the first point, resumed) and
  // "&Inizio" (to the last point); both empty the star's ring.
  void PlayFromStart(int64_t now);
  void JumpToEnd();
  bool paused() const { return recorder_.paused(); }

  // The star's direction (radians, clockwise from up): during a replay the
  // direction of travel from the previous track point, else the last one.
  double StarAngle();
  // The last 30 places the star was drawn at (document pixels), -1 empty.
  static constexpr int kRingSlots = 30;
  void RememberStar(IntPoint place);
  void ClearRing();
  const std::array<IntPoint, kRingSlots>& ring() const { return ring_; }

  // Reads a track file; false with *error (the loaded track is kept).
  bool LoadTrack(const std::string& path, std::string* error);
  void DeleteTrack();

  // One position update at `now`. False when a track write failed: the
  // recording has stopped and the caller shows the write message.
  bool UpdatePosition(int64_t now, SimulationKeys keys = {});

 private:
  GpsSettings settings_;
  GpsTrackRecorder recorder_;
  GpsTrackPlayer player_;
  NmeaReceiver receiver_;
  Env* env_;
  std::function<IntPoint(IntPoint)> snap_;
  IntPoint position_;
  float speed_ = 0.0f;
  int32_t time_ = 0;
  bool simulate_ = false;
  bool monitor_ = false;
  double star_angle_ = 0.0;
  std::array<IntPoint, kRingSlots> ring_ = EmptyRing();
  int ring_next_ = 0;
  static std::array<IntPoint, kRingSlots> EmptyRing();
  bool track_loaded_ = false;
  bool track_shown_ = false;
};

}  // namespace tebin
