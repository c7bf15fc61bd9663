// Maintenance tools that change the network. Each runs its graph changes
// under one EditJournal, so a tool that fails on the way leaves the nodes,
// segments and shape points exactly as they were; files go to a folder the
// caller chooses and ids come from the caller.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/names/maintenance.h"
#include "foundation/geo/geo_point.h"

namespace tebin {

class ElementNames;
class Env;
class ProgressSink;

// Deletes every segment below road level `level` with its shape points
// (nodes left without segments go too) and takes their borough away from
// the zones of the remaining segments; then, from each node, while the node
// has exactly one segment, of exactly `level`, without street and zone,
// deletes that segment and goes on from its other end. `deleted` (may be
// null) gets the number of segments deleted. 0 or the failing step's code,
// the network then unchanged.
int DeleteLowLevelSegments(CNetDB& db, int level, ProgressSink& progress, uint32_t* deleted);

// Streets merged into another: the segments and nodes of `from` now name
// `to`; `log` holds "da  name,type  a  name,type" lines.
struct StreetMergeReport {
  std::vector<std::pair<uint32_t, uint32_t>> merged;  // (from, to)
  std::vector<uint32_t> kept_in_use;  // merged streets not deleted: still used
  std::string log;
};
// Streets whose name is another street's name followed by a connector
// (" di", " del", " dei", " delle", " dell'", " della", " degli"), or
// equal to it, with the same road type, are merged into it; then a
// "Piazza" street (type 5) into the "Piazzale" street (type 6) of the same
// name. The re-pointing is all or nothing (0 or the failing code, the
// graph then unchanged); the log goes to `write` (may be empty) before the
// re-pointing is kept, and a log not written (DBERR_WRITE) undoes it. The
// merged streets are deleted afterwards, each only when nothing uses it any
// more.
int MergeConnectorStreets(CNetDB& db, ElementNames& names, ProgressSink& progress, StreetMergeReport* report,
                          const ToolLogWriter& write = {});

// Writes `text` as `file_name` into `folder` (ending with '/'), replacing
// it whole or not at all; `error` gets "Errore nella creazione del file %s!".
bool WriteToolLog(const std::string& folder, const std::string& file_name, const std::string& text, Env* env,
                  std::string* error);

class StreetNameNormaliser;

// Rewrites every street's name and road type as `normaliser` says. All or
// nothing: a refused write puts back the streets already rewritten and
// returns its code (`failed_street`, may be null, gets the street).
// `changed` (may be null) gets the number of streets rewritten.
int NormaliseStreetNames(CNetDB& db, const StreetNameNormaliser& normaliser, ProgressSink& progress, uint32_t* changed,
                         uint32_t* failed_street = nullptr);

// Where a level-12 road crosses lower roads at one node, the lower roads
// move to a new node at the same place: they still meet among themselves
// but no longer on the level-12 road. Returns 0 or the failing code (the
// graph then unchanged); `treated` (may be null) gets the nodes split.
int RemovePlanarNodes(CNetDB& db, ProgressSink& progress, uint32_t* treated);

// Boroughs whose position lies outside their town's border move to the
// first other town (id order) near them whose border holds them, unless
// that town already has a borough of the name. `report` gets a line per
// borough looked at ("%s passa a %s", "%s passerebbe a %s ma esiste già",
// "%s non trovata"). The report goes to `write` (may be empty) before the
// moves are kept. All or nothing: 0, the failing write's code, or
// DBERR_WRITE when the report was not written.
int MoveBoroughsToBorderTowns(CNetDB& db, ElementNames& names, ProgressSink& progress, std::string* report,
                              const ToolLogWriter& write = {});

// The first border point of a town; DBERR codes.
int SetTownFirstBorderPoint(CNetDB& db, uint32_t town, uint32_t point);

// The fixed first border points of two towns the network's makers mended
// by hand. Each town gets its point only when both the town and the border
// point exist; `result` says which was missing (DBERR_BAD_UPZONE: the
// town, DBERR_BAD_POINT_ID: the point) or how the write went.
struct FixedBorderPoint {
  uint32_t town = 0;
  uint32_t point = 0;
  int result = 0;
};
inline constexpr FixedBorderPoint kFixedBorderPoints[] = {{677, 267913}, {55, 517210}};
std::vector<FixedBorderPoint> SetFixedBorderPoints(
    CNetDB& db,
    std::vector<FixedBorderPoint> points = {std::begin(kFixedBorderPoints), std::end(kFixedBorderPoints)});

// The middle of a segment's end nodes (the go-to-segment tool).
bool SegmentMidpoint(CNetDB& db, uint32_t segment, GeoPoint* out);

}  // namespace tebin
