/*
 * Carries out the route commands of one network: it turns the stored settings into a search,
 * drives that search through its questions, and keeps the report, the summaries and the map views
 * in step with the outcome. A search runs from FindRoute into RunAttempts, which repeats the
 * calculation until it succeeds, fails for good or the user gives up, then returns to FindRoute,
 * where the reachability rows and outlines are built and network read failures are checked. The
 * results live in the CPath, while state_ holds what was derived from them, so the two have to be
 * dropped together. Replacing a route follows a fixed order: ClearRoute first, then the name and
 * AppendStops. Bind connects all this to command ids, and the host supplies data, windows and
 * dialogs.
 */
#include "route/commands/route_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <optional>

#include "netdb/db/net_db.h"
#include "netdb/db/read_check.h"
#include "route/dialogs/edit_route_params.h"
#include "route/dialogs/journey_flows.h"
#include "route/dialogs/journey_strings.h"
#include "route/dialogs/net_options_dlg.h"
#include "route/dialogs/route_params_dlg.h"
#include "route/dialogs/route_stops_dlg.h"
#include "route/engine/path.h"
#include "route/engine/reach_outlines.h"
#include "route/ui/report_frame.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/commands.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/frame.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

constexpr int kTutorialRouteFound = 10;

void ShowStop(uint32_t id) { ShowMessageBox(LoadResString(id), MB_OK | MB_ICONSTOP); }

// Does nothing for a window that has not been created, so the toggle commands can pass the host's
// pointer on unchecked.
void ToggleWindow(FrameWindow* window) {
  if (window == nullptr) return;
  if (window->isVisible()) {
    window->hide();
    return;
  }
  // Shown for the first time: over the middle of the main window rather
  // than in the screen's corner.
  if (!window->testAttribute(Qt::WA_Moved)) {
    // Qt sets WA_Moved once a widget has been moved, so the centring is done once and a place the
    // user chose later is kept. Without a parent there is nothing to centre on, and the placement
    // is left to the window system.
    if (QWidget* owner = window->parentWidget()) {
      QRect placed(QPoint(0, 0), window->size());
      placed.moveCenter(owner->window()->frameGeometry().center());
      window->move(placed.topLeft());
    }
  }
  window->showNormal();
}

// Whether a reachability map reached no node beyond the start.
bool ReachesNothing(const CPath& path) {
  // Only the low four bits of an entry are compared: values 0 to 4 there count as reached and 5 to
  // 15 do not, so 0x13 counts (3) and 0x1F does not (15). One reached entry settles the answer.
  for (const uint8_t band : path.bandMap())
    if ((band & 0x0F) <= 4) return false;
  return true;
}

// Percorsi > Parametri speaks to the document through RouteParamsHost.
class ParamsHostAdapter : public RouteParamsHost {
 public:
  // Both pointers are borrowed. The adapter lives on the stack of EditRouteParams for the length
  // of that call and must not be kept beyond it.
  ParamsHostAdapter(RouteCommandHost* host, RouteCommands* commands) : host_(host), commands_(commands) {}
  RouteSettings& route_settings() override { return host_->route_settings(); }
  std::vector<Vehicle>& vehicle_table() override { return host_->path().vehicles(); }
  int route_type() const override { return host_->path().routeType(); }
  int& params_tab() override { return host_->params_tab(); }
  std::string net_folder() const override { return host_->net_folder(); }
  void SetParamColumnTitle(int column, const std::string& title) override {
    if (CReport* report = host_->itinerary_report()) report->SetParamColumnTitle(column, title);
  }
  // Goes through SetRouteType rather than straight to the path, so that routeReady and the stop
  // markers follow the new type.
  void ApplyRouteType(int type) override { commands_->SetRouteType(type); }

 private:
  RouteCommandHost* host_;
  RouteCommands* commands_;
};

}  // namespace

std::tm RouteCommandHost::LocalTimeNow() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

int RouteCommandHost::RunDialog(Dialog& dialog) { return dialog.DoModal(); }

// ---- Settings of a search ---------------------------------------------------

