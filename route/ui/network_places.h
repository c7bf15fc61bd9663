// The names of an itinerary row's places read from its road network: the
// answers the document data object gives the itinerary table
// (ReportOwner::GetRowPlaces and GetCrossStreetName) for each network of
// the route.
#pragma once

#include <string>

#include "netdb/db/net_db.h"
#include "route/engine/route_step.h"
#include "netdb/naming/element_names.h"
#include "route/ui/report_owner.h"

namespace tebin {

// Street: the row's, or its segment's when 0. Zones: the row's zone, or the
// segment's up-zone when 0, resolved up to the nation; with neither, all
// zone names are empty. The locality is the segment's borough, else the
// resolved borough.
RowPlaces ResolveRowPlaces(CNetDB& db, ElementNames& names, const RouteStep& row);
// The street name of a segment; empty for segment 0 or one the network
// does not hold.
std::string SegmentStreetName(CNetDB& db, ElementNames& names, uint32_t segment);

}  // namespace tebin
