#include "fleet/engine/gps_ui.h"

#include <algorithm>

#include "tebin/core/env.h"

namespace tebin {

void GpsUi::StartRecording(const std::string& track_file) {
  recorder_.Start(track_file, settings_.save_interval);
}

void GpsUi::set_simulate(bool on, IntPoint start) {
  if (on && !simulate_) position_ = start;
  simulate_ = on;
}

void GpsUi::Pause(int64_t) {
  recorder_.set_paused(true);
  player_.Pause();
}

void GpsUi::Continue() {
  recorder_.set_paused(false);
  player_.Resume();
}

void GpsUi::Play(int64_t now) {
  if (!paused()) ClearRing();
  player_.Play(now);
  recorder_.set_paused(false);
}

void GpsUi::PlayFromStart(int64_t now) {
  ClearRing();
  player_.PlayFromStart(now);
  recorder_.set_paused(false);
}

void GpsUi::JumpToEnd() {
  ClearRing();
  player_.JumpToEnd();
}

double GpsUi::StarAngle() {
  if (player_.replaying() && player_.size() > 0) {
    const int32_t previous = std::max(player_.index() - 1, 0);
    const TrackPoint& p = player_.points()[static_cast<size_t>(previous)];
    star_angle_ = TravelAngle(position_, IntPoint{p.lon, p.lat}, player_.reverse(), star_angle_);
  }
  return star_angle_;
}

std::array<IntPoint, GpsUi::kRingSlots> GpsUi::EmptyRing() {
  std::array<IntPoint, kRingSlots> ring;
  ring.fill(IntPoint{-1, -1});
  return ring;
}

void GpsUi::RememberStar(IntPoint place) {
  ring_[static_cast<size_t>(ring_next_)] = place;
  ring_next_ = (ring_next_ + 1) % kRingSlots;
}

void GpsUi::ClearRing() {
  ring_ = EmptyRing();
  ring_next_ = 0;
}

bool GpsUi::LoadTrack(const std::string& path, std::string* error) {
  std::string data;
  Env* env = env_ ? env_ : Env::Default();
  std::vector<TrackPoint> points;
  if (!env->ReadFileToString(path, &data)) {
    *error = path;
    return false;
  }
  if (!DecodeTrackFile(data, &points, error)) return false;
  player_.Load(std::move(points));
  track_loaded_ = true;
  return true;
}

void GpsUi::DeleteTrack() {
  player_.Load({});
  track_loaded_ = false;
  track_shown_ = false;
}

bool GpsUi::UpdatePosition(int64_t now, SimulationKeys keys) {
  time_ = static_cast<int32_t>(now);
  if (live()) {
    GpsReceiverRecord rec;
    if (receiver_.GetPosBinData(&rec) != 0) return true;  // no new position
    const TrackPoint p = ReceiverTrackPoint(rec);
    position_ = {p.lon, p.lat};
    speed_ = p.speed;
    time_ = p.time;
  } else if (player_.replaying() && player_.size() > 0) {
    player_.Update(now);
    const TrackPoint& p = player_.current();
    position_ = {p.lon, p.lat};
    speed_ = p.speed;
    time_ = p.time;
  }
  if (simulate_) position_ = SimulateMove(position_, keys);
  if (snap_ && settings_.snap) position_ = snap_(position_);
  return recorder_.Add({position_.x, position_.y, speed_, time_});
}

}  // namespace tebin
