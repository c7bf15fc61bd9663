// Values of the settings files that could not be used. A reader that finds a
// value the calculations cannot work with (a zero it would divide by, a
// class past the list) puts the documented default in its place
// and notes the key here, once per key and reading. The caller decides how to
// tell the user (the document shows them in one message box after opening).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tebin {

struct SettingWarning {
  std::string file;     // file name without folder, e.g. "pathparm.dat"
  std::string section;  // "" for a binary file
  std::string key;      // key, or the field of a binary file
  std::string detail;   // what was wrong (developer text)
};

class SettingsWarnings {
 public:
  // Records a fall-back; a second one for the same file, section and key is
  // dropped.
  void Add(std::string_view file, std::string_view section, std::string_view key, std::string_view detail);

  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const std::vector<SettingWarning>& items() const { return items_; }
  bool Has(std::string_view section, std::string_view key) const;
  void Clear() { items_.clear(); }

  // One line per warning, for a message box:
  // "pathparm.dat [START] Vehicle: valore non valido, usato il valore predefinito".
  std::string Text() const;

 private:
  std::vector<SettingWarning> items_;
};

}  // namespace tebin
