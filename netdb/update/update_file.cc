// Reader of network update files; see update_file.h for the format.
#include "netdb/update/update_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "netdb/edit/topology.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {

namespace {

// ---- Pieces and numbers ------------------------------------------------------------

// The text before the first comma of `rest` (all of it without a comma);
// `rest` keeps what follows the comma.
std::string_view Cut(std::string_view* rest) {
  const size_t comma = rest->find(',');
  std::string_view piece = rest->substr(0, comma);
  *rest = comma == std::string_view::npos ? std::string_view() : rest->substr(comma + 1);
  return piece;
}

// Decimal digits after blanks and an optional sign, as the C number
// readers take them. False when the piece holds no number.
bool ReadDecimal(std::string_view s, bool* negative, uint64_t* magnitude) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  *negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) *negative = s[i++] == '-';
  const size_t first = i;
  uint64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v > (1ull << 40) ? v : v * 10 + static_cast<uint64_t>(s[i] - '0');  // saturates far above 32 bits
  }
  *magnitude = v;
  return i > first;
}

// "%ld" with a 32-bit long: out-of-range values saturate.
bool ReadI32(std::string_view s, int32_t* out) {
  bool neg;
  uint64_t m;
  if (!ReadDecimal(s, &neg, &m)) return false;
  const int64_t v = neg ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
  *out = static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
  return true;
}

// "%lu": saturates; a minus sign negates modulo 2^32.
bool ReadU32(std::string_view s, uint32_t* out) {
  bool neg;
  uint64_t m;
  if (!ReadDecimal(s, &neg, &m)) return false;
  const uint32_t v = m > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(m);
  *out = neg ? 0u - v : v;
  return true;
}

// "%hu" / "%hd": the low 16 bits.
bool ReadU16(std::string_view s, uint16_t* out) {
  uint32_t v;
  if (!ReadU32(s, &v)) return false;
  *out = static_cast<uint16_t>(v);
  return true;
}

// atoi: 0 without a number; the lowest 8 bits.
uint8_t ReadByte(std::string_view s) {
  int32_t v = 0;
  ReadI32(s, &v);
  return static_cast<uint8_t>(v);
}

void SetZip(std::string_view s, char* zip, size_t max_chars) {
  std::memset(zip, 0, 8);
  std::memcpy(zip, s.data(), std::min(s.size(), max_chars));
}

constexpr size_t kMaxNameBytes = 255;  // a length-prefixed name field

// ---- Field lists ---------------------------------------------------------------------

// Walks a field list: the record is read (field 0 and an id) or reset, then
// each (number, value) pair is handed to `set`, which may cut further
// values from the cursor.
class FieldList {
 public:
  explicit FieldList(std::string_view fields) : rest_(fields) {}

  template <typename Rec, typename IdOk, typename Read, typename Set>
  int Fill(Rec* record, bool* empty, IdOk id_ok, Read read, Set set) {
    std::string_view number = Cut(&rest_);
    if (empty) *empty = number.empty();
    if (number.empty()) return DBERR_OK;
    uint16_t field = 0xFFFF;
    const bool has_number = ReadU16(number, &field);
    if (has_number && field == 0) {
      std::string_view id_piece = Cut(&rest_);
      uint32_t id = 0;
      if (id_piece.empty() || !ReadU32(id_piece, &id) || !id_ok(id)) return DBERR_USED_BY_SEGMENT;
      read(id, record);
      number = Cut(&rest_);
    } else {
      *record = Rec{};
    }
    while (!number.empty()) {
      std::string_view value = Cut(&rest_);
      if (value.empty()) break;
      field = 0xFFFF;
      ReadU16(number, &field);
      set(field, value);
      number = Cut(&rest_);
    }
    return DBERR_OK;
  }

  // The next value of a field of several values.
  std::string_view More() { return Cut(&rest_); }

 private:
  std::string_view rest_;
};

void SetI32(std::string_view v, int32_t* f) { ReadI32(v, f); }
void SetU32(std::string_view v, uint32_t* f) { ReadU32(v, f); }
void SetU16(std::string_view v, uint16_t* f) { ReadU16(v, f); }

