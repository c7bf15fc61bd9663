// Percorsi > Parametri as a person sees it on the Monaco sample: the fields
// that belong together stand together.
#include <QApplication>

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

}  // namespace
}  // namespace tebin
