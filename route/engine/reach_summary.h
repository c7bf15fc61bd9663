// The reachability summary: band by band, the towns and localities a
// reachability calculation reached, with their inhabitants and their road
// distance from the start, then partial and running totals. Localities are
// known through the segments that carry them; their mean positions are kept
// per network in the cache "allboro.dat" of the network folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "route/engine/route_params.h"

namespace tebin {

class CNetDB;
class CPath;
class Env;

// One row of the summary window, 140 bytes where it is stored.
struct ReachSummaryRow {
  static constexpr size_t kSize = 140;  // 1 + 1 + 50 + 50 + 30 + 4 + 4
  uint8_t band = 0;  // 1..5
  uint8_t kind = 0;  // 0 town or locality, 1 partial total, 2 running total
  std::string first;   // at most 49 characters
  std::string second;  // at most 49
  std::string third;   // at most 29
  uint32_t inhabitants = 0;
  uint32_t distance = 0;  // hundreds of metres

  void EncodeTo(std::string* dst) const;
  friend bool operator==(const ReachSummaryRow&, const ReachSummaryRow&) = default;
};

// A locality of a town with its mean position; also its record in
// "allboro.dat".
struct LocalityEntry {
  static constexpr size_t kSize = 22;  // 4 + 4 + 4 + 4 + 4 + 1 + 1
  uint32_t locality = 0;
  int32_t lon = 0;
  int32_t lat = 0;
  uint32_t nearestNode = 0;
  uint32_t nearestDistance = 0xFFFFFFFF;
  uint8_t band = 0;  // 0 none, else band + 1
  uint8_t segmentCount = 0;
  friend bool operator==(const LocalityEntry&, const LocalityEntry&) = default;
};

inline constexpr char kLocalityCacheFile[] = "allboro.dat";

// The locality lists of towns 1..town count, indexed by town id (entry 0
// unused).
using LocalityLists = std::vector<std::vector<LocalityEntry>>;

// Builds the lists from the segments of the network.
bool BuildLocalityLists(CNetDB& db, LocalityLists* lists);
// Writes the lists to folder/"allboro.dat" (replacing it). False on failure.
bool WriteLocalityCache(const std::string& path, const LocalityLists& lists, Env* env = nullptr);
// Reads folder/"allboro.dat" for `towns` towns. False, with `lists`
// emptied, when the file is missing, short, or names a locality the network
// does not hold in that town (a cache left from other content).
bool ReadLocalityCache(const std::string& path, CNetDB& db, uint32_t towns, LocalityLists* lists,
                       Env* env = nullptr);

// Fills `rows` from the last reachability calculation of `path` on its own
// network. `limits` are the route settings' ZoneLimit. Result 0, or the
// network's no-memory code (8) when the working arrays cannot be had.
int BuildReachSummary(CPath& path, const std::array<std::array<uint32_t, 2>, kReachBands>& limits,
                      std::vector<ReachSummaryRow>* rows, Env* env = nullptr);

}  // namespace tebin