void RouteCommands::CriterionWeights(uint8_t vehicle_class, uint8_t alpha, uint8_t beta, uint8_t gamma,
                                     float* time, float* length, float* toll) {
  // The sum is taken in float, so three large uint8_t values cannot overflow it. Weights are
  // shares of the sum: 100, 0, 100 gives 0.5, 0, 0.5, and 0, 20, 100 gives 0, about 0.167 and
  // about 0.833. With alpha alone set, the time share is exactly 1.0, which FindRoute tests for.
  const float sum = static_cast<float>(alpha) + beta + gamma;
  // Pedestrians go by time only; so does a criterion of three zeros, which
  // gives no proportion to divide by.
  if (vehicle_class == 0 || sum == 0) {
    *time = 1;
    *length = 0;
    *toll = 0;
    return;
  }
  *time = alpha / sum;
  *length = beta / sum;
  *toll = gamma / sum;
}

// Fills only the four clock fields and leaves the other parameters alone. Sunday (0) becomes 6 and
// Monday (1) becomes 0. Week is counted at four to a month: 15 March gives 2 * 4 + 15 / 7 = 10.
void RouteCommands::ApplyClock(const std::tm& now, RouteParams* params) {
  // tm_wday counts from Sunday; the parameters from Monday.
  params->Day = (now.tm_wday + 6) % 7;
  params->Hour = static_cast<uint8_t>(now.tm_hour);
  params->Minute = static_cast<uint8_t>(now.tm_min);
  params->Week = static_cast<uint8_t>(now.tm_mon * 4 + now.tm_mday / 7);
}

uint8_t RouteCommands::ChosenVehicleClass() const {
  // The route object's rule: the last vehicle for an index past the table,
  // a car while the table is empty.
  const std::vector<Vehicle>& vehicles = host_->path().vehicles();
  // This test must come first: size() - 1 below would wrap round on an empty table.
  if (vehicles.empty()) return 2;
  const int32_t index = host_->route_settings().params.Vehicle;
  // A negative index falls back to the first vehicle. With three vehicles, -1 gives entry 0 and 7
  // gives entry 2.
  const size_t i = index < 0 ? 0 : static_cast<size_t>(index);
  return vehicles[std::min(i, vehicles.size() - 1)].Class;
}

// Unlike ChosenVehicleClass, this does not clamp: an index outside the table counts as unusable.
// Class 0 is refused too, because CriterionWeights ignores the criterion for it, so choosing one
// would change nothing.
bool RouteCommands::VehicleUsable() const {
  const std::vector<Vehicle>& vehicles = host_->path().vehicles();
  const int32_t index = host_->route_settings().params.Vehicle;
  return index >= 0 && static_cast<size_t>(index) < vehicles.size() && vehicles[static_cast<size_t>(index)].Class != 0;
}

// ---- Search -------------------------------------------------------------------