// The 0-5 slot pair of a node turn-time definition field, false for others.
bool TurnTimeSlots(uint16_t def_field, int* from, int* to) {
  for (int i = 0; i < kNodeSlots; ++i) {
    for (int j = 0; j < kNodeSlots; ++j) {
      if (i != j && node_field::TurnTimeField(i, j) == def_field) {
        *from = i;
        *to = j;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

int ParseUpdateNode(CNetDB& db, std::string_view fields, NodeRecord* r, bool* empty) {
  FieldList list(fields);
  return list.Fill(
      r, empty, [&](uint32_t id) { return db.IsValidNodeId(id); },
      [&](uint32_t id, NodeRecord* rec) { db.GetNode(id, rec); },
      [&](uint16_t number, std::string_view v) {
        if (number == 0) return;
        const uint16_t f = static_cast<uint16_t>(number - 1);
        int from = 0, to = 0;
        if (f == node_field::kLongitude) return SetI32(v, &r->longitude);
        if (f == node_field::kLatitude) return SetI32(v, &r->latitude);
        if (f == node_field::kUpZone) return SetU32(v, &r->up_zone);
        if (f == node_field::kStreetId) return SetU32(v, &r->street_id);
        for (int slot = 0; slot < kNodeSlots; ++slot) {
          if (f == node_field::SegmentField(slot)) return SetU32(v, &r->segments[slot]);
          if (f == node_field::SignField(slot)) {
            r->signs[slot] = ReadByte(v);
            return;
          }
        }
        if (TurnTimeSlots(f, &from, &to)) r->times[from][to] = ReadByte(v);
        // Hyperlink ends and unknown numbers: read and ignored.
      });
}

int ParseUpdateSegment(CNetDB& db, std::string_view fields, SegmentRecord* r, bool* empty) {
  FieldList list(fields);
  return list.Fill(
      r, empty, [&](uint32_t id) { return db.IsValidSegmentId(id); },
      [&](uint32_t id, SegmentRecord* rec) { db.GetSegment(id, rec); },
      [&](uint16_t number, std::string_view v) {
        using namespace segment_field;
        if (number == 0) return;
        // Cost fields: the first value is `v`, the rest are cut in turn.
        auto costs = [&](int rows, int columns) {
          for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) SetU32(i == 0 && j == 0 ? v : list.More(), &r->times[i][j]);
          }
        };
        switch (number - 1) {
          case kNode1: return SetU32(v, &r->node1);
          case kNode2: return SetU32(v, &r->node2);
          case kStreetId: return SetU32(v, &r->street_id);
          case kUpZone: return SetU32(v, &r->up_zone);
          case kPointId: return SetU32(v, &r->point_id);
          case kCostsUrban: return costs(7, 5);
          case kCostsExtraUrban: return costs(1, 3);
          case kCostsInternational: return costs(1, 1);
          case kClass: r->class_byte = ReadByte(v); return;
          case kEvenCivics: SetU16(v, &r->even_first); return SetU16(list.More(), &r->even_last);
          case kOddCivics: SetU16(v, &r->odd_first); return SetU16(list.More(), &r->odd_last);
          case kLength: return SetU32(v, &r->length);
          case kSlope: r->slope = ReadByte(v); return;
          case kFlags: r->flags = static_cast<uint8_t>((r->flags & 0xC0) | (ReadByte(v) & 0x3F)); return;
          case kZip: return SetZip(v, r->zip, 8);
          default: return;  // Priority and unknown numbers
        }
      });
}

int ParseUpdateSegPoint(CNetDB& db, std::string_view fields, SegPointRecord* r, bool* empty) {
  FieldList list(fields);
  return list.Fill(
      r, empty, [&](uint32_t id) { return db.IsValidSegPointId(id); },
      [&](uint32_t id, SegPointRecord* rec) { db.GetSegPoint(id, rec); },
      [&](uint16_t number, std::string_view v) {
        switch (number) {
          case 1: return SetI32(v, &r->longitude);
          case 2: return SetI32(v, &r->latitude);
          case 3: return SetU32(v, &r->next);
          default: return;
        }
      });
}

int ParseUpdateStreet(CNetDB& db, std::string_view fields, StreetRecord* r, bool* empty) {
  FieldList list(fields);
  return list.Fill(
      r, empty, [&](uint32_t id) { return db.IsValidStreetId(id); },
      [&](uint32_t id, StreetRecord* rec) { db.GetStreet(id, rec); },
      [&](uint16_t number, std::string_view v) {
        if (number == 1) r->name = std::string(v.substr(0, kMaxNameBytes));
        if (number == 2) r->type = ReadByte(v);
      });
}

int ParseUpdateBorough(CNetDB& db, std::string_view fields, BoroughRecord* r, bool* empty) {
  FieldList list(fields);
  return list.Fill(
      r, empty, [&](uint32_t id) { return db.IsValidBoroughId(id); },
      [&](uint32_t id, BoroughRecord* rec) { db.GetBorough(id, rec); },
      [&](uint16_t number, std::string_view v) {
        switch (number) {
          case 1: r->name = std::string(v.substr(0, kMaxNameBytes)); return;
          case 2: SetI32(v, &r->longitude); return SetI32(list.More(), &r->latitude);
          case 3: return SetU32(v, &r->town_id);
          case 4: return SetZip(v, r->zip, 7);
          case 5: return SetU32(v, &r->population);
          case 6: return SetU16(v, &r->height);
          default: return;
        }
      });
}

int ParseUpdateTown(CNetDB& db, std::string_view fields, TownRecord* r, bool* empty) {
  FieldList list(fields);
  return list.Fill(
      r, empty, [&](uint32_t id) { return db.IsValidTownId(id); },
      [&](uint32_t id, TownRecord* rec) { db.GetTown(id, rec); },
      [&](uint16_t number, std::string_view v) {
        switch (number) {
          case 1: r->name = std::string(v.substr(0, kMaxNameBytes)); return;
          case 2: return SetI32(v, &r->longitude);
          case 3: return SetI32(v, &r->latitude);
          case 4: r->level = ReadByte(v); return;
          case 5: return SetU16(v, &r->shire_id);
          case 6: return SetU16(v, &r->area_code);
          case 7: return SetZip(v, r->zip, 7);
          case 8: return SetU32(v, &r->population);
          case 9: return SetU16(v, &r->height);
          default: return;
        }
      });
}

namespace {

enum class Operation { kAdd, kModify, kDelete, kOther };

Operation OperationOf(std::string_view s) {
  if (s == "ADD") return Operation::kAdd;
  if (s == "MODIFY") return Operation::kModify;
  if (s == "DELETE") return Operation::kDelete;
  return Operation::kOther;
}

// One element line; true when the network accepted it.
class LineApplier {
 public:
  explicit LineApplier(CNetDB& db) : db_(db) {}

  void Apply(std::string_view line, UpdateReport* report) {
    const std::string_view kind = Cut(&line);
    const Operation op = OperationOf(Cut(&line));
    int rc = DBERR_OK;
    bool empty = false;
    int result = -1;  // -1: nothing done
    if (kind == "NODE") {
      rc = ParseUpdateNode(db_, line, &node_, &empty);
      if (Ready(rc, empty, op)) {
        result = op == Operation::kAdd ? AddNode(db_, &node_)
                 : op == Operation::kModify ? ModifyNode(db_, node_) : DeleteNode(db_, node_.id);
      }
    } else if (kind == "SEGMENT") {
      rc = ParseUpdateSegment(db_, line, &segment_, &empty);
      if (Ready(rc, empty, op)) {
        result = op == Operation::kAdd ? AddSegment(db_, &segment_)
                 : op == Operation::kModify ? ModifySegment(db_, segment_) : DeleteSegment(db_, segment_.id, true);
      }
    } else if (kind == "SEGPOINT") {
      rc = ParseUpdateSegPoint(db_, line, &point_, &empty);
      if (Ready(rc, empty, op)) {
        result = op == Operation::kAdd ? db_.AddSegPoint(&point_)
                 : op == Operation::kModify ? db_.ModifySegPoint(point_) : db_.DeleteSegPoint(point_.id, false);
      }
    } else if (kind == "STREET") {
      rc = ParseUpdateStreet(db_, line, &street_, &empty);
      if (Ready(rc, empty, op)) {
        result = op == Operation::kAdd ? db_.AddStreet(&street_)
                 : op == Operation::kModify ? db_.ModifyStreet(street_) : db_.DeleteStreet(street_.id, false);
      }
    } else if (kind == "BOROUGH") {
      rc = ParseUpdateBorough(db_, line, &borough_, &empty);
      if (Ready(rc, empty, op)) {
        result = op == Operation::kAdd ? db_.AddBorough(&borough_)
                 : op == Operation::kModify ? db_.ModifyBorough(borough_) : db_.DeleteBorough(borough_.id, false);
      }
    } else if (kind == "TOWN") {
      rc = ParseUpdateTown(db_, line, &town_, &empty);
      if (Ready(rc, empty, op)) {
        result = op == Operation::kAdd ? db_.AddTown(&town_)
                 : op == Operation::kModify ? db_.ModifyTown(town_) : db_.DeleteTown(town_.id, false);
      }
    }
    if (!report) return;
    if (result < 0) {
      ++report->skipped;
    } else if (result == DBERR_OK) {
      ++report->applied;
    } else {
      ++report->refused;
    }
  }

 private:
  // A line is applied when its record id was found, it had fields (a line
  // without any would act on the previous line's record) and its
  // operation is one of the three.
  static bool Ready(int rc, bool empty, Operation op) { return rc == DBERR_OK && !empty && op != Operation::kOther; }

  CNetDB& db_;
  NodeRecord node_;
  SegmentRecord segment_;
  SegPointRecord point_;
  StreetRecord street_;
  BoroughRecord borough_;
  TownRecord town_;
};

// The lines of a text, without their CR LF or LF ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
  }
  return lines;
}

}  // namespace

