// The text drawn beside an element: the element field its catalog's label
// field number chooses, formatted by the field's own width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tebin {

class CCatalogSet;
struct CatalogElement;

// Characters of the description a label shows at most.
inline constexpr size_t kLabelDescriptionChars = 100;

// The label of `element` of catalog `catalog` for label field `field`
// (LabelFieldCode); "" for a number that names no field. The description
// (field 29) is read from the set, cut to kLabelDescriptionChars.
std::string CatalogLabelText(CCatalogSet& set, uint16_t catalog, uint16_t field, const CatalogElement& element);

}  // namespace tebin
