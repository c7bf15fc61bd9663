#include "foundation/util/settings.h"

#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

constexpr size_t kScaleValueMax = 99;

}  // namespace

bool ReadIniString(std::string_view section, std::string_view key, std::string_view default_value,
                   std::string* out, const std::string& path) {
  IniFile ini(path);
  ini.Load();  // an unreadable file leaves the profile empty: the default applies
  *out = ini.GetString(section, key, default_value, kIniStringMax);
  return !out->empty();
}

std::vector<std::string> ReadScaleList(const std::string& path) {
  IniFile ini(path);
  ini.Load();
  std::vector<std::string> scales;
  for (int i = 1;; ++i) {
    std::string value = ini.GetString("SCALES", "scale" + std::to_string(i), {}, kScaleValueMax);
    if (value.empty()) break;
    scales.push_back(std::move(value));
  }
  return scales;
}

}  // namespace tebin