void RouteCommands::FindRoute(bool show_result, bool reachability) {
  // With show_result false the caller does the drawing and the tutorial step itself, as
  // FindRouteAndShow does; a network read failure or an empty reachability map refreshes the views
  // either way.
  WaitCursor wait;
  CPath& path = host_->path();
  RouteSettings& settings = host_->route_settings();
  // The route type overrides the argument, so callers that pass false still get a map when the
  // type is reachability.
  if (path.routeType() == ROUTE_REACHABILITY) reachability = true;

  float time = 1, length = 0, toll = 0;
  CriterionWeights(ChosenVehicleClass(), settings.Alpha, settings.Beta, settings.Gamma, &time, &length, &toll);

  std::array<uint32_t, kReachBands> bounds{};
  if (reachability) {
    // Only a pure time criterion (exactly 1.0) takes the bands in minutes.
    uint32_t bits = 0;
    // Compares the bit pattern, 0x3F800000 being 1.0 as an IEEE single, so a share that is merely
    // close to 1 does not count as pure time. For pure time the first limit is turned from minutes
    // into seconds, 15 becoming 900; otherwise the second limit is taken as it stands.
    std::memcpy(&bits, &time, sizeof bits);
    const bool pure_time = bits == 0x3F800000u;
    for (int band = 0; band < kReachBands; ++band) {
      const auto& limit = settings.ZoneLimit[static_cast<size_t>(band)];
      bounds[static_cast<size_t>(band)] = pure_time ? limit[0] * 60 : limit[1];
    }
    // Bands of no width reach nothing: said before anything on show is
    // given up for a search that cannot find a road.
    if (std::all_of(bounds.begin(), bounds.end(), [](uint32_t bound) { return bound == 0; })) {
      ReportReachedNothing();
      return;
    }
  }

  // From here on the previous result is given up. The report has to be cleared before the search,
  // because ShowItinerary only toggles a report that still has rows and would not fill it with the
  // new route.
  if (CReport* report = host_->itinerary_report()) report->ClearAndHide();
  state_.legNodeCounts.clear();
  for (auto& outline : state_.reachOutlines) outline.clear();
  state_.highlightedLeg = RouteViewState::kNoLeg;

  // Weights and band bounds are handed over before RunAttempts, since they are not among its
  // arguments and the calculation takes them from the path.
  path.SetWeights(time, length, toll);
  if (reachability) std::copy(bounds.begin(), bounds.end(), path.reachBounds().begin());

  // Everything below changes only the working copy.
  RouteParams work = settings.params;
  if (settings.useSystemTime != 0) ApplyClock(host_->LocalTimeNow(), &work);
  // The turn times come from the open network and replace those in the settings. The indices
  // change places: the network stores them by sector and then sign, the parameters by sign and
  // then sector.
  if (CNetDB* net = host_->network()) {
    const auto& sectors = net->timing().sectors;
    for (int sign = 0; sign < kNodeSigns; ++sign) {
      for (int s = 0; s < kTurnSectors; ++s) work.TurnTimes[sign][s] = sectors[s].TurnTime[sign];
    }
  }

  std::optional<NetworkReadCheck> reads;
  // Created before the search and kept until after the summary is built, so that one check covers
  // the calculation and the reads that follow it.
  if (CNetDB* net = host_->network()) reads.emplace(*net);
  const int code = RunAttempts(&work, reachability);

  bool reached_nothing = false;
  if (reachability && path.reachDone()) {
    if (ReachesNothing(path)) {
      // Bands too narrow to leave the start: nothing to draw or list, and no
      // empty map is kept on show (the search has replaced the last one).
      path.DropResults(false);
      state_.routeText = false;
      host_->SetReachSummaryRows({});
      reached_nothing = true;
    } else {
      std::vector<ReachSummaryRow> rows;
      // The rows are moved out here; the outlines below are built from the path, not from them.
      if (BuildReachSummary(path, settings.ZoneLimit, &rows) == 0) host_->SetReachSummaryRows(std::move(rows));
      BuildReachOutlines(path, settings.OutlinePrecision, &state_.reachOutlines);
    }
  }
  // The itinerary rows and the reachability summary read the network
  // after the calculation: from part of it they would be wrong as well.
  if (code == PATH_OK && reads && reads->failed()) {
    // Only a search that reported success gets here; PATH_READ_ERROR has already been told to the
    // user in RunAttempts. The results go before the refresh so that the views are not redrawn
    // from them, and the message comes last.
    DropFailedResults();
    host_->RefreshViews();
    ShowNetworkReadError(reads->failure());
    return;
  }
  if (show_result || reached_nothing) host_->RefreshViews();
  if (reached_nothing) {
    ReportReachedNothing();
    return;
  }
  // The search's progress texts give way to the idle text: a reachability
  // map writes no chronometer over them.
  if (reachability) SetStatusText(LoadResString(res::kStrIdleMessage));
  // FindRouteAndShow passes show_result as false and shows this step itself, so it appears once
  // per search.
  if (show_result && code == PATH_OK && host_->tutorial_mode()) host_->ShowTutorial(kTutorialRouteFound);
}

// Leaves the stops and routeReady alone, unlike ClearRoute, so the same route can be searched
// again after a failed read.
void RouteCommands::DropFailedResults() {
  host_->path().DropResults(false);
  if (CReport* report = host_->itinerary_report()) report->ClearAndHide();
  host_->SetReachSummaryRows({});
  for (auto& outline : state_.reachOutlines) outline.clear();
  state_.legNodeCounts.clear();
  state_.routeText = false;
}

// Serves both the check of zero-width bands before a search and the empty map after one. The idle
// text is restored here because FindRoute returns right after this call, before its own reset.
void RouteCommands::ReportReachedNothing() {
  ShowMessageBox(LoadResString(res::kStrReachNothing), MB_OK | MB_ICONEXCLAMATION);
  SetStatusText(LoadResString(res::kStrIdleMessage));
}

