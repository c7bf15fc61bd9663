// Element selection conditions: which catalogs a condition list names (each
// condition's catalog with all catalogs below it, limited to a rectangle),
// and whether an element satisfies the list's conditions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/conditions/condition_list.h"
#include "foundation/geo/geo_point.h"
#include "netdb/naming/element_names.h"

namespace tebin {

class CCatalogSet;
class ElementZoneNamer;
struct CatalogElement;

enum ElementAttribute : uint8_t {
  kAttrName = 0,
  kAttrStreetName = 1,
  kAttrStreetType = 2,
  kAttrHouseNumber = 3,
  kAttrLocality = 4,
  kAttrTown = 5,
  kAttrShire = 6,
  kAttrCounty = 7,
  kAttrState = 8,
  kAttrNation = 9,
  kAttrLongitude = 10,
  kAttrLatitude = 11,
  kAttrPostCode = 12,
  kAttrPhonePrefix = 13,
  kAttrPhone = 14,
  kAttrFax = 15,
  kAttrContact = 16,
  kAttrCategory = 17,
  kAttrPrice = 18,
  kAttrParam1 = 19,
  kAttrParam2 = 20,
  kAttrParam3 = 21,
  kAttrParam4 = 22,
  kAttrFirstOpenHour = 23,
  kAttrFirstCloseHour = 24,
  kAttrSecondOpenHour = 25,
  kAttrSecondCloseHour = 26,
  kElementAttributeCount = 27,
};

// Labels of the attribute list, by code.
extern const std::array<const char*, kElementAttributeCount> kElementAttributeLabels;
// Texts of the operator list, by ConditionOperator code 0-5.
extern const std::array<const char*, 6> kConditionOperatorTexts;

// The 44 road types (abbreviations as stored in element streets, full names
// as conditions name them) in the program's own order.
RoadTypeNames DefaultRoadTypeNames();

// The line that shows a condition in a list: catalog name, ": ", attribute
// label, " ", operator text, " ", value. An attribute or operator code
// outside the lists shows as "?<code>". `label`, when given, puts the
// attribute's label into the interface's language.
std::string ElementConditionText(const ElementCondition& condition, const std::string& catalog_name,
                                 std::string (*label)(std::string_view) = nullptr);

// The value an element gives for an attribute: a text or a number.
struct ElementValue {
  bool is_number = false;
  std::string text;
  double number = 0;
};

// Everything the element test needs besides the element.
struct ElementMatchContext {
  const CCatalogSet* set = nullptr;      // for the sub-catalog test
  ElementZoneNamer* zones = nullptr;     // zone attributes 4-9 ("" without it)
  const RoadTypeNames* road_types = nullptr;  // attribute 2 (abbreviations kept without it)
};

// The element's value for `attribute`; `qualified` asks for the qualified
// form of a locality or town name. An unknown attribute gives "".
ElementValue ElementAttributeValue(const CatalogElement& element, uint8_t attribute, bool qualified,
                                   const ElementMatchContext& context);
// Whether `value` satisfies `op` against the condition value `wanted`
// (texts by byte order, numbers against the leading decimal number of
// `wanted`, 0 when none). An unknown operator fails.
bool CompareElementValue(const ElementValue& value, uint8_t op, const std::string& wanted);

// The leading decimal number of `text` ("20abc" -> 20, "abc" -> 0),
// read the same whatever the process's locale.
double LeadingNumber(const std::string& text);

// 1 when the element of catalog `catalog_id` satisfies the list, else 0.
// Conditions with an empty value, and conditions on catalogs that are
// neither the element's nor above it, make no test.
int ElementFieldText(const CatalogElement& element, uint16_t catalog_id, const CElementConditionList& conditions,
                     const ElementMatchContext& context);

// Rebuilds `*collected` with the catalogs the list names: each condition's
// live catalog whose box is empty or meets `rect`, followed by every live
// catalog below it (in id order) whose box is empty or meets `rect`. Each
// catalog is listed once. An empty `rect` means no limit. 0, or 8 when
// memory runs out (the list as far as it was built).
int CollectConditionCatalogs(const CElementConditionList& conditions, const CCatalogSet& set, const GeoRect& rect,
                             std::vector<uint16_t>* collected);

}  // namespace tebin
