// The vehicles of a fleet: their records, their trails of recent positions
// and the rules by which a reported position moves them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/geo/geo_point.h"
#include "foundation/geo/geometry.h"
#include "tebin/core/coding.h"

namespace tebin {

// A position reported for one vehicle (12 bytes on the wire):
//   tag i16 (1) | vehicle index i16 | longitude i32 | latitude i32
struct FleetPositionRecord {
  int16_t tag = 1;
  int16_t vehicle = 0;  // 0 = first vehicle of the fleet table
  int32_t lon = 0;      // thousandths of an arc-second
  int32_t lat = 0;
  friend bool operator==(const FleetPositionRecord&, const FleetPositionRecord&) = default;
};
inline constexpr size_t kFleetPositionRecordSize = 12;  // 2 + 2 + 4 + 4
void EncodeFleetPositionRecord(const FleetPositionRecord& r, std::string* dst);
bool DecodeFleetPositionRecord(ByteReader* in, FleetPositionRecord* r);

// What the fleet needs of the map view it is shown on. The view outlives
// every call that is given it.
class FleetView {
 public:
  virtual ~FleetView() = default;
  // Geographic position to map point of the map set.
  virtual IntPoint GeoToMap(GeoPoint p) const = 0;
  // Map point to window pixels.
  virtual IntPoint MapToWindow(IntPoint p) const = 0;
  // Zoom: 10000 draws one map point per pixel.
  virtual int32_t Zoom() const = 0;
  // Keeps the position in sight (scrolls or recentres).
  virtual void FollowPosition(GeoPoint p) {}
  // Index of the vehicle this view follows, -1 none.
  virtual int16_t FollowedVehicle() const { return -1; }
};

// Distance in window pixels between two positions at the view's scale:
// trunc(trunc(|m1 - m2|) * 10000 / zoom). A zoom of 0 or less counts as 10000.
int32_t ViewDistance(const FleetView& view, GeoPoint a, GeoPoint b);

// Heading from map point `from` to `to` (y down): radians, 0 up the screen,
// growing clockwise (pi/2 right, pi down, 3pi/2 left).
double HeadingAngle(IntPoint from, IntPoint to);

// The last 500 positions of a vehicle, a ring: the newest at head, the oldest
// at tail once the ring has wrapped (tail stays 0 while it fills).
class FleetTrail {
 public:
  static constexpr int16_t kSlots = 500;

  bool empty() const { return head_ < 0; }
  int16_t head() const { return head_; }
  int16_t tail() const { return tail_; }
  // Number of points held.
  int size() const;
  GeoPoint At(int slot) const { return points_[static_cast<size_t>(slot)]; }
  GeoPoint Newest() const { return At(head_); }
  // Stores a point at the slot after the head.
  void Add(GeoPoint p);
  void Clear();
  static int Prev(int slot) { return slot == 0 ? kSlots - 1 : slot - 1; }
  static int Next(int slot) { return slot == kSlots - 1 ? 0 : slot + 1; }
  // Oldest to newest.
  template <typename F>
  void ForEach(F&& f) const {
    if (empty()) return;
    for (int s = tail_;; s = Next(s)) {
      f(At(s));
      if (s == head_) break;
    }
  }

 private:
  std::vector<GeoPoint> points_ = std::vector<GeoPoint>(kSlots);
  int16_t head_ = -1;
  int16_t tail_ = 0;
};

// One vehicle (100 bytes in a fleet file):
//   0  name, 50 bytes, zero-terminated (49 characters at most)
//   50 picture file name, 14 bytes, zero-terminated (12 at most)
//   64 u32 vector drawing reference (memory only: written 0)
//   68 i32 last longitude (0 = none)   72 i32 last latitude (0 = none)
//   76 u32, 80 u32 trail references (memory only: written 0)
//   84 i16 trail head   86 i16 trail tail   88 i16 tail copy (ignored on reading)
//   90 u32 trail colour (0x00BBGGRR)   94 i16 trail pen width   96 i32 update distance (m)
struct FleetVehicle {
  std::string name;
  std::string picture;
  GeoPoint last;  // 0 in either coordinate = none
  FleetTrail trail;
  uint32_t trail_colour = 0;
  int16_t trail_width = 0;      // 0 or less: the trail is not drawn
  int32_t update_distance = 0;  // metres
};
inline constexpr size_t kFleetVehicleSize = 100;  // 50 + 14 + 4 + 8 + 8 + 6 + 4 + 2 + 4
inline constexpr size_t kVehicleNameChars = 49;
inline constexpr size_t kVehiclePictureChars = 12;
void EncodeFleetVehicle(const FleetVehicle& v, std::string* dst);
// Reads a record; the trail comes back empty.
bool DecodeFleetVehicle(ByteReader* in, FleetVehicle* v);

// The fleet table: the vehicles in order, the room the table has and the
// vehicle chosen in the fleet bar.
class FleetTable {
 public:
  static constexpr int16_t kCapacityStep = 10;

  // A new link's table: one vehicle "Automobile" with the picture "car.vec".
  static FleetTable NewLink();

  int16_t count() const { return static_cast<int16_t>(vehicles_.size()); }
  int16_t capacity() const { return capacity_; }
  int16_t selected() const { return selected_; }
  // An index outside the table selects none.
  void set_selected(int16_t index);
  const FleetVehicle& vehicle(int i) const { return vehicles_[static_cast<size_t>(i)]; }
  FleetVehicle& vehicle(int i) { return vehicles_[static_cast<size_t>(i)]; }
  const std::vector<FleetVehicle>& vehicles() const { return vehicles_; }

  // Appends a vehicle; when the count reaches the capacity the room grows by
  // 10, so the count stays below it. False when no more room can be made.
  bool AddVehicle(FleetVehicle v);
  // Replaces the whole table (as a loaded fleet file does). The room is at
  // least one more than the count; an out-of-range selected becomes -1.
  void Assign(std::vector<FleetVehicle> vehicles, int16_t capacity, int16_t selected);

  // Stores a reported position in its vehicle: the last position moves when
  // it lies update-distance metres or more from the old one; the trail gains
  // the point when it lies 2 or more pixels from the newest trail point on
  // `view` (every point gains when there is no view). Records of a vehicle
  // outside the table are ignored; returns whether the record was taken.
  bool AddPosition(const FleetPositionRecord& r, const FleetView* view);

  // Heading of vehicle i on the view (radians, 0 up, clockwise): from the
  // trail point some 100 pixels back to the newest one; 0 for a trail of one
  // point or one pixel.
  double VehicleHeading(int i, const FleetView& view) const;

 private:
  std::vector<FleetVehicle> vehicles_;
  int16_t capacity_ = kCapacityStep;
  int16_t selected_ = -1;
};

}  // namespace tebin
