#include "catalog/draw/catalog_label.h"

#include <charconv>
#include <system_error>

#include "catalog/engine/catalog_record.h"
#include "catalog/engine/catalog_set.h"
#include "catalog/engine/catalog_table.h"

namespace tebin {
namespace {

template <typename T>
std::string Decimal(T value) {
  return std::to_string(value);
}

// The parameters 3 and 4 are doubles: the shortest text that reads back
// the same, with a point whatever the process's locale.
std::string Number(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

}  // namespace

std::string CatalogLabelText(CCatalogSet& set, uint16_t catalog, uint16_t field, const CatalogElement& element) {
  switch (field) {
    case kLabelName: return element.Name;
    case kLabelStreet: return element.Street;
    case kLabelZoneName: return element.ZoneName;
    case kLabelCategory: return Decimal(unsigned{element.Category});
    case kLabelHouseNumber: return Decimal(unsigned{element.HouseNumber});
    case kLabelPostCode: return element.PostCode;
    case kLabelPhonePrefix: return Decimal(unsigned{element.PhonePrefix});
    case kLabelPhone: return element.Phone;
    case kLabelFax: return element.Fax;
    case kLabelContact: return element.Contact;
    case kLabelParam3: return Number(element.Param3);
    case kLabelParam4: return Number(element.Param4);
    case kLabelParam1: return element.Param1;
    case kLabelParam2: return element.Param2;
    case kLabelPrice: return Decimal(element.Price);
    case kLabelDescription: {
      std::string text;
      if (set.ReadDescription(catalog, element.Id, &text) != kCatalogOk) return {};
      if (text.size() > kLabelDescriptionChars) text.resize(kLabelDescriptionChars);
      return text;
    }
    default:
      if (field >= kLabelFirstOpenHour && field <= kLabelSecondCloseMinute)
        return Decimal(unsigned{element.Hours[field - kLabelFirstOpenHour]});
      return {};
  }
}

}  // namespace tebin
