// Comma-separated integer lists, the form of the report windows' settings
// values ("100,100,80", column orders, font data).
#pragma once

#include <cstdint>
#include <string>

namespace tebin {

// "%d,%d,..." of up to `count` integers into `values`; the number read.
// Reading stops at the first text that is not a 32-bit number; the values
// after it keep what they held.
int ParseIntList(const std::string& text, int32_t* values, int count);
std::string FormatIntList(const int32_t* values, int count);

// True when `values` names every index 0..count-1 once.
bool IsPermutation(const int32_t* values, int count);

}  // namespace tebin
