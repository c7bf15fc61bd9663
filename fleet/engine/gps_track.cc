// Track file, little-endian:
//
//   header, 364 bytes:
//   0    100  reserved, zeros
//   100  260  text, zero-terminated: the track file's name when written
//             because the buffer was full, empty when written by a save
//   360  i32  number of points plus one
//
//   then the points, 16 bytes each:
//   0 i32 longitude   4 i32 latitude   8 f32 speed (-1.0 in a break point)
//   12 i32 time, seconds since 1970 (-1 in a break point)
#include "fleet/engine/gps_track.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {

namespace {
constexpr size_t kReservedField = 100;
constexpr size_t kNameField = 260;
}  // namespace

std::string EncodeTrackFile(const std::string& name_field, const std::vector<TrackPoint>& points) {
  std::string out;
  out.reserve(kTrackHeaderSize + kTrackPointSize * points.size());
  out.append(kReservedField, '\0');
  PutFixedText(&out, std::string_view(name_field).substr(0, kNameField - 1), kNameField);
  PutInt32(&out, static_cast<int32_t>(points.size()) + 1);
  for (const TrackPoint& p : points) {
    PutInt32(&out, p.lon);
    PutInt32(&out, p.lat);
    PutFloat(&out, p.speed);
    PutInt32(&out, p.time);
  }
  return out;
}

bool DecodeTrackFile(std::string_view data, std::vector<TrackPoint>* points, std::string* error) {
  ByteReader in(data);
  int32_t count_field = 0;
  in.Skip(kReservedField + kNameField);
  in.ReadI32(&count_field);
  if (!in.ok()) {
    *error = "track file too short for its header";
    return false;
  }
  const int64_t n = static_cast<int64_t>(count_field) - 1;
  if (n < 0 || n > kTrackBufferPoints) {
    *error = "track file point count " + std::to_string(n) + " out of range";
    return false;
  }
  if (in.remaining() / kTrackPointSize < static_cast<size_t>(n)) {
    *error = "track file holds fewer than its " + std::to_string(n) + " points";
    return false;
  }
  std::vector<TrackPoint> out(static_cast<size_t>(n));
  for (TrackPoint& p : out) {
    in.ReadI32(&p.lon);
    in.ReadI32(&p.lat);
    in.ReadFloat(&p.speed);
    in.ReadI32(&p.time);
  }
  *points = std::move(out);
  return true;
}

GpsSettings GpsSettings::Parse(const std::string& text) {
  int v[14] = {};
  size_t pos = 0;
  for (int& value : v) {
    if (pos > text.size()) break;
    const size_t comma = text.find(',', pos);
    const std::string field = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    value = static_cast<int>(std::strtol(field.c_str(), nullptr, 10));
    pos = comma == std::string::npos ? text.size() + 1 : comma + 1;
  }
  auto colour = [](int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
  };
  GpsSettings s;
  s.colour_trail = colour(v[0], v[1], v[2]);
  s.colour_track = colour(v[3], v[4], v[5]);
  s.colour_star = colour(v[6], v[7], v[8]);
  s.width_trail = v[9];
  s.width_track = v[10];
  s.width_star = v[11];
  s.save_interval = v[12];
  s.snap = v[13];
  return s;
}

std::string GpsSettings::Format() const {
  auto r = [](uint32_t c) { return static_cast<int>(c & 0xFF); };
  auto g = [](uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); };
  auto b = [](uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); };
  char buf[200];
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", r(colour_trail), g(colour_trail),
                b(colour_trail), r(colour_track), g(colour_track), b(colour_track), r(colour_star),
                g(colour_star), b(colour_star), width_trail, width_track, width_star, save_interval, snap);
  return buf;
}

