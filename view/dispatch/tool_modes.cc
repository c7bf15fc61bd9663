#include "view/dispatch/tool_modes.h"

#include <algorithm>
#include <array>
#include "tebin/res/command_ids.h"

namespace tebin {
namespace {

// id, tool, hint, cancels, toggles, clears route, polygon edit state.
constexpr std::array kCommands = {
    ToolCommand{res::kCmdNetworkModifySegment, TOOL_MODIFY_SEGMENT, 13, true, true, true, 0},     // Rete > Modifica segmento
    ToolCommand{res::kCmdNetworkReadSegment, TOOL_READ_SEGMENT, 12, true, true, false, 0},      // Rete > Leggi segmento
    ToolCommand{res::kCmdHyperLinkAdd, TOOL_ADD_HYPERLINK, 0, false, true, false, 0},     // Hyper Link > Aggiungi
    ToolCommand{res::kCmdHyperLinkDelete, TOOL_DELETE_HYPERLINK, 0, false, true, false, 0},  // Hyper Link > Elimina
    ToolCommand{res::kCmdHyperLinkMove, TOOL_MOVE_HYPERLINK, 0, false, true, false, 0},    // Hyper Link > Sposta
    ToolCommand{res::kCmdRouteStart, TOOL_ROUTE_START, 8, true, true, false, 0},        // Percorsi > Punto di partenza
    ToolCommand{res::kCmdRouteVia, TOOL_ROUTE_VIA, 0, true, true, false, 0},          // Percorsi > Punto intermedio
    ToolCommand{res::kCmdRouteEnd, TOOL_ROUTE_END, 9, true, true, false, 0},          // Percorsi > Punto di arrivo
    ToolCommand{res::kCmdCatalogAddElement, TOOL_ADD_ELEMENT, 22, false, true, false, 0},      // Cataloghi > Aggiungi elemento
    ToolCommand{res::kCmdCatalogDeleteElement, TOOL_DELETE_ELEMENT, 24, false, true, false, 0},   // Cataloghi > Cancella elemento
    ToolCommand{res::kCmdCatalogMoveElement, TOOL_MOVE_ELEMENT, 23, false, true, false, 0},     // Cataloghi > Sposta elemento
    ToolCommand{res::kCmdCatalogModifyElement, TOOL_MODIFY_ELEMENT, 21, false, true, false, 0},   // Cataloghi > Modifica elemento
    ToolCommand{res::kCmdReadElement, TOOL_READ_ELEMENT, 20, false, true, false, 0},     // Cataloghi > Leggi elemento
    ToolCommand{res::kCmdPolygonAddPolygon, TOOL_ADD_POLYGON, 28, true, false, false, 1},      // Geo > Aggiungi poligono
    ToolCommand{res::kCmdPolygonSelectPolygon, TOOL_SELECT_POLYGON, 29, false, false, false, 2},  // Geo > Seleziona poligono
    ToolCommand{res::kCmdTrafficSelect, TOOL_TRAFFIC_SELECT, 0, false, true, false, 0},    // Traffico > Seleziona
};

}  // namespace

int32_t ToolModeAfterOpen(int32_t stored) {
  switch (stored) {
    case TOOL_NONE:
    case TOOL_READ_SEGMENT:
    case TOOL_ROUTE_START:
    case TOOL_ROUTE_VIA:
    case TOOL_ROUTE_END:
    case TOOL_ADD_ELEMENT:
    case TOOL_DELETE_ELEMENT:
    case TOOL_MOVE_ELEMENT:
    case TOOL_MODIFY_ELEMENT:
    case TOOL_READ_ELEMENT:
    case TOOL_TRAFFIC_SELECT:
      return stored;
    default:
      return TOOL_NONE;
  }
}

std::span<const ToolCommand> ToolCommands() { return kCommands; }

const ToolCommand* FindToolCommand(int id) {
  const auto it = std::find_if(kCommands.begin(), kCommands.end(), [id](const ToolCommand& c) { return c.id == id; });
  return it == kCommands.end() ? nullptr : &*it;
}

const ToolCommand* FindToolCommandOfTool(int32_t tool) {
  const auto it =
      std::find_if(kCommands.begin(), kCommands.end(), [tool](const ToolCommand& c) { return c.tool == tool; });
  return it == kCommands.end() ? nullptr : &*it;
}

bool ToolSwitcher::RunCommand(int id) {
  const ToolCommand* command = FindToolCommand(id);
  if (command == nullptr) return false;
  Switch(*command);
  return true;
}

void ToolSwitcher::RunTool(int32_t tool) {
  if (const ToolCommand* command = FindToolCommandOfTool(tool)) Switch(*command);
}

void ToolSwitcher::Switch(const ToolCommand& command) {
  // The polygon tools select, they never toggle: choosing the current one
  // again does nothing at all.
  if (!command.toggles && host_->tool_mode() == command.tool) return;
  if (command.cancels) host_->CancelToolState();
  host_->EndViewTools();
  const bool on = !command.toggles || host_->tool_mode() != command.tool;
  host_->SetToolMode(on ? command.tool : TOOL_NONE);
  if (command.edit_state != 0) host_->SetPolygonEditState(command.edit_state);
  if (command.clears_route) host_->ClearCalculatedRoute();
  if (on && command.hint != 0 && host_->tutorial_mode()) host_->ShowTutorial(command.hint);
}

void ToolSwitcher::ResetTool() {
  host_->CancelToolState();
  host_->SetToolMode(TOOL_NONE);
}

void ToolSwitcher::CancelElementTool() {
  if (IsElementTool(host_->tool_mode())) host_->SetToolMode(TOOL_NONE);
}

CommandState CatalogBarCommandState(size_t bar_catalogs, bool bar_shown) {
  return {bar_catalogs > 0, bar_shown ? 1 : 0};
}

CommandState ElementToolCommandState(int32_t tool, int32_t current_tool, size_t bar_catalogs) {
  return {bar_catalogs > 0, current_tool == tool ? 1 : 0};
}

CommandState ShowZoneCommandState(size_t zone_conditions, bool zone_shown) {
  return {zone_conditions > 0, zone_shown ? 1 : 0};
}

}  // namespace tebin
