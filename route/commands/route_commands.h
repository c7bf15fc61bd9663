// RouteCommands: the route topic of the document data object. The Percorsi
// menu, the route tool bar and the itinerary windows reach the route object
// of the document's network through these operations: route type and
// criterion, the search driver with its follow-up questions, the next
// alternative, the stop editor, journeys, the itinerary and summary windows
// and clearing. The document data object owns one per network and supplies
// what it needs through RouteCommandHost.
//
//   RouteCommands route(&host);
//   route.Bind(&doc);                 // handlers and update rules by id
//   route.FindRoute(true, false);     // Percorsi > Trova
//
// All operations run in the user-interface thread; results reach the user
// through message boxes (the core hooks), the report windows and the views.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/conditions/condition_list.h"
#include "route/commands/route_view_state.h"
#include "route/engine/doc_settings.h"
#include "route/engine/reach_summary.h"
#include "route/engine/route_params.h"
#include "route/engine/route_stop.h"
#include "tebin/res/command_ids.h"

namespace tebin {

class CNetDB;
class CPath;
class CReport;
class CommandTarget;
class CommandUi;
class Dialog;
class FrameWindow;
class RouteParamsServices;
class RouteStopServices;

// Command ids of the route topic.
enum RouteCommandId : int {
  kCmdFindRoute = res::kCmdFindRoute,
  kCmdShowItinerary = res::kCmdAnalyse,
  kCmdRouteParams = res::kCmdRouteParams,
  kCmdRouteEnd = res::kCmdRouteEnd,
  kCmdRouteVia = res::kCmdRouteVia,
  kCmdNewRoute = res::kCmdNewRoute,
  kCmdOpenJourney = res::kCmdOpenJourney,
  kCmdTypeCircuit = res::kCmdTypeCircuit,
  kCmdShowRoute = res::kCmdShowRoute,
  kCmdTypePointToPoint = res::kCmdTypePointToPoint,
  kCmdModifyRoute = res::kCmdModifyRoute,
  kCmdTypeOneToMany = res::kCmdTypeOneToMany,
  kCmdTypeManyToOne = res::kCmdTypeManyToOne,
  kCmdClearRoute = res::kCmdClearRoute,
  kCmdNetOptions = res::kCmdNetOptions,
  kCmdDeleteJourneys = res::kCmdDeleteJourneys,
  kCmdFastest = res::kCmdFastest,
  kCmdShortest = res::kCmdShortest,
  kCmdCheapest = res::kCmdCheapest,
  kCmdNoToll = res::kCmdNoToll,
  kCmdSaveJourney = res::kCmdSaveJourney,
  kCmdTypeReachability = res::kCmdTypeReachability,
  kCmdSecondSummary = 42013,
};

// Tool modes the route commands read or set.
constexpr int kToolNone = 0;
constexpr int kToolRouteVia = 12;
constexpr int kToolRouteEnd = 13;

// What the route commands need of the document data object. Every member
// the commands rely on is pure virtual; the two kept defaults are seams for
// tests, and the document runs them as they are.
class RouteCommandHost {
 public:
  virtual ~RouteCommandHost() = default;

  // ---- the document's data ------------------------------------------------
  virtual bool network_open() const = 0;
  virtual CNetDB* network() = 0;  // null when none is open
  virtual CPath& path() = 0;
  virtual RouteSettings& route_settings() = 0;
  // SavePathOrdered, PathDlgUpZone, PathDlgColWidth, the itinerary's placement.
  virtual DocSettings& doc_settings() = 0;
  // The network folder, ending in '/' ("pathparm.dat", "path.dat").
  virtual std::string net_folder() const = 0;
  virtual int tool_mode() const = 0;
  virtual void SetToolMode(int mode) = 0;
  virtual bool tutorial_mode() const = 0;
  virtual void ShowTutorial(int message) = 0;
  virtual void Beep() = 0;
  // The local time now. Kept as a default: the clock is the clock; tests
  // replace it to fix the day.
  virtual std::tm LocalTimeNow() const;

  // ---- windows ---------------------------------------------------------------
  // The itinerary report and the two summary lists; null when not created.
  virtual CReport* itinerary_report() = 0;
  virtual FrameWindow* reach_summary() = 0;
  virtual FrameWindow* second_summary() = 0;
  virtual void SetReachSummaryRows(std::vector<ReachSummaryRow> rows) = 0;
  // Runs a modal dialog. Kept as a default (DoModal): tests replace it to
  // act in place of the user.
  virtual int RunDialog(Dialog& dialog);
  virtual RouteStopServices* stop_services() = 0;
  virtual RouteParamsServices* params_services() = 0;
  virtual int& params_tab() = 0;
  // The map-set document took a change (Rete > Opzioni confirmed).
  virtual void SetModified() = 0;
  // Rete > Opzioni's "&Legenda": the legend of the road levels.
  virtual void ShowLegend() = 0;

