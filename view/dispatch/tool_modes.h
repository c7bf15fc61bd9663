// The document's current map tool: the 22 tool values, the commands that
// select them, and switching between them. Switching runs a fixed set of
// steps whose details differ by command (whether half-done gestures are
// dropped first, whether the command toggles, which tutorial hint follows);
// the table below holds those differences as data, so that each command is
// one row and ToolSwitcher one algorithm.
//
//   ToolSwitcher tools(&host);
//   tools.RunCommand(32792);        // Percorsi > Punto di partenza
//   tools.ResetTool();               // the view's zoom-area or measurer
//
// Plain C++: the document data object supplies what switching touches
// (the gestures, the view tools, the route, the thematic project) through
// ToolSwitchHost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tebin {

enum ToolMode : int32_t {
  TOOL_NONE = 0,
  TOOL_ADD_SEGMENT = 1,
  TOOL_DELETE_SEGMENT = 2,
  TOOL_MOVE_NODE = 3,
  TOOL_MODIFY_SEGMENT = 4,
  TOOL_READ_SEGMENT = 5,
  TOOL_SPLIT_SEGMENT = 6,
  TOOL_JOIN_NODES = 7,
  TOOL_ADD_HYPERLINK = 8,
  TOOL_DELETE_HYPERLINK = 9,
  TOOL_MOVE_HYPERLINK = 10,
  TOOL_ROUTE_START = 11,
  TOOL_ROUTE_VIA = 12,
  TOOL_ROUTE_END = 13,
  TOOL_ADD_ELEMENT = 14,
  TOOL_DELETE_ELEMENT = 15,
  TOOL_MOVE_ELEMENT = 16,
  TOOL_MODIFY_ELEMENT = 17,
  TOOL_READ_ELEMENT = 18,
  TOOL_ADD_POLYGON = 19,
  TOOL_SELECT_POLYGON = 20,
  TOOL_TRAFFIC_SELECT = 21,
};
constexpr int32_t kToolModeLimit = 22;  // values 0..21

constexpr bool IsElementTool(int32_t tool) { return tool >= TOOL_ADD_ELEMENT && tool <= TOOL_READ_ELEMENT; }

// The tool a map set opens with when its settings stored `stored`: the
// tools that edit the network, the hyperlinks or the thematic map (1-4,
// 6-10, 19, 20) and values outside 0..21 become 0.
int32_t ToolModeAfterOpen(int32_t stored);

// One tool command.
struct ToolCommand {
  int id;            // command id
  int32_t tool;      // the ToolMode it selects
  int hint;          // tutorial message when switched on, 0 for none
  bool cancels;      // drops half-done gestures first (CancelToolState)
  bool toggles;      // choosing it again turns the tool off
  bool clears_route;  // clears a calculated route, on and off alike
  int edit_state;    // thematic project's polygon edit state to set, 0 none
};

// Every tool command, ordered by tool.
std::span<const ToolCommand> ToolCommands();
// The row of a command id (or of a tool with FindToolCommandOfTool); null
// for ids that select no tool.
const ToolCommand* FindToolCommand(int id);
const ToolCommand* FindToolCommandOfTool(int32_t tool);

// What switching tools touches of the document.
class ToolSwitchHost {
 public:
  virtual ~ToolSwitchHost() = default;
  virtual int32_t tool_mode() const = 0;
  virtual void SetToolMode(int32_t tool) = 0;
  // Drops every half-done gesture (picked segments, the pending hyperlink
  // end, a drag, the segment window, a polygon edit).
  virtual void CancelToolState() = 0;
  // The current view leaves its measurer and the zoom-area mode.
  virtual void EndViewTools() = 0;
  // Clears the route when one is calculated (ClearRoute with 1).
  virtual void ClearCalculatedRoute() = 0;
  virtual bool tutorial_mode() const = 0;
  virtual void ShowTutorial(int message) = 0;
  // The thematic project's polygon edit state (1 add, 2 select).
  virtual void SetPolygonEditState(int state) = 0;
};

class ToolSwitcher {
 public:
  // `host` must outlive the switcher.
  explicit ToolSwitcher(ToolSwitchHost* host) : host_(host) {}

  // Runs the command of a tool; false for an id that selects no tool.
  bool RunCommand(int id);
  // Switches by the command's row.
  void Switch(const ToolCommand& command);

  // The named operations of the document's command table.
  void ToggleModifySegmentTool() { RunTool(TOOL_MODIFY_SEGMENT); }
  void ToggleReadSegmentTool() { RunTool(TOOL_READ_SEGMENT); }
  void ToggleAddHyperlinkTool() { RunTool(TOOL_ADD_HYPERLINK); }
  void ToggleDeleteHyperlinkTool() { RunTool(TOOL_DELETE_HYPERLINK); }
  void ToggleMoveHyperlinkTool() { RunTool(TOOL_MOVE_HYPERLINK); }
  void ToggleRouteStartTool() { RunTool(TOOL_ROUTE_START); }
  void ToggleRouteViaTool() { RunTool(TOOL_ROUTE_VIA); }
  void ToggleRouteEndTool() { RunTool(TOOL_ROUTE_END); }
  void ToggleAddElementTool() { RunTool(TOOL_ADD_ELEMENT); }
  void ToggleDeleteElementTool() { RunTool(TOOL_DELETE_ELEMENT); }
  void ToggleMoveElementTool() { RunTool(TOOL_MOVE_ELEMENT); }
  void ToggleModifyElementTool() { RunTool(TOOL_MODIFY_ELEMENT); }
  void ToggleReadElementTool() { RunTool(TOOL_READ_ELEMENT); }
  void ToggleTrafficSelectTool() { RunTool(TOOL_TRAFFIC_SELECT); }
  void SelectAddPolygonTool() { RunTool(TOOL_ADD_POLYGON); }
  void SelectPickPolygonTool() { RunTool(TOOL_SELECT_POLYGON); }

  // Cancels the pending gesture and sets tool 0 (the view's zoom-area and
  // measuring commands).
  void ResetTool();
  // Tool 0 when an element tool (14-18) is current, else nothing (the
  // catalog bar emptied, the last view closing).
  void CancelElementTool();

 private:
  void RunTool(int32_t tool);

  ToolSwitchHost* host_;
};

// Enable and check state of a command, for the document's update handlers.
struct CommandState {
  bool enabled = false;
  int check = 0;
  friend bool operator==(const CommandState&, const CommandState&) = default;
};

// Strumenti > Cataloghi: enabled with a catalog in the bar, checked while
// the bar is shown.
CommandState CatalogBarCommandState(size_t bar_catalogs, bool bar_shown);
// The element tools 14-18: enabled with a catalog in the bar, checked while
// the tool is current.
CommandState ElementToolCommandState(int32_t tool, int32_t current_tool, size_t bar_catalogs);
// Rete > Zona > Visualizza: enabled with a zone condition, checked while the
// zone display is on.
CommandState ShowZoneCommandState(size_t zone_conditions, bool zone_shown);

}  // namespace tebin
