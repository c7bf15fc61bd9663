// Network update files ("*.upd"): the changes that turn one version of a
// road network into the next. Text, cp1252, lines ended by CRLF or LF:
//
//   Tebin Update File
//   ID Database <network id>
//   From version <major>.<minor> to version <major>.<minor>
//   <KIND>,<OPERATION>,<field>,<value>,<field>,<value>...
//
// KIND is NODE, SEGMENT, SEGPOINT, STREET, BOROUGH or TOWN; OPERATION is
// ADD, MODIFY or DELETE. Field numbers are the 1-based positions of the
// fields in the kind's table definition, 0 names the record id: a line that
// starts with "0,<id>" starts from that record, any other line from an
// empty one. Values never contain commas; an empty piece ends the list.
// The program only reads these files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netdb/db/net_db.h"

namespace tebin {

class Env;

inline constexpr const char* kUpdateFileTitle = "Tebin Update File";

// What happened to the element lines of a file.
struct UpdateReport {
  uint32_t applied = 0;   // the network accepted the operation
  uint32_t refused = 0;   // the network refused it (its code is dropped)
  uint32_t skipped = 0;   // another kind or operation, a missing record id, no fields
};

// Applies the file to the open network. Results:
//   0                      applied (refused lines are passed over);
//   DBERR_NOT_OPEN         no network is open;
//   DBERR_READ (5)         the file cannot be read;
//   DBERR_NOT_UPDATE_FILE  (29) not an update file: a wrong title line, a
//                          second or third line that does not read by its
//                          template, or a binary file (a zero byte);
//   DBERR_OTHER_DATABASE   (30) written for another network id;
//   DBERR_OTHER_VERSION    (31) starts from another version.
// The whole file is read and checked before the first line is applied, so
// every refusal leaves the network as it was. On success the header takes
// the to-version and the update number (the to-minor version).
int ImportUpdateFile(CNetDB& db, const std::string& path, UpdateReport* report = nullptr, Env* env = nullptr);

// The same over the file's bytes.
int ApplyUpdateText(CNetDB& db, std::string_view text, UpdateReport* report = nullptr);

// The field-list parsers of the six kinds: fill `record` from the pieces
// of one line after the kind and operation. 10 (DBERR_USED_BY_SEGMENT) when
// the list starts with field 0 and its id is missing or names no record of
// the kind; 0 otherwise. `*empty` tells that the list had no field at all
// (the record is then unchanged).
int ParseUpdateNode(CNetDB& db, std::string_view fields, NodeRecord* record, bool* empty = nullptr);
int ParseUpdateSegment(CNetDB& db, std::string_view fields, SegmentRecord* record, bool* empty = nullptr);
int ParseUpdateSegPoint(CNetDB& db, std::string_view fields, SegPointRecord* record, bool* empty = nullptr);
int ParseUpdateStreet(CNetDB& db, std::string_view fields, StreetRecord* record, bool* empty = nullptr);
int ParseUpdateBorough(CNetDB& db, std::string_view fields, BoroughRecord* record, bool* empty = nullptr);
int ParseUpdateTown(CNetDB& db, std::string_view fields, TownRecord* record, bool* empty = nullptr);

}  // namespace tebin
