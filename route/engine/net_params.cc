// Network timing parameters: [NET_PARMS] of "pathparm.dat" and the binary
// "dataparm.dat".
//
// [NET_PARMS], every key required, in this order:
//   TimeZone1..TimeZone5          "%d,%d"       start hour, minute of band n
//   MidSpeed                      14 x "%hu"    km/h of road levels 0..13
//   TimeZoneMulRow1..Row7         5 x "%2.6f"   Monday..Sunday, bands 1..5
//   SlopeMul                      3 x "%2.6f"
//   TownMul                       "%2.6f"
//   TTZ1Times..TTZ4Times          4 x "%d"      turn times of sector n by sign
//
// "dataparm.dat", 357 bytes, no header, little-endian:
//   offset size
//        0   10  five (hour, minute) byte pairs: starts of bands 1..5
//       10  280  float S[14][5]: by road level, then by band      14*5*4
//      290   35  byte P[7][5]: by weekday (Monday first), then band
//      325   16  byte T[4][4]: turn times by node sign, then sector
//      341   12  float SlopeMul[3]
//      353    4  float TownMul
//      357       = 10 + 280 + 35 + 16 + 12 + 4
#include "route/engine/net_params.h"

#include <cmath>

#include "route/engine/settings_text.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"

namespace tebin {

using settings_text::AsUint16;
using settings_text::LowByte;
using settings_text::NumberedKey;
using settings_text::ScanIntegers;
using settings_text::ScanReals;

namespace {

bool UsableMultiplier(float v) { return std::isfinite(v) && v > 0.0f; }

// Thrown inside the text reader when a key has no value; caught by
// LoadNetParams, which then turns to the binary file.
struct MissingKey {};

class NetParmsReader {
 public:
  explicit NetParmsReader(const IniFile& ini) : ini_(ini) {}

  std::string Value(const std::string& key) const {
    std::string v = ini_.GetString(kNetParmsSection, key, "", 299);
    if (v.empty()) throw MissingKey{};
    return v;
  }

