// Journeys through the route commands: saved from the route's stops,
// opened again into the route, deleted; the list dialog driven as the user
// would.
#include <gtest/gtest.h>

#include <QListWidget>

#include "tests/route/commands_host.h"
#include "route/engine/journey_archive.h"
#include "tests/route/liechtenstein_net.h"
#include "tests/support/dialog_test.h"
#include "tebin/core/env.h"
#include "tebin/res/control_ids.h"

namespace tebin::testing {
namespace {

class JourneyCommandsTest : public RouteCommandsFixture {
 protected:
  // The list dialog: types `name` (save) or selects `row`, then Conferma.
  void Answer(const std::string& name, int row = 0) {
    host_->script = [this, name, row](Dialog& d) {
      return RunModal(d, [this, &d, name, row] {
        if (!name.empty()) d.SetItemText(res::kCtlJourneyListFolder, name);
        if (auto* list = d.ItemAs<QListWidget>(res::kCtlJourneyListList); list && list->count() > row) list->setCurrentRow(row);
        Click(d, IDOK);
        if (d.isVisible()) Click(d, IDCANCEL);
      });
    };
  }
  std::vector<Journey> Archive() {
    std::vector<Journey> journeys;
    ReadJourneys(dir_.path(), &journeys);
    return journeys;
  }
};

TEST_F(JourneyCommandsTest, SavedJourneyOpensWithTheSameStops) {
  SetStops({527, 1269, 2333});
  const std::vector<RouteStop> saved = host_->path().stops();
  Answer("Attraverso il paese");
  commands_->SaveJourney();
  EXPECT_EQ(host_->path().routeName(), "Attraverso il paese");
  ASSERT_EQ(Archive().size(), 1u);

  commands_->ClearRoute(true);
  ASSERT_TRUE(host_->path().stops().empty());
  Answer("", 0);
  commands_->OpenJourney();
  EXPECT_EQ(host_->path().routeName(), "Attraverso il paese");
  EXPECT_EQ(host_->path().stops(), saved);
  EXPECT_TRUE(commands_->state().routeReady);
  EXPECT_TRUE(hooks_.boxes().empty());
}

TEST_F(JourneyCommandsTest, AnotherJourneysNameIsRefusedAndTheOwnNameReplaces) {
  SetStops({527, 2333});
  Answer("Primo");
  commands_->SaveJourney();
  SetStops({1269, 26});
  host_->path().SetRouteName("Secondo");
  Answer("Secondo");
  commands_->SaveJourney();
  ASSERT_EQ(Archive().size(), 2u);

  // "Primo" belongs to the other journey: refused, the dialog stays.
  Answer("Primo");
  commands_->SaveJourney();
  EXPECT_EQ(BoxesWith(strings_.Get(64844)), 1);
  EXPECT_EQ(Archive().size(), 2u);

  // Its own name replaces it and moves it to the end.
  host_->path().SetRouteName("Primo");
  Answer("Primo");
  commands_->SaveJourney();
  const auto journeys = Archive();
  ASSERT_EQ(journeys.size(), 2u);
  EXPECT_EQ(journeys[0].Name(), "Secondo");
  EXPECT_EQ(journeys[1].Name(), "Primo");
  EXPECT_EQ(journeys[1].stops[0].nodeId, 1269u);
}

TEST_F(JourneyCommandsTest, DeletingTheLastJourneyRemovesTheArchive) {
  SetStops({527, 2333});
  Answer("Unico");
  commands_->SaveJourney();
  ASSERT_EQ(Archive().size(), 1u);
  hooks_.QueueAnswer(IDOK);
  Answer("", 0);
  commands_->DeleteJourneys();
  EXPECT_EQ(hooks_.boxes().back().text, strings_.Get(64843));
  EXPECT_FALSE(Env::Default()->FileExists(dir_.path() + "path.dat"));
  // Opening now says there is nothing stored.
  commands_->OpenJourney();
  EXPECT_EQ(hooks_.boxes().back().text, JourneyReadMessage(kJourneysMissing));
}

TEST_F(JourneyCommandsTest, FewerThanTwoStopsAreNotSaved) {
  SetStops({527});
  commands_->SaveJourney();
  EXPECT_EQ(host_->dialogs, 0);
  EXPECT_EQ(hooks_.boxes().back().text, strings_.Get(64811));
}

}  // namespace
}  // namespace tebin::testing
