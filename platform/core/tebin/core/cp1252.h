// Windows-1252 text. Every stored text of the program is cp1252 bytes in a
// std::string; these convert at the edges (the Qt side lives in platform/ui).
#pragma once

#include <string>
#include <string_view>

namespace tebin {

// Unicode code point of a cp1252 byte. The five bytes cp1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
char32_t Cp1252ToUnicode(unsigned char byte);
// cp1252 byte of a code point, or '?' when cp1252 cannot hold it.
unsigned char UnicodeToCp1252(char32_t code_point);

std::string Cp1252ToUtf8(std::string_view cp1252);
// Invalid UTF-8 sequences and characters outside cp1252 become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// Case folding and accent stripping of one cp1252 byte, for lookups that
// ignore case (INI keys, paths) and for the name collation.
unsigned char Cp1252ToUpper(unsigned char c);
unsigned char Cp1252ToLower(unsigned char c);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace tebin
