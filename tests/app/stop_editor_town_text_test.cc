// Percorsi > Nuovo on the Liechtenstein sample, a town typed into Nome at
// the level Città: a text with nothing before its comma names no town, so
// leaving the box keeps it as typed and Aggiungi adds no stop; a town's
// name alone still finds it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include "foundation/ui/xcombo_box.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

class StopEditorTownTextTest : public testing::RouteAppFixture {};

TEST_F(StopEditorTownTextTest, ATownTextWithNothingBeforeTheCommaAddsNoStop) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* typed;
    const char* kept;  // the box's text once left; null: any
    int rows;          // stops after Aggiungi
  };
  const Case cases[] = {
      {",Liechtenstein", ",Liechtenstein", 0},
      {",", nullptr, 0},
      {"Planken", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string left_as;
    int rows = -1;
    testing::OnNextModal([&](Dialog* d) {
      d->ItemAs<QComboBox>(res::kCtlTypeBox)->setCurrentIndex(1);  // Città
      QApplication::processEvents();
      auto* zone = dynamic_cast<XComboBox*>(d->Item(res::kCtlRouteStopsZoneBox));
      ASSERT_NE(zone, nullptr);
      zone->edit()->setFocus();
      QTest::keyClicks(zone->edit(), QString::fromLatin1(c.typed));
      QTest::keyClick(zone->edit(), Qt::Key_Tab);  // leaves the box
      QApplication::processEvents();
      left_as = zone->GetEditText();
      d->ItemAs<QAbstractButton>(res::kCtlRouteStopsAdd)->click();
      QApplication::processEvents();
      rows = d->ItemAs<QTreeWidget>(res::kCtlRouteStopsList)->topLevelItemCount();
      d->EndDialog(IDCANCEL);
    });
    Command(doc, res::kCmdNewRoute);
    if (c.kept != nullptr) {
      EXPECT_EQ(left_as, c.kept);
    }
    EXPECT_EQ(left_as.find("Planken,Liechtenstein") == 0, std::string(c.typed) == "Planken") << left_as;
    EXPECT_EQ(rows, c.rows);
  }
}

}  // namespace
}  // namespace tebin
