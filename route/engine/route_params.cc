// The route sections of "pathparm.dat". Keys in the order the parameters
// dialog writes them; the reader takes each with its default text:
//
// [START]        Week "%d" (45), Day "%d" (0), Hour "%d" (8), Minute "%d" (0),
//                Vehicle "%d" (2), Choices "%hu" (5), Street "%lu" (0),
//                StreetNumber "%hu" (0), UpZoneType "%lu" (2), UpZone "%lu" (0)
// [COEFFICIENTS] TimeZoneRow1..7 5 x "%2.6f", Atmospheric 5 x "%2.6f",
//                JanFeb 8 x, MarApr MayJun JulAug SepOct NovDec 9 x "%2.6f"
//                (all 1)
// [ALGORITHMS]   MaxDistancePerLevel 11 x "%lu" (5000,10000,...,100000),
//                FastAlgorithm "%d" (1; only 1 turns it on)
// [DELIVERY]     WaitHours, WaitMinutes "%d" (0), Param1Text..Param4Text
//                (text; empty keeps the current one), UseDefaultPoint "%d" (0)
// [CRITERIA]     Alpha (100), Beta (0), Gamma (0) "%d"
// [TIME_PATH]    Aspect 5 x "%d" (8,0,0,0,0); Zone1..5 and CZone1..5
//                "%lu,%d,%lu,%lu,%d,%lu": brush style, hatch, background,
//                colour, transparent, band limit (no default)
// [VEHICLES]     Count "%d" (0); Item1..ItemCount: name up to the first
//                comma, then Class "%d", CostPerKm, TollCostPerKm,
//                DriverCostPerHour "%lu", Autonomy "%hu", StopHours,
//                StopMinutes "%d", Speed 14 x "%hu"
#include "route/engine/route_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "route/engine/network_lookup.h"
#include "route/engine/settings_text.h"
#include "tebin/core/cp1252.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"

namespace tebin {

using settings_text::AsInt32;
using settings_text::AsUint16;
using settings_text::AsUint32;
using settings_text::ListBuilder;
using settings_text::LowByte;
using settings_text::NumberedKey;
using settings_text::ScanIntegers;
using settings_text::ScanReals;

namespace {

constexpr size_t kMaxValueChars = 299;
constexpr std::array<uint16_t, kRoadLevels> kDefaultSpeeds = {10, 30, 30, 35, 40, 50, 55, 60, 72, 85, 110, 120, 30, 30};
constexpr std::array<uint32_t, kDistanceGroups> kDefaultMaxDistance = {5000,  10000, 20000, 30000, 40000, 50000,
                                                                       60000, 70000, 80000, 90000, 100000};

struct WeekGroup {
  const char* key;
  int first;  // index of its first week in WeekCoef
  int count;
};
constexpr WeekGroup kWeekGroups[] = {{"JanFeb", 0, 8},  {"MarApr", 8, 9},  {"MayJun", 17, 9},
                                     {"JulAug", 26, 9}, {"SepOct", 35, 9}, {"NovDec", 44, 9}};

bool UsableCoefficient(float v) { return std::isfinite(v) && v > 0.0f; }

// Key-by-key reading with a default text; a key counts when the text
// obtained is not empty.
class SectionReader {
 public:
  SectionReader(const IniFile& ini, const char* section, SettingsWarnings* warnings)
      : ini_(ini), section_(section), warnings_(warnings) {}

  std::string Text(std::string_view key, std::string_view default_text) const {
    return ini_.GetString(section_, key, default_text, kMaxValueChars);
  }
  // Scans integers into out[]; returns how many were read (0 when the key
  // has no value).
  size_t Ints(std::string_view key, std::string_view default_text, size_t n, int64_t* out) const {
    const std::string v = Text(key, default_text);
    return v.empty() ? 0 : ScanIntegers(v, n, out);
  }
  // Reads one integer; false leaves *out alone.
  bool Int(std::string_view key, std::string_view default_text, int64_t* out) const {
    return Ints(key, default_text, 1, out) == 1;
  }
  // Reads reals into the fields; a value the route cannot multiply with
  // becomes 1.
  void Coefficients(std::string_view key, size_t n, float* fields) const {
    const std::string v = Text(key, DefaultOnes(n));
    if (v.empty()) return;
    std::vector<float> read(fields, fields + n);
    const size_t got = ScanReals(v, n, read.data());
    for (size_t i = 0; i < got; ++i) {
      if (UsableCoefficient(read[i])) {
        fields[i] = read[i];
      } else {
        fields[i] = 1.0f;
        Warn(key, "coefficient not positive");
      }
    }
  }
  void Warn(std::string_view key, std::string_view detail) const {
    if (warnings_) warnings_->Add(kPathParmFile, section_, key, detail);
  }

