// Making a new, empty network folder: "db.dat", the definition of each of
// the eleven tables (no records), an empty node grid index and empty name
// indexes. Tools and tests fill it afterwards through CNetDB.
#pragma once

#include <cstdint>
#include <string>

#include "netdb/db/db_data.h"
#include "netdb/tables/table_fields.h"

namespace tebin {

class Env;

struct NetworkLayout {
  TableLayout tables[kNetTables];
  uint32_t block_size[kNetTables] = {};  // bytes per data block, at most 65536
  uint32_t id_block_size = 4096;         // 1024 ids per ID block
};

// Every table with DefaultTableLayout and 64 KiB blocks (8 KiB for the four
// upper zone tables).
NetworkLayout DefaultNetworkLayout(uint8_t scala);

// Writes the folder (created when missing). `header` gives the id, version,
// name, class, rectangle and cell size; its counters are written as 0.
// Returns 0, DBERR_WRITE or DBERR_FULL_DISK; DBERR_READ when the header
// cannot make a node grid or a layout is unusable.
int CreateNetworkFolder(Env* env, const std::string& folder, const DBData& header, const NetworkLayout& layout);

// The "%0Nhu" file mask prefix of a table made by the program.
std::string TableDefinitionFileName(const std::string& nome, int table);

}  // namespace tebin
