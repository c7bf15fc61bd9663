#include "foundation/util/names.h"

#include "foundation/util/text_utils.h"

namespace tebin {

std::string_view LevelAbbreviation(int level) {
  static constexpr std::string_view kAbbreviations[] = {"Naz.", "Sta.", "Reg.", "Pro.",
                                                        "Com.", "Fra.", "Str.", "Fra."};
  if (level < 0 || level >= static_cast<int>(std::size(kAbbreviations))) return {};
  return kAbbreviations[level];
}

ParsedAddress ParseAddress(std::string_view text, bool* last_is_level) {
  std::string rest(text);
  std::string parts[4];
  for (std::string& part : parts) part = CutToken(&rest, ',');

  ParsedAddress out;
  out.name = parts[0];
  std::string level_text;
  if (last_is_level == nullptr || !*last_is_level) {
    out.second = parts[1];
    out.third = parts[2];
    level_text = parts[3];
  } else if (parts[2].empty()) {
    level_text = parts[1];
  } else {
    out.second = parts[1];
    if (parts[3].empty()) {
      level_text = parts[2];
    } else {
      out.third = parts[2];
      level_text = parts[3];
    }
  }

  if (level_text.empty()) return out;
  if (last_is_level != nullptr) *last_is_level = false;
  for (int level = 0; level <= 7; ++level) {
    if (level_text == LevelAbbreviation(level)) {
      if (level == 5 || level == 7) level = out.third.empty() ? 7 : 5;
      out.level = static_cast<uint8_t>(level);
      break;
    }
  }
  return out;
}

QualifiedName ParseQualifiedName(std::string_view text, const StreetTypeFinder& find_type) {
  std::string rest(text);
  QualifiedName out;
  out.name = CutToken(&rest, ',');
  const std::string qualifier = CutToken(&rest, ',');
  out.type = find_type ? find_type(qualifier) : 0;
  return out;
}

}  // namespace tebin
