// Street and zone records (sizes in bytes; Name is a u16 length + up to 255
// bytes; Rect is west, north, east, south as i32; LonLat is lon, lat as
// i32; Code and ZIP are zero-terminated inside their field):
//
//   street   0 Name, 1 Type u8, 2 Mark u8 (never written), 3 Rect 16
//   borough  0 Name, 1 LonLat 8, 2 TownID u32, 3 ZIP 8, 4 Population u32,
//            5 Height u16, 6 Mark u8 (never written), 7 Rect 16
//   town     0 Name, 1 Longitude i32, 2 Latitude i32, 3 Level u8,
//            4 ShireID u16, 5 AreaCode u16, 6 ZIP 8, 7 Population u32,
//            8 Height u16, 9 Mark u8 (never written), 10 Rect 16,
//            11 Core Population u32, 12 PointID u32
//   shire,
//   county   0 Name, 1 UpZone u32, 2 Rect 16, 3 LonLat 8, 4 Code 4
//   state    0 Name, 1 NationID u16, 2 Rect 16, 3 LonLat 8, 4 Code 4
//   nation   0 Name, 1 Rect 16, 2 LonLat 8, 3 Code 4, 4 Level u8
#include "netdb/tables/zone_tables.h"

namespace tebin {

namespace {

bool IsNoPosition(int32_t lon, int32_t lat) { return lon == kNoPosition && lat == kNoPosition; }

void LonLatFrom(std::string_view b, int32_t* lon, int32_t* lat) {
  *lon = static_cast<int32_t>(U32At(b, 0));
  *lat = static_cast<int32_t>(U32At(b, 4));
}

}  // namespace

// ---- Streets -------------------------------------------------------------------

int CStreetTable::OpenStreets(const std::string& main, const std::string& temp, const std::string& backup,
                              const std::string& prefix, uint64_t start_budget, uint64_t max_budget) {
  int rc = OpenTable(main, temp, backup, prefix, start_budget, max_budget);
  if (rc == 0) SetTemplateRect(street_field::kRect);
  return rc;
}

int CStreetTable::ReadRecord(uint32_t id, StreetRecord* out) {
  StreetRecord& r = out ? *out : buffer_;
  r = StreetRecord{};
  r.id = id;
  return ForEachField(id, [&r](uint16_t f, std::string_view b) {
    switch (f) {
      case street_field::kName: r.name = TextFrom(b); break;
      case street_field::kType: r.type = b.empty() ? 0 : static_cast<uint8_t>(b[0]); break;
      case street_field::kRect: r.rect = RectFrom(b); break;
      default: break;
    }
  });
}

int CStreetTable::WriteRecord(uint32_t id, const StreetRecord* in, bool bulk) {
  const StreetRecord& r = in ? *in : buffer_;
  std::vector<FieldValue> v(street_field::kCount);
  v[street_field::kName] = {TextBytes(r.name), !r.name.empty(), false};
  v[street_field::kType] = {U8Bytes(r.type), r.type != 0, false};
  v[street_field::kMark] = {U8Bytes(0), false, true};
  v[street_field::kRect] = {RectBytes(r.rect), !IsEmptyRect(r.rect), false};
  return EncodeRecord(id, v, bulk);
}

GeoRect CStreetTable::GetRect(uint32_t id) {
  return HasField(id, street_field::kRect) ? GetRectField(id, street_field::kRect) : GeoRect::Empty();
}

// ---- Zone pattern ----------------------------------------------------------------

int CZoneTable::OpenZones(const std::string& main, const std::string& temp, const std::string& backup,
                          const std::string& prefix, uint64_t start_budget, uint64_t max_budget) {
  int rc = OpenTable(main, temp, backup, prefix, start_budget, max_budget);
  if (rc == 0) SetTemplateRect(rect_field_);
  return rc;
}

GeoRect CZoneTable::GetRect(uint32_t id) {
  id = Key(id);
  return HasField(id, rect_field_) ? GetRectField(id, rect_field_) : GeoRect::Empty();
}

int32_t CZoneTable::LonLatPart(uint32_t id, uint16_t field, bool latitude) {
  if (!IsDefined(field)) return 0;
  int32_t lon, lat;
  if (!GetLonLat(id, field, &lon, &lat)) return kNoPosition;
  return latitude ? lat : lon;
}

void CZoneTable::SetLonLatField(uint32_t id, uint16_t field, int32_t lon, int32_t lat) {
  SetBytes(id, field, LonLatBytes(lon, lat), IsNoPosition(lon, lat));
}

// ---- Boroughs ----------------------------------------------------------------------

int CBoroughTable::ReadRecord(uint32_t id, BoroughRecord* out) {
  BoroughRecord& r = out ? *out : buffer_;
  r = BoroughRecord{};
  r.id = id;
  return ForEachField(id, [&r](uint16_t f, std::string_view b) {
    using namespace borough_field;
    switch (f) {
      case kName: r.name = TextFrom(b); break;
      case kLonLat: LonLatFrom(b, &r.longitude, &r.latitude); break;
      case kTownId: r.town_id = U32At(b, 0); break;
      case kZip: ZTextInto(b, r.zip, sizeof r.zip); break;
      case kPopulation: r.population = U32At(b, 0); break;
      case kHeight: r.height = U16At(b, 0); break;
      case kRect: r.rect = RectFrom(b); break;
      default: break;
    }
  });
}

int CBoroughTable::WriteRecord(uint32_t id, const BoroughRecord* in, bool bulk) {
  const BoroughRecord& r = in ? *in : buffer_;
  using namespace borough_field;
  std::vector<FieldValue> v(kCount);
  v[kName] = {TextBytes(r.name), !r.name.empty(), false};
  v[kLonLat] = {LonLatBytes(r.longitude, r.latitude), !IsNoPosition(r.longitude, r.latitude), false};
  v[kTownId] = {U32Bytes(r.town_id), r.town_id != 0, false};
  v[kZip] = {ZTextBytes(r.zip, sizeof r.zip), r.zip[0] != 0, false};
  v[kPopulation] = {U32Bytes(r.population), r.population != 0, false};
  v[kHeight] = {U16Bytes(r.height), r.height != 0, false};
  v[kMark] = {U8Bytes(0), false, true};
  v[kRect] = {RectBytes(r.rect), !IsEmptyRect(r.rect), false};
  return EncodeRecord(id, v, bulk);
}

// ---- Towns ----------------------------------------------------------------------------

int CTownTable::ReadRecord(uint32_t id, TownRecord* out) {
  TownRecord& r = out ? *out : buffer_;
  r = TownRecord{};
  r.id = id;
  return ForEachField(id, [&r](uint16_t f, std::string_view b) {
    using namespace town_field;
    switch (f) {
      case kName: r.name = TextFrom(b); break;
      case kLongitude: r.longitude = static_cast<int32_t>(U32At(b, 0)); break;
      case kLatitude: r.latitude = static_cast<int32_t>(U32At(b, 0)); break;
      case kLevel: r.level = b.empty() ? 0 : static_cast<uint8_t>(b[0]); break;
      case kShireId: r.shire_id = U16At(b, 0); break;
      case kAreaCode: r.area_code = U16At(b, 0); break;
      case kZip: ZTextInto(b, r.zip, sizeof r.zip); break;
      case kPopulation: r.population = U32At(b, 0); break;
      case kHeight: r.height = U16At(b, 0); break;
      case kRect: r.rect = RectFrom(b); break;
      case kCorePopulation: r.core_population = U32At(b, 0); break;
      case kPointId: r.point_id = U32At(b, 0); break;
      default: break;
    }
  });
}

int CTownTable::WriteRecord(uint32_t id, const TownRecord* in, bool bulk) {
  const TownRecord& r = in ? *in : buffer_;
  using namespace town_field;
  std::vector<FieldValue> v(kCount);
  v[kName] = {TextBytes(r.name), !r.name.empty(), false};
  v[kLongitude] = {U32Bytes(static_cast<uint32_t>(r.longitude)), r.longitude != 0, false};
  v[kLatitude] = {U32Bytes(static_cast<uint32_t>(r.latitude)), r.latitude != 0, false};
  v[kLevel] = {U8Bytes(r.level), r.level != 0, false};
  v[kShireId] = {U16Bytes(r.shire_id), r.shire_id != 0, false};
  v[kAreaCode] = {U16Bytes(r.area_code), r.area_code != 0, false};
  v[kZip] = {ZTextBytes(r.zip, sizeof r.zip), r.zip[0] != 0, false};
  v[kPopulation] = {U32Bytes(r.population), r.population != 0, false};
  v[kHeight] = {U16Bytes(r.height), r.height != 0, false};
  v[kMark] = {U8Bytes(0), false, true};
  v[kRect] = {RectBytes(r.rect), !IsEmptyRect(r.rect), false};
  v[kCorePopulation] = {U32Bytes(r.core_population), r.core_population != 0, false};
  v[kPointId] = {U32Bytes(r.point_id), r.point_id != 0, false};
  return EncodeRecord(id, v, bulk);
}

// ---- Shires and counties ----------------------------------------------------------

int CShireTable::ReadRecord(uint32_t id, ShireRecord* out) {
  ShireRecord& r = out ? *out : buffer_;
  r = ShireRecord{};
  r.id = static_cast<uint16_t>(id);
  return ForEachField(Key(id), [&r](uint16_t f, std::string_view b) {
    using namespace shire_field;
    switch (f) {
      case kName: r.name = TextFrom(b); break;
      case kUpZone: r.up_zone = U32At(b, 0); break;
      case kRect: r.rect = RectFrom(b); break;
      case kLonLat: LonLatFrom(b, &r.longitude, &r.latitude); break;
      case kCode: ZTextInto(b, r.code, sizeof r.code); break;
      default: break;
    }
  });
}

int CShireTable::WriteRecord(uint32_t id, const ShireRecord* in) {
  const ShireRecord& r = in ? *in : buffer_;
  using namespace shire_field;
  std::vector<FieldValue> v(kCount);
  v[kName] = {TextBytes(r.name), !r.name.empty(), false};
  v[kUpZone] = {U32Bytes(r.up_zone), r.up_zone != 0, false};
  v[kRect] = {RectBytes(r.rect), !IsEmptyRect(r.rect), false};
  v[kLonLat] = {LonLatBytes(r.longitude, r.latitude), !IsNoPosition(r.longitude, r.latitude), false};
  v[kCode] = {ZTextBytes(r.code, sizeof r.code), r.code[0] != 0, false};
  return EncodeRecord(Key(id), v, false);
}

// ---- States -------------------------------------------------------------------------

int CStateTable::ReadRecord(uint32_t id, StateRecord* out) {
  StateRecord& r = out ? *out : buffer_;
  r = StateRecord{};
  r.id = static_cast<uint16_t>(id);
  return ForEachField(Key(id), [&r](uint16_t f, std::string_view b) {
    using namespace state_field;
    switch (f) {
      case kName: r.name = TextFrom(b); break;
      case kNationId: r.nation_id = U16At(b, 0); break;
      case kRect: r.rect = RectFrom(b); break;
      case kLonLat: LonLatFrom(b, &r.longitude, &r.latitude); break;
      case kCode: ZTextInto(b, r.code, sizeof r.code); break;
      default: break;
    }
  });
}

int CStateTable::WriteRecord(uint32_t id, const StateRecord* in) {
  const StateRecord& r = in ? *in : buffer_;
  using namespace state_field;
  std::vector<FieldValue> v(kCount);
  v[kName] = {TextBytes(r.name), !r.name.empty(), false};
  v[kNationId] = {U16Bytes(r.nation_id), r.nation_id != 0, false};
  v[kRect] = {RectBytes(r.rect), !IsEmptyRect(r.rect), false};
  v[kLonLat] = {LonLatBytes(r.longitude, r.latitude), !IsNoPosition(r.longitude, r.latitude), false};
  v[kCode] = {ZTextBytes(r.code, sizeof r.code), r.code[0] != 0, false};
  return EncodeRecord(Key(id), v, false);
}

// ---- Nations ----------------------------------------------------------------------

int CNationTable::ReadRecord(uint32_t id, NationRecord* out) {
  NationRecord& r = out ? *out : buffer_;
  r = NationRecord{};
  r.id = static_cast<uint16_t>(id);
  return ForEachField(Key(id), [&r](uint16_t f, std::string_view b) {
    using namespace nation_field;
    switch (f) {
      case kName: r.name = TextFrom(b); break;
      case kRect: r.rect = RectFrom(b); break;
      case kLonLat: LonLatFrom(b, &r.longitude, &r.latitude); break;
      case kCode: ZTextInto(b, r.code, sizeof r.code); break;
      case kLevel: r.level = b.empty() ? 0 : static_cast<uint8_t>(b[0]); break;
      default: break;
    }
  });
}

int CNationTable::WriteRecord(uint32_t id, const NationRecord* in) {
  const NationRecord& r = in ? *in : buffer_;
  using namespace nation_field;
  std::vector<FieldValue> v(kCount);
  v[kName] = {TextBytes(r.name), !r.name.empty(), false};
  v[kRect] = {RectBytes(r.rect), !IsEmptyRect(r.rect), false};
  v[kLonLat] = {LonLatBytes(r.longitude, r.latitude), !IsNoPosition(r.longitude, r.latitude), false};
  v[kCode] = {ZTextBytes(r.code, sizeof r.code), r.code[0] != 0, false};
  v[kLevel] = {U8Bytes(r.level), r.level != 0, false};
  return EncodeRecord(Key(id), v, false);
}

}  // namespace tebin
