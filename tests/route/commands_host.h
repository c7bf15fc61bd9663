// A document for the route commands' tests: the route object on a network,
// the route settings, a real itinerary report, and a record of what the
// commands asked of the views. Dialogs run through `script`, which acts on
// the dialog in place of the user and returns its result.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "route/commands/route_commands.h"
#include "netdb/db/net_db.h"
#include "route/dialogs/route_stops_dlg.h"
#include "route/engine/path.h"
#include "tests/route/engine_route_fixture.h"
#include "tests/route/liechtenstein_net.h"
#include "route/ui/report_frame.h"
#include "tests/support/dialog_test.h"

namespace tebin::testing {

// Calls the tests check raise a counter or store their argument in a public field; many others do
// nothing, so a command's request through them leaves no trace here.
class CommandsHost : public RouteCommandHost {
 public:
  // The database is borrowed and must outlive the host. Path and settings get the same four
  // vehicles, so an index in settings.params.Vehicle means the same vehicle in both: 0 to 3 are
  // valid, and a test that needs one past the table uses 9.
  CommandsHost(CNetDB* db, std::string folder) : db_(db), folder_(std::move(folder)) {
    path_.AttachNetwork(db_);
    path_.vehicles() = {PlainVehicle(0), PlainVehicle(1), PlainVehicle(2), PlainVehicle(3)};
    settings.params = PlainParams();
    settings.vehicles = path_.vehicles();
    report_.CreateFrame();
  }

  bool network_open() const override { return db_ != nullptr && db_->is_open(); }
  CNetDB* network() override { return db_; }
  CPath& path() override { return path_; }
  RouteSettings& route_settings() override { return settings; }
  DocSettings& doc_settings() override { return doc; }
  std::string net_folder() const override { return folder_; }
  int tool_mode() const override { return tool; }
  void SetToolMode(int mode) override { tool = mode; }
  bool tutorial_mode() const override { return false; }
  void ShowTutorial(int) override {}
  void Beep() override { ++beeps; }
  std::tm LocalTimeNow() const override { return now; }
  CReport* itinerary_report() override { return &report_; }
  // There are no summary windows here, so the commands must cope with null from both of these.
  FrameWindow* reach_summary() override { return nullptr; }
  FrameWindow* second_summary() override { return nullptr; }
  void SetReachSummaryRows(std::vector<ReachSummaryRow>) override {}
  RouteParamsServices* params_services() override { return nullptr; }
  void SetModified() override {}
  void ShowLegend() override {}
  void InvalidateMapBitmap() override {}
  void InvalidateFocusWindow() override {}
  void InvalidateMainWindow() override {}
  // The count rises before the script runs, so dialogs == 0 proves that no dialog was asked for.
  // With no script the answer is IDCANCEL and the dialog is never shown. A script stays in place
  // and answers later dialogs too until a test replaces it.
  int RunDialog(Dialog& dialog) override {
    ++dialogs;
    return script ? script(dialog) : IDCANCEL;
  }
  RouteStopServices* stop_services() override { return &services_; }
  // Returned by reference, so a command that remembers the tab writes straight into the field.
  int& params_tab() override { return tab; }
  void RefreshViews() override { ++refreshes; }
  void SendShowRouteCommand() override { ++show_commands; }
  void DrawRoute(bool show) override {}
  void RedrawRouteStops() override { ++stop_redraws; }
  // The stop is copied, so the record holds even when the route is cleared afterwards.
  void CenterViewOnStop(const RouteStop& stop) override { centred.push_back(stop); }

  RouteSettings settings;
  DocSettings doc;
  int tool = 0;
  int tab = 0;
  // The commands read this in place of the system clock, which makes their results repeatable; it
  // stays zeroed unless a test sets it.
  std::tm now{};
  std::function<int(Dialog&)> script;
  int dialogs = 0;
  int beeps = 0;
  int refreshes = 0;
  int show_commands = 0;
  int stop_redraws = 0;
  std::vector<RouteStop> centred;

 private:
  // The commands' tests script the editor itself; nothing is looked up.
  class NoServices : public RouteStopServices {
   public:
    std::vector<Item> Networks() const override { return {}; }
    NameSource Names(uint16_t) override { return {}; }
    std::string StreetName(uint16_t, uint32_t) const override { return {}; }
    std::string ZoneName(uint16_t, uint32_t) const override { return {}; }
    std::string ElementText(uint16_t, uint16_t, uint32_t) const override { return {}; }
    std::vector<Item> Catalogs(uint16_t) const override { return {}; }
    // Reports success and leaves the list as it came, unlike the lookups around it, which report
    // that nothing was found.
    bool Elements(uint16_t, uint16_t, std::vector<Item>*) override { return true; }
    bool ElementAddress(uint16_t, uint16_t, uint32_t, RouteStop*) override { return false; }
    int FindAddress(uint16_t, const std::string&, const std::string&, int, uint16_t, RouteStop*) override {
      return 0;
    }
    bool ChooseAddress(uint16_t, RouteStop*, std::string*) override { return false; }
    bool FixedStart(RouteStop*) override { return false; }
    bool SelectSegments(CSegmentConditionList*) override { return false; }
    bool StopMatches(const CSegmentConditionList&, const RouteStop&) override { return true; }
  };
  CNetDB* db_;
  std::string folder_;
  CPath path_;
  CReport report_;
  NoServices services_;
};

// Route commands of a document on the Liechtenstein network, with its
// journeys archive in a temporary folder.
class RouteCommandsFixture : public DialogTest {
 protected:
  // The commands keep a pointer to the host, so the host is made first. A failed assertion here
  // makes GoogleTest skip the test body, so no test runs with a null network.
  void SetUp() override {
    db_ = LiechtensteinNetwork();
    ASSERT_NE(db_, nullptr);
    host_ = std::make_unique<CommandsHost>(db_, dir_.path());
    commands_ = std::make_unique<RouteCommands>(host_.get());
  }
  // A new point-to-point route through the nodes.
  void SetStops(std::initializer_list<uint32_t> nodes) {
    // Clearing first lets a test call this repeatedly, each call replacing the last route. The
    // stops go straight into the path, past the commands, so the type is set last: tests expect
    // state().routeReady once this returns. A failed assertion ends only this helper, not the test
    // that called it.
    commands_->ClearRoute(true);
    for (uint32_t n : nodes) ASSERT_EQ(host_->path().AppendStop(LiechtensteinStop(n)), PATH_OK);
    commands_->SetRouteType(ROUTE_POINT_TO_POINT);
  }

  TempDir dir_;
  CNetDB* db_ = nullptr;
  // Declared after dir_ and before commands_, so destruction runs from the commands to the host to
  // the folder and nothing is left pointing at a destroyed object.
  std::unique_ptr<CommandsHost> host_;
  std::unique_ptr<RouteCommands> commands_;
};

}  // namespace tebin::testing
