// GPS tracks (".trk"): the points a GPS position passes through, recorded
// with their times, saved to track files and replayed with pause, step,
// fast forward and reverse. Times are seconds since 1970, -1 in a break point.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geo/geometry.h"

namespace tebin {

class Env;

// One record of a track file (16 bytes): a position with its speed and time,
// or a pause (Break), so not a plain point type.
struct TrackPoint {
  int32_t lon = 0;
  int32_t lat = 0;
  float speed = 0.0f;
  int32_t time = 0;
  // A pause of the recording.
  static constexpr TrackPoint Break() { return {0, 0, -1.0f, -1}; }
  bool IsBreak() const { return time == -1 && lon == 0 && lat == 0; }
  friend bool operator==(const TrackPoint&, const TrackPoint&) = default;
};
inline constexpr size_t kTrackPointSize = 16;      // 4 + 4 + 4 + 4
inline constexpr size_t kTrackHeaderSize = 364;    // 100 + 260 + 4
inline constexpr int32_t kTrackBufferPoints = 30000;  // 480000 bytes

// Messages of the track recorder and loader.
inline constexpr const char kGpsWriteErrorText[] =
    "Attenzione: Ci sono problemi nella scrittura su disco.Gli spostamenti non possono essere registrati.";
inline constexpr const char kGpsOpenErrorFormat[] = "Impossibile aprire il file %s.";

// A track file's bytes: the header (with `name_field` as its text) and points.
std::string EncodeTrackFile(const std::string& name_field, const std::vector<TrackPoint>& points);
// Reads at most 30000 points; false with *error on a damaged file.
bool DecodeTrackFile(std::string_view data, std::vector<TrackPoint>* points, std::string* error);

// [Records] GPS_FLAG of the map-set file.
struct GpsSettings {
  uint32_t colour_trail = 0x0000FF, colour_track = 0x0000FF, colour_star = 0x0000FF;  // red
  int32_t width_trail = 1, width_track = 1, width_star = 1;
  int32_t save_interval = 120;  // seconds
  int32_t snap = 0;
  // Missing or short values read as 0, as the stored default "0,...,0" says.
  static GpsSettings Parse(const std::string& text);
  std::string Format() const;
  bool Read(const std::string& map_set_path);
  bool Write(const std::string& map_set_path, Env* env = nullptr) const;
};

// The backup name of a track file: its name from the first "." on replaced
// by ".bak" (".bak" appended to a name without one), in the same folder.
std::string TrackBackupName(const std::string& track_file);

// Records points into a buffer of 30000 and writes them to the track file:
// periodically (the whole buffer again, the old file kept as ".bak") and when
// the buffer is full (then emptied, and later points go to a numbered next
// file so that the full one is never overwritten).
class GpsTrackRecorder {
 public:
  explicit GpsTrackRecorder(Env* env = nullptr);

  void Start(const std::string& track_file, int32_t save_interval);
  bool Stop();  // saves; false when the file could not be written
  bool recording() const { return recording_; }
  void set_paused(bool paused);
  // Trail mode collects points for drawing without writing them.
  void set_trail(bool trail) { trail_ = trail; }
  bool trail() const { return trail_; }
  bool paused() const { return paused_; }
  const std::string& track_file() const { return file_; }
  const std::vector<TrackPoint>& points() const { return points_; }

  // Collects a point while recording or in trail mode (unless paused or at
  // the previous point's position); while recording saves when the buffer is
  // full or the save interval has passed. False when a write failed:
  // recording has then stopped. In trail mode alone a full buffer drops its
  // oldest points.
  bool Add(const TrackPoint& p);

 private:
  bool AppendTrackFile();
  bool SaveTrackFile();

  Env* env_;
  std::string file_;
  std::vector<TrackPoint> points_;
  int32_t save_interval_ = 120;
  int64_t last_save_ = 0;
  int file_counter_ = 0;
  bool recording_ = false;
  bool trail_ = false;
  bool paused_ = false;
};

// Replays a loaded track.
class GpsTrackPlayer {
 public:
  void Load(std::vector<TrackPoint> points);
  size_t size() const { return points_.size(); }
  const std::vector<TrackPoint>& points() const { return points_; }
  int32_t index() const { return index_; }
  const TrackPoint& current() const { return points_[static_cast<size_t>(index_)]; }
  bool replaying() const { return replaying_; }
  bool paused() const { return paused_; }
  bool reverse() const { return reverse_; }
  bool fast_forward() const { return fast_forward_; }
  void set_step(int32_t step) { step_ = step < 1 ? 1 : (step > 500 ? 500 : step); }

  void Play(int64_t now);
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  void PlayFromStart(int64_t now);
  void JumpToEnd();
  void ToggleReverse();
  void ToggleFastForward();
  // Moves to the next point once the time between the points has passed
  // (four times faster in fast forward and reverse), wrapping at either end.
  void Update(int64_t now);

 private:
  std::vector<TrackPoint> points_;
  int32_t index_ = 0;
  int32_t step_ = 1;
  int64_t last_step_ = 0;
  bool replaying_ = false;
  bool paused_ = false;
  bool reverse_ = false;
  bool fast_forward_ = false;
};

// The star's angle when asked to keep the direction of travel: the angle
// from the position drawn last to the previous track point (y up, as
// VectorAngle), turned by -3pi/2 into [0, 2pi) and by pi more in reverse;
// `previous` when the two positions coincide.
double TravelAngle(IntPoint drawn_last, IntPoint previous_point, bool reverse, double previous);

// Keyboard simulation: K west, L east, I north, M south, 10 arc-seconds each.
struct SimulationKeys {
  bool k = false, l = false, i = false, m = false;
};
IntPoint SimulateMove(IntPoint position, SimulationKeys keys);

// The star's five arm points around `centre`, turned by `angle` radians:
// centre to arms 0 and 1, arm 2 to arms 3 and 4.
std::array<IntPoint, 5> StarPoints(IntPoint centre, double angle);

}  // namespace tebin
