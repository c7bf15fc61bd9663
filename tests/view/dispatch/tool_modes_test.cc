#include "view/dispatch/tool_modes.h"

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
  for (int id : {res::kCmdRouteVia, res::kCmdHyperLinkAdd, res::kCmdTrafficSelect}) {  // via, add hyperlink, traffic: no hint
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
  const Row rows[] = {{res::kCmdNetworkModifySegment, 4, 13, true},  {res::kCmdNetworkReadSegment, 5, 12, true},  {res::kCmdHyperLinkAdd, 8, 0, false}, {res::kCmdHyperLinkDelete, 9, 0, false},
                      {res::kCmdHyperLinkMove, 10, 0, false}, {res::kCmdRouteStart, 11, 8, true},  {res::kCmdRouteVia, 12, 0, true}, {res::kCmdRouteEnd, 13, 9, true},
                      {res::kCmdCatalogAddElement, 14, 22, false}, {res::kCmdCatalogDeleteElement, 15, 24, false}, {res::kCmdCatalogMoveElement, 16, 23, false},
                      {res::kCmdCatalogModifyElement, 17, 21, false}, {res::kCmdReadElement, 18, 20, false}, {res::kCmdPolygonAddPolygon, 19, 28, true},
                      {res::kCmdPolygonSelectPolygon, 20, 29, false}, {res::kCmdTrafficSelect, 21, 0, false}};
  for (const Row& r : rows) {
    const ToolCommand* c = FindToolCommand(r.id);
    ASSERT_NE(c, nullptr) << r.id;
    EXPECT_EQ(c->tool, r.tool) << r.id;
    EXPECT_EQ(c->hint, r.hint) << r.id;
    EXPECT_EQ(c->cancels, r.cancels) << r.id;
    EXPECT_EQ(FindToolCommandOfTool(r.tool), c);
  }
  // The commands of the network-editing tools select nothing.
  for (int id : {res::kCmdNetworkAddSegment, res::kCmdNetworkDeleteSegment, res::kCmdNetworkMoveNode, res::kCmdNetworkSplitSegment, res::kCmdNetworkJoinNodes}) EXPECT_EQ(FindToolCommand(id), nullptr) << id;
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