 private:
  static std::string DefaultOnes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += i ? ",1" : "1";
    return s;
  }

  const IniFile& ini_;
  const char* section_;
  SettingsWarnings* warnings_;
};

void ReadStart(const IniFile& ini, RouteSettings* s, const NetworkLookup* network, SettingsWarnings* warnings) {
  SectionReader r(ini, "START", warnings);
  RouteParams& p = s->params;
  int64_t v;
  if (r.Int("Week", "45", &v)) {
    const uint8_t week = LowByte(v);
    if (week >= 1 && week <= kWeeksPerYear) {
      p.Week = week;
    } else {
      p.Week = 45;
      r.Warn("Week", "week outside 1..53");
    }
  }
  if (r.Int("Day", "0", &v)) {
    if (v >= 0 && v < kWeekdays) {
      p.Day = static_cast<int32_t>(v);
    } else {
      p.Day = 0;
      r.Warn("Day", "weekday outside 0..6");
    }
  }
  if (r.Int("Hour", "8", &v)) {
    const uint8_t hour = LowByte(v);
    p.Hour = hour <= 23 ? hour : 8;
    if (hour > 23) r.Warn("Hour", "hour outside 0..23");
  }
  if (r.Int("Minute", "0", &v)) {
    const uint8_t minute = LowByte(v);
    p.Minute = minute <= 59 ? minute : 0;
    if (minute > 59) r.Warn("Minute", "minute outside 0..59");
  }
  if (r.Int("Vehicle", "2", &v)) p.Vehicle = AsInt32(v);  // checked against the table later
  if (r.Int("Choices", "5", &v)) {
    const uint16_t choices = AsUint16(v);
    s->Choices = choices != 0 ? choices : 5;
    if (choices == 0) r.Warn("Choices", "no alternative");
  }
  if (r.Int("Street", "0", &v)) {
    const uint32_t street = AsUint32(v);
    s->defaultPoint.streetId = street != 0 && network && !network->IsValidStreetId(street) ? 0 : street;
  }
  if (r.Int("StreetNumber", "0", &v)) s->defaultPoint.houseNumber = AsUint16(v);
  if (r.Int("UpZoneType", "2", &v)) s->defaultPoint.zone = (s->defaultPoint.zone & ~0xFu) | (AsUint32(v) & 0xFu);
  if (r.Int("UpZone", "0", &v)) s->defaultPoint.zone = (AsUint32(v) << 4) | (s->defaultPoint.zone & 0xFu);
  if (network && !network->IsValidZoneRef(s->defaultPoint.zone)) s->defaultPoint.zone = 2;
}

void ReadCriteria(const IniFile& ini, RouteSettings* s, SettingsWarnings* warnings) {
  SectionReader r(ini, "CRITERIA", warnings);
  int64_t v;
  if (r.Int("Alpha", "100", &v)) s->Alpha = LowByte(v);
  if (r.Int("Beta", "0", &v)) s->Beta = LowByte(v);
  if (r.Int("Gamma", "0", &v)) s->Gamma = LowByte(v);
  // The search divides by their sum to make weights.
  if (s->Alpha == 0 && s->Beta == 0 && s->Gamma == 0) {
    s->Alpha = 100;
    r.Warn("Alpha", "all criterion values are 0");
  }
}

void ReadCoefficients(const IniFile& ini, RouteSettings* s, SettingsWarnings* warnings) {
  SectionReader r(ini, "COEFFICIENTS", warnings);
  RouteParams& p = s->params;
  for (int row = 0; row < kWeekdays; ++row) {
    r.Coefficients(NumberedKey("TimeZoneRow%d", row + 1), kTimeBands, p.TimeZoneRow[row].data());
  }
  r.Coefficients("Atmospheric", kTimeBands, p.Atmospheric.data());
  for (const WeekGroup& g : kWeekGroups) {
    r.Coefficients(g.key, static_cast<size_t>(g.count), p.WeekCoef.data() + g.first);
  }
}

void ReadAlgorithms(const IniFile& ini, RouteSettings* s, SettingsWarnings* warnings) {
  SectionReader r(ini, "ALGORITHMS", warnings);
  int64_t v[kDistanceGroups];
  const size_t got = r.Ints("MaxDistancePerLevel", "5000,10000,20000,30000,40000,50000,60000,70000,80000,90000,100000",
                            kDistanceGroups, v);
  for (size_t i = 0; i < got; ++i) s->params.MaxDistancePerLevel[i] = AsUint32(v[i]);
  int64_t flag;
  if (r.Int("FastAlgorithm", "1", &flag)) s->params.FastAlgorithm = flag == 1 ? 1 : 0;
}

void ReadDelivery(const IniFile& ini, RouteSettings* s, SettingsWarnings* warnings) {
  SectionReader r(ini, "DELIVERY", warnings);
  int64_t v;
  if (r.Int("WaitHours", "0", &v)) s->WaitHours = LowByte(v);
  if (r.Int("WaitMinutes", "0", &v)) s->WaitMinutes = LowByte(v);
  for (int n = 0; n < 4; ++n) {
    std::string text = r.Text(NumberedKey("Param%dText", n + 1), "");
    if (!text.empty()) s->ParamText[n] = std::move(text);
  }
  if (r.Int("UseDefaultPoint", "0", &v)) s->UseDefaultPoint = v == 1 ? 1 : 0;
}

void ReadTimePath(const IniFile& ini, RouteSettings* s, SettingsWarnings* warnings) {
  SectionReader r(ini, "TIME_PATH", warnings);
  int64_t aspect[5];
  const size_t got = r.Ints("Aspect", "8,0,0,0,0", 5, aspect);
  if (got > 0) s->OutlinePrecision = std::min<uint8_t>(LowByte(aspect[0]), 100);
  if (got > 1) s->ShowBackground = aspect[1] != 0;
  if (got > 2) s->ShowOutline = aspect[2] != 0;
  if (got > 3) s->ShowNetwork = aspect[3] != 0;
  if (got > 4) s->ValueKind = AsInt32(aspect[4]);

  const char* patterns[2] = {"Zone%d", "CZone%d"};
  for (int kind = 0; kind < 2; ++kind) {
    for (int b = 0; b < kReachBands; ++b) {
      int64_t v[6];
      const size_t n = r.Ints(NumberedKey(patterns[kind], b + 1), "", 6, v);
      IsoZone& z = s->zones[b][kind];
      if (n > 0) z.BrushStyle = AsUint32(v[0]);
      if (n > 1) z.Hatch = AsInt32(v[1]);
      if (n > 2) z.BackColor = AsUint32(v[2]);
      if (n > 3) z.Color = AsUint32(v[3]);
      if (n > 4) z.Transparent = v[4] != 0;
      if (n > 5) s->ZoneLimit[b][kind] = AsUint32(v[5]);
    }
  }
  // Bounds out of order are kept as written: the parameters dialog refuses
  // them at each Conferma and Salva until the person puts them in order.
}

// One "Item%d" line: the name up to the first comma, then 21 numbers. Fields
// the line lacks keep the values of the car of the default table.
void ParseVehicle(std::string_view line, Vehicle* out, bool* bad_value) {
  Vehicle v = Vehicle::Default(2, "");
  const size_t comma = line.find(',');
  v.Name = std::string(line.substr(0, comma));
  if (v.Name.size() > Vehicle::kMaxName) v.Name.resize(Vehicle::kMaxName);
  *bad_value = false;
  if (comma != std::string_view::npos) {
    int64_t f[21];
    const size_t got = ScanIntegers(line.substr(comma + 1), 21, f);
    if (got > 0) v.Class = LowByte(f[0]);
    if (got > 1) v.CostPerKm = AsUint32(f[1]);
    if (got > 2) v.TollCostPerKm = AsUint32(f[2]);
    if (got > 3) v.DriverCostPerHour = AsUint32(f[3]);
    if (got > 4) v.Autonomy = AsUint16(f[4]);
    if (got > 5) v.StopHours = LowByte(f[5]);
    if (got > 6) v.StopMinutes = LowByte(f[6]);
    for (size_t l = 0; l + 7 < got; ++l) v.Speed[l] = AsUint16(f[l + 7]);
  }
  // The class indexes the class list and the segment capacities; the route
  // divides by the speeds.
  if (v.Class >= kVehicleClasses) {
    v.Class = 2;
    *bad_value = true;
  }
  for (int l = 0; l < kRoadLevels; ++l) {
    if (v.Speed[l] == 0) {
      v.Speed[l] = kDefaultSpeeds[l];
      *bad_value = true;
    }
  }
  *out = std::move(v);
}

// The item numbers 1..count that the section holds, in ascending order. A
// count far beyond the keys present costs nothing this way.
std::vector<int> ItemNumbers(const IniFile& ini, int64_t count) {
  std::vector<int> numbers;
  for (const std::string& key : ini.Keys("VEHICLES")) {
    if (key.size() < 5 || !EqualsIgnoreCase(std::string_view(key).substr(0, 4), "Item")) continue;
    const std::string_view digits = std::string_view(key).substr(4);
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') continue;
    int n = 0;
    bool ok = true;
    for (char c : digits) {
      if (c < '0' || c > '9') {
        ok = false;
        break;
      }
      n = n * 10 + (c - '0');
    }
    if (ok && n <= count) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

void ReadVehicles(const IniFile& ini, RouteSettings* s, SettingsWarnings* warnings) {
  SectionReader r(ini, "VEHICLES", warnings);
  int64_t count = 0;
  r.Int("Count", "0", &count);
  if (count > 0) {
    for (int n : ItemNumbers(ini, count)) {
      const std::string key = NumberedKey("Item%d", n);
      const std::string line = r.Text(key, "");
      if (line.empty()) continue;
      Vehicle v;
      bool bad_value = false;
      ParseVehicle(line, &v, &bad_value);
      if (bad_value) r.Warn(key, "class outside 0..3 or speed 0");
      s->vehicles.push_back(std::move(v));
    }
  }
  if (s->vehicles.empty()) s->vehicles = DefaultVehicles();

  int32_t& chosen = s->params.Vehicle;
  const int32_t last = static_cast<int32_t>(s->vehicles.size()) - 1;
  if (chosen < 0) {
    chosen = std::min<int32_t>(2, last);
    if (warnings) warnings->Add(kPathParmFile, "START", "Vehicle", "negative vehicle index");
  } else if (chosen > last) {
    // An index past the table (a vehicle deleted since) takes the last one.
    chosen = last;
  }
}

// Texts of the file are single lines: control characters would end them.
std::string SingleLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
  }
  return out;
}

}  // namespace

