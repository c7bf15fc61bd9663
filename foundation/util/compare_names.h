// The collation of every name list and name index: cp1252 texts compared
// without case and accents, apostrophes and grave accents ignored, a hyphen
// equal to a space, and the sharp s and thorn spelt out as "ss" and "th".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tebin {

// Walks one text key by key. `pending` belongs to the walk and starts false.
struct CollationCursor {
  std::string_view text;
  size_t pos = 0;
  bool pending = false;  // the second key of a two-key letter is due
};

// The next collation key of the text, advancing the cursor; 0 at the end of
// the text (or at a NUL byte), without moving. Keys:
//   ' and `              skipped
//   -                    32, like a space
//   letters              the lower-case unaccented letter (A, a, 0xC0-0xC6,
//                        0xE0-0xE6 give 'a'; 0xC7/0xE7 'c'; 0xD0/0xF0 'd'; ...)
//   0xDF                 's' then 's'; 0xDE, 0xFE 't' then 'h'
//   anything else        the byte as a signed char widened to 16 bits: ASCII
//                        signs and digits keep their codes (before letters),
//                        0x80-0xFF become 0xFF80-0xFFFF (after every letter)
uint16_t NextCollationKey(CollationCursor* cursor);

// 0 when equal; -1 or 1 by collation order; -2 when `a` is a proper prefix of
// `b` and 2 when `b` is a proper prefix of `a` (as key sequences).
int CompareNames(std::string_view a, std::string_view b);

}  // namespace tebin
