// Percorsi > Parametri as a person sees it on the Monaco sample: the fields
// that belong together stand together.
#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>

#include "foundation/ui/shared_controls.h"
#include "route/dialogs/route_params_dlg.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

class RouteParamsDialogTest : public testing::RouteAppFixture {};

// "Tempo di sosta (HH:MM)" reads as one line: its label, the hours and
// beside them the minutes (the minutes stood alone on the next line).
TEST_F(RouteParamsDialogTest, TheVehiclesStopTimeShowsItsMinutesBesideItsHours) {
  CKestrinDoc* doc = Open("monaco");
  ASSERT_NE(doc, nullptr);
  QRect hours, minutes;
  testing::OnNextModal([&](Dialog* d) {
    auto* params = dynamic_cast<CRouteParamsDlg*>(d);
    ASSERT_NE(params, nullptr);
    params->tabs()->SetCurPage(3);  // "Mezzi di trasporto"
    QApplication::processEvents();
    CVehiclesPage& page = params->vehicles();
    hours = page.Item(res::kCtlStopTimeHHEdit)->geometry();
    minutes = page.Item(res::kCtlRouteVehiclesStopMinutesEdit)->geometry();
    d->EndDialog(IDCANCEL);
  });
  Command(doc, res::kCmdRouteParams);
  EXPECT_EQ(minutes.center().y(), hours.center().y());
  EXPECT_GT(minutes.left(), hours.right());
}

// OK checks every page: an hour out of range on "Partenza" while "Mezzi di
// trasporto" is in front brings its page to the front before the message,
// and the refused field takes the focus.
TEST_F(RouteParamsDialogTest, ARefusedValueOnAPageBehindComesToTheFrontBeforeItsMessage) {
  CKestrinDoc* doc = Open("monaco");
  ASSERT_NE(doc, nullptr);
  const size_t boxes_before = hooks_.boxes().size();
  int tab_at_box = -1;
  bool page_shown_at_box = false, field_focused = false;
  testing::OnNextModal([&](Dialog* d) {
    auto* params = dynamic_cast<CRouteParamsDlg*>(d);
    ASSERT_NE(params, nullptr);
    CRouteDeparturePage& departure = params->departure();
    departure.SetItemText(res::kCtlRouteDepartureHourEdit, "25");
    params->tabs()->tab_bar()->setCurrentIndex(3);  // as a click on the tab does
    QApplication::processEvents();
    ASSERT_FALSE(departure.isVisible());
    hooks_.WhileBoxIsUp([&] {
      tab_at_box = params->tabs()->current();
      page_shown_at_box = departure.isVisible();
    });
    params->ItemAs<QAbstractButton>(IDOK)->click();
    hooks_.WhileBoxIsUp(nullptr);
    ASSERT_TRUE(params->isVisible()) << "the refused hour was taken";
    QWidget* field = departure.Item(res::kCtlRouteDepartureHourEdit);
    field_focused = params->focusWidget() == field && field->isVisible();
    d->EndDialog(IDCANCEL);
  });
  Command(doc, res::kCmdRouteParams);
  ASSERT_EQ(hooks_.boxes().size(), boxes_before + 1);
  EXPECT_EQ(hooks_.boxes().back().text, "Digitare un numero intero compreso tra 0 e 23.");
  EXPECT_EQ(tab_at_box, 0) << "the message names a field the person cannot see";
  EXPECT_TRUE(page_shown_at_box);
  EXPECT_TRUE(field_focused);
}

}  // namespace
}  // namespace tebin
