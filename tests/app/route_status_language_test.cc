// The status texts of a route search speak the interface's language: a
// circuit over the Liechtenstein sample shows the search of each leg, the
// final optimisation of the visiting order with its improvement and the
// storing of the result.
#include <string>
#include <vector>

#include "tebin/res/command_ids.h"
#include "tests/app/route_app_fixture.h"

namespace tebin {
namespace {

class RouteStatusLanguageTest : public testing::RouteAppFixture {};

TEST_F(RouteStatusLanguageTest, TheSearchsStatusTextsFollowTheLanguage) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  // A circuit's searches may all run beside the window's thread, which then
  // shows none of them: the search text is read off a point-to-point route.
  const struct {
    int language;
    std::vector<std::string> search;   // how the texts begin, in the order shown
    std::vector<std::string> circuit;
  } cases[] = {
      {res::kCmdEnglish,
       {"Calculating route no. "},
       {"Final optimisation", "Final optimisation: solution no. ", "Storing the result"}},
      {res::kCmdItalian,
       {"Calcolo del percorso n. "},
       {"Ottimizzazione finale", "Ottimizzazione finale: soluzione n. ", "Memorizzazione del risultato"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search.front());
    ASSERT_TRUE(app_->main_window()->SendCommand(c.language));
    const RouteStop vaduz = NodeStop(doc, testing::kVaduzNode);
    const RouteStop balzers = NodeStop(doc, testing::kBalzersNode);
    for (const auto& [type, starts] : {std::pair{ROUTE_POINT_TO_POINT, c.search}, std::pair{ROUTE_CIRCUIT, c.circuit}}) {
      if (type == ROUTE_CIRCUIT) {
        SetRoute(doc, type,
                 {vaduz, balzers, NodeStop(doc, testing::kRuggellNode), NodeStop(doc, testing::kSchaanNode)});
      } else {
        SetRoute(doc, type, {vaduz, balzers});
      }
      const size_t first = hooks_.status_texts().size();
      Find(doc);
      const std::vector<std::string> shown(hooks_.status_texts().begin() + static_cast<std::ptrdiff_t>(first),
                                           hooks_.status_texts().end());
      size_t next = 0;
      for (const std::string& text : shown)
        if (next < starts.size() && text.rfind(starts[next], 0) == 0) ++next;
      EXPECT_EQ(next, starts.size()) << "missing \"" << (next < starts.size() ? starts[next] : "") << "\"";
    }
  }
}

}  // namespace
}  // namespace tebin
