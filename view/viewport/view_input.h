// The map view's input tables, kept apart from the window so that they can
// be checked without one: what a key does, and which cursor a state shows.
#pragma once

#include <cstdint>

namespace tebin {

// What WM_KEYDOWN does outside the map moving mode.
enum class KeyAction {
  kNone,
  kRefreshNodes,  // Enter while a node moving mode is on: redraw everything
  kPageUp,        // WM_VSCROLL page up
  kPageDown,
  kPageLeft,      // WM_HSCROLL page left
  kPageRight,
  kLineLeft,
  kLineRight,
  kLineUp,
  kLineDown,
  kShiftMapsWest,   // map repositioning mode: all maps -500 longitude units
  kShiftMapsEast,
  kShiftMapsNorth,  // -500 latitude units
  kShiftMapsSouth,
};

struct KeyState {
  bool node_moving = false;    // mode A or B
  bool repositioning = false;  // map repositioning mode
};

// `virtual_key`: a VK_* code.
KeyAction KeyActionFor(int virtual_key, const KeyState& state);

// The shift of a repositioning key, in GeoPoint units (0 for other actions).
struct MapShift {
  double lon = 0;
  double lat = 0;
};
MapShift MapShiftFor(KeyAction action);

// Standard cursors; other values are the program's cursor resources.
inline constexpr int kArrowCursor = 0;
inline constexpr int kCrossCursor = -1;
// The thematic layer sets its own cursor (tool modes 19 and 20).
inline constexpr int kToolOwnCursor = -2;

struct CursorState {
  bool inside_client = true;
  bool fleet_correction = false;
  bool zoom_area = false;
  bool region_selection = false;
  bool lens_or_field_glass = false;
  bool measurer = false;
  bool clicks_to_document = true;
  int tool_mode = 0;
};

// The first rule that matches wins.
int CursorFor(const CursorState& state);

}  // namespace tebin
