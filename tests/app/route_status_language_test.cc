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
  const struct {
    int language;
    std::vector<std::string> starts;  // how the texts begin, in the order shown
  } cases[] = {
      {res::kCmdEnglish,
       {"Calculating route no. ", "Final optimisation", "Final optimisation: solution no. ", "Storing the result"}},
      {res::kCmdItalian,
       {"Calcolo del percorso n. ", "Ottimizzazione finale", "Ottimizzazione finale: soluzione n. ",
        "Memorizzazione del risultato"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.starts.front());
    ASSERT_TRUE(app_->main_window()->SendCommand(c.language));
    SetRoute(doc, ROUTE_CIRCUIT,
             {NodeStop(doc, testing::kVaduzNode), NodeStop(doc, testing::kBalzersNode),
              NodeStop(doc, testing::kRuggellNode), NodeStop(doc, testing::kSchaanNode)});
    const size_t first = hooks_.status_texts().size();
    Find(doc);
    const std::vector<std::string> shown(hooks_.status_texts().begin() + static_cast<std::ptrdiff_t>(first),
                                         hooks_.status_texts().end());
    size_t next = 0;
    for (const std::string& text : shown)
      if (next < c.starts.size() && text.rfind(c.starts[next], 0) == 0) ++next;
    EXPECT_EQ(next, c.starts.size()) << "missing \"" << (next < c.starts.size() ? c.starts[next] : "") << "\"";
  }
}

}  // namespace
}  // namespace tebin
