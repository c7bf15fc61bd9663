// Route parameters: the user's settings for route calculation and for the
// reachability drawing, kept in the route sections of "pathparm.dat" in the
// network folder ([START], [CRITERIA], [COEFFICIENTS], [ALGORITHMS],
// [DELIVERY], [TIME_PATH], [VEHICLES]). RouteParams is the part the route
// object copies for each calculation; RouteSettings holds it with the
// document's other route members.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "route/engine/net_params.h"
#include "route/engine/settings_warnings.h"

namespace tebin {

class Env;
class StringTable;
class NetworkLookup;

constexpr int kWeeksPerYear = 53;
constexpr int kDistanceGroups = 11;
constexpr int kReachBands = 5;
constexpr int kVehicleClasses = 4;  // 0 pedestrian, 1 public transport, 2 car or van, 3 lorry

// The record the search driver copies whole into the route object.
struct RouteParams {
  int32_t Vehicle = 2;  // index in the vehicle table
  int32_t Day = 0;      // 0 Monday .. 6 Sunday
  uint8_t Hour = 8;
  uint8_t Minute = 0;
  std::array<std::array<float, kTimeBands>, kWeekdays> TimeZoneRow{};
  std::array<float, kTimeBands> Atmospheric{};
  std::array<float, kWeeksPerYear> WeekCoef{};  // week 1 first
  // [sign][sector]; not persisted: the search driver fills it from the
  // network's turn sectors.
  std::array<std::array<uint8_t, kTurnSectors>, kNodeSigns> TurnTimes{};
  uint8_t Week = 45;  // 1..53
  uint8_t FastAlgorithm = 1;
  std::array<uint32_t, kDistanceGroups> MaxDistancePerLevel{};

  RouteParams();
  friend bool operator==(const RouteParams&, const RouteParams&) = default;
};

struct Vehicle {
  static constexpr size_t kNameField = 52;            // zero-terminated
  static constexpr size_t kMaxName = kNameField - 1;  // 51 characters

  std::string Name;
  std::array<uint16_t, kRoadLevels> Speed{};  // km/h per road level
  uint32_t CostPerKm = 0;
  uint32_t TollCostPerKm = 0;
  uint32_t DriverCostPerHour = 0;
  uint16_t Autonomy = 0;  // km
  uint8_t StopHours = 0;
  uint8_t StopMinutes = 0;
  uint8_t Class = 0;

  // A vehicle of the default table's values with the given class and name.
  static Vehicle Default(uint8_t vehicle_class, std::string name);
  // The name as the file can hold it: no comma (the field separator), no
  // control character (a line end), at most 51 characters.
  static std::string StorableName(std::string_view name);
  friend bool operator==(const Vehicle&, const Vehicle&) = default;
};

// Appearance of one reachability band.
struct IsoZone {
  uint32_t BrushStyle = 0;  // Windows brush style; 0 solid
  int32_t Hatch = 0;
  uint32_t BackColor = 0xFFFFFF;  // RGB
  uint32_t Color = 0;             // RGB
  uint8_t Transparent = 0;
  friend bool operator==(const IsoZone&, const IsoZone&) = default;
};

// The default starting point of routes; only these fields are persisted.
struct DefaultPointSetting {
  uint32_t streetId = 0;
  uint16_t houseNumber = 0;
  uint32_t zone = 2;  // ZoneRef: a town, id 0
  friend bool operator==(const DefaultPointSetting&, const DefaultPointSetting&) = default;
};

struct RouteSettings {
  RouteParams params;
  uint16_t Choices = 5;
  DefaultPointSetting defaultPoint;
  uint8_t Alpha = 100;
  uint8_t Beta = 0;
  uint8_t Gamma = 0;
  uint8_t WaitHours = 0;
  uint8_t WaitMinutes = 0;
  std::array<std::string, 4> ParamText;  // Param1Text .. Param4Text
  uint8_t UseDefaultPoint = 0;
  uint8_t OutlinePrecision = 8;  // 0..100
  uint8_t ShowBackground = 0;
  uint8_t ShowOutline = 0;
  uint8_t ShowNetwork = 0;
  int32_t ValueKind = 0;
  // [band][0] time limit in minutes, [band][1] value limit.
  std::array<std::array<uint32_t, 2>, kReachBands> ZoneLimit{};
  // [band][0] time band, [band][1] value band. The brushes made from them
  // belong to the drawing code, which rebuilds them after a load.
  std::array<std::array<IsoZone, 2>, kReachBands> zones{};
  std::vector<Vehicle> vehicles;
  uint8_t useSystemTime = 0;  // not persisted

  friend bool operator==(const RouteSettings&, const RouteSettings&) = default;
};

// The four vehicles of the default table, named with the string-table texts
// 63288..63291 ("Pedone", "Mezzo pubblico", "Automobile/Furgone", "TIR",
// which are also used while no table is loaded).
std::vector<Vehicle> DefaultVehicles();
// Gives each vehicle whose name is its class's default name in one of
// `languages` the default name of the current string table: the program's
// own names follow the interface's language, a name the user gave stays.
void RenameDefaultVehicles(std::vector<Vehicle>* vehicles, std::initializer_list<const StringTable*> languages);

// Reads the route sections of folder/"pathparm.dat" into `settings`, whose
// current values stay where a key is missing or a value short; vehicles read
// are appended to settings->vehicles, and the default table is added when
// none was read. Values the calculations cannot use fall back to the
// defaults and are listed in `warnings` (may be null). `network` (may be
// null) checks the default point's street and zone. Never fails.
void LoadRouteParams(const std::string& folder, RouteSettings* settings, const NetworkLookup* network,
                     SettingsWarnings* warnings, Env* env = nullptr);

// Writes every route section in the order the parameters dialog saves them,
// keeping every other byte of the file. Vehicle names are written as
// Vehicle::StorableName gives them.
bool SaveRouteParams(const std::string& folder, const RouteSettings& settings, Env* env = nullptr);

}  // namespace tebin
