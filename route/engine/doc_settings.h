// Per-map-set settings of the document data object that belong to no single
// window: [GIS], [DB_SETTINGS] and [IMPORT_SETTINGS] of the map-set file, and
// [OTHER] of "pathparm.dat" in the network folder (pick radii, house-number
// labels).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "route/engine/settings_warnings.h"

namespace tebin {

class Env;
class IniFile;
class NetworkLookup;

constexpr int kReportOptionCount = 29;
constexpr int kToolModeCount = 22;  // ToolMode 0..21
constexpr int kRouteTypeCount = 5;  // RouteType 0..4

// Sizes of the route object's label stores, as "Path Memory" gives them.
struct PathMemory {
  int32_t elementsPerPage = 20000;
  uint32_t firstBudget = 800000;   // passed through, never consulted by the paging
  uint32_t memoryBudget = 800000;  // bytes of pages kept in memory
  friend bool operator==(const PathMemory&, const PathMemory&) = default;
};

// The journeys or catalog import schedule: stored and written back only.
struct ImportSettings {
  uint16_t start = 0;
  std::array<uint8_t, 4> startBytes{};
  std::array<uint8_t, 2> delay{};
  std::string fileName;
  friend bool operator==(const ImportSettings&, const ImportSettings&) = default;
};

struct DocSettings {
  // [GIS]; empty when the file names none (the thematic project then keeps
  // its folder).
  std::string archiveDirectory;
  // [DB_SETTINGS]
  std::array<int32_t, 5> reportWindow = {70, 100, 600, 250, 0};  // left, top, width, height, maximised
  std::array<int32_t, kReportOptionCount> reportOptions = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1,
                                                           0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  int32_t toolMode = 0;
  uint8_t multiSelect = 0;
  int32_t routeType = 0;
  uint32_t gotoStreetId = 0;
  uint32_t gotoZone = 2;  // ZoneRef
  std::array<uint16_t, 15> catDdeFields1 = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<uint16_t, 11> catDdeFields2 = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<int32_t, 4> catBarSize = {540, 90, 748, 548};
  uint8_t savePathOrdered = 0;
  std::array<int32_t, 6> pathDlgColWidth = {35, 80, 80, 80, 35, 80};
  std::array<int32_t, 3> catDlgColWidth = {150, 150, 100};
  uint8_t pathDlgUpZone = 2;
  std::array<uint8_t, 5> dlgPages{};
  std::array<uint32_t, 2> catalogsMemory = {50000, 50000};  // read only
  PathMemory pathMemory;                                    // read only
  // [IMPORT_SETTINGS]
  ImportSettings pathImport;
  ImportSettings catImport;
  std::string catDefFileName;
  std::string catFormat;
  std::string catDefFormat;
  std::array<uint8_t, 4> catFlags{};
  // [OTHER] of pathparm.dat
  uint32_t pickRadius = 20;
  uint32_t routePickRadius = 900;
  uint32_t snapRadius = 20;
  uint8_t civicOffset = 7;
  uint8_t civicHeight = 20;
  uint8_t civicWidth = 9;
  std::array<uint8_t, 3> civicBkColor = {255, 153, 0};  // red, green, blue

  friend bool operator==(const DocSettings&, const DocSettings&) = default;
};

// The report windows read and write their own [DB_SETTINGS] keys right after
// "ReportOptions"; the document hands them in through this interface.
class ReportSettingsIo {
 public:
  virtual ~ReportSettingsIo() = default;
  virtual void LoadReportSettings(const IniFile& map_set, const char* section) = 0;
  virtual void SaveReportSettings(IniFile* map_set, const char* section) = 0;
};

inline constexpr char kDbSettingsSection[] = "DB_SETTINGS";
inline constexpr char kPathMemoryDefault[] = "20000,400000,1080000";

// Reads every key of the table except the table-memory keys from the map-set
// file `map_set_path` and, for [OTHER], from net_folder/"pathparm.dat".
// Missing keys give the default texts; values the program cannot work with
// (a tool or route type out of range, "Path Memory" with no element per
// page or a budget below one page) take the default and are listed in
// `warnings`. `network` checks the go-to address; `reports` may be null.
void LoadDocSettings(const std::string& map_set_path, const std::string& net_folder, DocSettings* settings,
                     const NetworkLookup* network, ReportSettingsIo* reports, SettingsWarnings* warnings,
                     Env* env = nullptr);

// With `save_map_set` (the document's SaveParamsOnExit), writes the map-set
// keys except "Catalogs Memory", "Path Memory" and the table-memory keys;
// then always writes [OTHER] into net_folder/"pathparm.dat". Both files keep
// every byte of the keys not written. False when a file could not be saved;
// each such file is added to `unsaved` when given.
bool SaveDocSettings(const std::string& map_set_path, const std::string& net_folder, const DocSettings& settings,
                     bool save_map_set, ReportSettingsIo* reports, Env* env = nullptr,
                     std::vector<std::string>* unsaved = nullptr);

// The ten [DB_SETTINGS] keys of the network's record-table memory sizes, in
// the order the tables are handed them; their default text is
// kTableMemoryDefault.
inline constexpr const char* kTableMemoryKeys[10] = {"NodeMemory",    "SegMemory",   "SegPointMemory", "StreetMemory",
                                                     "BoroughMemory", "TownMemory",  "ShireMemory",    "CountyMemory",
                                                     "StateMemory",   "NationMemory"};
inline constexpr char kTableMemoryDefault[] = "3000000, 6000000";

// Reads [DB_SETTINGS] `key` as "%lu,%lu": a value of 0 becomes 500000, a
// first value above the second becomes the second, and a key without a value
// gives 500000 for both.
void ReadTableMemory(const IniFile& map_set, const char* key, const char* default_text, uint32_t* first,
                     uint32_t* second);

}  // namespace tebin
