#include "view/viewport/view_input.h"

namespace tebin {

namespace {

// Virtual-key codes (the window layer's VK_* values).
constexpr int kReturn = 0x0D;
constexpr int kPrior = 0x21;
constexpr int kNext = 0x22;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;

constexpr double kShiftUnits = 500;

}  // namespace

KeyAction KeyActionFor(int virtual_key, const KeyState& state) {
  switch (virtual_key) {
    case kReturn: return state.node_moving ? KeyAction::kRefreshNodes : KeyAction::kNone;
    case kPrior: return KeyAction::kPageUp;
    case kNext: return KeyAction::kPageDown;
    case kEnd: return KeyAction::kPageRight;
    case kHome: return KeyAction::kPageLeft;
    case kLeft: return state.repositioning ? KeyAction::kShiftMapsWest : KeyAction::kLineLeft;
    case kUp: return state.repositioning ? KeyAction::kShiftMapsNorth : KeyAction::kLineUp;
    case kRight: return state.repositioning ? KeyAction::kShiftMapsEast : KeyAction::kLineRight;
    case kDown: return state.repositioning ? KeyAction::kShiftMapsSouth : KeyAction::kLineDown;
    default: return KeyAction::kNone;  // A, S, W and Z too
  }
}

MapShift MapShiftFor(KeyAction action) {
  switch (action) {
    case KeyAction::kShiftMapsWest: return {-kShiftUnits, 0};
    case KeyAction::kShiftMapsEast: return {kShiftUnits, 0};
    case KeyAction::kShiftMapsNorth: return {0, -kShiftUnits};
    case KeyAction::kShiftMapsSouth: return {0, kShiftUnits};
    default: return {};
  }
}

int CursorFor(const CursorState& s) {
  if (!s.inside_client) return kArrowCursor;
  if (s.fleet_correction) return kCrossCursor;
  if (s.zoom_area) return 150;
  if (s.region_selection) return kCrossCursor;
  if (s.lens_or_field_glass) return 147;
  if (s.measurer) return kCrossCursor;
  if (!s.clicks_to_document) return kArrowCursor;
  switch (s.tool_mode) {
    case 1: return 2040;
    case 2: return 2034;
    case 3: return 2114;
    case 4: return 2036;
    case 5: return 2109;
    case 6: return 2039;
    case 7:
    case 8: return 2061;
    case 9: return 2034;
    case 10: return 2114;
    case 11: return 2115;
    case 12: return 2117;
    case 13: return 2116;
    case 14: return 2111;
    case 15: return 2113;
    case 16: return 2110;
    case 17: return 2112;
    case 18:
    case 21: return 2053;
    case 19:
    case 20: return kToolOwnCursor;
    default: return kArrowCursor;
  }
}

}  // namespace tebin