// Only PATH_NO_PATH leads to another round; every other code ends the loop and is returned. The
// working copy lives through all rounds, so limits raised by one answer still hold after stops are
// deleted by the next.
int RouteCommands::RunAttempts(RouteParams* work, bool reachability) {
  CPath& path = host_->path();
  for (;;) {
    // Sized afresh in each round, because deleting stops changes the via count: two vias need
    // three counters. ComputeRoute writes into this buffer, so its size and data must be passed
    // together.
    state_.legNodeCounts.assign(static_cast<size_t>(path.viaCount()) + 1, 0);
    const int code = reachability
                         ? path.ComputeReachability(work)
                         : path.ComputeRoute(*work, state_.legNodeCounts.size(), state_.legNodeCounts.data());
    switch (code) {
      case PATH_OK:
        host_->Beep();
        host_->SetToolMode(kToolNone);
        // Fills the report without showing it; FindRoute emptied it beforehand. A reachability map
        // gets its rows in FindRoute instead.
        if (!reachability) ShowItinerary(false);
        return code;
      case PATH_NO_MEMORY:
        ShowStop(kIdsNoMemory);
        return code;
      case PATH_ABORTED:
        state_.routeText = false;
        return code;
      case PATH_FILE_ERROR:
        ShowStop(res::kStrWriteError);
        return code;
      case PATH_READ_ERROR:
        state_.routeText = false;
        ShowNetworkReadError(path.readError());
        return code;
      case PATH_NO_PATH:
        break;
      default:
        return code;
    }
    state_.routeText = false;
    TellStrandedStop();
    const int answer = ShowMessageBox(LoadResString(kIdsNoPathRetry), MB_YESNOCANCEL | MB_ICONQUESTION);
    // Integer arithmetic: a limit of 100 becomes 133 and then 177. The stored settings keep their
    // own limits, so the next search starts from those again.
    if (answer == IDYES) {
      // A third more per answer, on the working copy only.
      for (uint32_t& limit : work->MaxDistancePerLevel) limit += limit / 3;
      continue;
    }
    // Cancel ends the search with all stops kept. No searches again only if stops were deleted and
    // enough remain.
    if (answer != IDNO || !DropUnreachedStops()) return code;
  }
}

// A stop with no road its vehicle can use near it is named before the
// question: no raise of the limits can reach it. A stop the searches did
// not reach is left to the question's own words.
void RouteCommands::TellStrandedStop() {
  CPath& path = host_->path();
  const uint16_t stranded = path.strandedStop();
  // An index past the working stops means that no stop is stranded.
  if (stranded >= path.workStops().size()) return;
  const RouteStop& stop = path.workStops()[stranded];
  // Stops are numbered from 1 for the user: index 2 reads as "3", with the street's name in
  // brackets after it when one is found. A streetId of 0 is not looked up.
  std::string name = std::to_string(stranded + 1);
  RouteStopServices* names = host_->stop_services();
  const std::string street = names && stop.streetId != 0 ? names->StreetName(stop.networkId, stop.streetId) : "";
  if (!street.empty()) name += " (" + street + ")";
  ShowMessageBox(FillPlaceholders(LoadResString(res::kStrStopWithoutRoad), {name}), MB_OK | MB_ICONEXCLAMATION);
}

bool RouteCommands::DropUnreachedStops() {
  CPath& path = host_->path();
  const size_t n = path.workStops().size();
  // The flags are copied before the first deletion, because deleting shifts the stops that
  // StopReached is asked about.
  std::vector<bool> reached(n);
  for (size_t p = 0; p < n; ++p) reached[p] = path.StopReached(p);
  size_t deleted = 0;
  for (size_t p = 0; p < n; ++p) {
    if (reached[p]) continue;
    // The index is corrected for the stops already gone: with 1 and 3 unreached, the calls delete
    // 1 and then 3 - 1 = 2. Readiness is tested after each deletion, and stops removed before a
    // failure are not put back.
    path.DeleteStop(static_cast<uint16_t>(p - deleted));
    if (!path.IsReady()) {
      // Trova, Modifica and Salva stay offered: only Cancella clears the
      // route's ready state.
      ShowStop(kIdsTooFewStopsLeft);
      return false;
    }
    ++deleted;
  }
  // Nothing flagged unreached: the same search would fail again forever.
  if (deleted == 0) {
    ShowStop(kIdsTooFewStopsLeft);
    return false;
  }
  return true;
}

void RouteCommands::FindRouteAndShow() {
  FindRoute(false, false);
  CPath& path = host_->path();
  if (!path.routeDone()) {
    host_->InvalidateMainWindow();
    return;
  }
  // Sent only while no route is on show. The command runs ShowNextRoute first, which returns at
  // once in that state; sent for a route already shown, it would step on to the next alternative.
  if (!state_.routeText) host_->SendShowRouteCommand();
  const uint16_t first = path.GetFirstStopIndex();
  if (first < path.workStops().size()) host_->CenterViewOnStop(path.workStops()[first]);
  if (host_->tutorial_mode()) host_->ShowTutorial(kTutorialRouteFound);
}