  // ---- views -----------------------------------------------------------------
  virtual void RefreshViews() = 0;
  // The current view's map copy is stale.
  virtual void InvalidateMapBitmap() = 0;
  // The window with the focus, and the main window, repaint (no erase).
  virtual void InvalidateFocusWindow() = 0;
  virtual void InvalidateMainWindow() = 0;
  // Percorsi > Visualizza through the main window (next alternative, then
  // the route drawing with its show flag).
  virtual void SendShowRouteCommand() = 0;
  // The route drawing: with `show` from Percorsi > Visualizza; without it
  // only the stop markers when no calculated route is on show.
  virtual void DrawRoute(bool show) = 0;
  virtual void RedrawRouteStops() = 0;
  // Centres the current map view on a working stop of the displayed route
  // (its network's document data finds the position).
  virtual void CenterViewOnStop(const RouteStop& stop) = 0;
};

class RouteCommands {
 public:
  explicit RouteCommands(RouteCommandHost* host) : host_(host) {}
  RouteCommands(const RouteCommands&) = delete;
  RouteCommands& operator=(const RouteCommands&) = delete;

  RouteViewState& state() { return state_; }
  const RouteViewState& state() const { return state_; }

  // Binds the handlers and update rules of the route commands.
  void Bind(CommandTarget* target);

  // ---- search ------------------------------------------------------------------
  void FindRoute(bool show_result, bool reachability);
  void FindRouteAndShow();

  // ---- route type and criterion -------------------------------------------------
  void SetRouteType(int32_t type);
  void SetCriterion(uint8_t alpha, uint8_t beta, uint8_t gamma);
  void SetCriterionFastest() { SetCriterion(100, 0, 0); }
  void SetCriterionShortest() { SetCriterion(0, 100, 0); }
  void SetCriterionCheapest() { SetCriterion(100, 0, 100); }
  void SetCriterionNoToll() { SetCriterion(0, 20, 100); }

  // ---- stops and journeys -----------------------------------------------------------
  void ShowNextRoute();
  void EditRoute(bool is_new);
  void SaveJourney();
  void OpenJourney();
  void DeleteJourneys();

  // ---- windows ---------------------------------------------------------------------
  void ShowItinerary(bool interactive);
  void ClearRoute(bool hide_report);
  void ToggleReachSummary();
  void ToggleSecondSummary();
  void EditRouteParams();
  void RunNetOptions();

  // ---- update rules ------------------------------------------------------------------
  void UpdateRouteViaCommand(CommandUi& ui) const;
  void UpdateRouteEndCommand(CommandUi& ui) const;
  void UpdateCriterionCommand(CommandUi& ui, uint8_t alpha, uint8_t beta, uint8_t gamma) const;
  void UpdateShowRouteCommand(CommandUi& ui) const;
  void UpdateRouteTypeCommand(CommandUi& ui, int32_t type) const;
  void UpdateAveragesCommand(CommandUi& ui) const;

  // The criterion weights of a search (time, length, toll), summing to 1.
  static void CriterionWeights(uint8_t vehicle_class, uint8_t alpha, uint8_t beta, uint8_t gamma, float* time,
                               float* length, float* toll);
  // Day, Hour, Minute and Week of the route parameters for a local time.
  static void ApplyClock(const std::tm& now, RouteParams* params);

 private:
  // Runs the attempts of one search on the working copy; the last code.
  int RunAttempts(RouteParams* work, bool reachability);
  // Band settings that reach no road: the person is told, the status bar
  // is ready again.
  // Drops a calculation's results with what was built from them (the
  // report's rows, the reachability summary and outlines).
  void DropFailedResults();
  void ReportReachedNothing();
  // After result 10 and No: deletes the unreached stops; true to search again.
  bool DropUnreachedStops();
  // After result 10: names the stop no road of its vehicle reaches, if any.
  void TellStrandedStop();
  // The itinerary rows of the route shown into the report; false (rows
  // emptied) when they cannot be built.
  bool FillReport(CReport* report);
  uint8_t ChosenVehicleClass() const;
  bool VehicleUsable() const;
  void AppendStops(const std::vector<RouteStop>& stops);

  RouteCommandHost* host_;
  RouteViewState state_;
  bool restore_report_maximised_ = false;
  // The stop editor's whole list while a selection filters the route's
  // stops, and the conditions of that selection; kept between edits.
  std::vector<RouteStop> stop_editor_list_;
  CSegmentConditionList route_conditions_;
};

}  // namespace tebin
