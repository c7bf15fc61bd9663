// ExportFormat (302 bytes, "catexfmt.dat" and format files):
//
//   offset  width  field
//   0       1      separator character
//   1       1      field count (1 to 100)
//   2       100    field codes, one byte each, in output order (unused: 0)
//   102     200    field numbers, u16 each (1 to 999), same order (unused: 0)
//
// Exported text: one line per element, the fields' texts joined by the
// separator, each line ended by CR LF; texts go out as stored (cp1252),
// without quoting.
#include "catalog/engine/catalog_export.h"

#include <charconv>
#include <cstdio>
#include <new>

#include "catalog/engine/catalog_set.h"
#include "catalog/engine/catalog_table.h"
#include "foundation/geo/angle_text.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"
#include "catalog/engine/zone_names.h"

namespace tebin {

const std::array<const char*, kExportFieldCount> kExportFieldNames = ElementFieldNamesAnd<5>(
    {"ID Elemento", "Longitudine", "Latitudine", "Icona", "Prefisso"});

std::string ExportFormat::Encode() const {
  std::string out;
  PutFixed8(&out, static_cast<uint8_t>(separator));
  PutFixed8(&out, count);
  for (size_t i = 0; i < kMaxFields; ++i) PutFixed8(&out, i < count ? codes[i] : 0);
  for (size_t i = 0; i < kMaxFields; ++i) PutFixed16(&out, i < count ? numbers[i] : 0);
  return out;
}

bool ExportFormat::Decode(std::string_view bytes, bool strict) {
  if (bytes.size() < kEncodedSize) return false;
  ByteReader in(bytes.data(), kEncodedSize);
  ExportFormat f;
  uint8_t sep = 0;
  in.ReadU8(&sep);
  in.ReadU8(&f.count);
  for (uint8_t& c : f.codes) in.ReadU8(&c);
  for (uint16_t& n : f.numbers) in.ReadU16(&n);
  if (!in.ok() || f.count > kMaxFields) return false;
  if (strict) {
    if (f.count == 0) return false;
    for (size_t i = 0; i < f.count; ++i) {
      if (f.codes[i] >= kExportFieldCount) return false;
    }
  }
  f.separator = static_cast<char>(sep);
  *this = f;
  return true;
}

bool LoadExportFormat(Env* env, const std::string& path, ExportFormat* format) {
  if (env == nullptr) env = Env::Default();
  std::string bytes;
  if (env->ReadFileToString(path, &bytes) && format->Decode(bytes, false)) return true;
  format->count = 0;
  return false;
}

bool ReadExportFormatFile(Env* env, const std::string& path, ExportFormat* format) {
  if (env == nullptr) env = Env::Default();
  std::string bytes;
  return env->ReadFileToString(path, &bytes) && format->Decode(bytes, true);
}

bool SaveExportFormat(Env* env, const std::string& path, const ExportFormat& format) {
  if (env == nullptr) env = Env::Default();
  return env->ReplaceFileContents(path, format.Encode());
}

namespace {

std::string Int(int v) { return std::to_string(v); }

// "%lf" in the "C" locale (six decimals, a point), whatever the process's
// locale.
std::string Double(double v) {
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::string FieldText(uint8_t code, const CatalogElement& e, const ExportLineData& d) {
  switch (code) {
    case 0: return d.catalog_name;
    case 1: return e.Name;
    case 2:
    case 3: {
      std::string name, type;
      SplitNameParent(e.Street, &name, &type);
      return code == 2 ? name : type;
    }
    case 4: return std::to_string(e.HouseNumber);
    case 5: return Int(e.ZoneKind);
    case 6: return e.ZoneName;
    case 7: return e.Contact;
    case 8: return e.PostCode;
    case 9: return e.Phone;
    case 10: return e.Fax;
    case 11: return std::to_string(e.Price);
    case 12: return Int(e.Category);
    case 13: return d.description;
    case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21:
      return Int(e.Hours[code - 14]);
    case 22: return e.Param1;
    case 23: return e.Param2;
    case 24: return Double(e.Param3);
    case 25: return Double(e.Param4);
    case 26: return std::to_string(e.Id);
    case 27: return FormatCoord(e.Lon);
    case 28: return FormatCoord(e.Lat);
    case 29: return d.icon_path;
    case 30: return std::to_string(e.PhonePrefix);
    default: return {};
  }
}

bool UsesField(const ExportFormat& format, uint8_t code) {
  for (size_t i = 0; i < format.count && i < ExportFormat::kMaxFields; ++i) {
    if (format.codes[i] == code) return true;
  }
  return false;
}

}  // namespace

std::string ExportElementLine(const ExportFormat& format, const CatalogElement& element, const ExportLineData& data) {
  std::string line;
  for (size_t i = 0; i < format.count && i < ExportFormat::kMaxFields; ++i) {
    if (i > 0) line.push_back(format.separator);
    line += FieldText(format.codes[i], element, data);
  }
  return line;
}

int ExportCatalogs(CCatalogSet& set, const CElementConditionList& conditions, const ExportFormat& format,
                   const std::string& output_path, const std::string& image_folder, const ElementMatchContext& context,
                   uint32_t* exported, Env* env, const std::function<void(int code)>& table_error) {
  *exported = 0;
  if (env == nullptr) env = Env::Default();
  if (!set.opened()) return kExportSetNotOpened;
  bool any = false;
  for (const CatalogRecord& r : set.records()) any = any || r.Id != 0;
  if (!any) return kExportNoCatalogs;
  // A FIFO or device at the name is refused before any work, never replaced.
  if (!IsOutputFileName(output_path)) return kExportWriteError;

  std::vector<uint16_t> catalogs;
  CollectConditionCatalogs(conditions, set, GeoRect::Empty(), &catalogs);
  const bool wants_description = UsesField(format, 13);
  const bool wants_icon = UsesField(format, 29);
  std::string text;
  uint32_t count = 0;
  try {
    for (uint16_t id : catalogs) {
      CCatalogTable* table = nullptr;
      const int rc = set.OpenTable(id, &table);
      if (rc != kCatalogOk) {
        if (table_error) table_error(rc);
        continue;
      }
      const CatalogRecord record = *set.Record(id);
      ExportLineData data;
      data.catalog_name = record.Name;
      CatalogElement e;
      for (uint32_t eid = 1; eid <= record.MaxElementId; ++eid) {
        // Reading a description may reuse the table's slot: open it again.
        if (set.OpenTable(id, &table) != kCatalogOk || table->Exists(eid) == 0) continue;
        if (!table->ReadElement(eid, &e)) continue;
        if (ElementFieldText(e, id, conditions, context) == 0) continue;
        data.description.clear();
        data.icon_path.clear();
        if (wants_description && e.HasDescription != 0) set.ReadDescription(id, eid, &data.description);
        if (wants_icon && e.Icon != 0) {
          const std::string name = set.GetPictureName(e.Icon);
          if (!name.empty()) data.icon_path = image_folder + name;
        }
        text += ExportElementLine(format, e, data);
        text += "\r\n";
        ++count;
      }
    }
  } catch (const std::bad_alloc&) {
    return kExportWriteError;
  }
  if (!env->ReplaceFileContents(output_path, text)) return kExportWriteError;
  *exported = count;
  return kExportOk;
}

}  // namespace tebin
