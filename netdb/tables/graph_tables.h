// The node and segment tables, and the shape-point and boundary-point
// tables: the road graph of a network.
#pragma once

#include <cstdint>
#include <string>

#include "netdb/tables/net_table.h"
#include "netdb/tables/records.h"

namespace tebin {

// ---- Nodes ------------------------------------------------------------------
//
// Besides its records the node table keeps the node grid in its list index:
// one key per grid cell, listing the nodes of the cell ordered by node
// level, highest first. The 56-byte per-key header holds fourteen u32
// counters c[0..13]; c[k] is the number of the cell's nodes whose level is
// at least 14 - k, so the first c[14 - L] entries are the nodes of level L
// or higher (c[0] is always 0).
class CNodeTable : public CNetTable {
 public:
  static constexpr int kLevelCounters = 14;

  explicit CNodeTable(Env* env = nullptr) : CNetTable(kNodeTableNumber, env) {}

  int ReadRecord(uint32_t id, NodeRecord* record = nullptr);
  int WriteRecord(uint32_t id, const NodeRecord* record = nullptr, bool bulk = false);
  NodeRecord& buffer() { return buffer_; }

  int32_t GetLongitude(uint32_t id) { return GetI32(id, node_field::kLongitude); }
  int32_t GetLatitude(uint32_t id) { return GetI32(id, node_field::kLatitude); }
  // Both with one record lookup.
  GeoPoint GetPosition(uint32_t id);
  uint32_t GetSegment(uint32_t id, int slot);
  void GetSegments(uint32_t id, uint32_t out[kNodeSlots]);
  uint8_t GetSign(uint32_t id, int slot);
  uint8_t GetTurnTime(uint32_t id, int from, int to);
  ZoneRef GetUpZone(uint32_t id) { return GetU32(id, node_field::kUpZone); }
  uint32_t GetStreetId(uint32_t id) { return GetU32(id, node_field::kStreetId); }

  void SetLongitude(uint32_t id, int32_t v);
  void SetLatitude(uint32_t id, int32_t v);
  void SetSegment(uint32_t id, int slot, uint32_t segment);
  void SetSign(uint32_t id, int slot, uint8_t sign);
  void SetTurnTime(uint32_t id, int from, int to, uint8_t time);
  void SetUpZone(uint32_t id, ZoneRef zone) { SetU32(id, node_field::kUpZone, zone); }
  void SetStreetId(uint32_t id, uint32_t street) { SetU32(id, node_field::kStreetId, street); }

  // Grid cell lists. Results are the store's codes.
  int AddToCell(uint32_t cell, uint32_t node, int level);
  int RemoveFromCell(uint32_t cell, uint32_t node);
  // c[k] of the cell (never above the cell's count); 0 for an empty cell.
  uint32_t GetCellCountFromLevel(uint32_t cell, int k);

 private:
  static constexpr int kNodeTableNumber = 0;
  NodeRecord buffer_;
};

// ---- Segments ---------------------------------------------------------------

// The three forms of the time table: field, rows, columns.
enum class TimeForm { kNone, kUrban, kExtraUrban, kInternational };

class CSegmentTable : public CNetTable {
 public:
  static constexpr uint32_t kTimeScales[8] = {1, 2, 5, 10, 50, 100, 500, 1000};

  explicit CSegmentTable(Env* env = nullptr) : CNetTable(kSegmentTableNumber, env) {}

  int ReadRecord(uint32_t id, SegmentRecord* record = nullptr);
  int WriteRecord(uint32_t id, const SegmentRecord* record = nullptr, bool bulk = false);
  SegmentRecord& buffer() { return buffer_; }

  // The first time field in the definition (urban, extra-urban,
  // international), kNone without one.
  TimeForm StoredForm() const;
  static void FormShape(TimeForm form, int* rows, int* columns);

