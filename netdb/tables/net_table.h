// The common ground of the eleven network tables: declaring the fields from
// their TableTraits, reading single fields with the "absent gives 0" rule,
// writing single fields with the "zero removes an optional field" rule,
// walking the present fields of a record, and encoding a whole record from
// a list of field values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/blockstore/block_store.h"
#include "foundation/geo/geo_point.h"
#include "netdb/tables/table_fields.h"

namespace tebin {

class CNetTable : public CBlockStore {
 public:
  // `table`: 0-9 (NetKind) or kBoundaryPointTable.
  CNetTable(int table, Env* env);
  ~CNetTable() override;

  int table_number() const { return table_; }

  // Opens with the definition prefix + "def." + the table's extension.
  int OpenTable(const std::string& main_folder, const std::string& temp_folder, const std::string& backup_folder,
                const std::string& prefix, uint64_t start_budget, uint64_t max_budget, uint32_t list_keys = 0);

  // True once anything was written since the table opened or was last
  // saved; the owner clears it after a successful save.
  bool changed() const { return changed_; }
  void set_changed(bool changed) { changed_ = changed; }

  // ---- Single fields (id first). Undefined or absent fields give 0, "" or
  // the empty rectangle; a value stored short (a damaged record) too.
  uint8_t GetU8(uint32_t id, uint16_t field);
  uint16_t GetU16(uint32_t id, uint16_t field);
  uint32_t GetU32(uint32_t id, uint16_t field);
  int32_t GetI32(uint32_t id, uint16_t field) { return static_cast<int32_t>(GetU32(id, field)); }
  // GetU32 of `count` fields with one record lookup; out[i] is field
  // fields[i]'s value (0 when undefined, absent, or the field number is
  // 0xFFFF).
  void GetU32s(uint32_t id, const uint16_t* fields, int count, uint32_t* out);
  // A length-prefixed text.
  std::string GetText(uint32_t id, uint16_t field);
  // A text ending with a zero byte inside its field (codes, postal codes).
  std::string GetZText(uint32_t id, uint16_t field);
  GeoRect GetRectField(uint32_t id, uint16_t field);
  // Longitude and latitude of a LonLat field; false when undefined or absent.
  bool GetLonLat(uint32_t id, uint16_t field, int32_t* lon, int32_t* lat);
  bool HasField(uint32_t id, uint16_t field);

  // ---- Setters: nothing for an undefined field; an optional field is
  // removed when `remove` is true, otherwise written.
  void SetBytes(uint32_t id, uint16_t field, std::string_view bytes, bool remove);
  void SetU8(uint32_t id, uint16_t field, uint8_t v) { SetBytes(id, field, std::string_view(reinterpret_cast<const char*>(&v), 1), v == 0); }
  void SetU16(uint32_t id, uint16_t field, uint16_t v);
  void SetU32(uint32_t id, uint16_t field, uint32_t v);
  void SetText(uint32_t id, uint16_t field, std::string_view text);
  void SetRectField(uint32_t id, uint16_t field, const GeoRect& r);

  // Deletes the record (changed is set). 0 or the store's code.
  int DeleteRecord(uint32_t id);

 protected:
  // One field's value for EncodeRecord.
  struct FieldValue {
    std::string bytes;   // the stored bytes (a text with its u16 length)
    bool store = false;  // store it when the field is optional
    bool only_fixed = false;  // never stored as an optional field
  };
  // Writes a whole record: every fixed field, then the optional fields
  // whose `store` is set, in optional order. `values` is indexed by field
  // number. With `bulk` the record is appended (bulk-load mode). 0 or code.
  int EncodeRecord(uint32_t id, const std::vector<FieldValue>& values, bool bulk);
  // Calls fn(field, bytes) for every present field of the record.
  // 0, or the store's code (the record does not exist or cannot be read).
  int ForEachField(uint32_t id, const std::function<void(uint16_t, std::string_view)>& fn);
  // The field's stored bytes (copy), empty when undefined or absent.
  std::string FieldBytes(uint32_t id, uint16_t field);
  // The same bytes in place, valid until the next record call on the table
  // (block_store.h); for reads decoded at once.
  std::string_view FieldView(uint32_t id, uint16_t field);
  // After a successful open: put the empty rectangle into the template of a
  // fixed Rect field.
  void SetTemplateRect(uint16_t field);

 private:
  int table_;
  bool changed_ = false;
};

// Little helpers for building FieldValues.
std::string U8Bytes(uint8_t v);
std::string U16Bytes(uint16_t v);
std::string U32Bytes(uint32_t v);
std::string RectBytes(const GeoRect& r);
std::string LonLatBytes(int32_t lon, int32_t lat);
std::string TextBytes(std::string_view text);  // u16 length + bytes (at most 255)
std::string ZTextBytes(const char* text, size_t width);
// Decoders tolerant of short values (zero for missing bytes).
uint32_t U32At(std::string_view b, size_t at);
uint16_t U16At(std::string_view b, size_t at);
GeoRect RectFrom(std::string_view b);
std::string TextFrom(std::string_view b);
void ZTextInto(std::string_view b, char* out, size_t width);

}  // namespace tebin
