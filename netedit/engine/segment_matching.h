// Testing one road segment or node against a list of segment conditions
// (CSegmentConditionList). The document data object and the zone survey
// call these; the catalog names of attributes 30 and 31 come from the
// route stop being tested, when there is one.
//
// Rules: conditions are taken in list order. A failed condition whose
// comparison is not "=" rejects at once; "=" conditions on one attribute
// are alternatives, and the element is rejected when every one of them has
// failed. An empty list matches everything.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/conditions/condition_list.h"

namespace tebin {

class CNetDB;
class ElementNames;

// Segment attribute codes of the selection conditions.
enum SegmentAttribute : uint8_t {
  SATTR_STREET = 0,
  SATTR_STREET_TYPE = 1,
  SATTR_BOROUGH = 2,
  SATTR_TOWN = 3,
  SATTR_SHIRE = 4,
  SATTR_COUNTY = 5,
  SATTR_STATE = 6,
  SATTR_NATION = 7,
  SATTR_CAPACITY = 8,
  SATTR_WAY = 9,
  SATTR_LEVEL = 10,
  SATTR_PRIORITY = 11,
  SATTR_LENGTH = 12,
  SATTR_EVEN_FIRST = 13,
  SATTR_EVEN_LAST = 14,
  SATTR_ODD_FIRST = 15,
  SATTR_ODD_LAST = 16,
  SATTR_SLOPE = 17,
  SATTR_ZIP = 18,
  SATTR_TOWN_LEVEL = 19,
  SATTR_AREA_CODE = 20,
  SATTR_POPULATION = 21,
  SATTR_HEIGHT = 22,
  SATTR_START_LON = 23,
  SATTR_START_LAT = 24,
  SATTR_START_SIGN = 25,
  SATTR_END_LON = 26,
  SATTR_END_LAT = 27,
  SATTR_END_SIGN = 28,
  SATTR_SEGMENT_ID = 29,
  SATTR_CATALOG = 30,
  SATTR_ELEMENT = 31,
  SATTR_NODE_ID = 32,
};
constexpr int kSegmentAttributeCount = 33;

// Comparison codes, in the order of the "Operatore" list.
enum ConditionOperator : uint8_t { OP_EQUAL = 0, OP_LESS = 1, OP_GREATER = 2, OP_NOT_EQUAL = 3, OP_NOT_GREATER = 4, OP_NOT_LESS = 5 };
constexpr int kConditionOperatorCount = 6;

// True for the attributes compared as text (0-7, 18, 30, 31).
bool IsTextAttribute(uint8_t attribute);

// The catalog and element names of a route stop (attributes 30 and 31).
struct StopNames {
  std::string catalog;
  std::string element;
};

// The value an element shows for one attribute, as a number or a text.
struct AttributeValue {
  bool is_text = false;
  double number = 0;
  std::string text;
};

// Compares an element's value with a condition's value text under the
// condition's comparison. Numbers: the text is read as a real number (an
// unreadable text reads as 0); texts: bytes, case counts. An unknown
// comparison code never holds.
bool ConditionHolds(const AttributeValue& value, uint8_t comparison, const std::string& condition_text);

// The rules above over a callback giving the value of attribute `a` for
// condition `c` (the comma rule of attributes 2 and 3 needs the condition).
template <class ValueOf>
bool MatchConditions(const CSegmentConditionList& list, ValueOf&& value_of) {
  int equal_count[256] = {};
  for (const SegmentCondition& c : list.conditions()) {
    if (c.comparison == OP_EQUAL) ++equal_count[c.attribute];
  }
  for (const SegmentCondition& c : list.conditions()) {
    if (ConditionHolds(value_of(c), c.comparison, c.value)) continue;
    if (c.comparison != OP_EQUAL) return false;
    if (--equal_count[c.attribute] == 0) return false;
  }
  return true;
}

// True when segment `segment` satisfies `list`. An invalid id never matches
// (unless the list is empty). `stop` may be null.
bool SegmentMatches(CNetDB& db, ElementNames& names, uint32_t segment, const CSegmentConditionList& list,
                    const StopNames* stop = nullptr);
// True when node `node` satisfies `list`.
bool NodeMatches(CNetDB& db, ElementNames& names, uint32_t node, const CSegmentConditionList& list,
                 const StopNames* stop = nullptr);

}  // namespace tebin
