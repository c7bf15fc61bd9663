// Node, segment and point records.
//
// Node fields (sizes in bytes): 0 Longitude i32, 1 Latitude i32, 2-5
// Seg1ID..Seg4ID u32, 6-9 Sign1..Sign4 u8, 10-21 Time12..Time43 u8, 22
// Seg5ID u32, 23 Sign5 u8, 24 Seg6ID u32, 25 Sign6 u8, 26 UpZone u32, 27-44
// Time15..Time65 u8, 45-46 HyperNode1/2 14 bytes (u16 network, i32 lon,
// i32 lat, u32 node), 47 StreetID u32.
//
// Segment fields: 0 Node1ID, 1 Node2ID, 2 StreetID, 3 UpZone, 4 PointID
// (u32 each); 5 Costs Urban 36 = scale index + 35 time bytes (7 rows x 5);
// 6 Costs ExtraUrban 4 = scale index + 3 bytes; 7 Capacity Way Level u8; 8
// Even Civics, 9 Odd Civics u32 = first (low u16) and last (high u16); 10
// Length u32; 11 Slope u8; 12 Flags u8; 13 ZIP 8 bytes zero-terminated; 14
// Costs International 2 = scale index + 1 byte; 15 Priority u8. A time byte
// b stands for b x kTimeScales[scale index] seconds.
//
// Point fields: 0 Longitude i32, 1 Latitude i32, 2 Next u32.
#include "netdb/tables/graph_tables.h"

#include <cstring>

#include "tebin/core/coding.h"

namespace tebin {

namespace {

std::string HyperBytes(const HyperLinkEnd& e) {
  std::string s;
  PutFixed16(&s, e.network_id);
  PutInt32(&s, e.longitude);
  PutInt32(&s, e.latitude);
  PutFixed32(&s, e.node_id);
  return s;  // 2 + 4 + 4 + 4
}

HyperLinkEnd HyperFrom(std::string_view b) {
  HyperLinkEnd e;
  if (b.size() < kHyperLinkEndSize) return e;
  e.network_id = U16At(b, 0);
  e.longitude = static_cast<int32_t>(U32At(b, 2));
  e.latitude = static_cast<int32_t>(U32At(b, 6));
  e.node_id = U32At(b, 10);
  return e;
}

uint8_t ByteAt(std::string_view b) { return b.empty() ? 0 : static_cast<uint8_t>(b[0]); }

}  // namespace

// ---- Nodes -------------------------------------------------------------------

int CNodeTable::ReadRecord(uint32_t id, NodeRecord* out) {
  NodeRecord& r = out ? *out : buffer_;
  r = NodeRecord{};
  r.id = id;
  // Field number -> (slot, kind) lookup built once.
  return ForEachField(id, [&r](uint16_t f, std::string_view b) {
    using namespace node_field;
    if (f == kLongitude) {
      r.longitude = static_cast<int32_t>(U32At(b, 0));
    } else if (f == kLatitude) {
      r.latitude = static_cast<int32_t>(U32At(b, 0));
    } else if (f == kUpZone) {
      r.up_zone = U32At(b, 0);
    } else if (f == kStreetId) {
      r.street_id = U32At(b, 0);
    } else if (f == kHyper1 || f == kHyper2) {
      r.hyper[f - kHyper1] = HyperFrom(b);
    } else {
      for (int s = 0; s < kNodeSlots; ++s) {
        if (f == SegmentField(s)) r.segments[s] = U32At(b, 0);
        if (f == SignField(s)) r.signs[s] = ByteAt(b);
        for (int t = 0; t < kNodeSlots; ++t) {
          if (s != t && f == TurnTimeField(s, t)) r.times[s][t] = ByteAt(b);
        }
      }
    }
  });
}

int CNodeTable::WriteRecord(uint32_t id, const NodeRecord* in, bool bulk) {
  const NodeRecord& r = in ? *in : buffer_;
  using namespace node_field;
  std::vector<FieldValue> v(kCount);
  v[kLongitude] = {U32Bytes(static_cast<uint32_t>(r.longitude)), false, true};
  v[kLatitude] = {U32Bytes(static_cast<uint32_t>(r.latitude)), false, true};
  for (int s = 0; s < kNodeSlots; ++s) {
    v[SegmentField(s)] = {U32Bytes(r.segments[s]), r.segments[s] != 0, false};
    v[SignField(s)] = {U8Bytes(r.signs[s]), r.signs[s] != 0, false};
    for (int t = 0; t < kNodeSlots; ++t) {
      if (s != t) v[TurnTimeField(s, t)] = {U8Bytes(r.times[s][t]), r.times[s][t] != 0, false};
    }
  }
  v[kUpZone] = {U32Bytes(r.up_zone), r.up_zone != 0, false};
  v[kStreetId] = {U32Bytes(r.street_id), r.street_id != 0, false};
  for (int h = 0; h < 2; ++h) v[kHyper1 + h] = {HyperBytes(r.hyper[h]), !r.hyper[h].IsZero(), false};
  return EncodeRecord(id, v, bulk);
}

uint32_t CNodeTable::GetSegment(uint32_t id, int slot) {
  uint16_t f = node_field::SegmentField(slot);
  return f == 0xFFFF ? 0 : GetU32(id, f);
}

void CNodeTable::GetSegments(uint32_t id, uint32_t out[kNodeSlots]) {
  uint16_t fields[kNodeSlots];
  for (int s = 0; s < kNodeSlots; ++s) fields[s] = node_field::SegmentField(s);
  GetU32s(id, fields, kNodeSlots, out);
}

GeoPoint CNodeTable::GetPosition(uint32_t id) {
  static constexpr uint16_t kFields[2] = {node_field::kLongitude, node_field::kLatitude};
  uint32_t v[2];
  GetU32s(id, kFields, 2, v);
  return {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])};
}

