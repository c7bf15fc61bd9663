// The traffic-information layer's data: code tables, road locations and the
// traffic situations with their messages, and the layer's logic for picking,
// selecting and classifying them. Times are seconds since 1970, -1 none.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/geo/geo_point.h"
#include "tebin/core/archive.h"

namespace tebin {

class Env;

// 54 bytes: code text (4 bytes, at most 3 characters) | description (50, at most 49).
struct TrafficCode {
  std::string code;
  std::string description;
};
inline constexpr size_t kTrafficCodeSize = 54;  // 4 + 50
void EncodeTrafficCode(const TrafficCode& c, std::string* dst);
bool DecodeTrafficCode(ByteReader* in, TrafficCode* c);

// 48 bytes: name (zero-terminated, 36 bytes) | longitude i32 at 36 | latitude
// i32 at 40 | 4 bytes unused.
struct TrafficLocation {
  std::string name;
  GeoPoint position;
};
inline constexpr size_t kTrafficLocationSize = 48;  // 36 + 4 + 4 + 4
void EncodeTrafficLocation(const TrafficLocation& l, std::string* dst);
bool DecodeTrafficLocation(ByteReader* in, TrafficLocation* l);

// 12 bytes: attribute code u8 (1-based) | value, 11 bytes zero-terminated.
struct TrafficAttribute {
  uint8_t code = 0;
  std::string value;  // at most 10 characters
};

struct TrafficMessage {
  std::vector<TrafficAttribute> attributes;
  uint32_t ref = 0;
  uint8_t data_object_code = 0;  // 1-based
  uint8_t is_diversion = 0;
  uint16_t phrase_code = 0;  // 1-based
  uint16_t road_code = 0;    // 1-based into the locations
  std::string description;
  int32_t input_time = -1, start_time = -1, stop_time = -1;
};

struct TrafficEvent {
  std::vector<TrafficMessage> messages;
  uint32_t ref = 0;
  std::string description, relevance, status_flag, note;
  uint16_t source_id = 0;
  uint8_t priority = 0;
};

// Archive forms (class library archive, integers little-endian).
void WriteTrafficMessage(ArchiveWriter* ar, const TrafficMessage& m);
bool ReadTrafficMessage(ArchiveReader* ar, TrafficMessage* m);
void WriteTrafficEvent(ArchiveWriter* ar, const TrafficEvent& e);
bool ReadTrafficEvent(ArchiveReader* ar, TrafficEvent* e);

struct TrafficSelection {
  uint32_t situation_ref = 0;
  uint32_t message_ref = 0;
  int32_t situation = -1;  // cached indexes, checked against the refs before use
  int32_t message = -1;
};

// "%m/%d/%Y %H.%M.%S" in local time; empty for -1.
std::string FormatTrafficTime(int32_t time);

// Display and refresh options of the layer.
struct TrafficOptions {
  bool show_field = false;
  uint8_t field = 0;  // 0 "Ref" .. 8 "Is Diversion"
  int32_t field_width = 80, field_height = 20, field_x = -40, field_y = 20;
  std::string event_folder;
  std::string event_extension;
  uint8_t refresh_minutes = 0, refresh_seconds = 10;
  bool refresh_on = false;
  uint32_t RefreshPeriodMs() const { return refresh_seconds * 1000u + refresh_minutes * 60000u; }
};
// The timer page's folder check: the folder must exist.
bool IsValidEventFolder(const std::string& folder, Env* env = nullptr);

class TrafficLayer;

// Marks the layer's arrays in use for a scope (while they are read or
// copied).
class TrafficInUse {
 public:
  explicit TrafficInUse(TrafficLayer* layer);
  ~TrafficInUse();
  TrafficInUse(const TrafficInUse&) = delete;
  TrafficInUse& operator=(const TrafficInUse&) = delete;

 private:
  TrafficLayer* layer_;
};

class TrafficLayer {
 public:
  std::vector<TrafficCode> attribute_codes, data_object_codes, phrase_codes;
  std::vector<TrafficLocation> locations;
  std::vector<TrafficEvent> situations;
  std::vector<TrafficSelection> selection;
  TrafficOptions options;
  int32_t related = -1;
  bool display_on = false;
  bool busy = false;     // every operation returns at once
  bool in_use = false;   // the arrays are being read or copied
  bool disabled = false;

  // 0-4: 4 when an attribute's code text is "DLT"; else by the data-object
  // code text: "RMT" 1, "FOS"/"PRE"/"SNO" 2, "ACC"/"INC" 3, else 0.
  int EventClass(int situation, int message) const;
  // 4 when any message is of class 4, else its first message's class; 0 empty.
  int SituationClass(int situation) const;
  int FindSituation(uint32_t ref) const;
  int FindMessage(uint32_t ref, int situation) const;
  // Refreshes stale indexes from the refs; false when the item is gone.
  bool ValidateSelection(TrafficSelection* item) const;
  // Messages whose location lies within `radius` of the position in both
  // coordinates (borders included), situations and messages in order.
  std::vector<TrafficSelection> FindNear(GeoPoint p, int32_t radius) const;

  // The code table entry a 1-based code addresses, null when none.
  const TrafficCode* Code(const std::vector<TrafficCode>& table, int code) const;
  const TrafficLocation* Location(int road_code) const;
  // "code - description", empty when the code addresses nothing.
  std::string CodeText(const std::vector<TrafficCode>& table, int code) const;

  // A left click in the pick tool: picks the messages near the position;
  // several go through `choose` (index into the list, or nullopt when
  // cancelled). The pick becomes the selection. Returns it.
  const std::vector<TrafficSelection>& Pick(
      GeoPoint p, int32_t radius,
      const std::function<std::optional<size_t>(const std::vector<TrafficSelection>&)>& choose);
  // Every message of a situation as selection items.
  std::vector<TrafficSelection> MessagesOf(int situation) const;
  // The selected message's situation becomes the related one; false when
  // the selection is unusable (it is then emptied).
  bool SetRelatedFromSelection();
};

}  // namespace tebin
