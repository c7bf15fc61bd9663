/*
 * Drives the report options dialog in its export and print uses, and the command that opens the
 * route settings, with clicks and typed text in place of a user. A lambda passed to RunModal acts
 * while the dialog is open; once it returns, the dialog's public fields or the fake host show what
 * was taken over. The message boxes a refusal raises are read from hooks_.
 */
#include "route/dialogs/edit_route_params.h"
#include "route/dialogs/report_options_dlg.h"
#include "route/dialogs/route_params_dlg.h"
#include "tests/route/dlg_fixture.h"
#include "tebin/res/control_ids.h"

namespace tebin::testing {
namespace {

class ReportOptionsDlgTest : public RouteDialogTest {};

TEST_F(ReportOptionsDlgTest, ExportUseChecksTheLineLengthAndGivesValuesBackOnConferma) {
  CReportOptionsDlg dlg;
  dlg.export_mode = 1;
  // Starts on a print type other than 0, so that the click on kCtlNormal further down has a change
  // to bring back.
  dlg.print_type = 2;
  EXPECT_EQ(RunModal(dlg, [&] {
              EXPECT_TRUE(dlg.Item(res::kCtlLargestNumberEdit)->isEnabled());
              EXPECT_EQ(dlg.ItemText(res::kCtlLargestNumberEdit), "251");
              EXPECT_EQ(dlg.IsButtonChecked(res::kCtlNormal), 0);
              // Just outside both ends of the range 50 to 1000. The dialog must stay open each
              // time, so the same run can go on to a good value.
              for (const char* bad : {"49", "1001"}) {
                dlg.SetItemText(res::kCtlLargestNumberEdit, bad);
                Click(dlg, IDOK);
                EXPECT_TRUE(dlg.isVisible());
                EXPECT_EQ(hooks_.boxes().back().text, "Digitare un numero intero compreso tra 50 e 1000.");
              }
              EXPECT_EQ(dlg.max_chars, 251) << "a refused value is not taken";
              dlg.SetItemText(res::kCtlLargestNumberEdit, "80");
              dlg.SetItemText(res::kCtlSeparatorEdit, "\t|");
              EXPECT_EQ(dlg.ItemText(res::kCtlSeparatorEdit), "\t") << "a second character cannot be typed";
              // This button stands for print type 0, replacing the 2 set before.
              Click(dlg, res::kCtlNormal);
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(dlg.max_chars, 80);
  EXPECT_EQ(dlg.print_type, 0);
  EXPECT_EQ(dlg.separator, "\t");
}

TEST_F(ReportOptionsDlgTest, PrintUseGreysTheLineLength) {
  // export_mode keeps its default, which is the print use.
  CReportOptionsDlg dlg;
  RunModal(dlg, [&] {
    EXPECT_FALSE(dlg.Item(res::kCtlLargestNumberEdit)->isEnabled());
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(dlg.result_code(), IDCANCEL);
}

// Settings, vehicles and tab are handed out by reference, so EditRouteParams writes into these
// fields directly; titles and applied record what it asks for.
class FakeHost : public RouteParamsHost {
 public:
  RouteSettings& route_settings() override { return settings; }
  std::vector<Vehicle>& vehicle_table() override { return vehicles; }
  int route_type() const override { return type; }
  int& params_tab() override { return tab; }
  std::string net_folder() const override { return "/nonexistent/"; }
  void SetParamColumnTitle(int column, const std::string& title) override { titles[column] = title; }
  void ApplyRouteType(int t) override { applied.push_back(t); }

  RouteSettings settings;
  std::vector<Vehicle> vehicles = DefaultVehicles();
  int type = 1;
  int tab = 0;
  std::string titles[4];
  std::vector<int> applied;
};

TEST_F(ReportOptionsDlgTest, RouteParamsCommandTakesValuesBackOnlyOnConferma) {
  FakeHost host;
  FakeParamsServices services;
  // Settings and host start with the same vehicles, so a difference found later can only come from
  // the command.
  host.settings.vehicles = host.vehicles;
  const RouteSettings before = host.settings;
  // The third argument runs the dialog, and its result is what EditRouteParams returns. The first
  // round types an hour and cancels: the settings must equal the copy and no route type may be
  // applied.
  EXPECT_EQ(EditRouteParams(host, &services,
                            [&](CRouteParamsDlg& dlg) {
                              return RunModal(dlg, [&] {
                                dlg.departure().SetItemText(res::kCtlRouteDepartureHourEdit, "5");
                                Click(dlg, IDCANCEL);
                              });
                            }),
            IDCANCEL);
  EXPECT_EQ(host.settings, before);
  EXPECT_TRUE(host.applied.empty());

  EXPECT_EQ(EditRouteParams(host, &services,
                            [&](CRouteParamsDlg& dlg) {
                              return RunModal(dlg, [&] {
                                dlg.departure().SetItemText(res::kCtlRouteDepartureHourEdit, "5");
                                dlg.start().SetItemText(res::kCtlParameter1Edit, "Colli");
                                Click(dlg, IDOK);
                              });
                            }),
            IDOK);
  EXPECT_EQ(host.settings.params.Hour, 5);
  // The text typed for the first parameter becomes the title of column 0.
  EXPECT_EQ(host.titles[0], "Colli");
  EXPECT_EQ(host.vehicles.size(), 4u);
  EXPECT_EQ(host.applied, (std::vector<int>{1})) << "an unchanged route type is applied again";
}

}  // namespace
}  // namespace tebin::testing