uint8_t CNodeTable::GetSign(uint32_t id, int slot) {
  uint16_t f = node_field::SignField(slot);
  return f == 0xFFFF ? 0 : GetU8(id, f);
}

uint8_t CNodeTable::GetTurnTime(uint32_t id, int from, int to) {
  uint16_t f = node_field::TurnTimeField(from, to);
  return f == 0xFFFF ? 0 : GetU8(id, f);
}

void CNodeTable::SetLongitude(uint32_t id, int32_t v) {
  SetBytes(id, node_field::kLongitude, U32Bytes(static_cast<uint32_t>(v)), false);
}

void CNodeTable::SetLatitude(uint32_t id, int32_t v) {
  SetBytes(id, node_field::kLatitude, U32Bytes(static_cast<uint32_t>(v)), false);
}

void CNodeTable::SetSegment(uint32_t id, int slot, uint32_t segment) {
  uint16_t f = node_field::SegmentField(slot);
  if (f != 0xFFFF) SetU32(id, f, segment);
}

void CNodeTable::SetSign(uint32_t id, int slot, uint8_t sign) {
  uint16_t f = node_field::SignField(slot);
  if (f != 0xFFFF) SetU8(id, f, sign);
}

void CNodeTable::SetTurnTime(uint32_t id, int from, int to, uint8_t time) {
  uint16_t f = node_field::TurnTimeField(from, to);
  if (f != 0xFFFF) SetU8(id, f, time);
}

namespace {

void ReadCounters(const KeyList* list, uint32_t c[CNodeTable::kLevelCounters]) {
  for (int k = 0; k < CNodeTable::kLevelCounters; ++k) {
    c[k] = list->header_size() >= static_cast<size_t>(4 * (k + 1)) ? DecodeFixed32(list->header() + 4 * k) : 0;
  }
}

void WriteCounters(KeyList* list, const uint32_t c[CNodeTable::kLevelCounters]) {
  for (int k = 0; k < CNodeTable::kLevelCounters; ++k) {
    if (list->header_size() >= static_cast<size_t>(4 * (k + 1))) EncodeFixed32(list->header() + 4 * k, c[k]);
  }
}

}  // namespace