RouteParams::RouteParams() {
  for (auto& row : TimeZoneRow) row.fill(1.0f);
  Atmospheric.fill(1.0f);
  WeekCoef.fill(1.0f);
  MaxDistancePerLevel = kDefaultMaxDistance;
}

Vehicle Vehicle::Default(uint8_t vehicle_class, std::string name) {
  Vehicle v;
  v.Name = std::move(name);
  v.Speed = kDefaultSpeeds;
  v.CostPerKm = 500;
  v.TollCostPerKm = 600;
  v.DriverCostPerHour = 20000;
  v.Autonomy = 300;
  v.StopHours = 0;
  v.StopMinutes = 10;
  v.Class = vehicle_class;
  return v;
}

std::string Vehicle::StorableName(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ',' || static_cast<unsigned char>(c) < 0x20) continue;
    out.push_back(c);
  }
  if (out.size() > kMaxName) out.resize(kMaxName);
  return out;
}

namespace {
constexpr uint32_t kIdsFirstVehicle = 63288;
}  // namespace

std::vector<Vehicle> DefaultVehicles() {
  static const char* const kFallback[4] = {"Pedone", "Mezzo pubblico", "Automobile/Furgone", "TIR"};
  std::vector<Vehicle> out;
  for (uint8_t c = 0; c < kVehicleClasses; ++c) {
    std::string name = LoadResString(kIdsFirstVehicle + c);
    out.push_back(Vehicle::Default(c, name.empty() ? kFallback[c] : Vehicle::StorableName(name)));
  }
  return out;
}

