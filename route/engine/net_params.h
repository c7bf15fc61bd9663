// Network timing parameters: the starts of the five time bands, the mean
// speed per road level, the multipliers by weekday and band, slope and town,
// and the turn times per node sign and turning sector. The network object
// owns one NetTiming; these functions read and write its two files in the
// network folder: [NET_PARMS] of "pathparm.dat" and, when that section is
// incomplete, the binary "dataparm.dat".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/settings_warnings.h"
#include "tables/records.h"  // kRoadLevels

namespace tebin {

class Env;

constexpr int kTimeBands = 5;
constexpr int kWeekdays = 7;
constexpr int kSlopeLevels = 3;
constexpr int kNodeSigns = 4;    // none, give way, stop, traffic light
constexpr int kTurnSectors = 4;  // left, straight on, right, back

struct NetParams {
  std::array<uint8_t, kTimeBands> TimeZoneHour{};  // start of band 1..5
  std::array<uint8_t, kTimeBands> TimeZoneMinute{};
  std::array<uint16_t, kRoadLevels> MidSpeed{};                        // km/h
  std::array<std::array<float, kTimeBands>, kWeekdays> TimeZoneMul{};  // row 0 Monday
  std::array<float, kSlopeLevels> SlopeMul{};
  float TownMul = 0;

  // The values a network has from its construction until a file is read.
  static NetParams Defaults();
  friend bool operator==(const NetParams&, const NetParams&) = default;
};

// A turning sector as the settings files hold it. (The network object keeps
// its own TurnSector; this one carries the settings' field names.)
struct NetTurnSector {
  std::array<uint8_t, kNodeSigns> TurnTime{};  // seconds by node sign
  double LowAngle = 0;                         // radians
  double HighAngle = 0;
  friend bool operator==(const NetTurnSector&, const NetTurnSector&) = default;
};

// The timing storage of a network: one NetParams and four turn sectors.
struct NetTiming {
  NetParams params;
  std::array<NetTurnSector, kTurnSectors> sectors{};

  // Construction values, angle bounds included (fixed, never read from a file).
  static NetTiming Defaults();
  friend bool operator==(const NetTiming&, const NetTiming&) = default;
};

inline constexpr char kPathParmFile[] = "pathparm.dat";
inline constexpr char kDataParmFile[] = "dataparm.dat";
inline constexpr char kNetParmsSection[] = "NET_PARMS";
inline constexpr size_t kDataParmSize = 357;

// How LoadNetParams ended, for tests and diagnostics; the program itself
// needs no result.
enum class NetParamsSource { kText, kBinary, kUnchanged };

// Reads [NET_PARMS] of folder/"pathparm.dat" into `timing`. Every key must
// have a value; when one lacks it nothing of the text is used and
// "dataparm.dat" is read instead. Values the calculations cannot use fall
// back to the construction values and are listed in `warnings` (may be null).
// The sectors' angle bounds never change. `env` null means Env::Default().
NetParamsSource LoadNetParams(const std::string& folder, NetTiming* timing, SettingsWarnings* warnings,
                              Env* env = nullptr);
// Reads folder/"dataparm.dat" (357 bytes, see net_params.cc). A missing,
// unreadable or short file changes nothing; false then.
bool LoadNetParamsBinary(const std::string& folder, NetTiming* timing, SettingsWarnings* warnings, Env* env = nullptr);
// Writes every [NET_PARMS] key, keeping every other byte of the file.
bool SaveNetParams(const std::string& folder, const NetTiming& timing, Env* env = nullptr);

// Replaces the values the calculations cannot use (band starts out of range
// or out of order, zero or non-finite speeds and multipliers) by the
// construction values; each bad key is noted once under `file`/`section`.
void SanitizeNetParams(NetParams* params, const char* file, const char* section, SettingsWarnings* warnings);

// The path of a file of the network folder, found without regard to case.
std::string NetworkFilePath(const std::string& folder, const char* name, Env* env);

}  // namespace tebin