// ---- Route type and criterion ----------------------------------------------------

void RouteCommands::SetRouteType(int32_t type) {
  CPath& path = host_->path();
  path.SetRouteType(type);
  // Readiness is asked again because it can depend on the type as well as on the stops.
  state_.routeReady = path.IsReady();
  if (!state_.routeText) host_->RedrawRouteStops();
}

void RouteCommands::SetCriterion(uint8_t alpha, uint8_t beta, uint8_t gamma) {
  RouteSettings& settings = host_->route_settings();
  settings.Alpha = alpha;
  settings.Beta = beta;
  settings.Gamma = gamma;
  // Without a calculated route the values are only stored, and the next search reads them from the
  // settings.
  if (host_->path().routeDone()) FindRouteAndShow();
}

// ---- Stops and journeys --------------------------------------------------------------

void RouteCommands::ShowNextRoute() {
  CPath& path = host_->path();
  if (!state_.routeText) return;
  // Tests the type the result was calculated with, which may differ from the type now selected.
  if (path.computedType() != ROUTE_ONE_TO_MANY && path.computedType() != ROUTE_MANY_TO_ONE) return;
  state_.highlightedLeg = RouteViewState::kNoLeg;
  const uint16_t n = std::min<uint16_t>(path.workCount(), host_->route_settings().Choices);
  // No alternative to step to (a Choices of 0 included): keep the one shown.
  if (n == 0) return;
  // Steps round in a circle: with five results and Choices at 3, the index runs 0, 1, 2 and back
  // to 0. The report is refilled afterwards because its rows describe the alternative shown.
  path.SetShownAlternative(static_cast<uint16_t>((path.shownAlternative() + 1) % n));
  CReport* report = host_->itinerary_report();
  if (report == nullptr) return;
  if (!FillReport(report)) ShowStop(kIdsNoMemory);
  if (report->isVisible()) {
    report->update();
  } else {
    report->HideAndRefresh();
  }
}

// Both callers clear the route first, so these stops become the whole route. Lack of memory ends
// the loop with the stops added so far, while a refused stop is skipped and the rest still go in.
// The number in the message is the position in the given list, counted from 1.
void RouteCommands::AppendStops(const std::vector<RouteStop>& stops) {
  CPath& path = host_->path();
  bool refused = false;
  for (size_t i = 0; i < stops.size(); ++i) {
    const int result = path.AppendStop(stops[i]);
    if (result == PATH_OK) continue;
    if (result == PATH_NO_MEMORY) {
      ShowStop(kIdsNoMemory);
      state_.routeReady = path.IsReady();
      return;
    }
    // A stop the route object refuses is named and left out; no marker
    // stands for it.
    ShowMessageBox(FormatMessageArgs(LoadResString(res::kStrStopInvalid), {std::to_string(i + 1)}),
                   MB_OK | MB_ICONEXCLAMATION);
    refused = true;
  }
  state_.routeReady = refused ? path.IsReady() : true;
}

void RouteCommands::EditRoute(bool is_new) {
  CPath& path = host_->path();
  RouteSettings& settings = host_->route_settings();
  DocSettings& doc = host_->doc_settings();
  CRouteStopsDlg dlg(host_->stop_services());
  dlg.title = LoadResString(is_new ? kIdsNewRoute : kIdsModifyRoute);
  if (!is_new) {
    dlg.route_name = path.routeName();
    dlg.stops = path.stops();
    dlg.saved_stops = stop_editor_list_;
    dlg.conditions = route_conditions_;
  }
  dlg.param_names = settings.ParamText;
  dlg.default_hours = settings.WaitHours;
  dlg.default_minutes = settings.WaitMinutes;
  dlg.fixed_start = settings.UseDefaultPoint;
  dlg.optimal_sequence = doc.savePathOrdered;
  dlg.zone_level = doc.pathDlgUpZone;
  dlg.column_widths = doc.pathDlgColWidth;
  // Until this point nothing in the document has changed, so leaving the dialog in another way
  // keeps the old route and its results.
  if (host_->RunDialog(dlg) != IDOK) return;

  doc.savePathOrdered = dlg.optimal_sequence;
  doc.pathDlgUpZone = dlg.zone_level;
  doc.pathDlgColWidth = dlg.column_widths;
  // Must come before the assignments below: ClearRoute empties stop_editor_list_ and would wipe
  // the list just taken from the dialog. It does not touch route_conditions_, which is replaced
  // here.
  ClearRoute(true);
  path.SetRouteName(dlg.route_name);
  stop_editor_list_ = std::move(dlg.saved_stops);
  route_conditions_ = std::move(dlg.conditions);
  AppendStops(dlg.stops);
  host_->InvalidateMapBitmap();
  if (dlg.compute != 0) {
    FindRouteAndShow();
  } else {
    host_->InvalidateFocusWindow();
  }
}

