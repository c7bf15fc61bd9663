#include "dispatch/tool_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tebin/res/command_ids.h"

namespace tebin {
namespace {

// Records what switching does to the document, in order.
class FakeSwitchHost : public ToolSwitchHost {
 public:
  int32_t tool_mode() const override { return tool; }
  void SetToolMode(int32_t t) override { tool = t; }
  void CancelToolState() override { calls.push_back("cancel"); }
  void EndViewTools() override { calls.push_back("end view tools"); }
  void ClearCalculatedRoute() override { calls.push_back("clear route"); }
  bool tutorial_mode() const override { return tutorial; }
  void ShowTutorial(int message) override { hints.push_back(message); }
  void SetPolygonEditState(int state) override { edit_state = state; }

  int32_t tool = TOOL_NONE;
  bool tutorial = true;
  int edit_state = 0;
  std::vector<std::string> calls;
  std::vector<int> hints;
};

class ToolSwitcherTest : public ::testing::Test {
 protected:
  FakeSwitchHost host;
  ToolSwitcher tools{&host};
};

TEST_F(ToolSwitcherTest, RouteStartTwiceTurnsTheToolOffWithoutASecondHint) {
  ASSERT_TRUE(tools.RunCommand(res::kCmdRouteStart));
  EXPECT_EQ(host.tool, TOOL_ROUTE_START);
  tools.ToggleRouteStartTool();
  EXPECT_EQ(host.tool, TOOL_NONE);
  EXPECT_EQ(host.hints, std::vector<int>{8});
  EXPECT_EQ(host.calls, (std::vector<std::string>{"cancel", "end view tools", "cancel", "end view tools"}));
}

TEST_F(ToolSwitcherTest, ModifySegmentClearsTheRouteSwitchingOnAndOff) {
  tools.ToggleModifySegmentTool();
  EXPECT_EQ(host.tool, TOOL_MODIFY_SEGMENT);
  tools.ToggleModifySegmentTool();
  EXPECT_EQ(host.tool, TOOL_NONE);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "clear route"), 2);
  EXPECT_EQ(host.hints, std::vector<int>{13});
}

TEST_F(ToolSwitcherTest, PolygonToolsSelectWithoutToggling) {
  tools.SelectAddPolygonTool();
  EXPECT_EQ(host.tool, TOOL_ADD_POLYGON);
  EXPECT_EQ(host.edit_state, 1);
  host.calls.clear();
  host.hints.clear();
  tools.SelectAddPolygonTool();  // already current: nothing at all
  EXPECT_EQ(host.tool, TOOL_ADD_POLYGON);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.hints.empty());
  tools.SelectPickPolygonTool();  // no cancel step
  EXPECT_EQ(host.tool, TOOL_SELECT_POLYGON);
  EXPECT_EQ(host.edit_state, 2);
  EXPECT_EQ(host.calls, std::vector<std::string>{"end view tools"});
  EXPECT_EQ(host.hints, std::vector<int>{29});
}

TEST_F(ToolSwitcherTest, ElementToolsSwitchStraightAcrossWithoutCancelling) {
  host.tool = TOOL_MOVE_ELEMENT;
  tools.ToggleReadElementTool();
  EXPECT_EQ(host.tool, TOOL_READ_ELEMENT);
  EXPECT_EQ(host.calls, std::vector<std::string>{"end view tools"});
  EXPECT_EQ(host.hints, std::vector<int>{20});
}

TEST_F(ToolSwitcherTest, HintsOnlyInTutorialModeAndOnlyWhereTheToolHasOne) {
  host.tutorial = false;
  tools.ToggleRouteEndTool();
  EXPECT_TRUE(host.hints.empty());
  host.tutorial = true;
  for (int id : {32794, 32783, 33172}) {  // via, add hyperlink, traffic: no hint
    host.tool = TOOL_NONE;
    ASSERT_TRUE(tools.RunCommand(id));
  }
  EXPECT_TRUE(host.hints.empty());
}

TEST_F(ToolSwitcherTest, ResetAndCancelElementTool) {
  host.tool = TOOL_ROUTE_END;
  tools.CancelElementTool();
  EXPECT_EQ(host.tool, TOOL_ROUTE_END);
  tools.ResetTool();
  EXPECT_EQ(host.tool, TOOL_NONE);
  EXPECT_EQ(host.calls, std::vector<std::string>{"cancel"});
  for (int32_t t = TOOL_ADD_ELEMENT; t <= TOOL_READ_ELEMENT; ++t) {
    host.tool = t;
    tools.CancelElementTool();
    EXPECT_EQ(host.tool, TOOL_NONE) << t;
  }
}

TEST(ToolCommandTable, EachCommandSelectsItsToolWithItsStepsAndHint) {
  struct Row {
    int id;
    int32_t tool;
    int hint;
    bool cancels;
  };
  const Row rows[] = {{32788, 4, 13, true},  {32871, 5, 12, true},  {32783, 8, 0, false}, {32789, 9, 0, false},
                      {32791, 10, 0, false}, {32792, 11, 8, true},  {32794, 12, 0, true}, {32793, 13, 9, true},
                      {32862, 14, 22, false}, {32863, 15, 24, false}, {32864, 16, 23, false},
                      {32866, 17, 21, false}, {32915, 18, 20, false}, {33167, 19, 28, true},
                      {33168, 20, 29, false}, {33172, 21, 0, false}};
  for (const Row& r : rows) {
    const ToolCommand* c = FindToolCommand(r.id);
    ASSERT_NE(c, nullptr) << r.id;
    EXPECT_EQ(c->tool, r.tool) << r.id;
    EXPECT_EQ(c->hint, r.hint) << r.id;
    EXPECT_EQ(c->cancels, r.cancels) << r.id;
    EXPECT_EQ(FindToolCommandOfTool(r.tool), c);
  }
  // The commands of the network-editing tools select nothing.
  for (int id : {32785, 32786, 32787, 32885, 32930}) EXPECT_EQ(FindToolCommand(id), nullptr) << id;
}

TEST(ToolModeAfterOpen, OnlyTheReadingRouteElementAndTrafficToolsSurviveAReopen) {
  for (int32_t t = -1; t <= kToolModeLimit; ++t) {
    const bool kept = t == 0 || t == 5 || (t >= 11 && t <= 18) || t == 21;
    EXPECT_EQ(ToolModeAfterOpen(t), kept ? t : 0) << t;
  }
}

TEST(ToolCommandStates, FollowTheCatalogBarAndTheZoneSelection) {
  EXPECT_EQ(CatalogBarCommandState(0, true), (CommandState{false, 1}));
  EXPECT_EQ(CatalogBarCommandState(2, false), (CommandState{true, 0}));
  EXPECT_EQ(ElementToolCommandState(TOOL_MOVE_ELEMENT, TOOL_MOVE_ELEMENT, 1), (CommandState{true, 1}));
  EXPECT_EQ(ElementToolCommandState(TOOL_MOVE_ELEMENT, TOOL_READ_ELEMENT, 0), (CommandState{false, 0}));
  EXPECT_EQ(ShowZoneCommandState(0, false), (CommandState{false, 0}));
  EXPECT_EQ(ShowZoneCommandState(3, true), (CommandState{true, 1}));
}

}  // namespace
}  // namespace tebin