void RenameDefaultVehicles(std::vector<Vehicle>* vehicles, std::initializer_list<const StringTable*> languages) {
  for (Vehicle& v : *vehicles) {
    if (v.Class >= kVehicleClasses) continue;
    const uint32_t id = kIdsFirstVehicle + v.Class;
    const std::string now = Vehicle::StorableName(LoadResString(id));
    if (now.empty()) continue;
    for (const StringTable* table : languages) {
      if (table != nullptr && table->Has(id) && Vehicle::StorableName(table->Get(id)) == v.Name) {
        v.Name = now;
        break;
      }
    }
  }
}

void LoadRouteParams(const std::string& folder, RouteSettings* settings, const NetworkLookup* network,
                     SettingsWarnings* warnings, Env* env) {
  if (!env) env = Env::Default();
  IniFile ini(NetworkFilePath(folder, kPathParmFile, env), env);
  ini.Load();  // an unreadable file reads as an empty one: every default applies
  ReadStart(ini, settings, network, warnings);
  ReadCriteria(ini, settings, warnings);
  ReadCoefficients(ini, settings, warnings);
  ReadAlgorithms(ini, settings, warnings);
  ReadDelivery(ini, settings, warnings);
  ReadTimePath(ini, settings, warnings);
  ReadVehicles(ini, settings, warnings);
}

