// Percorsi > Salva on the Liechtenstein sample: the stops saved as a
// journey under the name the person gives.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "route/engine/journey_archive.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

using testing::kRuggellNode;
using testing::kVaduzNode;

class JourneysTest : public testing::RouteAppFixture {};

// A name longer than a journey keeps (30 characters) stays whole in its box
// and Conferma says it is too long, leaving the dialog open to shorten it:
// the box took the first 30 characters typed and the rest was lost without
// a word.
TEST_F(JourneysTest, ANameTooLongIsRefusedWholeNotCut) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode)});
  const std::string long_name = "Da Vaduz a Ruggell lungo il Reno";  // 32
  struct Seen {
    std::string typed;
    size_t boxes = 0;
    bool open_after_refusal = false;
  };
  auto seen = std::make_shared<Seen>();
  const size_t before = hooks_.boxes().size();
  testing::OnNextModal([=, this](Dialog* d) {
    auto* edit = d->ItemAs<QLineEdit>(res::kCtlJourneyListSaveEdit);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, QString::fromLatin1(long_name.c_str()));
    seen->typed = edit->text().toStdString();
    Press(d, IDOK);
    QApplication::processEvents();
    seen->boxes = hooks_.boxes().size() - before;
    seen->open_after_refusal = d->isVisible();
    edit->setText(QString::fromLatin1(long_name.substr(0, 30).c_str()));
    Press(d, IDOK);
  });
  Command(doc, res::kCmdSaveJourney);
  EXPECT_EQ(seen->typed, long_name);
  ASSERT_EQ(seen->boxes, 1u);
  EXPECT_EQ(hooks_.boxes()[before].text, "Non digitare pi\xF9 di 30 caratteri.");
  EXPECT_TRUE(seen->open_after_refusal);
  std::vector<Journey> journeys;
  ASSERT_EQ(ReadJourneys(doc->data().folders().network, &journeys), kJourneysRead);
  ASSERT_EQ(journeys.size(), 1u);
  EXPECT_EQ(journeys[0].Name(), long_name.substr(0, 30));
  EXPECT_EQ(journeys[0].stops.size(), 2u);
}

}  // namespace
}  // namespace tebin
