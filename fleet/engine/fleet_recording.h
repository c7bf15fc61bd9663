// Fleet recordings (".rec"): the positions received, each with its time, and
// the logic that records them and replays them in real time. Times are whole
// seconds since 1 January 1970.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fleet/engine/fleet_vehicle.h"

namespace tebin {

class Env;

struct FleetRecordingEntry {
  int16_t vehicle = 0;
  double time = 0.0;  // seconds, a whole number
  int32_t lon = 0;
  int32_t lat = 0;
  friend bool operator==(const FleetRecordingEntry&, const FleetRecordingEntry&) = default;
};

struct FleetRecording {
  static constexpr int32_t kCapacityStep = 500;
  static constexpr uint32_t kNoGap = 60000;  // fewer than two entries

  // Room of the entry buffer when written: a multiple of 500, at least 500
  // and at least the entry count.
  int32_t capacity = kCapacityStep;
  uint32_t smallest_gap = kNoGap;  // seconds between consecutive entries
  std::string fleet_file;          // the fleet current when recording started
  std::vector<FleetRecordingEntry> entries;
};
inline constexpr size_t kRecordingHeaderSize = 312;  // 4 + 4 + 4 + 260 + 40
inline constexpr size_t kRecordingEntrySize = 18;    // 2 + 8 + 4 + 4

std::string EncodeRecording(const FleetRecording& rec);
// False with *error on a damaged file; *rec is then unchanged.
bool DecodeRecording(std::string_view data, FleetRecording* rec, std::string* error);
bool WriteRecordingFile(const std::string& path, const FleetRecording& rec, Env* env = nullptr);
bool ReadRecordingFile(const std::string& path, FleetRecording* rec, std::string* error, Env* env = nullptr);

// Collects positions with their times into a recording.
class FleetRecorder {
 public:
  // Starts an empty recording that keeps `capacity` (the room left by the
  // last recording written or replayed).
  void Start(const std::string& fleet_file, int32_t capacity);
  // Appends the position at time `now`, growing the room by 500 when full
  // and keeping the smallest gap between consecutive entries.
  void Append(const FleetPositionRecord& r, int64_t now);
  const FleetRecording& recording() const { return rec_; }
  FleetRecording& recording() { return rec_; }

 private:
  FleetRecording rec_;
};

// Replays a recording: at most one entry per tick, each once the wall-clock
// time since the start has reached the entry's distance from the first.
class FleetReplay {
 public:
  void Start(std::vector<FleetRecordingEntry> entries, int64_t now);
  void Stop() { replaying_ = false; }
  bool replaying() const { return replaying_; }
  int32_t index() const { return index_; }
  // The entry due at `now`, if any; the replay ends after the last one.
  std::optional<FleetRecordingEntry> Tick(int64_t now);

 private:
  std::vector<FleetRecordingEntry> entries_;
  int32_t index_ = 0;
  int64_t start_ = 0;
  bool replaying_ = false;
};

}  // namespace tebin
