// Traffic records. Fixed records, little-endian:
//
//   TrafficCode, 54 bytes:      0 code text, 4 bytes zero-terminated | 4 description, 50 bytes
//   TrafficLocation, 48 bytes:  0 name, 36 bytes zero-terminated | 36 i32 longitude |
//                               40 i32 latitude | 44 4 bytes unused (zero)
//   TrafficAttribute, 12 bytes: 0 u8 code (1-based) | 1 value, 11 bytes zero-terminated
//
// Archive forms (counts and texts in the class library's archive encoding):
//   TrafficMessage: u32 ref | u8 data-object code | u16 phrase code | u16 road code |
//                   u8 is-diversion | text description | i32 input time | i32 start time |
//                   i32 stop time | count n | n x 12-byte TrafficAttribute
//   TrafficEvent:   u32 ref | text description | text relevance | text status flag |
//                   text note | u16 source id | u8 priority | count n | n x TrafficMessage
#include "fleet/engine/traffic.h"

#include <ctime>

#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {

namespace {
constexpr size_t kAttributeSize = 12;     // 1 + 11
constexpr size_t kMinMessageSize = 25;    // 4 + 1 + 2 + 2 + 1 + 1 + 12 + 2
constexpr size_t kLocationNameField = 36;

std::string Cut(std::string_view text, size_t width) { return std::string(text.substr(0, width - 1)); }
}  // namespace

void EncodeTrafficCode(const TrafficCode& c, std::string* dst) {
  PutFixedText(dst, Cut(c.code, 4), 4);
  PutFixedText(dst, Cut(c.description, 50), 50);
}

bool DecodeTrafficCode(ByteReader* in, TrafficCode* c) {
  return in->ReadFixedText(4, &c->code) && in->ReadFixedText(50, &c->description);
}

void EncodeTrafficLocation(const TrafficLocation& l, std::string* dst) {
  PutFixedText(dst, Cut(l.name, kLocationNameField), kLocationNameField);
  PutInt32(dst, l.position.lon);
  PutInt32(dst, l.position.lat);
  PutFixed32(dst, 0);
}

bool DecodeTrafficLocation(ByteReader* in, TrafficLocation* l) {
  return in->ReadFixedText(kLocationNameField, &l->name) && in->ReadI32(&l->position.lon) &&
         in->ReadI32(&l->position.lat) && in->Skip(4);
}

void WriteTrafficMessage(ArchiveWriter* ar, const TrafficMessage& m) {
  ar->WriteU32(m.ref);
  ar->WriteU8(m.data_object_code);
  ar->WriteU16(m.phrase_code);
  ar->WriteU16(m.road_code);
  ar->WriteU8(m.is_diversion);
  ar->WriteString(m.description);
  ar->WriteI32(m.input_time);
  ar->WriteI32(m.start_time);
  ar->WriteI32(m.stop_time);
  ar->WriteCount(static_cast<uint32_t>(m.attributes.size()));
  for (const TrafficAttribute& a : m.attributes) {
    std::string bytes;
    PutFixed8(&bytes, a.code);
    PutFixedText(&bytes, Cut(a.value, 11), 11);
    ar->WriteBytes(bytes);
  }
}

bool ReadTrafficMessage(ArchiveReader* ar, TrafficMessage* m) {
  TrafficMessage out;
  ar->ReadU32(&out.ref);
  ar->ReadU8(&out.data_object_code);
  ar->ReadU16(&out.phrase_code);
  ar->ReadU16(&out.road_code);
  ar->ReadU8(&out.is_diversion);
  ar->ReadString(&out.description);
  ar->ReadI32(&out.input_time);
  ar->ReadI32(&out.start_time);
  ar->ReadI32(&out.stop_time);
  uint32_t n = 0;
  if (!ar->ok() || !ar->ReadCount(&n, static_cast<uint32_t>(ar->remaining() / kAttributeSize))) return false;
  out.attributes.resize(n);
  for (TrafficAttribute& a : out.attributes) {
    ar->ReadU8(&a.code);
    ar->bytes().ReadFixedText(11, &a.value);
  }
  if (!ar->ok()) return false;
  *m = std::move(out);
  return true;
}

