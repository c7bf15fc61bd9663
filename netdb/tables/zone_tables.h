// The street table and the six zone tables (boroughs, towns, shires,
// counties, states, nations).
//
// Getter results: numbers and ZoneRefs give 0 when their field is not in
// the definition or absent; texts give "". LonLat getters give 0 for an
// undefined field and kNoPosition for an absent one; a town's longitude and
// latitude give 0 in both cases. Setters follow the table rule: nothing for
// an undefined field; an optional field is removed by the zero value (the
// no-position pair for a LonLat, the empty rectangle for a Rect).
#pragma once

#include <cstdint>
#include <string>

#include "netdb/tables/net_table.h"
#include "netdb/tables/records.h"

namespace tebin {

class CStreetTable : public CNetTable {
 public:
  explicit CStreetTable(Env* env = nullptr) : CNetTable(3, env) {}

  // OpenTable, then the empty rectangle into the template of a fixed Rect.
  int OpenStreets(const std::string& main, const std::string& temp, const std::string& backup,
                  const std::string& prefix, uint64_t start_budget, uint64_t max_budget);

  int ReadRecord(uint32_t id, StreetRecord* record = nullptr);
  int WriteRecord(uint32_t id, const StreetRecord* record = nullptr, bool bulk = false);
  StreetRecord& buffer() { return buffer_; }

  std::string GetName(uint32_t id) { return GetText(id, street_field::kName); }
  uint8_t GetType(uint32_t id) { return GetU8(id, street_field::kType); }
  GeoRect GetRect(uint32_t id);
  void SetName(uint32_t id, const std::string& name) { SetText(id, street_field::kName, name); }
  void SetType(uint32_t id, uint8_t type) { SetU8(id, street_field::kType, type); }
  void SetRect(uint32_t id, const GeoRect& r) { SetRectField(id, street_field::kRect, r); }

 private:
  StreetRecord buffer_;
};

// The pattern shared by the six zone tables: a Name, a Rect and a record
// buffer.
class CZoneTable : public CNetTable {
 public:
  // Opens and puts the empty rectangle into the template of a fixed Rect.
  int OpenZones(const std::string& main, const std::string& temp, const std::string& backup,
                const std::string& prefix, uint64_t start_budget, uint64_t max_budget);

  // Tables of 16-bit ids take the low 16 bits of the id they are given.
  uint32_t Key(uint32_t id) const { return word_ids_ ? (id & 0xFFFF) : id; }
  std::string GetName(uint32_t id) { return GetText(Key(id), 0); }
  GeoRect GetRect(uint32_t id);
  void SetRect(uint32_t id, const GeoRect& r) { SetRectField(Key(id), rect_field_, r); }
  bool RecordExists(uint32_t id) { return Exists(Key(id)) != 0; }

 protected:
  CZoneTable(int table, uint16_t rect_field, bool word_ids, Env* env)
      : CNetTable(table, env), rect_field_(rect_field), word_ids_(word_ids) {}
  // LonLat getter rule: 0 when undefined, kNoPosition when absent.
  int32_t LonLatPart(uint32_t id, uint16_t field, bool latitude);
  void SetLonLatField(uint32_t id, uint16_t field, int32_t lon, int32_t lat);

 private:
  uint16_t rect_field_;
  bool word_ids_;
};

class CBoroughTable : public CZoneTable {
 public:
  explicit CBoroughTable(Env* env = nullptr) : CZoneTable(4, borough_field::kRect, false, env) {}
  int ReadRecord(uint32_t id, BoroughRecord* record = nullptr);
  int WriteRecord(uint32_t id, const BoroughRecord* record = nullptr, bool bulk = false);
  BoroughRecord& buffer() { return buffer_; }

  int32_t GetLongitude(uint32_t id) { return LonLatPart(id, borough_field::kLonLat, false); }
  int32_t GetLatitude(uint32_t id) { return LonLatPart(id, borough_field::kLonLat, true); }
  uint32_t GetTownId(uint32_t id) { return GetU32(id, borough_field::kTownId); }
  std::string GetZip(uint32_t id) { return GetZText(id, borough_field::kZip); }
  void SetLonLat(uint32_t id, int32_t lon, int32_t lat) { SetLonLatField(id, borough_field::kLonLat, lon, lat); }
  void SetTownId(uint32_t id, uint32_t town) { SetU32(id, borough_field::kTownId, town); }

 private:
  BoroughRecord buffer_;
};

class CTownTable : public CZoneTable {
 public:
  explicit CTownTable(Env* env = nullptr) : CZoneTable(5, town_field::kRect, false, env) {}
  int ReadRecord(uint32_t id, TownRecord* record = nullptr);
  int WriteRecord(uint32_t id, const TownRecord* record = nullptr, bool bulk = false);
  TownRecord& buffer() { return buffer_; }

