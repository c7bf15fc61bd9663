// Vehicle records, trails and the position rules of the fleet table.
// The vehicle record layout is drawn in fleet_vehicle.h; EncodeFleetVehicle
// writes it and DecodeFleetVehicle reads it back.
#include "fleet/engine/fleet_vehicle.h"

#include <cmath>

namespace tebin {

void EncodeFleetPositionRecord(const FleetPositionRecord& r, std::string* dst) {
  PutInt16(dst, r.tag);
  PutInt16(dst, r.vehicle);
  PutInt32(dst, r.lon);
  PutInt32(dst, r.lat);
}

bool DecodeFleetPositionRecord(ByteReader* in, FleetPositionRecord* r) {
  return in->ReadI16(&r->tag) && in->ReadI16(&r->vehicle) && in->ReadI32(&r->lon) && in->ReadI32(&r->lat);
}

int32_t ViewDistance(const FleetView& view, GeoPoint a, GeoPoint b) {
  const IntPoint ma = view.GeoToMap(a);
  const IntPoint mb = view.GeoToMap(b);
  const double dx = static_cast<double>(ma.x) - mb.x;
  const double dy = static_cast<double>(ma.y) - mb.y;
  const double d = std::trunc(std::sqrt(dx * dx + dy * dy));
  const int32_t zoom = view.Zoom() > 0 ? view.Zoom() : 10000;
  return TruncToInt32(d * 10000.0 / zoom);
}

double HeadingAngle(IntPoint from, IntPoint to) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  const double r = std::max(std::sqrt(dx * dx + dy * dy), 1e-6);
  double a = std::asin(std::clamp(dy / r, -1.0, 1.0));
  if (dx < 0) a = kPi - a;
  if (a < 0) a += kTwoPi;
  a += kPi / 2;
  if (a > kTwoPi) a -= static_cast<double>(6.2831855f);
  if (a < 0) a += kTwoPi;
  return a;
}

int FleetTrail::size() const {
  if (empty()) return 0;
  return tail_ == 0 ? head_ + 1 : kSlots;
}

void FleetTrail::Add(GeoPoint p) {
  const int next = head_ < 0 ? 0 : Next(head_);
  if (head_ >= 0 && next == 0 && tail_ == 0) {
    tail_ = 1;  // the ring wrapped: from now on the tail moves with the head
  } else if (tail_ != 0) {
    tail_ = static_cast<int16_t>(Next(tail_));
  }
  head_ = static_cast<int16_t>(next);
  points_[static_cast<size_t>(head_)] = p;
}

void FleetTrail::Clear() {
  head_ = -1;
  tail_ = 0;
}

void EncodeFleetVehicle(const FleetVehicle& v, std::string* dst) {
  PutFixedText(dst, std::string_view(v.name).substr(0, kVehicleNameChars), 50);
  PutFixedText(dst, std::string_view(v.picture).substr(0, kVehiclePictureChars), 14);
  PutFixed32(dst, 0);  // vector drawing reference
  PutInt32(dst, v.last.lon);
  PutInt32(dst, v.last.lat);
  PutFixed32(dst, 0);  // trail longitudes
  PutFixed32(dst, 0);  // trail latitudes
  PutInt16(dst, v.trail.head());
  PutInt16(dst, v.trail.tail());
  PutInt16(dst, v.trail.tail());  // tail copy
  PutFixed32(dst, v.trail_colour);
  PutInt16(dst, v.trail_width);
  PutInt32(dst, v.update_distance);
}

bool DecodeFleetVehicle(ByteReader* in, FleetVehicle* v) {
  FleetVehicle out;
  in->ReadFixedText(50, &out.name);
  in->ReadFixedText(14, &out.picture);
  in->Skip(4);
  in->ReadI32(&out.last.lon);
  in->ReadI32(&out.last.lat);
  in->Skip(14);  // trail references, head, tail and tail copy
  in->ReadU32(&out.trail_colour);
  in->ReadI16(&out.trail_width);
  in->ReadI32(&out.update_distance);
  if (!in->ok()) return false;
  // A name without its terminator in the field keeps what fits.
  if (out.name.size() > kVehicleNameChars) out.name.resize(kVehicleNameChars);
  if (out.picture.size() > kVehiclePictureChars) out.picture.resize(kVehiclePictureChars);
  *v = std::move(out);
  return true;
}

FleetTable FleetTable::NewLink() {
  FleetTable t;
  FleetVehicle v;
  v.name = "Automobile";
  v.picture = "car.vec";
  t.vehicles_.push_back(std::move(v));
  return t;
}

void FleetTable::set_selected(int16_t index) {
  selected_ = (index >= 0 && index < count()) ? index : int16_t{-1};
}

bool FleetTable::AddVehicle(FleetVehicle v) {
  // The count stays below the capacity: a fleet file whose count fills its
  // capacity is refused as damaged.
  if (capacity_ > INT16_MAX - kCapacityStep && count() + 1 >= capacity_) return false;
  vehicles_.push_back(std::move(v));
  if (count() >= capacity_) capacity_ = static_cast<int16_t>(capacity_ + kCapacityStep);
  return true;
}

void FleetTable::Assign(std::vector<FleetVehicle> vehicles, int16_t capacity, int16_t selected) {
  vehicles_ = std::move(vehicles);
  capacity_ = std::max<int16_t>(capacity, static_cast<int16_t>(std::min<int>(count() + 1, INT16_MAX)));
  set_selected(selected);
}

bool FleetTable::AddPosition(const FleetPositionRecord& r, const FleetView* view) {
  if (r.vehicle < 0 || r.vehicle >= count()) return false;
  FleetVehicle& v = vehicle(r.vehicle);
  const GeoPoint p{r.lon, r.lat};

  int64_t d = static_cast<int64_t>(v.update_distance) + 1;
  if (v.last.lon != 0 && v.last.lat != 0) d = SphereDistance(p.lon, p.lat, v.last.lon, v.last.lat);
  if (d >= v.update_distance) v.last = p;

  const int32_t step = v.trail.empty() || view == nullptr ? 10 : ViewDistance(*view, v.trail.Newest(), p);
  if (step >= 2) v.trail.Add(p);
  return true;
}

double FleetTable::VehicleHeading(int i, const FleetView& view) const {
  const FleetTrail& trail = vehicle(i).trail;
  if (trail.empty()) return 0.0;
  int s = trail.head();
  int64_t sum = 0;
  while (s != trail.tail()) {
    const int before = FleetTrail::Prev(s);
    sum += ViewDistance(view, trail.At(s), trail.At(before));
    if (sum > 100) break;
    s = before;
  }
  if (sum == 0) return 0.0;
  return HeadingAngle(view.GeoToMap(trail.At(s)), view.GeoToMap(trail.Newest()));
}

}  // namespace tebin
