// Angle texts: degrees, minutes, seconds and thousandths of a second.
//   dotted form   "12.30.00.000"       (written and read back)
//   display form  "12\xB000'00\"000"   (degree sign is the cp1252 byte 0xB0;
//                                      written only, never parsed)
// Negative values carry a leading '-'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tebin {

// Reads "[-]D[.M[.S[.T]]]" into GeoPoint units: ((D*60 + M)*60 + S)*1000 + T,
// negated when the text starts with '-', however many parts are given. Each
// part is the run of digits after its dot (the first dot of the text for the
// minutes, the next for the seconds...); missing parts are 0 and no range is
// checked ("0.75" is 75 minutes). Leading blanks are skipped. A value outside
// the 32-bit range saturates at its limit. An empty text gives 0.
int32_t ParseAngle(std::string_view text);
// A typed angle checked as a person means it: "[-]D[.M[.S[.T]]]" with
// digits only in each part (blanks around the text allowed), minutes and
// seconds below 60, at most three digits of thousandths and at most
// `max_degrees` degrees in all. Nothing else is read; false for anything else.
bool ParseTypedAngle(std::string_view text, int max_degrees, int32_t* value);
// The same, for callers holding a string object.
inline int32_t ParseCoord(const std::string& text) { return ParseAngle(text); }

// `value` as "%02u.%02u.%02u.%03u" when `dotted`, else as the display form
// "%02u\xB0%02u'%02u\"%03u"; "-" first when negative.
std::string FormatAngle(int32_t value, bool dotted);
// The dotted form.
inline std::string FormatCoord(int32_t value) { return FormatAngle(value, true); }

}  // namespace tebin
