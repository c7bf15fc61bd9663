// Fleet files (".fle"): the vehicle table with each vehicle's name, picture,
// trail style, update distance and last position.
#pragma once

#include <cstdint>
#include <string>

#include "fleet/engine/fleet_vehicle.h"

namespace tebin {

class Env;

// The errors below are texts in the interface's language
// (foundation/util/file_texts.h).

// The file's bytes for a table.
std::string EncodeFleetFile(const FleetTable& table);
// Decodes a fleet file; on a damaged file returns false with *error set and
// leaves *table unchanged. Trails come back empty.
bool DecodeFleetFile(std::string_view data, FleetTable* table, std::string* error);

// Writes the table through a temporary file. False when it cannot be written.
bool SaveFleetFile(const std::string& path, const FleetTable& table, Env* env = nullptr);
// False (with *error) when the file cannot be read or is damaged; the table
// is then unchanged.
bool LoadFleetFile(const std::string& path, FleetTable* table, std::string* error, Env* env = nullptr);

}  // namespace tebin