int ApplyUpdateText(CNetDB& db, std::string_view text, UpdateReport* report) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  // A zero byte: not a text file (and the header templates below read C strings).
  if (text.find('\0') != std::string_view::npos) return DBERR_NOT_UPDATE_FILE;
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() < 3 || lines[0] != kUpdateFileTitle) return DBERR_NOT_UPDATE_FILE;
  const std::string id_line(lines[1]);
  unsigned short network_id = 0;
  if (std::sscanf(id_line.c_str(), "ID Database %hu", &network_id) != 1) return DBERR_NOT_UPDATE_FILE;
  if (network_id != db.network_id()) return DBERR_OTHER_DATABASE;
  const std::string version_line(lines[2]);
  int from_major = 0, from_minor = 0, to_major = 0, to_minor = 0;
  if (std::sscanf(version_line.c_str(), "From version %d.%d to version %d.%d", &from_major, &from_minor, &to_major,
                  &to_minor) != 4) {
    return DBERR_NOT_UPDATE_FILE;
  }
  if (from_major != db.header().MajorVersion || from_minor != db.header().MinorVersion) return DBERR_OTHER_VERSION;
  LineApplier applier(db);
  for (size_t i = 3; i < lines.size(); ++i) applier.Apply(lines[i], report);
  DBData& h = db.mutable_header();
  h.MinorVersion = static_cast<uint8_t>(to_minor);
  h.MajorVersion = static_cast<uint8_t>(to_major);
  h.Aggiornamento = static_cast<uint8_t>(to_minor);
  return DBERR_OK;
}

int ImportUpdateFile(CNetDB& db, const std::string& path, UpdateReport* report, Env* env) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  if (!env) env = Env::Default();
  // Read whole before anything is applied: a read failure changes nothing.
  std::string text;
  if (!env->ReadFileToString(ResolvePath(path, env), &text)) return DBERR_READ;
  return ApplyUpdateText(db, text, report);
}

}  // namespace tebin