  uint32_t GetNode1(uint32_t id) { return GetU32(id, segment_field::kNode1); }
  uint32_t GetNode2(uint32_t id) { return GetU32(id, segment_field::kNode2); }
  uint32_t GetStreetId(uint32_t id) { return GetU32(id, segment_field::kStreetId); }
  uint32_t GetPointId(uint32_t id) { return GetU32(id, segment_field::kPointId); }
  uint32_t GetLength(uint32_t id) { return GetU32(id, segment_field::kLength); }
  ZoneRef GetUpZone(uint32_t id) { return GetU32(id, segment_field::kUpZone); }
  uint32_t GetBoroughId(uint32_t id);
  uint32_t GetTime(uint32_t id, int row, int column);
  // Capacity: 0 when the class field is not in the definition, 3 (every
  // vehicle) when it is absent.
  uint8_t GetCapacity(uint32_t id);
  uint8_t GetWay(uint32_t id) { return ClassWay(GetU8(id, segment_field::kClass)); }
  uint8_t GetLevel(uint32_t id) { return ClassLevel(GetU8(id, segment_field::kClass)); }
  uint16_t GetEvenFirst(uint32_t id) { return static_cast<uint16_t>(GetU32(id, segment_field::kEvenCivics)); }
  uint16_t GetEvenLast(uint32_t id) { return static_cast<uint16_t>(GetU32(id, segment_field::kEvenCivics) >> 16); }
  uint16_t GetOddFirst(uint32_t id) { return static_cast<uint16_t>(GetU32(id, segment_field::kOddCivics)); }
  uint16_t GetOddLast(uint32_t id) { return static_cast<uint16_t>(GetU32(id, segment_field::kOddCivics) >> 16); }
  uint8_t GetSlope(uint32_t id) { return GetU8(id, segment_field::kSlope); }
  uint8_t GetPriority(uint32_t id) { return GetU8(id, segment_field::kPriority); }
  std::string GetZip(uint32_t id) { return GetZText(id, segment_field::kZip); }
  uint8_t GetFlags(uint32_t id) { return GetU8(id, segment_field::kFlags) & kSegmentFlagMask; }
  bool GetAutoTimes(uint32_t id) { return (GetFlags(id) & SEGF_AUTO_TIMES) != 0; }
  bool GetAutoLength(uint32_t id) { return (GetFlags(id) & SEGF_AUTO_LENGTH) != 0; }

  void SetStreetId(uint32_t id, uint32_t v) { SetU32(id, segment_field::kStreetId, v); }
  void SetUpZone(uint32_t id, ZoneRef v) { SetU32(id, segment_field::kUpZone, v); }
  void SetPointId(uint32_t id, uint32_t v) { SetU32(id, segment_field::kPointId, v); }
  void SetLength(uint32_t id, uint32_t v) { SetU32(id, segment_field::kLength, v); }
  void SetSlope(uint32_t id, uint8_t v) { SetU8(id, segment_field::kSlope, v); }
  // Replaces bits 2-3 of the class byte, making the field present.
  void SetWay(uint32_t id, uint8_t way);
  void SetTimes(uint32_t id, const uint32_t times[kTimeRows][kTimeColumns]);

  // The scale index (0-7) that stores every time of the form's rows and
  // columns in a byte: for each time the smallest scale >= t / 255, the
  // largest of those. Times above 255,000 s saturate at 255 x 1000.
  static uint8_t ChooseTimeScale(const uint32_t times[kTimeRows][kTimeColumns], int rows, int columns);
  // The stored field: scale index then the time bytes of the form.
  static std::string EncodeTimes(const uint32_t times[kTimeRows][kTimeColumns], TimeForm form);

 private:
  static constexpr int kSegmentTableNumber = 1;
  SegmentRecord buffer_;
};

// ---- Shape points and boundary points -------------------------------------

class CSegPointTable : public CNetTable {
 public:
  explicit CSegPointTable(Env* env = nullptr) : CNetTable(2, env) {}

  int ReadRecord(uint32_t id, SegPointRecord* record = nullptr);
  int WriteRecord(uint32_t id, const SegPointRecord* record = nullptr, bool bulk = false);
  SegPointRecord& buffer() { return buffer_; }

  int32_t GetLongitude(uint32_t id) { return GetI32(id, point_field::kLongitude); }
  int32_t GetLatitude(uint32_t id) { return GetI32(id, point_field::kLatitude); }
  uint32_t GetNext(uint32_t id) { return GetU32(id, point_field::kNext); }
  void SetNext(uint32_t id, uint32_t next) { SetU32(id, point_field::kNext, next); }
  void SetLonLat(uint32_t id, int32_t lon, int32_t lat);

 protected:
  CSegPointTable(int table, Env* env) : CNetTable(table, env) {}

 private:
  SegPointRecord buffer_;
};

// The borders of towns: the same chained points in a table of their own,
// opened with the shape points' budgets and never saved by the network.
class CBoundaryPointTable : public CSegPointTable {
 public:
  explicit CBoundaryPointTable(Env* env = nullptr) : CSegPointTable(kBoundaryPointTable, env) {}
};

}  // namespace tebin
