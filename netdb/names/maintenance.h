// Maintenance tools for the people who prepare road networks: text exports
// of the tables, segment counts per road level, the total road length,
// the population check of towns against their boroughs and the streets
// that spread over many grid cells.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "netdb/db/net_db.h"

namespace tebin {

class ElementNames;
class Env;
class ProgressSink;

// Writes a tool's log or list whole, or not at all, where the user chose;
// false when it could not be written. A tool that changes the network
// calls it before it keeps its changes: a log that cannot be written
// leaves the network as it was.
using ToolLogWriter = std::function<bool(const std::string& text)>;

// Writes "nodes.txt", "segments.txt", "segpoint.txt", "streets.txt",
// "boroughs.txt" and "towns.txt" into `folder` (ending with '/'), one line
// per existing record. Each file is replaced whole or not at all. Returns
// the number of files written; `error` gets the message of the first
// failure ("Errore nella creazione del file %s!", or the read error of a
// network file that could not be read, when the export stops before the
// file that needed it).
int ExportNetworkText(CNetDB& db, ElementNames& names, const std::string& folder, Env* env, ProgressSink& progress,
                      std::string* error);

// Smallest and largest id and number of the segments of one road level.
struct LevelCount {
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t count = 0;
};
std::array<LevelCount, 14> CountSegmentsByLevel(CNetDB& db, ProgressSink& progress);
// "Livello %3d: da %7lu a %7lu. Totale %lu\n" per level, the level times 10.
std::string FormatLevelCounts(const std::array<LevelCount, 14>& counts);

// Sum of the stored segment lengths (metres).
uint64_t TotalSegmentLength(CNetDB& db, ProgressSink& progress);
// The sum in kilometres (truncated) becomes the header's total length, saved
// with the header; returns the sum in metres.
uint64_t StoreTotalLength(CNetDB& db, ProgressSink& progress);

// Towns whose population is below the sum of their boroughs' get a report
// entry; every other town gets its core population set to its population
// less that sum (the whole population for a town without boroughs). The
// report goes to `write` (may be empty) before any town changes. Returns
// the number of towns changed, or kPopulationReportNotWritten or
// kPopulationTownNotWritten, the towns then as they were.
inline constexpr int kPopulationTownNotWritten = -1;
inline constexpr int kPopulationReportNotWritten = -2;
int CheckTownPopulations(CNetDB& db, std::string* report, ProgressSink& progress, const ToolLogWriter& write = {});

// Streets whose rectangle covers more than `max_cells` grid cells, with
// "name,road type" texts.
std::vector<std::pair<uint32_t, std::string>> FindWideStreets(CNetDB& db, ElementNames& names, size_t max_cells = 9);

// The points of a town's border chain in order; a loop or a missing point
// ends it.
std::vector<GeoPoint> TownBorderPoints(CNetDB& db, uint32_t town);

// Levels of the rectangle and centre recomputation, bit (1 << level):
// 0 streets, 1 boroughs .. 6 nations.
// The chosen rectangles are emptied, then widened by every segment (its
// two nodes and shape points) for its street and each zone of its chain,
// and by each town's border points; the chosen zones (levels 1-6) then
// get the middle of their rectangle as their position. Records without
// any segment keep an empty rectangle and their position. Returns 0, or
// the first write's result code.
int RecomputeRectsAndCentres(CNetDB& db, uint8_t rect_levels, uint8_t centre_levels, ProgressSink& progress);

// Runs `search` and gives "%lu millisecondi" with the time it took.
std::string TimeRouteSearch(const std::function<void()>& search);

// A traffic situation to place on the network.
struct TrafficSituationPlace {
  bool has_position = false;
  int32_t longitude = 0;
  int32_t latitude = 0;
  uint8_t kind = 0;  // the situation's byte written with it
  std::string name;
};
// The node the list gives a situation without a position.
inline constexpr uint32_t kTrafficNodeWithoutPlace = 1;
// The nearest node of each situation with a position (node 1 for one
// without) and the "Rds.dtx" text, one "%lu;%d;%ld;%ld;%s\n" line per
// situation (node, kind, latitude, longitude, name). False, with nothing
// filled, when some situation finds no node ("Ohi Ohi").
bool LocateTrafficSituations(CNetDB& db, const std::vector<TrafficSituationPlace>& situations,
                             std::vector<uint32_t>* nodes, std::string* text);

}  // namespace tebin