int CNodeTable::AddToCell(uint32_t cell, uint32_t node, int level) {
  if (level < 0) level = 0;
  if (level > 13) level = 13;
  KeyList* list = GetList(cell);
  if (!list) return last_error();
  uint32_t c[kLevelCounters];
  ReadCounters(list, c);
  uint32_t pos = c[13 - level];
  if (pos > list->count()) pos = list->count();  // a damaged counter
  int rc = InsertInList(cell, node, pos);
  if (rc != 0) return rc;
  list = GetList(cell);
  if (!list) return last_error();
  for (int k = 14 - level; k < kLevelCounters; ++k) ++c[k];
  WriteCounters(list, c);
  set_changed(true);
  return MarkListDirty(cell);
}

int CNodeTable::RemoveFromCell(uint32_t cell, uint32_t node) {
  int64_t pos = RemoveFromList(cell, node);
  if (pos < 0) return last_error();
  KeyList* list = GetList(cell);
  if (!list) return last_error();
  uint32_t c[kLevelCounters];
  ReadCounters(list, c);
  for (uint32_t& v : c) {
    if (v > static_cast<uint64_t>(pos)) --v;
  }
  WriteCounters(list, c);
  set_changed(true);
  return MarkListDirty(cell);
}

uint32_t CNodeTable::GetCellCountFromLevel(uint32_t cell, int k) {
  if (k < 0 || k >= kLevelCounters || cell >= ListKeyCount() || ListCount(cell) == 0) return 0;
  KeyList* list = GetList(cell);
  if (!list) return 0;
  uint32_t c[kLevelCounters];
  ReadCounters(list, c);
  return c[k] < list->count() ? c[k] : list->count();
}

// ---- Segments ----------------------------------------------------------------

TimeForm CSegmentTable::StoredForm() const {
  if (IsDefined(segment_field::kCostsUrban)) return TimeForm::kUrban;
  if (IsDefined(segment_field::kCostsExtraUrban)) return TimeForm::kExtraUrban;
  if (IsDefined(segment_field::kCostsInternational)) return TimeForm::kInternational;
  return TimeForm::kNone;
}

void CSegmentTable::FormShape(TimeForm form, int* rows, int* columns) {
  switch (form) {
    case TimeForm::kUrban: *rows = 7; *columns = 5; break;
    case TimeForm::kExtraUrban: *rows = 1; *columns = 3; break;
    case TimeForm::kInternational: *rows = 1; *columns = 1; break;
    default: *rows = 0; *columns = 0; break;
  }
}

uint8_t CSegmentTable::ChooseTimeScale(const uint32_t times[kTimeRows][kTimeColumns], int rows, int columns) {
  uint8_t chosen = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      float x = static_cast<float>(times[r][c]) / 255.0f;
      uint8_t k = 0;
      while (k < 7 && static_cast<float>(kTimeScales[k]) < x) ++k;
      if (k > chosen) chosen = k;
    }
  }
  return chosen;
}

std::string CSegmentTable::EncodeTimes(const uint32_t times[kTimeRows][kTimeColumns], TimeForm form) {
  int rows, columns;
  FormShape(form, &rows, &columns);
  uint8_t k = ChooseTimeScale(times, rows, columns);
  std::string out(1, static_cast<char>(k));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      uint32_t b = times[r][c] / kTimeScales[k];
      out.push_back(static_cast<char>(b > 255 ? 255 : b));
    }
  }
  return out;
}