  int32_t GetLongitude(uint32_t id) { return GetI32(id, town_field::kLongitude); }
  int32_t GetLatitude(uint32_t id) { return GetI32(id, town_field::kLatitude); }
  uint8_t GetLevel(uint32_t id) { return GetU8(id, town_field::kLevel); }
  uint16_t GetShireId(uint32_t id) { return GetU16(id, town_field::kShireId); }
  uint16_t GetAreaCode(uint32_t id) { return GetU16(id, town_field::kAreaCode); }
  std::string GetZip(uint32_t id) { return GetZText(id, town_field::kZip); }
  uint32_t GetPopulation(uint32_t id) { return GetU32(id, town_field::kPopulation); }
  uint32_t GetCorePopulation(uint32_t id) { return GetU32(id, town_field::kCorePopulation); }
  uint32_t GetPointId(uint32_t id) { return GetU32(id, town_field::kPointId); }
  void SetLongitude(uint32_t id, int32_t v) { SetU32(id, town_field::kLongitude, static_cast<uint32_t>(v)); }
  void SetLatitude(uint32_t id, int32_t v) { SetU32(id, town_field::kLatitude, static_cast<uint32_t>(v)); }
  void SetCorePopulation(uint32_t id, uint32_t v) { SetU32(id, town_field::kCorePopulation, v); }
  void SetPointId(uint32_t id, uint32_t v) { SetU32(id, town_field::kPointId, v); }

 private:
  TownRecord buffer_;
};

// Shires and counties share one layout: Name, UpZone, Rect, LonLat, Code.
class CShireTable : public CZoneTable {
 public:
  explicit CShireTable(Env* env = nullptr) : CShireTable(6, env) {}
  int ReadRecord(uint32_t id, ShireRecord* record = nullptr);
  int WriteRecord(uint32_t id, const ShireRecord* record = nullptr);
  ShireRecord& buffer() { return buffer_; }

  ZoneRef GetUpZone(uint32_t id) { return GetU32(Key(id), shire_field::kUpZone); }
  std::string GetCode(uint32_t id) { return GetZText(Key(id), shire_field::kCode); }
  int32_t GetLongitude(uint32_t id) { return LonLatPart(Key(id), shire_field::kLonLat, false); }
  int32_t GetLatitude(uint32_t id) { return LonLatPart(Key(id), shire_field::kLonLat, true); }

 protected:
  CShireTable(int table, Env* env) : CZoneTable(table, shire_field::kRect, true, env) {}

 private:
  ShireRecord buffer_;
};

class CCountyTable : public CShireTable {
 public:
  explicit CCountyTable(Env* env = nullptr) : CShireTable(7, env) {}
};

class CStateTable : public CZoneTable {
 public:
  explicit CStateTable(Env* env = nullptr) : CZoneTable(8, state_field::kRect, true, env) {}
  int ReadRecord(uint32_t id, StateRecord* record = nullptr);
  int WriteRecord(uint32_t id, const StateRecord* record = nullptr);
  StateRecord& buffer() { return buffer_; }

  uint16_t GetNationId(uint32_t id) { return GetU16(Key(id), state_field::kNationId); }
  std::string GetCode(uint32_t id) { return GetZText(Key(id), state_field::kCode); }
  int32_t GetLongitude(uint32_t id) { return LonLatPart(Key(id), state_field::kLonLat, false); }
  int32_t GetLatitude(uint32_t id) { return LonLatPart(Key(id), state_field::kLonLat, true); }
  void SetLonLat(uint32_t id, int32_t lon, int32_t lat) { SetLonLatField(Key(id), state_field::kLonLat, lon, lat); }

 private:
  StateRecord buffer_;
};

class CNationTable : public CZoneTable {
 public:
  explicit CNationTable(Env* env = nullptr) : CZoneTable(9, nation_field::kRect, true, env) {}
  int ReadRecord(uint32_t id, NationRecord* record = nullptr);
  int WriteRecord(uint32_t id, const NationRecord* record = nullptr);
  NationRecord& buffer() { return buffer_; }

  std::string GetCode(uint32_t id) { return GetZText(Key(id), nation_field::kCode); }
  int32_t GetLongitude(uint32_t id) { return LonLatPart(Key(id), nation_field::kLonLat, false); }
  int32_t GetLatitude(uint32_t id) { return LonLatPart(Key(id), nation_field::kLonLat, true); }
  void SetLonLat(uint32_t id, int32_t lon, int32_t lat) {
    SetLonLatField(Key(id), nation_field::kLonLat, lon, lat);
  }

 private:
  NationRecord buffer_;
};

}  // namespace tebin
