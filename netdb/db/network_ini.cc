#include "netdb/db/network_ini.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

constexpr const char* kSection = "NETWORK";
constexpr const char* kMapSetSection = "MAP SET";

// Reads the keys of [NETWORK]; the first problem is kept in `error_`.
class NetworkSection {
 public:
  explicit NetworkSection(const IniFile& ini) : ini_(ini) {}

  const std::string& error() const { return error_; }

  int64_t Required(const char* key, int64_t lo, int64_t hi) {
    const std::optional<std::string> text = ini_.Find(kSection, key);
    long long v = 0;
    char rest = 0;
    if (!text || text->empty()) {
      Fail(key, "is missing");
    } else if (std::sscanf(text->c_str(), "%lld %c", &v, &rest) != 1) {
      Fail(key, "is not a number");
    } else if (v < lo || v > hi) {
      Fail(key, "is out of range");
    }
    return error_.empty() ? v : 0;
  }
  std::string Text(const char* key) const { return ini_.GetString(kSection, key); }
  void Fail(const char* key, const char* why) {
    if (error_.empty()) error_ = ini_.path() + ": [NETWORK] " + key + " " + why;
  }

 private:
  const IniFile& ini_;
  std::string error_;
};

}  // namespace

bool ReadNetworkIni(const std::string& path, NetworkIni* out, std::string* error, Env* env) {
  env = env ? env : Env::Default();
  IniFile ini(path, env);
  if (!env->FileExists(path) || !ini.Load()) {
    *error = path + ": cannot read the network description";
    return false;
  }
  NetworkIni plan;
  for (const std::string& key : ini.Keys(kMapSetSection)) {
    const size_t dot = key.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) {
      *error = path + ": [MAP SET] keys read Section.Key";
      return false;
    }
    plan.map_set_keys.push_back({key.substr(0, dot), key.substr(dot + 1), ini.GetString(kMapSetSection, key)});
  }
  NetworkSection s(ini);
  DBData& h = plan.header;
  h.ID = static_cast<uint16_t>(s.Required("ID", 1, 0xFFFF));
  unsigned major = 0, minor = 0;
  char rest = 0;
  if (std::sscanf(s.Text("Version").c_str(), "%u.%u %c", &major, &minor, &rest) != 2 || major > 255 || minor > 255)
    s.Fail("Version", "must read major.minor");
  h.MajorVersion = static_cast<uint8_t>(major);
  h.MinorVersion = static_cast<uint8_t>(minor);
  h.Scala = static_cast<uint8_t>(s.Required("Class", 0, 255));
  h.Commento = s.Text("Comment");
  h.Mese = static_cast<uint8_t>(s.Required("Month", 0, 255));
  h.Anno = static_cast<uint8_t>(s.Required("Year", 0, 255));
  h.X1 = static_cast<int32_t>(s.Required("X1", INT32_MIN, INT32_MAX));
  h.Y1 = static_cast<int32_t>(s.Required("Y1", INT32_MIN, INT32_MAX));
  h.X2 = static_cast<int32_t>(s.Required("X2", INT32_MIN, INT32_MAX));
  h.Y2 = static_cast<int32_t>(s.Required("Y2", INT32_MIN, INT32_MAX));
  h.Larghezza = static_cast<uint32_t>(s.Required("CellWidth", 1, UINT32_MAX));
  h.Altezza = static_cast<uint32_t>(s.Required("CellHeight", 1, UINT32_MAX));
  h.TimeMul = 2;
  h.StandardZoneName = s.Text("StandardZoneName");
  h.StandardZoneType = static_cast<uint8_t>(s.Required("StandardZoneType", 0, 255));
  plan.zones = s.Text("Zones");
  if (plan.zones.empty()) s.Fail("Zones", "(the name of shire 1 and above) is missing");
  plan.zone_code = s.Text("ZoneCode");
  if (!s.error().empty()) {
    *error = s.error();
    return false;
  }
  *out = std::move(plan);
  return true;
}

}  // namespace tebin