namespace {

// Decodes a time field into rows x columns of the table.
void DecodeTimes(std::string_view b, int rows, int columns, uint32_t times[kTimeRows][kTimeColumns]) {
  if (b.empty()) return;
  uint8_t k = static_cast<uint8_t>(b[0]);
  if (k > 7) return;  // a damaged scale index: no times
  uint32_t scale = CSegmentTable::kTimeScales[k];
  size_t i = 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c, ++i) {
      if (i < b.size()) times[r][c] = static_cast<uint8_t>(b[i]) * scale;
    }
  }
}

}  // namespace

int CSegmentTable::ReadRecord(uint32_t id, SegmentRecord* out) {
  SegmentRecord& r = out ? *out : buffer_;
  r = SegmentRecord{};
  r.id = id;
  return ForEachField(id, [&r](uint16_t f, std::string_view b) {
    using namespace segment_field;
    switch (f) {
      case kNode1: r.node1 = U32At(b, 0); break;
      case kNode2: r.node2 = U32At(b, 0); break;
      case kStreetId: r.street_id = U32At(b, 0); break;
      case kUpZone: r.up_zone = U32At(b, 0); break;
      case kPointId: r.point_id = U32At(b, 0); break;
      case kCostsUrban: DecodeTimes(b, 7, 5, r.times); break;
      case kCostsExtraUrban: DecodeTimes(b, 1, 3, r.times); break;
      case kCostsInternational: DecodeTimes(b, 1, 1, r.times); break;
      case kClass: r.class_byte = ByteAt(b); break;
      case kEvenCivics:
        r.even_first = U16At(b, 0);
        r.even_last = U16At(b, 2);
        break;
      case kOddCivics:
        r.odd_first = U16At(b, 0);
        r.odd_last = U16At(b, 2);
        break;
      case kLength: r.length = U32At(b, 0); break;
      case kSlope: r.slope = ByteAt(b); break;
      case kFlags: r.flags = ByteAt(b) & kSegmentFlagMask; break;
      case kZip: ZTextInto(b, r.zip, sizeof r.zip); break;
      case kPriority: r.priority = ByteAt(b); break;
      default: break;
    }
  });
}

int CSegmentTable::WriteRecord(uint32_t id, const SegmentRecord* in, bool bulk) {
  const SegmentRecord& r = in ? *in : buffer_;
  using namespace segment_field;
  std::vector<FieldValue> v(kCount);
  auto u32 = [&](uint16_t f, uint32_t x) { v[f] = {U32Bytes(x), x != 0, false}; };
  u32(kNode1, r.node1);
  u32(kNode2, r.node2);
  u32(kStreetId, r.street_id);
  u32(kUpZone, r.up_zone);
  u32(kPointId, r.point_id);
  u32(kLength, r.length);
  v[kCostsUrban] = {EncodeTimes(r.times, TimeForm::kUrban), false, true};
  v[kCostsExtraUrban] = {EncodeTimes(r.times, TimeForm::kExtraUrban), false, true};
  v[kCostsInternational] = {EncodeTimes(r.times, TimeForm::kInternational), false, true};
  v[kClass] = {U8Bytes(r.class_byte), false, true};
  v[kFlags] = {U8Bytes(r.flags & kSegmentFlagMask), false, true};
  uint32_t even = r.even_first | (static_cast<uint32_t>(r.even_last) << 16);
  uint32_t odd = r.odd_first | (static_cast<uint32_t>(r.odd_last) << 16);
  u32(kEvenCivics, even);
  u32(kOddCivics, odd);
  v[kSlope] = {U8Bytes(r.slope), r.slope != 0, false};
  v[kPriority] = {U8Bytes(r.priority), r.priority != 0, false};
  v[kZip] = {ZTextBytes(r.zip, sizeof r.zip), r.zip[0] != 0, false};
  return EncodeRecord(id, v, bulk);
}

uint32_t CSegmentTable::GetBoroughId(uint32_t id) {
  ZoneRef z = GetUpZone(id);
  return ZoneRefType(z) == ZONE_BOROUGH ? ZoneRefId(z) : 0;
}