void RouteCommands::SaveJourney() {
  CPath& path = host_->path();
  DocSettings& doc = host_->doc_settings();
  JourneyDraft draft;
  draft.route_name = path.routeName();
  draft.stops = path.stops();
  draft.optimal_sequence = doc.savePathOrdered;
  // The visiting order is passed on only when the selected type and the calculated type are both
  // circuit, so an order from another kind of search is never saved with the journey.
  if (path.routeType() == ROUTE_CIRCUIT && path.routeDone() && path.computedType() == ROUTE_CIRCUIT) {
    draft.visit_order = path.visitOrder();
  }
  // The tebin:: prefix is needed: inside the class the bare name finds this member function, which
  // hides the free one. Dialogs go through the host so that a test can answer them.
  tebin::SaveJourney(host_->net_folder(), &draft, [this](Dialog& d) { return host_->RunDialog(d); });
  path.SetRouteName(draft.route_name);
  doc.savePathOrdered = draft.optimal_sequence;
}

void RouteCommands::OpenJourney() {
  JourneyDraft draft;
  // If no journey is opened, the function returns before ClearRoute and the present route stays.
  if (!tebin::OpenJourney(host_->net_folder(), &draft, [this](Dialog& d) { return host_->RunDialog(d); })) return;
  ClearRoute(true);
  host_->path().SetRouteName(draft.route_name);
  AppendStops(draft.stops);
  host_->RefreshViews();
}

void RouteCommands::DeleteJourneys() {
  tebin::DeleteJourneys(host_->net_folder(), [this](Dialog& d) { return host_->RunDialog(d); });
}

// ---- Windows ---------------------------------------------------------------------------

bool RouteCommands::FillReport(CReport* report) {
  CPath& path = host_->path();
  std::vector<RouteStep> rows;
  std::vector<uint32_t> first_rows;
  const RouteParams& p = path.params();
  // Start time in seconds after midnight: 8:30 gives (8 * 60 + 30) * 60 = 30600.
  const uint32_t start = (static_cast<uint32_t>(p.Hour) * 60 + p.Minute) * 60;
  if (path.BuildItinerary(&rows, &first_rows) >= 0 &&
      report->Fill(std::move(rows), std::move(first_rows), start, path.CurrentVehicle().DriverCostPerHour)) {
    return true;
  }
  // Empties the rows on failure, so that the report never shows those of an earlier route and
  // ShowItinerary tries to fill it again next time.
  report->table().Clear();
  return false;
}

// Interactive calls come from the menu and toggle or show the window; the other kind comes from
// RunAttempts and only prepares it, keeping quiet if the rows cannot be built.
void RouteCommands::ShowItinerary(bool interactive) {
  CPath& path = host_->path();
  if (path.reachDone()) {
    ToggleReachSummary();
    return;
  }
  CReport* report = host_->itinerary_report();
  if (report == nullptr) return;
  if (report->table().row_count() > 0) {
    // The first request after a search opens the window maximised if it was so before; the flag is
    // used up here, and later requests simply hide and show.
    if (restore_report_maximised_) {
      restore_report_maximised_ = false;
      report->showMaximized();
    } else if (report->isVisible()) {
      report->hide();
    } else {
      report->show();
    }
    return;
  }
  restore_report_maximised_ = false;
  if (!FillReport(report)) {
    if (interactive) ShowStop(kIdsNoMemory);
    return;
  }
  report->PrepareShow();
  const bool was_maximised = report->Placement()[4] != 0;
  if (interactive) {
    if (was_maximised) {
      report->showMaximized();
    } else {
      report->showNormal();
    }
  } else {
    // The window stays hidden after a search, so its maximised state is remembered for the branch
    // above.
    restore_report_maximised_ = was_maximised;
    report->HideAndRefresh();
  }
}

