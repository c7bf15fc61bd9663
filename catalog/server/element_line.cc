#include "catalog/server/element_line.h"

#include <cstdio>

#include "catalog/engine/catalog_table.h"
#include "catalog/engine/element_field_names.h"

namespace tebin {

namespace {

// The element fields with street name and type in one "Via", then the prefix.
constexpr std::array<const char*, kElementLineFields> ElementLineLabels() {
  std::array<const char*, kElementLineFields> out{};
  size_t n = 0;
  out[n++] = kElementFieldNames[0];
  out[n++] = kElementFieldNames[1];
  out[n++] = "Via";
  for (size_t i = 4; i < kElementFieldNames.size(); ++i) out[n++] = kElementFieldNames[i];
  out[n++] = "Prefisso";
  return out;
}

}  // namespace

const std::array<const char*, kElementLineFields> kElementLineLabels = ElementLineLabels();

namespace {

std::string Real(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.30g", v);
  return buf;
}

std::string FieldText(size_t i, const CatalogElement& e, const std::string& catalog_name,
                      const std::string& description) {
  switch (i) {
    case 0: return catalog_name;
    case 1: return e.Name;
    case 2: return e.Street;
    case 3: return std::to_string(e.HouseNumber);
    case 4: return std::to_string(e.ZoneKind);
    case 5: return e.ZoneName;
    case 6: return e.Contact;
    case 7: return e.PostCode;
    case 8: return e.Phone;
    case 9: return e.Fax;
    case 10: return std::to_string(e.Price);
    case 11: return std::to_string(e.Category);
    case 12: return description;
    case 23: return Real(e.Param3);
    case 24: return Real(e.Param4);
    case 21: return e.Param1;
    case 22: return e.Param2;
    case 25: return std::to_string(e.PhonePrefix);
    default: return std::to_string(e.Hours[i - 13]);  // 13..20: the eight hour bytes
  }
}

}  // namespace

ElementLineFlags ElementLineFlagsOf(const uint16_t* first15, size_t n1, const uint16_t* last11, size_t n2) {
  ElementLineFlags flags;
  flags.fill(1);
  for (size_t i = 0; i < 15 && i < n1; ++i) flags[i] = first15[i];
  for (size_t i = 0; i < 11 && i < n2; ++i) flags[15 + i] = last11[i];
  return flags;
}

std::string ElementLine(const CatalogElement& element, const std::string& catalog_name,
                        const std::string& description, const ElementLineFlags& flags) {
  std::string line;
  for (size_t i = 0; i < kElementLineFields && line.size() < kMaxElementLine; ++i) {
    if (flags[i] == 0) continue;
    line += FieldText(i, element, catalog_name, description);
    line += '|';
  }
  if (line.size() > kMaxElementLine) line.resize(kMaxElementLine);
  return line;
}

}  // namespace tebin
