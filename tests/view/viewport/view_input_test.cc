// The key table and the cursor rules of the map view.
#include "view/viewport/view_input.h"

#include <gtest/gtest.h>

namespace tebin {
namespace {

TEST(ViewKeys, TableByMode) {
  struct Case {
    int key;
    KeyState state;
    KeyAction action;
  } cases[] = {
      {0x21, {}, KeyAction::kPageUp},
      {0x22, {}, KeyAction::kPageDown},
      {0x23, {}, KeyAction::kPageRight},
      {0x24, {}, KeyAction::kPageLeft},
      {0x25, {}, KeyAction::kLineLeft},
      {0x26, {}, KeyAction::kLineUp},
      {0x27, {}, KeyAction::kLineRight},
      {0x28, {}, KeyAction::kLineDown},
      {0x25, {false, true}, KeyAction::kShiftMapsWest},
      {0x26, {false, true}, KeyAction::kShiftMapsNorth},
      {0x27, {false, true}, KeyAction::kShiftMapsEast},
      {0x28, {false, true}, KeyAction::kShiftMapsSouth},
      {0x0D, {}, KeyAction::kNone},
      {0x0D, {true, false}, KeyAction::kRefreshNodes},
      {'A', {}, KeyAction::kNone},
      {'S', {true, true}, KeyAction::kNone},
      {'W', {}, KeyAction::kNone},
      {'Z', {}, KeyAction::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyActionFor(c.key, c.state), c.action) << c.key;
  EXPECT_EQ(MapShiftFor(KeyAction::kShiftMapsWest).lon, -500);
  EXPECT_EQ(MapShiftFor(KeyAction::kShiftMapsSouth).lat, 500);
  EXPECT_EQ(MapShiftFor(KeyAction::kLineLeft).lon, 0);
}

TEST(ViewCursor, FirstMatchingRuleWins) {
  CursorState s;
  s.tool_mode = 4;
  EXPECT_EQ(CursorFor(s), 2036);
  s.tool_mode = 19;
  EXPECT_EQ(CursorFor(s), kToolOwnCursor);
  s.tool_mode = 0;
  EXPECT_EQ(CursorFor(s), kArrowCursor);
  s.tool_mode = 8;
  s.clicks_to_document = false;
  EXPECT_EQ(CursorFor(s), kArrowCursor);
  s.measurer = true;
  EXPECT_EQ(CursorFor(s), kCrossCursor);
  s.lens_or_field_glass = true;
  EXPECT_EQ(CursorFor(s), 147);
  s.zoom_area = true;
  EXPECT_EQ(CursorFor(s), 150);
  s.fleet_correction = true;
  EXPECT_EQ(CursorFor(s), kCrossCursor);
  s.inside_client = false;
  EXPECT_EQ(CursorFor(s), kArrowCursor);
}

}  // namespace
}  // namespace tebin
