// Record encoding shared by the network tables. A record is
//
//   [fixed part: every fixed field at its offset, FixPartSize bytes]
//   [presence bytes: bit (i mod 8) of byte (i / 8) for optional ordinal i]
//   [present optional fields, packed in ordinal order; a length-prefixed
//    field as u16 length + bytes]
//
// (the block store's record layout); EncodeRecord builds it from a value
// per field, the readers below take single fields out of it.
#include "netdb/tables/net_table.h"

#include <algorithm>
#include <cstring>

#include "tebin/core/coding.h"

namespace tebin {

// ---- Byte helpers ------------------------------------------------------------

std::string U8Bytes(uint8_t v) { return std::string(1, static_cast<char>(v)); }
std::string U16Bytes(uint16_t v) {
  std::string s;
  PutFixed16(&s, v);
  return s;
}
std::string U32Bytes(uint32_t v) {
  std::string s;
  PutFixed32(&s, v);
  return s;
}
std::string RectBytes(const GeoRect& r) {
  std::string s;
  PutInt32(&s, r.west);
  PutInt32(&s, r.north);
  PutInt32(&s, r.east);
  PutInt32(&s, r.south);
  return s;
}
std::string LonLatBytes(int32_t lon, int32_t lat) {
  std::string s;
  PutInt32(&s, lon);
  PutInt32(&s, lat);
  return s;
}
std::string TextBytes(std::string_view text) {
  if (text.size() > 255) text = text.substr(0, 255);
  std::string s;
  PutFixed16(&s, static_cast<uint16_t>(text.size()));
  s.append(text);
  return s;
}
std::string ZTextBytes(const char* text, size_t width) {
  // The text up to its zero byte, cut so that a zero byte always fits.
  size_t n = strnlen(text, width);
  if (n >= width) n = width - 1;
  std::string s(text, n);
  s.resize(width, '\0');
  return s;
}
uint32_t U32At(std::string_view b, size_t at) { return b.size() >= at + 4 ? DecodeFixed32(b.data() + at) : 0; }
uint16_t U16At(std::string_view b, size_t at) { return b.size() >= at + 2 ? DecodeFixed16(b.data() + at) : 0; }
GeoRect RectFrom(std::string_view b) {
  if (b.size() < 16) return GeoRect::Empty();
  GeoRect r;
  r.west = static_cast<int32_t>(U32At(b, 0));
  r.north = static_cast<int32_t>(U32At(b, 4));
  r.east = static_cast<int32_t>(U32At(b, 8));
  r.south = static_cast<int32_t>(U32At(b, 12));
  return r;
}
std::string TextFrom(std::string_view b) {
  if (b.size() < 2) return {};
  size_t n = DecodeFixed16(b.data());
  if (n > b.size() - 2) n = b.size() - 2;
  return std::string(b.substr(2, n));
}
void ZTextInto(std::string_view b, char* out, size_t width) {
  std::memset(out, 0, width);
  size_t n = 0;
  while (n < b.size() && n + 1 < width && b[n] != '\0') ++n;
  std::memcpy(out, b.data(), n);
}

// ---- CNetTable -----------------------------------------------------------------

CNetTable::CNetTable(int table, Env* env)
    : CBlockStore(static_cast<uint16_t>(GetTableTraits(table).fields.size()), env), table_(table) {
  const TableTraits& traits = GetTableTraits(table);
  for (uint16_t f = 0; f < traits.fields.size(); ++f) {
    SetFieldSize(f, traits.fields[f].size, traits.fields[f].length_prefixed);
    SetFieldName(f, traits.fields[f].name);
  }
  SetDisplayName(TableDisplayName(table));
  SetBulkExtensions(traits.bulk_extensions[0], traits.bulk_extensions[1]);
  SetListHeaderSize(traits.list_header_size);
}

CNetTable::~CNetTable() = default;

int CNetTable::OpenTable(const std::string& main_folder, const std::string& temp_folder,
                         const std::string& backup_folder, const std::string& prefix, uint64_t start_budget,
                         uint64_t max_budget, uint32_t list_keys) {
  changed_ = false;
  return Open(main_folder, temp_folder, backup_folder, prefix + "def." + GetTableTraits(table_).extension,
              start_budget, max_budget, list_keys);
}

std::string CNetTable::FieldBytes(uint32_t id, uint16_t field) {
  return std::string(FieldView(id, field));
}

std::string_view CNetTable::FieldView(uint32_t id, uint16_t field) {
  if (!IsDefined(field) || Exists(id) == 0) return {};
  RecordView rec = GetRecord(id);
  if (!rec) return {};
  RecordView f = GetField(rec, field);
  if (!f) return {};
  return std::string_view(f.data(), f.size());
}

bool CNetTable::HasField(uint32_t id, uint16_t field) {
  if (!IsDefined(field) || Exists(id) == 0) return false;
  RecordView rec = GetRecord(id);
  return rec && static_cast<bool>(GetField(rec, field));
}

uint8_t CNetTable::GetU8(uint32_t id, uint16_t field) {
  const std::string_view b = FieldView(id, field);
  return b.empty() ? 0 : static_cast<uint8_t>(b[0]);
}
uint16_t CNetTable::GetU16(uint32_t id, uint16_t field) { return U16At(FieldView(id, field), 0); }
uint32_t CNetTable::GetU32(uint32_t id, uint16_t field) { return U32At(FieldView(id, field), 0); }
void CNetTable::GetU32s(uint32_t id, const uint16_t* fields, int count, uint32_t* out) {
  std::fill(out, out + count, 0u);
  if (Exists(id) == 0) return;
  const RecordView record = GetRecord(id);
  if (!record) return;
  for (int i = 0; i < count; ++i) {
    if (!IsDefined(fields[i])) continue;
    const RecordView v = GetField(record, fields[i]);
    if (v) out[i] = U32At(std::string_view(v.data(), v.size()), 0);
  }
}
std::string CNetTable::GetText(uint32_t id, uint16_t field) { return TextFrom(FieldBytes(id, field)); }
std::string CNetTable::GetZText(uint32_t id, uint16_t field) {
  std::string b = FieldBytes(id, field);
  return b.substr(0, strnlen(b.data(), b.size()));
}
GeoRect CNetTable::GetRectField(uint32_t id, uint16_t field) { return RectFrom(FieldBytes(id, field)); }
bool CNetTable::GetLonLat(uint32_t id, uint16_t field, int32_t* lon, int32_t* lat) {
  const std::string_view b = FieldView(id, field);
  if (b.size() < 8) return false;
  *lon = static_cast<int32_t>(U32At(b, 0));
  *lat = static_cast<int32_t>(U32At(b, 4));
  return true;
}

void CNetTable::SetBytes(uint32_t id, uint16_t field, std::string_view bytes, bool remove) {
  if (!IsDefined(field)) return;
  if (!IsFixed(field) && remove) {
    if (!HasField(id, field)) return;  // nothing to remove
    PrepareFieldWrite(id, field, 0);
    changed_ = true;
    return;
  }
  if (IsFixed(field) && bytes.size() != this->field(field).size) {
    std::string sized(bytes);
    sized.resize(this->field(field).size, '\0');
    SetField(id, field, sized);
  } else {
    SetField(id, field, bytes);
  }
  changed_ = true;
}

void CNetTable::SetU16(uint32_t id, uint16_t field, uint16_t v) { SetBytes(id, field, U16Bytes(v), v == 0); }
void CNetTable::SetU32(uint32_t id, uint16_t field, uint32_t v) { SetBytes(id, field, U32Bytes(v), v == 0); }
void CNetTable::SetText(uint32_t id, uint16_t field, std::string_view text) {
  SetBytes(id, field, TextBytes(text), text.empty());
}
void CNetTable::SetRectField(uint32_t id, uint16_t field, const GeoRect& r) {
  SetBytes(id, field, RectBytes(r), r == GeoRect::Empty());
}

int CNetTable::DeleteRecord(uint32_t id) {
  changed_ = true;
  return Delete(id);
}

int CNetTable::EncodeRecord(uint32_t id, const std::vector<FieldValue>& values, bool bulk) {
  const BlockStoreDefinition& def = definition();
  const uint32_t var_start = VarPartStart();
  // Size: fixed part + presence bytes + the optional fields stored.
  uint32_t size = var_start;
  for (uint16_t f : def.VarFields) {
    const FieldValue& v = values[f];
    if (v.store && !v.only_fixed) size += static_cast<uint32_t>(v.bytes.size());
  }
  WriteSpan span = bulk ? AppendRecord(id, size) : WriteRecord(id, size);
  if (!span) return last_error() != 0 ? last_error() : kBlockStoreWriteFailed;
  char* out = span.data();
  if (bulk) {
    const std::vector<char>& tmpl = EmptyRecordTemplate();
    std::memcpy(out, tmpl.data(), std::min<size_t>(tmpl.size(), var_start));
  }
  for (uint16_t f : def.FixFields) {
    const FieldDesc& d = field(f);
    std::string bytes = values[f].bytes;
    bytes.resize(d.size, '\0');
    std::memcpy(out + d.offset, bytes.data(), d.size);
  }
  uint32_t pos = var_start;
  for (uint16_t f : def.VarFields) {
    const FieldValue& v = values[f];
    const FieldDesc& d = field(f);
    if (!v.store || v.only_fixed) continue;
    out[def.FixPartSize + d.byte] = static_cast<char>(static_cast<uint8_t>(out[def.FixPartSize + d.byte]) | d.mask);
    std::memcpy(out + pos, v.bytes.data(), v.bytes.size());
    pos += static_cast<uint32_t>(v.bytes.size());
  }
  changed_ = true;
  return 0;
}

int CNetTable::ForEachField(uint32_t id, const std::function<void(uint16_t, std::string_view)>& fn) {
  if (Exists(id) == 0) return kBlockStoreReadFailed;
  uint16_t f = kNoField;
  int rc = FirstField(id, &f);
  if (rc != 0) return rc;
  while (f != kNoField) {
    uint16_t n = f;
    RecordView v = NextField(&f);
    if (!v) break;
    fn(n, std::string_view(v.data(), v.size()));
  }
  return 0;
}

void CNetTable::SetTemplateRect(uint16_t field) {
  if (!IsFixed(field)) return;
  std::vector<char>& tmpl = EmptyRecordTemplate();
  std::string bytes = RectBytes(GeoRect::Empty());
  const FieldDesc& d = this->field(field);
  if (tmpl.size() >= d.offset + bytes.size()) std::memcpy(tmpl.data() + d.offset, bytes.data(), bytes.size());
}

}  // namespace tebin
