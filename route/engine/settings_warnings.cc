#include "route/engine/settings_warnings.h"

#include "tebin/core/cp1252.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "foundation/util/text_utils.h"

namespace tebin {

void SettingsWarnings::Add(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view detail) {
  for (const SettingWarning& w : items_) {
    if (EqualsIgnoreCase(w.file, file) && EqualsIgnoreCase(w.section, section) && EqualsIgnoreCase(w.key, key)) {
      return;
    }
  }
  items_.push_back({std::string(file), std::string(section), std::string(key), std::string(detail)});
}

bool SettingsWarnings::Has(std::string_view section, std::string_view key) const {
  for (const SettingWarning& w : items_) {
    if (EqualsIgnoreCase(w.section, section) && EqualsIgnoreCase(w.key, key)) return true;
  }
  return false;
}

std::string SettingsWarnings::Text() const {
  std::string out;
  for (const SettingWarning& w : items_) {
    if (!out.empty()) out += "\n";
    out += w.file;
    if (!w.section.empty()) out += " [" + w.section + "]";
    out += ' ' +
           FillPlaceholders(
               LoadResString(res::kStrInvalidSetting, "%s: valore non valido, usato il valore predefinito"), {w.key});
  }
  return out;
}

}  // namespace tebin
