// Name texts of the network as the lists show them: a street as
// "name,road type", a zone as "name,parent,grandparent,level abbreviation".
// The road-type table belongs to the document, so the caller passes its
// lookup in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tebin {

// Abbreviation of a zone level shown after an address: 0 "Naz.", 1 "Sta.",
// 2 "Reg.", 3 "Pro.", 4 "Com.", 5 "Fra.", 6 "Str.", 7 "Fra."; "" otherwise.
std::string_view LevelAbbreviation(int level);

inline constexpr uint8_t kNoLevel = 255;

struct ParsedAddress {
  std::string name;
  uint8_t level = kNoLevel;
  std::string second;
  std::string third;
};

// Splits "name,second,third,level" at commas (CutToken).
// Without `*last_is_level`: the parts go to name, second, third and the level
// text in order. With it, the level text is the last part present: an empty
// third part makes the second part the level text (second stays empty); an
// empty fourth part makes the third part the level text (third stays empty).
// A non-empty level text clears `*last_is_level` and is matched against
// LevelAbbreviation(0..7); "Fra." gives 5 when `third` is not empty, else 7.
// An unmatched or missing level text leaves kNoLevel. `last_is_level` may be
// null (flag off).
ParsedAddress ParseAddress(std::string_view text, bool* last_is_level);

// The road-type number (0-43) of a qualifier text, 0 when it names none.
using StreetTypeFinder = std::function<int(std::string_view qualifier)>;

struct QualifiedName {
  std::string name;
  int type = 0;
};

// "name,qualifier[,...]": the name before the first comma and the type that
// `find_type` gives the text after it, up to a further comma. Without a comma
// the qualifier is empty (and still looked up: type 0 has an empty
// abbreviation). A null `find_type` gives type 0.
QualifiedName ParseQualifiedName(std::string_view text, const StreetTypeFinder& find_type);

}  // namespace tebin
