// The sixteen maintenance operations of the panel's "Operazioni" list, run
// on the open network by "&Esegui". The word lists they read and the logs,
// lists and exports they write live in the folder the user chose on the
// panel; each file is written whole or not at all, and an operation whose
// file cannot be written keeps no change to the network.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace tebin {

class CNetDB;
class ElementNames;
struct MaintenanceServices;

enum MaintenanceOperation : int {
  kOpNormaliseNames = 0,
  kOpPlanarNodes = 1,
  kOpMergeStreets = 2,
  kOpWideStreets = 3,
  kOpExportText = 4,
  kOpRouteTiming = 5,
  kOpRecomputeRects = 6,
  kOpLevelCounts = 7,
  kOpDeleteLowLevels = 8,
  kOpTotalLength = 9,
  kOpTownPopulations = 10,
  kOpTrafficLocations = 11,
  kOpMegaIndex = 12,
  kOpBoroughTowns = 13,
  kOpGoToSegment = 14,
  kOpFixedBorderPoints = 15,
  kMaintenanceOperationCount = 16
};

// The name the list shows; empty outside 0-15.
std::string MaintenanceOperationName(int operation);

// The files of the operations, inside the chosen folder.
inline constexpr const char* kStreetMergeLogFile = "unionestrade.txt";  // 2
inline constexpr const char* kPopulationListFile = "popolazione.txt";   // 10
inline constexpr const char* kTrafficListFile = "Rds.dtx";             // 11
inline constexpr const char* kBoroughTownsFile = "borotown.txt";       // 13

struct MaintenanceContext {
  CNetDB* db = nullptr;
  ElementNames* names = nullptr;
  MaintenanceServices* services = nullptr;
  std::string folder;  // ending with '/'
  QWidget* parent = nullptr;  // of the dialogs it asks with
  std::function<void()> close_panel;  // the go-to-segment tool closes the panel
};

// Runs one operation with its questions, progress and messages; returns
// the outcome for the panel's status text (empty: nothing was done).
std::string RunMaintenanceOperation(const MaintenanceContext& context, int operation);

}  // namespace tebin
