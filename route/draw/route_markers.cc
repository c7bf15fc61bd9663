/*
 * Turns the stops of a path into a list of markers, either from the stops being set or from the
 * working stops of a calculated route; the route type decides which stops get a marker and of
 * which type. The trip text comes from a string-table template whose conversions are filled in
 * order, so the texts passed must follow the template's order. Positions are read from the network
 * database. The functions keep no state between calls.
 */
#include "route/draw/route_markers.h"

#include <cstdio>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "foundation/util/text_utils.h"

namespace tebin {

std::vector<StopMarker> PlanStopMarkers(const CPath& path) {
  std::vector<StopMarker> markers;
  const std::vector<RouteStop>& stops = path.stops();
  if (stops.empty()) return markers;
  const auto add = [&](size_t i, uint8_t type) {
    // The index is the stop's own place in the list, so its number does not depend on which other
    // stops get a marker. Places past the end are skipped.
    if (i < stops.size()) markers.push_back({static_cast<uint16_t>(i), type, stops[i]});
  };
  // Stop 0 is the start (or the end of a many-to-one route); the end of a
  // point-to-point route is the last record once set.
  const size_t last = stops.size() - 1;
  switch (path.routeType()) {
    case ROUTE_POINT_TO_POINT: {
      if (path.hasStart()) add(0, kMarkerStart);
      // With start and end set, four stops give start 0, vias 1 and 2, and end 3; without the end,
      // 1 to 3 are all vias.
      const size_t via_end = path.hasEnd() ? last : stops.size();
      for (size_t i = 1; i < via_end; ++i) add(i, kMarkerVia);
      if (path.hasEnd() && last > 0) add(last, kMarkerEnd);
      break;
    }
    case ROUTE_CIRCUIT:
      add(0, kMarkerStart);
      for (size_t i = 1; i < stops.size(); ++i) add(i, kMarkerVia);
      break;
    case ROUTE_ONE_TO_MANY:
      add(0, kMarkerStart);
      for (size_t i = 1; i < stops.size(); ++i) add(i, kMarkerEnd);
      break;
    case ROUTE_MANY_TO_ONE:
      if (path.hasEnd()) add(0, kMarkerEnd);
      for (size_t i = 1; i < stops.size(); ++i) add(i, kMarkerStart);
      break;
    case ROUTE_REACHABILITY:
      add(0, kMarkerStart);
      break;
    default:
      break;
  }
  return markers;
}

std::vector<StopMarker> PlanRouteMarkers(const CPath& path) {
  std::vector<StopMarker> markers;
  const std::vector<RouteStop>& work = path.workStops();
  const uint16_t first = path.GetFirstStopIndex();
  if (first >= work.size()) return markers;
  const auto add = [&](size_t stop, uint16_t number, uint8_t type) {
    if (stop < work.size()) markers.push_back({number, type, work[stop]});
  };
  switch (path.computedType()) {
    case ROUTE_POINT_TO_POINT: {
      const uint16_t last = path.GetLastStopIndex();
      add(first, 0, kMarkerStart);
      uint16_t number = 1;
      // Vias are numbered in list order, leaving out first and last: of four stops with first 2
      // and last 0, stop 1 gets 1, stop 3 gets 2 and the end gets 3.
      for (size_t i = 0; i < work.size(); ++i) {
        if (i != first && i != last) add(i, number++, kMarkerVia);
      }
      add(last, number, kMarkerEnd);
      break;
    }
    case ROUTE_CIRCUIT: {
      add(first, 0, kMarkerStart);
      // Intermediate markers follow the solved visiting order.
      const std::vector<uint16_t>& order = path.visitOrder();
      uint16_t number = 1;
      for (uint16_t stop : order) {
        if (stop != first) add(stop, number++, kMarkerVia);
      }
      break;
    }
    case ROUTE_ONE_TO_MANY:
    case ROUTE_MANY_TO_ONE:
      add(first, 0, kMarkerStart);
      add(path.GetLastStopIndex(), 1, kMarkerEnd);
      break;
    default:
      break;
  }
  return markers;
}

std::string FillConversions(const std::string& pattern, const std::vector<std::string>& texts) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Flags, width, precision and length letters up to the conversion letter.
    size_t j = i + 1;
    while (j < pattern.size() && std::string_view("0123456789.-+ #lhL").find(pattern[j]) != std::string_view::npos) ++j;
    // j now stands on the conversion letter, so in "%1.3f" everything from the percent sign to the
    // f gives way to one text.
    if (next < texts.size()) out += texts[next];
    ++next;
    i = j < pattern.size() ? j : pattern.size();
  }
  return out;
}

std::string FormatChronometer(uint32_t seconds, uint32_t metres) {
  const uint32_t hours = seconds / 3600;
  const uint32_t minutes = seconds % 3600 / 60;
  std::string text;
  // Short trips show seconds and metres: 125 s and 1500 m give "0", "02", "05" and "1.500". From
  // ten minutes on, the seconds are dropped and the distance is a whole number.
  if (hours == 0 && minutes < 10) {
    text =
        FillConversions(LoadResString(res::kStrChronoSeconds),
                        {StringPrintf("%d", static_cast<int>(hours)), StringPrintf("%02d", static_cast<int>(minutes)),
                         StringPrintf("%02d", static_cast<int>(seconds % 60)), StringPrintf("%1.3f", metres * 0.001)});
  } else {
    text = FillConversions(LoadResString(res::kStrChronoMinutes),
                           {StringPrintf("%d", static_cast<int>(hours)),
                            StringPrintf("%02d", static_cast<int>(minutes)), StringPrintf("%u", metres / 1000 + 1)});
  }
  if (hours == 0) {
    // The hours figure and its letter follow the colon and its blank.
    const size_t colon = text.find(':');
    // Without hours their figure is the single digit 0, so two characters cover it and its letter:
    // "T: 0h05" becomes "T: 05". The length check makes sure both characters exist.
    if (colon != std::string::npos && colon + 4 <= text.size()) text.erase(colon + 2, 2);
  }
  return text;
}


bool StopPosition(CNetDB& db, const RouteStop& stop, GeoPoint* out) {
  // An id that is 0 or not valid in the network does not fail the call but passes on to the next
  // source. *out is written only when true is returned.
  if (stop.nodeId != 0 && db.IsValidNodeId(stop.nodeId)) {
    *out = {db.nodes().GetLongitude(stop.nodeId), db.nodes().GetLatitude(stop.nodeId)};
    return true;
  }
  if (stop.pointId != 0 && db.IsValidSegPointId(stop.pointId)) {
    *out = {db.points().GetLongitude(stop.pointId), db.points().GetLatitude(stop.pointId)};
    return true;
  }
  if (!db.IsValidSegmentId(stop.segmentId)) return false;
  const uint32_t n1 = db.segments().GetNode1(stop.segmentId);
  *out = {db.nodes().GetLongitude(n1), db.nodes().GetLatitude(n1)};
  return true;
}

}  // namespace tebin
