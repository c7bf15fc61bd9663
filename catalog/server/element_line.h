// The text line of a catalog element that the server pushes to its client:
// the chosen fields, each followed by '|', in the order of the 26 field
// flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tebin {

struct CatalogElement;

inline constexpr size_t kElementLineFields = 26;
// The line has room for this many characters; fields that would go beyond
// it are cut off there.
inline constexpr size_t kMaxElementLine = 1000;

using ElementLineFlags = std::array<uint16_t, kElementLineFields>;

// Labels of the 26 fields (the DDE options dialog's list), by index.
extern const std::array<const char*, kElementLineFields> kElementLineLabels;

// The flags from the two settings groups (15 and 11 values); missing values
// count as 1 (sent).
ElementLineFlags ElementLineFlagsOf(const uint16_t* first15, size_t n1, const uint16_t* last11, size_t n2);

std::string ElementLine(const CatalogElement& element, const std::string& catalog_name,
                        const std::string& description, const ElementLineFlags& flags);

}  // namespace tebin