void WriteTrafficEvent(ArchiveWriter* ar, const TrafficEvent& e) {
  ar->WriteU32(e.ref);
  ar->WriteString(e.description);
  ar->WriteString(e.relevance);
  ar->WriteString(e.status_flag);
  ar->WriteString(e.note);
  ar->WriteU16(e.source_id);
  ar->WriteU8(e.priority);
  ar->WriteCount(static_cast<uint32_t>(e.messages.size()));
  for (const TrafficMessage& m : e.messages) WriteTrafficMessage(ar, m);
}

bool ReadTrafficEvent(ArchiveReader* ar, TrafficEvent* e) {
  TrafficEvent out;
  ar->ReadU32(&out.ref);
  ar->ReadString(&out.description);
  ar->ReadString(&out.relevance);
  ar->ReadString(&out.status_flag);
  ar->ReadString(&out.note);
  ar->ReadU16(&out.source_id);
  ar->ReadU8(&out.priority);
  uint32_t n = 0;
  if (!ar->ok() || !ar->ReadCount(&n, static_cast<uint32_t>(ar->remaining() / kMinMessageSize))) return false;
  out.messages.resize(n);
  for (TrafficMessage& m : out.messages) {
    if (!ReadTrafficMessage(ar, &m)) return false;
  }
  *e = std::move(out);
  return true;
}

std::string FormatTrafficTime(int32_t time) {
  if (time == -1) return {};
  const std::time_t t = time;
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return {};
  char buf[64];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H.%M.%S", &tm);
  return buf;
}

bool IsValidEventFolder(const std::string& folder, Env* env) {
  if (env == nullptr) env = Env::Default();
  if (folder.empty()) return false;
  return env->IsDirectory(ResolvePath(FromWindowsPath(folder), env));
}

TrafficInUse::TrafficInUse(TrafficLayer* layer) : layer_(layer) { layer_->in_use = true; }
TrafficInUse::~TrafficInUse() { layer_->in_use = false; }

std::vector<TrafficSelection> TrafficLayer::MessagesOf(int situation) const {
  std::vector<TrafficSelection> out;
  if (situation < 0 || static_cast<size_t>(situation) >= situations.size()) return out;
  const TrafficEvent& s = situations[static_cast<size_t>(situation)];
  for (size_t m = 0; m < s.messages.size(); ++m) out.push_back({s.ref, s.messages[m].ref, situation, static_cast<int32_t>(m)});
  return out;
}

const TrafficCode* TrafficLayer::Code(const std::vector<TrafficCode>& table, int code) const {
  if (code < 1 || static_cast<size_t>(code) > table.size()) return nullptr;
  return &table[static_cast<size_t>(code) - 1];
}

const TrafficLocation* TrafficLayer::Location(int road_code) const {
  if (road_code < 1 || static_cast<size_t>(road_code) > locations.size()) return nullptr;
  return &locations[static_cast<size_t>(road_code) - 1];
}

std::string TrafficLayer::CodeText(const std::vector<TrafficCode>& table, int code) const {
  const TrafficCode* c = Code(table, code);
  return c ? c->code + " - " + c->description : std::string();
}

int TrafficLayer::EventClass(int situation, int message) const {
  if (situation < 0 || static_cast<size_t>(situation) >= situations.size()) return 0;
  const auto& messages = situations[static_cast<size_t>(situation)].messages;
  if (message < 0 || static_cast<size_t>(message) >= messages.size()) return 0;
  const TrafficMessage& m = messages[static_cast<size_t>(message)];
  for (const TrafficAttribute& a : m.attributes) {
    const TrafficCode* c = Code(attribute_codes, a.code);
    if (c && c->code == "DLT") return 4;
  }
  const TrafficCode* c = Code(data_object_codes, m.data_object_code);
  if (c == nullptr) return 0;
  if (c->code == "RMT") return 1;
  if (c->code == "FOS" || c->code == "PRE" || c->code == "SNO") return 2;
  if (c->code == "ACC" || c->code == "INC") return 3;
  return 0;
}

