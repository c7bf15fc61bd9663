// Fleet file, little-endian:
//
//   offset  size     content
//   0       2        vehicle count n, i16
//   2       2        table capacity, i16, at least n
//   4       2        selected vehicle index, i16, -1 none
//   6       100 x n  the vehicle records (fleet_vehicle.h), in table order
//
// So a fleet of 3 vehicles takes 6 + 3 x 100 = 306 bytes.
#include "fleet/engine/fleet_file.h"

#include "foundation/util/file_texts.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/env.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_fleet.h"

namespace tebin {

namespace {
constexpr size_t kFleetHeaderSize = 6;  // 2 + 2 + 2
}

std::string EncodeFleetFile(const FleetTable& table) {
  std::string out;
  out.reserve(kFleetHeaderSize + kFleetVehicleSize * table.vehicles().size());
  PutInt16(&out, table.count());
  PutInt16(&out, table.capacity());
  PutInt16(&out, table.selected());
  for (const FleetVehicle& v : table.vehicles()) EncodeFleetVehicle(v, &out);
  return out;
}

bool DecodeFleetFile(std::string_view data, FleetTable* table, std::string* error) {
  ByteReader in(data);
  int16_t count = 0, capacity = 0, selected = -1;
  if (!in.ReadI16(&count) || !in.ReadI16(&capacity) || !in.ReadI16(&selected)) {
    *error = LoadResString(res::kStrFleetFileShort, "Il file della flotta \xE8 troppo corto per la sua intestazione.");
    return false;
  }
  // The table always keeps room for one more vehicle (adding the last one
  // grows it), so a count that fills the capacity is damage too.
  if (count < 0 || count >= capacity) {
    *error = FillPlaceholders(
        LoadResString(res::kStrFleetFileCount,
                      "Il numero dei veicoli del file della flotta (%s) non \xE8 compatibile con la sua capienza (%s)."),
        {std::to_string(count), std::to_string(capacity)});
    return false;
  }
  if (in.remaining() < kFleetVehicleSize * static_cast<size_t>(count)) {
    *error = FillPlaceholders(
        LoadResString(res::kStrFleetFileFewer, "Il file della flotta contiene meno dei %s veicoli che dichiara."),
        {std::to_string(count)});
    return false;
  }
  std::vector<FleetVehicle> vehicles(static_cast<size_t>(count));
  for (FleetVehicle& v : vehicles) {
    if (!DecodeFleetVehicle(&in, &v)) {
      *error = LoadResString(res::kStrFleetFileVehicleCut, "Un veicolo del file della flotta \xE8 incompleto.");
      return false;
    }
  }
  table->Assign(std::move(vehicles), capacity, selected);
  return true;
}

bool SaveFleetFile(const std::string& path, const FleetTable& table, Env* env) {
  if (env == nullptr) env = Env::Default();
  return env->ReplaceFileContents(path, EncodeFleetFile(table));
}

bool LoadFleetFile(const std::string& path, FleetTable* table, std::string* error, Env* env) {
  if (env == nullptr) env = Env::Default();
  std::string data;
  if (!env->ReadFileToString(path, &data)) {
    *error = CannotReadFileText(path);
    return false;
  }
  return DecodeFleetFile(data, table, error);
}

}  // namespace tebin