uint32_t CSegmentTable::GetTime(uint32_t id, int row, int column) {
  uint16_t f;
  size_t byte;
  if (IsDefined(segment_field::kCostsUrban)) {
    if (row < 0 || row > 6 || column < 0 || column > 4) return 0;
    f = segment_field::kCostsUrban;
    byte = 1 + 5 * row + column;
  } else if (IsDefined(segment_field::kCostsExtraUrban)) {
    if (row != 0 || column < 0 || column > 2) return 0;
    f = segment_field::kCostsExtraUrban;
    byte = 1 + column;
  } else if (IsDefined(segment_field::kCostsInternational)) {
    if (row != 0 || column != 0) return 0;
    f = segment_field::kCostsInternational;
    byte = 1;
  } else {
    return 0;
  }
  const std::string_view b = FieldView(id, f);
  if (b.size() <= byte) return 0;
  uint8_t k = static_cast<uint8_t>(b[0]);
  if (k > 7) return 0;
  return static_cast<uint8_t>(b[byte]) * kTimeScales[k];
}

uint8_t CSegmentTable::GetCapacity(uint32_t id) {
  if (!IsDefined(segment_field::kClass)) return 0;
  if (!HasField(id, segment_field::kClass)) return 3;
  return ClassCapacity(GetU8(id, segment_field::kClass));
}

void CSegmentTable::SetWay(uint32_t id, uint8_t way) {
  if (!IsDefined(segment_field::kClass)) return;
  // An absent class byte stands for every vehicle (capacity 3); keep that
  // when the field is made present.
  uint8_t old = HasField(id, segment_field::kClass) ? GetU8(id, segment_field::kClass) : 3;
  uint8_t b = static_cast<uint8_t>((old & ~0x0C) | ((way & 3) << 2));
  SetBytes(id, segment_field::kClass, U8Bytes(b), false);
}

void CSegmentTable::SetTimes(uint32_t id, const uint32_t times[kTimeRows][kTimeColumns]) {
  TimeForm form = StoredForm();
  uint16_t f = form == TimeForm::kUrban        ? segment_field::kCostsUrban
               : form == TimeForm::kExtraUrban ? segment_field::kCostsExtraUrban
               : form == TimeForm::kInternational ? segment_field::kCostsInternational
                                                   : 0xFFFF;
  if (f == 0xFFFF) return;
  SetBytes(id, f, EncodeTimes(times, form), false);
}

// ---- Points --------------------------------------------------------------------

int CSegPointTable::ReadRecord(uint32_t id, SegPointRecord* out) {
  SegPointRecord& r = out ? *out : buffer_;
  r = SegPointRecord{};
  r.id = id;
  return ForEachField(id, [&r](uint16_t f, std::string_view b) {
    switch (f) {
      case point_field::kLongitude: r.longitude = static_cast<int32_t>(U32At(b, 0)); break;
      case point_field::kLatitude: r.latitude = static_cast<int32_t>(U32At(b, 0)); break;
      case point_field::kNext: r.next = U32At(b, 0); break;
      default: break;
    }
  });
}

int CSegPointTable::WriteRecord(uint32_t id, const SegPointRecord* in, bool bulk) {
  const SegPointRecord& r = in ? *in : buffer_;
  std::vector<FieldValue> v(point_field::kCount);
  v[point_field::kLongitude] = {U32Bytes(static_cast<uint32_t>(r.longitude)), false, true};
  v[point_field::kLatitude] = {U32Bytes(static_cast<uint32_t>(r.latitude)), false, true};
  v[point_field::kNext] = {U32Bytes(r.next), r.next != 0, false};
  return EncodeRecord(id, v, bulk);
}

void CSegPointTable::SetLonLat(uint32_t id, int32_t lon, int32_t lat) {
  SetBytes(id, point_field::kLongitude, U32Bytes(static_cast<uint32_t>(lon)), false);
  SetBytes(id, point_field::kLatitude, U32Bytes(static_cast<uint32_t>(lat)), false);
}

}  // namespace tebin
