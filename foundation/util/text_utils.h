// Small text helpers on cp1252 texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tebin {

// Removes and returns the part of `*text` before the first `separator`; the
// separator goes too. With no separator the whole text is returned and
// `*text` becomes empty; a text starting with the separator gives "".
//   "a,b" -> "a", leaves "b";  ",b" -> "", leaves "b";  "ab" -> "ab", leaves "".
std::string CutToken(std::string* text, char separator);

// True for a, e, i, o, u in either case (plain ASCII letters only).
bool IsVowel(char c);

// Number texts shown with "." between thousands ("1.234.567").
// Removes every '.'.
void RemoveDots(std::string* text);
// Inserts '.' between groups of three digits counted from the right of the
// first run of digits; a sign or blanks before it and anything after it stay.
//   "123" -> "123", "1234" -> "1.234", "-1234567" -> "-1.234.567".
void GroupThousands(std::string* text);

// The first 11 characters read as a real number (its leading part, as the C
// library reads one), truncated toward zero to an unsigned 32-bit value: 0
// for no number or a negative one, the largest value beyond it.
//   "12.7" -> 12;  "173 m" -> 173;  "abc" -> 0;  "-3" -> 0.
uint32_t ParseTruncatedULong(std::string_view text);

// printf into a string of whatever length the result needs.
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Puts `values` in place of the "%s" marks of a string-table text, in
// order; marks beyond the values stay as they are. Values go in verbatim
// (a "%s" or "%d" inside one is not read again), so names and paths from
// files never act as a printf format.
//   ("Apro %s?", {"a.ktr"}) -> "Apro a.ktr?";  ("%s e %s", {"x"}) -> "x e %s".
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace tebin