bool SaveRouteParams(const std::string& folder, const RouteSettings& s, Env* env) {
  if (!env) env = Env::Default();
  IniFile ini(NetworkFilePath(folder, kPathParmFile, env), env);
  if (!ini.Load()) return false;
  const RouteParams& p = s.params;
  auto set = [&ini](const char* section, const std::string& key, const std::string& value) {
    ini.SetString(section, key, value);
  };
  auto num = [](int64_t v) { return std::to_string(v); };

  set("START", "Week", num(p.Week));
  set("START", "Day", num(p.Day));
  set("START", "Hour", num(p.Hour));
  set("START", "Minute", num(p.Minute));
  set("START", "Vehicle", num(p.Vehicle));
  set("START", "Choices", num(s.Choices));
  set("START", "Street", num(s.defaultPoint.streetId));
  set("START", "StreetNumber", num(s.defaultPoint.houseNumber));
  set("START", "UpZoneType", num(s.defaultPoint.zone & 0xFu));
  set("START", "UpZone", num(s.defaultPoint.zone >> 4));

  for (int row = 0; row < kWeekdays; ++row) {
    ListBuilder list;
    for (float v : p.TimeZoneRow[row]) list.Real(v);
    set("COEFFICIENTS", NumberedKey("TimeZoneRow%d", row + 1), list.str());
  }
  {
    ListBuilder list;
    for (float v : p.Atmospheric) list.Real(v);
    set("COEFFICIENTS", "Atmospheric", list.str());
  }
  for (const WeekGroup& g : kWeekGroups) {
    ListBuilder list;
    for (int w = 0; w < g.count; ++w) list.Real(p.WeekCoef[static_cast<size_t>(g.first + w)]);
    set("COEFFICIENTS", g.key, list.str());
  }

  {
    ListBuilder list;
    for (uint32_t v : p.MaxDistancePerLevel) list.Int(v);
    set("ALGORITHMS", "MaxDistancePerLevel", list.str());
  }
  set("ALGORITHMS", "FastAlgorithm", num(p.FastAlgorithm));

  set("DELIVERY", "WaitHours", num(s.WaitHours));
  set("DELIVERY", "WaitMinutes", num(s.WaitMinutes));
  for (int n = 0; n < 4; ++n) set("DELIVERY", NumberedKey("Param%dText", n + 1), SingleLine(s.ParamText[n]));
  set("DELIVERY", "UseDefaultPoint", num(s.UseDefaultPoint));

  set("CRITERIA", "Alpha", num(s.Alpha));
  set("CRITERIA", "Beta", num(s.Beta));
  set("CRITERIA", "Gamma", num(s.Gamma));

  set("TIME_PATH", "Aspect",
      ListBuilder()
          .Int(s.OutlinePrecision)
          .Int(s.ShowBackground)
          .Int(s.ShowOutline)
          .Int(s.ShowNetwork)
          .Int(s.ValueKind)
          .str());
  const char* patterns[2] = {"Zone%d", "CZone%d"};
  for (int kind = 0; kind < 2; ++kind) {
    for (int b = 0; b < kReachBands; ++b) {
      const IsoZone& z = s.zones[b][kind];
      set("TIME_PATH", NumberedKey(patterns[kind], b + 1),
          ListBuilder()
              .Int(z.BrushStyle)
              .Int(z.Hatch)
              .Int(z.BackColor)
              .Int(z.Color)
              .Int(z.Transparent)
              .Int(s.ZoneLimit[b][kind])
              .str());
    }
  }

  set("VEHICLES", "Count", num(static_cast<int64_t>(s.vehicles.size())));
  for (size_t i = 0; i < s.vehicles.size(); ++i) {
    const Vehicle& v = s.vehicles[i];
    ListBuilder list;
    list.Text(Vehicle::StorableName(v.Name))
        .Int(v.Class)
        .Int(v.CostPerKm)
        .Int(v.TollCostPerKm)
        .Int(v.DriverCostPerHour)
        .Int(v.Autonomy)
        .Int(v.StopHours)
        .Int(v.StopMinutes);
    for (uint16_t speed : v.Speed) list.Int(speed);
    set("VEHICLES", NumberedKey("Item%d", static_cast<int>(i + 1)), list.str());
  }
  return ini.Save();
}

}  // namespace tebin
