// Percorsi > Trova on the Liechtenstein sample with every speed-up level at
// 0, so that no search leaves the start: the question asked is the
// program's own text, and after the stops run out the route commands stay
// as they were (only Cancella clears the route's ready state).
#include "app/doc_route_topic.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tests/app/route_app_fixture.h"

namespace tebin {
namespace {

using testing::kBalzersNode;
using testing::kRuggellNode;
using testing::kSchaanNode;

class RouteSearchQuestionTest : public testing::RouteAppFixture {
 protected:
  bool Enabled(int command) { return app_->main_window()->QueryCommandState(command).enabled(); }
  std::string Text(uint32_t id) { return strings_.Get(id); }
};

TEST_F(RouteSearchQuestionTest, NoToEveryQuestionLeavesTrovaModificaAndSalvaEnabled) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  RouteSettings& settings = doc->data().route()->route_settings();
  settings.params.FastAlgorithm = 1;
  for (uint32_t& limit : settings.params.MaxDistancePerLevel) limit = 0;
  SetRoute(doc, ROUTE_POINT_TO_POINT,
           {NodeStop(doc, kRuggellNode), NodeStop(doc, kSchaanNode), NodeStop(doc, kBalzersNode)});
  Activate(doc);
  for (int command : {res::kCmdFindRoute, res::kCmdModifyRoute, res::kCmdSaveJourney})
    ASSERT_TRUE(Enabled(command)) << command;

  for (int i = 0; i < 4; ++i) hooks_.QueueAnswer(IDNO);
  const size_t before = hooks_.boxes().size();
  Command(doc, res::kCmdFindRoute);
  ASSERT_GE(hooks_.boxes().size(), before + 2);
  EXPECT_FALSE(doc->data().path().routeDone());
  for (size_t i = before; i + 1 < hooks_.boxes().size(); ++i)
    EXPECT_EQ(hooks_.boxes()[i].text, Text(res::kStrNoPathRetry)) << "question " << i - before + 1;
  EXPECT_EQ(hooks_.boxes().back().text, Text(res::kStrTooFewStopsLeft));

  for (int command : {res::kCmdFindRoute, res::kCmdModifyRoute, res::kCmdSaveJourney})
    EXPECT_TRUE(Enabled(command)) << command << " greyed before Cancella";
  Command(doc, res::kCmdClearRoute);
  for (int command : {res::kCmdFindRoute, res::kCmdModifyRoute, res::kCmdSaveJourney})
    EXPECT_FALSE(Enabled(command)) << command << " after Cancella";
}

}  // namespace
}  // namespace tebin