// Returns the route to empty: stops, results and everything in state_ derived from them. The route
// name and route_conditions_ are left for the caller to set.
void RouteCommands::ClearRoute(bool hide_report) {
  if (hide_report) {
    if (CReport* report = host_->itinerary_report()) report->ClearAndHide();
  }
  CPath& path = host_->path();
  path.ClearStops();
  path.DropResults(false);
  state_.routeText = false;
  state_.routeReady = false;
  state_.highlightedLeg = RouteViewState::kNoLeg;
  stop_editor_list_.clear();
  state_.legNodeCounts.clear();
  for (auto& outline : state_.reachOutlines) outline.clear();
}

void RouteCommands::ToggleReachSummary() { ToggleWindow(host_->reach_summary()); }
void RouteCommands::ToggleSecondSummary() { ToggleWindow(host_->second_summary()); }

void RouteCommands::EditRouteParams() {
  ParamsHostAdapter adapter(host_, this);
  tebin::EditRouteParams(adapter, host_->params_services(),
                         [this](CRouteParamsDlg& d) { return host_->RunDialog(d); });
}

void RouteCommands::RunNetOptions() {
  CNetDB* net = host_->network();
  if (net == nullptr) return;
  // The dialog is given the network's own timing data. FindRoute copies the turn times from the
  // same place at each search, so nothing has to be passed on to the route here.
  CNetOptionsDlg dlg(&net->timing(), net->header().Scala);
  dlg.on_legend = [this] { host_->ShowLegend(); };
  if (host_->RunDialog(dlg) == IDOK) host_->SetModified();
}

// ---- Update rules ------------------------------------------------------------------------

void RouteCommands::UpdateRouteViaCommand(CommandUi& ui) const {
  const int32_t type = host_->path().routeType();
  ui.Enable(host_->network_open() && (type == ROUTE_POINT_TO_POINT || type == ROUTE_CIRCUIT));
  ui.SetCheck(host_->tool_mode() == kToolRouteVia ? 1 : 0);
}

void RouteCommands::UpdateRouteEndCommand(CommandUi& ui) const {
  const int32_t type = host_->path().routeType();
  // A circuit and a reachability map take no end point, so the tool is offered for the other types
  // only.
  ui.Enable(host_->network_open() && type != ROUTE_CIRCUIT && type != ROUTE_REACHABILITY);
  ui.SetCheck(host_->tool_mode() == kToolRouteEnd ? 1 : 0);
}

// All three values must match, and the four triples in Bind differ from one another, so at most
// one criterion is checked. A mixture set in another way checks none.
void RouteCommands::UpdateCriterionCommand(CommandUi& ui, uint8_t alpha, uint8_t beta, uint8_t gamma) const {
  const RouteSettings& s = host_->route_settings();
  ui.Enable(host_->network_open() && VehicleUsable());
  ui.SetCheck(s.Alpha == alpha && s.Beta == beta && s.Gamma == gamma ? 1 : 0);
}

void RouteCommands::UpdateShowRouteCommand(CommandUi& ui) const {
  // Follow the routes that drive this one to the one holding the result.
  const CPath* path = &host_->path();
  // The hop limit ends the walk even if the routes drive each other in a ring.
  for (int hops = 0; path->drivenBy() != nullptr && hops < kMaxNetworks; ++hops) path = path->drivenBy();
  ui.Enable(path->routeDone() || path->reachDone());
}

void RouteCommands::UpdateRouteTypeCommand(CommandUi& ui, int32_t type) const {
  ui.Enable(host_->network_open());
  ui.SetCheck(host_->path().routeType() == type ? 1 : 0);
}

void RouteCommands::UpdateAveragesCommand(CommandUi& ui) const { ui.Enable(false); }