int TrafficLayer::SituationClass(int situation) const {
  if (situation < 0 || static_cast<size_t>(situation) >= situations.size()) return 0;
  const auto& messages = situations[static_cast<size_t>(situation)].messages;
  if (messages.empty()) return 0;
  for (size_t i = 0; i < messages.size(); ++i) {
    if (EventClass(situation, static_cast<int>(i)) == 4) return 4;
  }
  return EventClass(situation, 0);
}

int TrafficLayer::FindSituation(uint32_t ref) const {
  for (size_t i = 0; i < situations.size(); ++i) {
    if (situations[i].ref == ref) return static_cast<int>(i);
  }
  return -1;
}

int TrafficLayer::FindMessage(uint32_t ref, int situation) const {
  if (situation < 0 || static_cast<size_t>(situation) >= situations.size()) return -1;
  const auto& messages = situations[static_cast<size_t>(situation)].messages;
  for (size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].ref == ref) return static_cast<int>(i);
  }
  return -1;
}

bool TrafficLayer::ValidateSelection(TrafficSelection* item) const {
  if (item->situation < 0 || static_cast<size_t>(item->situation) >= situations.size() ||
      situations[static_cast<size_t>(item->situation)].ref != item->situation_ref) {
    item->situation = FindSituation(item->situation_ref);
  }
  if (item->situation < 0) return false;
  const auto& messages = situations[static_cast<size_t>(item->situation)].messages;
  if (item->message < 0 || static_cast<size_t>(item->message) >= messages.size() ||
      messages[static_cast<size_t>(item->message)].ref != item->message_ref) {
    item->message = FindMessage(item->message_ref, item->situation);
  }
  return item->message >= 0;
}

std::vector<TrafficSelection> TrafficLayer::FindNear(GeoPoint p, int32_t radius) const {
  std::vector<TrafficSelection> out;
  for (size_t s = 0; s < situations.size(); ++s) {
    const auto& messages = situations[s].messages;
    for (size_t m = 0; m < messages.size(); ++m) {
      const TrafficLocation* loc = Location(messages[m].road_code);
      if (loc == nullptr) continue;
      const int64_t dx = static_cast<int64_t>(loc->position.lon) - p.lon;
      const int64_t dy = static_cast<int64_t>(loc->position.lat) - p.lat;
      if (dx >= -radius && dx <= radius && dy >= -radius && dy <= radius) {
        out.push_back({situations[s].ref, messages[m].ref, static_cast<int32_t>(s), static_cast<int32_t>(m)});
      }
    }
  }
  return out;
}

const std::vector<TrafficSelection>& TrafficLayer::Pick(
    GeoPoint p, int32_t radius,
    const std::function<std::optional<size_t>(const std::vector<TrafficSelection>&)>& choose) {
  if (busy || disabled) return selection;
  selection.clear();
  related = -1;
  std::vector<TrafficSelection> pick = FindNear(p, radius);
  if (pick.size() > 1) {
    const std::optional<size_t> chosen = choose ? choose(pick) : std::nullopt;
    if (!chosen || *chosen >= pick.size()) {
      pick.clear();
    } else {
      TrafficSelection item = pick[*chosen];
      pick.clear();
      if (ValidateSelection(&item)) pick.push_back(item);
    }
  }
  selection = std::move(pick);
  return selection;
}

bool TrafficLayer::SetRelatedFromSelection() {
  if (busy || disabled || selection.empty()) return false;
  if (!ValidateSelection(&selection.front())) {
    selection.clear();
    return false;
  }
  related = selection.front().situation;
  return true;
}

}  // namespace tebin