bool GpsSettings::Read(const std::string& map_set_path) {
  *this = Parse(ReadProfileString(map_set_path, "Records", "GPS_FLAG", "0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
  return true;
}

bool GpsSettings::Write(const std::string& map_set_path, Env* env) const {
  IniFile ini(map_set_path, env);
  if (!ini.Load()) return false;
  ini.SetString("Records", "GPS_FLAG", Format());
  return ini.Save();
}

std::string TrackBackupName(const std::string& track_file) {
  const std::string name = FileNameOf(track_file);
  const size_t dot = name.find('.');
  return FolderOf(track_file) + (dot == std::string::npos ? name : name.substr(0, dot)) + ".bak";
}

GpsTrackRecorder::GpsTrackRecorder(Env* env) : env_(env ? env : Env::Default()) {}

void GpsTrackRecorder::Start(const std::string& track_file, int32_t save_interval) {
  file_ = track_file;
  save_interval_ = save_interval;
  points_.clear();
  points_.reserve(kTrackBufferPoints);
  file_counter_ = 0;
  last_save_ = 0;
  recording_ = true;
  paused_ = false;
}

bool GpsTrackRecorder::Stop() {
  if (!recording_) return true;
  recording_ = false;
  return SaveTrackFile();
}

void GpsTrackRecorder::set_paused(bool paused) {
  if (paused && recording_ && points_.size() < static_cast<size_t>(kTrackBufferPoints)) {
    points_.push_back(TrackPoint::Break());
  }
  paused_ = paused;
}

bool GpsTrackRecorder::Add(const TrackPoint& p) {
  if ((!recording_ && !trail_) || paused_) return true;
  if (!points_.empty() && points_.back().lon == p.lon && points_.back().lat == p.lat) return true;
  if (!recording_) {
    if (points_.size() >= static_cast<size_t>(kTrackBufferPoints)) points_.erase(points_.begin(), points_.begin() + 1000);
    points_.push_back(p);
    return true;
  }
  points_.push_back(p);
  if (points_.size() >= static_cast<size_t>(kTrackBufferPoints) && !AppendTrackFile()) return false;
  if (static_cast<int64_t>(p.time) - last_save_ > save_interval_) {
    last_save_ = p.time;
    if (!SaveTrackFile()) return false;
  }
  return true;
}

bool GpsTrackRecorder::AppendTrackFile() {
  if (points_.empty()) return true;
  if (!env_->ReplaceFileContents(file_, EncodeTrackFile(file_, points_))) {
    recording_ = false;
    return false;
  }
  points_.clear();
  // The full buffer stays in its file; what follows goes to the next one.
  ++file_counter_;
  const std::string ext = FileExtension(file_);
  std::string stem = ext.empty() ? file_ : file_.substr(0, file_.size() - ext.size() - 1);
  if (file_counter_ > 1 && stem.size() >= 3) stem.resize(stem.size() - 3);
  char counter[16];
  std::snprintf(counter, sizeof counter, "%03d", file_counter_ % 1000);
  file_ = stem + counter + (ext.empty() ? "" : "." + ext);
  return true;
}

bool GpsTrackRecorder::SaveTrackFile() {
  if (points_.empty()) return true;
  // The previous track moves to its ".bak" name unless that exists already:
  // an older backup is kept, and the file is then written over (each save
  // holds every point since the buffer was last emptied).
  if (env_->FileExists(file_)) {
    const std::string bak = TrackBackupName(file_);
    if (!env_->FileExists(bak)) env_->RenameFile(file_, bak);
  }
  const bool ok = env_->ReplaceFileContents(file_, EncodeTrackFile({}, points_));
  if (!ok) recording_ = false;
  return ok;
}

void GpsTrackPlayer::Load(std::vector<TrackPoint> points) {
  points_ = std::move(points);
  index_ = 0;
}

void GpsTrackPlayer::Play(int64_t now) {
  last_step_ = now;
  replaying_ = true;
  paused_ = false;
}

void GpsTrackPlayer::PlayFromStart(int64_t now) {
  paused_ = false;
  index_ = 0;
  replaying_ = true;
  last_step_ = now;
}

void GpsTrackPlayer::JumpToEnd() { index_ = points_.empty() ? 0 : static_cast<int32_t>(points_.size()) - 1; }

void GpsTrackPlayer::ToggleReverse() {
  if (reverse_) {
    reverse_ = false;
  } else {
    reverse_ = true;
    fast_forward_ = false;
  }
}

void GpsTrackPlayer::ToggleFastForward() {
  if (fast_forward_) {
    fast_forward_ = false;
  } else {
    fast_forward_ = true;
    reverse_ = false;
  }
}

void GpsTrackPlayer::Update(int64_t now) {
  if (!replaying_ || points_.empty()) return;
  const int32_t last = static_cast<int32_t>(points_.size()) - 1;
  if (index_ > last) index_ = last;
  int64_t elapsed = now - last_step_;
  if (reverse_ || fast_forward_) elapsed *= 4;
  int64_t gap;
  if (reverse_) {
    const int32_t next = std::min(index_ + 1, last);
    gap = static_cast<int64_t>(points_[static_cast<size_t>(next)].time) - points_[static_cast<size_t>(index_)].time;
  } else {
    const int32_t prev = std::max(index_ - 1, 0);
    gap = static_cast<int64_t>(points_[static_cast<size_t>(index_)].time) - points_[static_cast<size_t>(prev)].time;
  }
  if (paused_ || elapsed <= gap) return;
  int64_t i = index_;
  if (reverse_) {
    i -= step_;
  } else if (fast_forward_) {
    i += step_;
  } else {
    i += 1;
  }
  if (i > last) i = 0;
  if (i < 0) i = last;
  index_ = static_cast<int32_t>(i);
  last_step_ = now;
}

double TravelAngle(IntPoint drawn_last, IntPoint previous_point, bool reverse, double previous) {
  if (drawn_last == previous_point) return previous;
  // The backward vector's angle counts counter-clockwise from east with y
  // north; the star turns clockwise from up on the screen: 3pi/2 - angle.
  double a = 3 * kPi / 2 - VectorAngle(drawn_last.x, drawn_last.y, previous_point.x, previous_point.y);
  if (a < 0) a += kTwoPi;
  if (reverse) {
    a += kPi;
    if (a > kTwoPi) a -= kTwoPi;
  }
  return a;
}

IntPoint SimulateMove(IntPoint p, SimulationKeys keys) {
  constexpr int32_t kStep = 10000;  // 10 arc-seconds
  if (keys.k) p.x -= kStep;
  if (keys.l) p.x += kStep;
  if (keys.i) p.y += kStep;
  if (keys.m) p.y -= kStep;
  return p;
}

std::array<IntPoint, 5> StarPoints(IntPoint centre, double angle) {
  static constexpr IntPoint kArms[5] = {{-8, 33}, {8, 33}, {0, 18}, {-19, 27}, {19, 27}};
  std::array<IntPoint, 5> out;
  const double c = std::cos(angle), s = std::sin(angle);
  for (size_t i = 0; i < 5; ++i) {
    const double x = kArms[i].x, y = kArms[i].y;
    out[i] = {centre.x + TruncToInt32(x * c - y * s), centre.y + TruncToInt32(x * s + y * c)};
  }
  return out;
}

}  // namespace tebin
