// The command table of the map-set document, as data: each command id with
// its update rule (the letters of the table the menus were designed with)
// and, where the operation exists, its handler. A command whose operation is
// not built stays disabled.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace tebin {

class CKestrinDoc;
class CommandUi;

enum class UpdateRule : uint8_t {
  kAlways,             // no update handler
  kNetwork,            // N
  kStops,              // S
  kRoute,              // R: a computed route
  kTool,               // T n: N, check while ToolMode == n
  kRouteType,          // Y n: N, check while the route type is n
  kNetworkAndStops,    // N and S
  kNetworkAndElements, // N and E
  kNetworkAndZone,     // N and Z
  kCheckMultiple,      // N; check M
  kCheckElements,      // N: check E
  kCheckZone,          // N; check Z
  kCheckHyperlinks,    // N; check H
  kCheckViewOption,    // N; check V
  kNetworkOperation,   // N: a topic operation decides
  kNetworkCheckOperation,  // N: an operation decides the check; without it, check while ToolMode == n (n > 0)
  kOperation,          // an operation decides, network or not
  kGis,                // G
  kGisTool,            // G; check tool n
  kPolygonsAtLeast1,   // P > 0
  kPolygonsAtLeast2,   // P > 1
  kPolygonsExactly1,   // P = 1
  kGisModified,        // N and GIS modified
};

struct DocCommandRow {
  int id;
  UpdateRule rule;
  int arg;
};

// What the update rules read of a document.
struct DocCommandState {
  bool network_open = false;
  bool route_stops = false;
  bool route_computed = false;
  int tool_mode = 0;
  int route_type = 0;
  bool multi_select = false;
  int element_conditions = 0;
  int zone_conditions = 0;
  bool hyperlinks_shown = false;
  bool view_option = false;
  bool gis_open = false;
  int selected_polygons = 0;
  bool gis_modified = false;
};

// Every command of the document, in the table's order.
std::span<const DocCommandRow> DocCommandRows();
const DocCommandRow* FindDocCommandRow(int id);

// Applies a rule to a menu entry. Rules that an operation decides call
// `operation` when it is given (with the network open for kNetworkOperation)
// and otherwise fall back to plain N.
void ApplyUpdateRule(const DocCommandRow& row, const DocCommandState& state, CommandUi& ui,
                     const std::function<void(CommandUi&)>& operation = {});

// Binds the handlers that exist and their update rules on the document. A
// checked entry whose handler comes later (with the network) is bound
// disabled, its check the set's.
void RegisterDocCommands(CKestrinDoc* document);

}  // namespace tebin
