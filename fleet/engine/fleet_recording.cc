// Fleet recording file, little-endian:
//
//   header, 312 bytes:
//   0    i32  entry count n
//   4    i32  capacity: room of the entry buffer when written, a multiple of
//             500, >= 500 and >= n
//   8    u32  smallest gap in seconds between consecutive entries (60000
//             when fewer than two)
//   12   260  fleet file name, zero-terminated (empty when none)
//   272  40   reserved, zeros
//
//   then n entries, 18 bytes each:
//   0    i16  vehicle index
//   2    f64  time, seconds since 1970 (a whole number)
//   10   i32  longitude   14  i32 latitude
#include "fleet/engine/fleet_recording.h"

#include <cmath>

#include "fleet/engine/fleet_file.h"
#include "foundation/util/file_texts.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/env.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_fleet.h"

namespace tebin {

namespace {
constexpr size_t kFleetNameField = 260;
constexpr size_t kReservedField = 40;
}  // namespace

std::string EncodeRecording(const FleetRecording& rec) {
  std::string out;
  out.reserve(kRecordingHeaderSize + kRecordingEntrySize * rec.entries.size());
  PutInt32(&out, static_cast<int32_t>(rec.entries.size()));
  PutInt32(&out, rec.capacity);
  PutFixed32(&out, rec.smallest_gap);
  PutFixedText(&out, std::string_view(rec.fleet_file).substr(0, kFleetNameField - 1), kFleetNameField);
  out.append(kReservedField, '\0');
  for (const FleetRecordingEntry& e : rec.entries) {
    PutInt16(&out, e.vehicle);
    PutDouble(&out, e.time);
    PutInt32(&out, e.lon);
    PutInt32(&out, e.lat);
  }
  return out;
}

bool DecodeRecording(std::string_view data, FleetRecording* rec, std::string* error) {
  ByteReader in(data);
  int32_t count = 0;
  FleetRecording out;
  in.ReadI32(&count);
  in.ReadI32(&out.capacity);
  in.ReadU32(&out.smallest_gap);
  in.ReadFixedText(kFleetNameField, &out.fleet_file);
  in.Skip(kReservedField);
  if (!in.ok()) {
    *error = LoadResString(res::kStrRecordingShort, "La registrazione \xE8 troppo corta per la sua intestazione.");
    return false;
  }
  if (count < 0 || out.capacity < count) {
    *error = FillPlaceholders(
        LoadResString(res::kStrRecordingCount,
                      "Il numero delle posizioni della registrazione (%s) non \xE8 compatibile con la sua capienza (%s)."),
        {std::to_string(count), std::to_string(out.capacity)});
    return false;
  }
  if (in.remaining() / kRecordingEntrySize < static_cast<size_t>(count)) {
    *error = FillPlaceholders(
        LoadResString(res::kStrRecordingFewer, "La registrazione contiene meno delle %s posizioni che dichiara."),
        {std::to_string(count)});
    return false;
  }
  out.entries.resize(static_cast<size_t>(count));
  for (FleetRecordingEntry& e : out.entries) {
    in.ReadI16(&e.vehicle);
    in.ReadDouble(&e.time);
    in.ReadI32(&e.lon);
    in.ReadI32(&e.lat);
    // A time that is no number would make every later due time meaningless.
    if (!std::isfinite(e.time) || std::fabs(e.time) > 9.0e15) {
      *error = LoadResString(res::kStrRecordingBadTime, "Una posizione della registrazione ha un orario non valido.");
      return false;
    }
  }
  if (!in.ok()) {
    *error = LoadResString(res::kStrRecordingCut, "Le posizioni della registrazione sono incomplete.");
    return false;
  }
  *rec = std::move(out);
  return true;
}

bool WriteRecordingFile(const std::string& path, const FleetRecording& rec, Env* env) {
  if (env == nullptr) env = Env::Default();
  return env->ReplaceFileContents(path, EncodeRecording(rec));
}

bool ReadRecordingFile(const std::string& path, FleetRecording* rec, std::string* error, Env* env) {
  if (env == nullptr) env = Env::Default();
  std::string data;
  if (!env->ReadFileToString(path, &data)) {
    *error = CannotReadFileText(path);
    return false;
  }
  return DecodeRecording(data, rec, error);
}

void FleetRecorder::Start(const std::string& fleet_file, int32_t capacity) {
  rec_ = FleetRecording{};
  rec_.capacity = capacity >= FleetRecording::kCapacityStep ? capacity : FleetRecording::kCapacityStep;
  rec_.fleet_file = fleet_file;
}

void FleetRecorder::Append(const FleetPositionRecord& r, int64_t now) {
  if (static_cast<int64_t>(rec_.entries.size()) >= rec_.capacity) {
    if (rec_.capacity > INT32_MAX - FleetRecording::kCapacityStep) return;  // 2^31 entries: full
    rec_.capacity += FleetRecording::kCapacityStep;
  }
  if (!rec_.entries.empty()) {
    // Unsigned, as stored: a clock set back gives a huge gap, never a small one.
    const auto gap = static_cast<uint32_t>(static_cast<int64_t>(now - rec_.entries.back().time));
    if (gap < rec_.smallest_gap) rec_.smallest_gap = gap;
  }
  rec_.entries.push_back({r.vehicle, static_cast<double>(now), r.lon, r.lat});
}

void FleetReplay::Start(std::vector<FleetRecordingEntry> entries, int64_t now) {
  entries_ = std::move(entries);
  index_ = 0;
  start_ = now;
  replaying_ = true;
}

std::optional<FleetRecordingEntry> FleetReplay::Tick(int64_t now) {
  if (!replaying_ || entries_.empty()) return std::nullopt;
  const auto due = static_cast<int64_t>(entries_[static_cast<size_t>(index_)].time - entries_[0].time);
  if (now - start_ < due) return std::nullopt;
  const FleetRecordingEntry e = entries_[static_cast<size_t>(index_)];
  if (++index_ >= static_cast<int32_t>(entries_.size())) replaying_ = false;
  return e;
}

}  // namespace tebin