// The handlers capture this object and read host_ and state_ when they run, so it must outlive the
// target's use of them.
void RouteCommands::Bind(CommandTarget* target) {
  const auto network = [this](CommandUi& ui) { ui.Enable(host_->network_open()); };
  const auto network_and_stops = [this](CommandUi& ui) { ui.Enable(host_->network_open() && state_.routeReady); };

  target->OnCommand(kCmdFindRoute, [this] { FindRoute(true, false); });
  // Depends on the stops alone, whereas Modify and Save also require an open network.
  target->OnUpdateCommand(kCmdFindRoute, [this](CommandUi& ui) { ui.Enable(state_.routeReady); });
  target->OnCommand(kCmdShowItinerary, [this] { ShowItinerary(true); });
  target->OnUpdateCommand(kCmdShowItinerary, [this](CommandUi& ui) {
    ui.Enable(host_->path().routeDone() || host_->path().reachDone());
  });
  target->OnCommand(kCmdRouteParams, [this] { EditRouteParams(); });
  target->OnUpdateCommand(kCmdRouteParams, network);
  target->OnUpdateCommand(kCmdRouteVia, [this](CommandUi& ui) { UpdateRouteViaCommand(ui); });
  target->OnUpdateCommand(kCmdRouteEnd, [this](CommandUi& ui) { UpdateRouteEndCommand(ui); });
  target->OnCommand(kCmdNewRoute, [this] { EditRoute(true); });
  target->OnUpdateCommand(kCmdNewRoute, network);
  target->OnCommand(kCmdModifyRoute, [this] { EditRoute(false); });
  target->OnUpdateCommand(kCmdModifyRoute, network_and_stops);
  target->OnCommand(kCmdOpenJourney, [this] { OpenJourney(); });
  target->OnUpdateCommand(kCmdOpenJourney, network);
  target->OnCommand(kCmdSaveJourney, [this] { SaveJourney(); });
  target->OnUpdateCommand(kCmdSaveJourney, network_and_stops);
  target->OnCommand(kCmdDeleteJourneys, [this] { DeleteJourneys(); });
  target->OnUpdateCommand(kCmdDeleteJourneys, network);
  target->OnCommand(kCmdShowRoute, [this] {
    // The index is compared because ShowNextRoute may leave it as it was, on the first showing or
    // with a single alternative; then DrawRoute alone is enough.
    const uint16_t shown = host_->path().shownAlternative();
    ShowNextRoute();
    // The next alternative is drawn over the maps afresh: drawn over the
    // last one, that one's leg and end marker would stay on the map.
    if (host_->path().shownAlternative() != shown) host_->RefreshViews();
    host_->DrawRoute(true);
  });
  target->OnUpdateCommand(kCmdShowRoute, [this](CommandUi& ui) { UpdateShowRouteCommand(ui); });
  target->OnCommand(kCmdClearRoute, [this] {
    ClearRoute(true);
    host_->RefreshViews();
  });
  target->OnUpdateCommand(kCmdClearRoute, network);
  target->OnCommand(kCmdNetOptions, [this] { RunNetOptions(); });
  target->OnUpdateCommand(kCmdNetOptions, network);

  struct TypeCommand {
    int id;
    int32_t type;
  };
  for (const TypeCommand& c : {TypeCommand{kCmdTypePointToPoint, ROUTE_POINT_TO_POINT},
                               TypeCommand{kCmdTypeCircuit, ROUTE_CIRCUIT}, TypeCommand{kCmdTypeOneToMany, ROUTE_ONE_TO_MANY},
                               TypeCommand{kCmdTypeManyToOne, ROUTE_MANY_TO_ONE},
                               TypeCommand{kCmdTypeReachability, ROUTE_REACHABILITY}}) {
    // The type is captured by value, since the loop's list is gone by the time a command runs.
    target->OnCommand(c.id, [this, type = c.type] { SetRouteType(type); });
    target->OnUpdateCommand(c.id, [this, type = c.type](CommandUi& ui) { UpdateRouteTypeCommand(ui, type); });
  }
  struct CriterionCommand {
    int id;
    uint8_t alpha, beta, gamma;
  };
  for (const CriterionCommand& c : {CriterionCommand{kCmdFastest, 100, 0, 0}, CriterionCommand{kCmdShortest, 0, 100, 0},
                                    CriterionCommand{kCmdCheapest, 100, 0, 100}, CriterionCommand{kCmdNoToll, 0, 20, 100}}) {
    // The same triple is stored by the command and compared by its update rule, so both must come
    // from this one entry. The header's SetCriterion shortcuts repeat these numbers and have to be
    // changed along with them.
    target->OnCommand(c.id, [this, c] { SetCriterion(c.alpha, c.beta, c.gamma); });
    target->OnUpdateCommand(c.id, [this, c](CommandUi& ui) { UpdateCriterionCommand(ui, c.alpha, c.beta, c.gamma); });
  }
  target->OnCommand(kCmdSecondSummary, [this] { ToggleSecondSummary(); });
  target->OnUpdateCommand(kCmdSecondSummary, [this](CommandUi& ui) { UpdateAveragesCommand(ui); });
}

}  // namespace tebin