 private:
  const IniFile& ini_;
};

void ReadText(const IniFile& ini, NetTiming* t) {
  NetParmsReader r(ini);
  NetParams& p = t->params;
  for (int n = 1; n <= kTimeBands; ++n) {
    int64_t v[2];
    const size_t got = ScanIntegers(r.Value(NumberedKey("TimeZone%d", n)), 2, v);
    if (got > 0) p.TimeZoneHour[n - 1] = LowByte(v[0]);
    if (got > 1) p.TimeZoneMinute[n - 1] = LowByte(v[1]);
  }
  {
    int64_t v[kRoadLevels];
    const size_t got = ScanIntegers(r.Value("MidSpeed"), kRoadLevels, v);
    for (size_t i = 0; i < got; ++i) p.MidSpeed[i] = AsUint16(v[i]);
  }
  for (int row = 0; row < kWeekdays; ++row) {
    ScanReals(r.Value(NumberedKey("TimeZoneMulRow%d", row + 1)), kTimeBands, p.TimeZoneMul[row].data());
  }
  ScanReals(r.Value("SlopeMul"), kSlopeLevels, p.SlopeMul.data());
  ScanReals(r.Value("TownMul"), 1, &p.TownMul);
  for (int s = 0; s < kTurnSectors; ++s) {
    int64_t v[kNodeSigns];
    const size_t got = ScanIntegers(r.Value(NumberedKey("TTZ%dTimes", s + 1)), kNodeSigns, v);
    for (size_t i = 0; i < got; ++i) t->sectors[s].TurnTime[i] = LowByte(v[i]);
  }
}

}  // namespace

std::string NetworkFilePath(const std::string& folder, const char* name, Env* env) {
  return ResolvePath(JoinPath(folder, name), env ? env : Env::Default());
}

void SanitizeNetParams(NetParams* p, const char* file, const char* section, SettingsWarnings* warnings) {
  const NetParams d = NetParams::Defaults();
  auto warn = [&](const std::string& key, const char* detail) {
    if (warnings) warnings->Add(file, section, key, detail);
  };

  // The band of a moment is found by comparing it with the starts in order,
  // so they must be real times of the day and strictly increasing.
  int previous = -1;
  for (int b = 0; b < kTimeBands; ++b) {
    const int h = p->TimeZoneHour[b];
    const int m = p->TimeZoneMinute[b];
    const int start = h * 60 + m;
    if (h > 23 || m > 59 || start <= previous) {
      warn(NumberedKey("TimeZone%d", b + 1), "band starts out of range or not increasing");
      p->TimeZoneHour = d.TimeZoneHour;
      p->TimeZoneMinute = d.TimeZoneMinute;
      break;
    }
    previous = start;
  }
  // Travel times divide by the speeds and by the multipliers.
  for (int l = 0; l < kRoadLevels; ++l) {
    if (p->MidSpeed[l] == 0) {
      warn("MidSpeed", "speed 0");
      p->MidSpeed[l] = d.MidSpeed[l];
    }
  }
  for (int row = 0; row < kWeekdays; ++row) {
    for (int b = 0; b < kTimeBands; ++b) {
      if (!UsableMultiplier(p->TimeZoneMul[row][b])) {
        warn(NumberedKey("TimeZoneMulRow%d", row + 1), "multiplier not positive");
        p->TimeZoneMul[row][b] = d.TimeZoneMul[row][b];
      }
    }
  }
  for (int s = 0; s < kSlopeLevels; ++s) {
    if (!UsableMultiplier(p->SlopeMul[s])) {
      warn("SlopeMul", "multiplier not positive");
      p->SlopeMul[s] = d.SlopeMul[s];
    }
  }
  if (!UsableMultiplier(p->TownMul)) {
    warn("TownMul", "multiplier not positive");
    p->TownMul = d.TownMul;
  }
}

NetParamsSource LoadNetParams(const std::string& folder, NetTiming* timing, SettingsWarnings* warnings, Env* env) {
  if (!env) env = Env::Default();
  IniFile ini(NetworkFilePath(folder, kPathParmFile, env), env);
  NetTiming read = *timing;  // fields a short value lacks keep their current values
  bool complete = ini.Load();
  if (complete) {
    try {
      ReadText(ini, &read);
    } catch (const MissingKey&) {
      complete = false;
    }
  }
  if (!complete) {
    return LoadNetParamsBinary(folder, timing, warnings, env) ? NetParamsSource::kBinary : NetParamsSource::kUnchanged;
  }
  SanitizeNetParams(&read.params, kPathParmFile, kNetParmsSection, warnings);
  timing->params = read.params;
  for (int s = 0; s < kTurnSectors; ++s) timing->sectors[s].TurnTime = read.sectors[s].TurnTime;
  return NetParamsSource::kText;
}

bool LoadNetParamsBinary(const std::string& folder, NetTiming* timing, SettingsWarnings* warnings, Env* env) {
  if (!env) env = Env::Default();
  const std::string path = NetworkFilePath(folder, kDataParmFile, env);
  if (!env->FileExists(path)) return false;
  std::string data;
  if (!env->ReadFileToString(path, &data)) return false;
  if (data.size() < kDataParmSize) {
    // A cut file would leave part of the table to chance; keep the values.
    if (warnings) warnings->Add(kDataParmFile, "", "size", "file shorter than 357 bytes");
    return false;
  }

  ByteReader in(data.data(), kDataParmSize);
  NetParams p = timing->params;
  for (int b = 0; b < kTimeBands; ++b) {
    in.ReadU8(&p.TimeZoneHour[b]);
    in.ReadU8(&p.TimeZoneMinute[b]);
  }
  float speed[kRoadLevels][kTimeBands];
  for (auto& level : speed) {
    for (float& v : level) in.ReadFloat(&v);
  }
  uint8_t weekday[kWeekdays][kTimeBands];
  for (auto& day : weekday) {
    for (uint8_t& v : day) in.ReadU8(&v);
  }
  uint8_t turn[kNodeSigns][kTurnSectors];
  for (auto& sign : turn) {
    for (uint8_t& v : sign) in.ReadU8(&v);
  }
  for (float& v : p.SlopeMul) in.ReadFloat(&v);
  in.ReadFloat(&p.TownMul);
  if (!in.ok()) return false;

  for (int l = 0; l < kRoadLevels; ++l) {
    // Integer part of P[0][0] x S[l][0], of which the low 8 bits are kept;
    // a value that no 32-bit integer holds counts as 0.
    const double v = std::trunc(static_cast<double>(static_cast<float>(weekday[0][0]) * speed[l][0]));
    const int64_t whole = std::isfinite(v) && std::fabs(v) < 2147483648.0 ? static_cast<int64_t>(v) : 0;
    p.MidSpeed[l] = static_cast<uint16_t>(whole & 0xFF);
  }
  const float m7 = static_cast<float>(p.MidSpeed[7]);
  if (m7 == 0.0f) {
    // The multipliers are relative to the speed of level 7; without it they
    // cannot be formed.
    if (warnings) warnings->Add(kDataParmFile, "", "MidSpeed", "speed of level 7 is 0");
    p.TimeZoneMul = NetParams::Defaults().TimeZoneMul;
  } else {
    for (int d = 0; d < kWeekdays; ++d) {
      for (int b = 0; b < kTimeBands; ++b) {
        p.TimeZoneMul[d][b] = static_cast<float>(weekday[d][b]) * speed[7][b] / m7;
      }
    }
  }
  SanitizeNetParams(&p, kDataParmFile, "", warnings);
  timing->params = p;
  for (int j = 0; j < kNodeSigns; ++j) {
    for (int s = 0; s < kTurnSectors; ++s) timing->sectors[s].TurnTime[j] = turn[j][s];
  }
  return true;
}

bool SaveNetParams(const std::string& folder, const NetTiming& timing, Env* env) {
  if (!env) env = Env::Default();
  IniFile ini(NetworkFilePath(folder, kPathParmFile, env), env);
  if (!ini.Load()) return false;
  const NetParams& p = timing.params;
  auto set = [&ini](const std::string& key, const settings_text::ListBuilder& list) {
    ini.SetString(kNetParmsSection, key, list.str());
  };
  for (int n = 1; n <= kTimeBands; ++n) {
    set(NumberedKey("TimeZone%d", n),
        settings_text::ListBuilder().Int(p.TimeZoneHour[n - 1]).Int(p.TimeZoneMinute[n - 1]));
  }
  {
    settings_text::ListBuilder list;
    for (uint16_t v : p.MidSpeed) list.Int(v);
    set("MidSpeed", list);
  }
  for (int row = 0; row < kWeekdays; ++row) {
    settings_text::ListBuilder list;
    for (float v : p.TimeZoneMul[row]) list.Real(v);
    set(NumberedKey("TimeZoneMulRow%d", row + 1), list);
  }
  {
    settings_text::ListBuilder list;
    for (float v : p.SlopeMul) list.Real(v);
    set("SlopeMul", list);
  }
  set("TownMul", settings_text::ListBuilder().Real(p.TownMul));
  for (int s = 0; s < kTurnSectors; ++s) {
    settings_text::ListBuilder list;
    for (uint8_t v : timing.sectors[s].TurnTime) list.Int(v);
    set(NumberedKey("TTZ%dTimes", s + 1), list);
  }
  return ini.Save();
}

}  // namespace tebin
