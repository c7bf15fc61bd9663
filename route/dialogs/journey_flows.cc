#include "route/dialogs/journey_flows.h"

#include "route/dialogs/journey_list_dlg.h"
#include "route/dialogs/journey_strings.h"
#include "route/engine/journey_archive.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"

namespace tebin {
namespace {

int Run(Dialog& dlg, const DialogRunner& run) { return run ? run(dlg) : dlg.DoModal(); }

void ShowStop(const std::string& text) { ShowMessageBox(text, MB_OK | MB_ICONSTOP); }

// Reads the archive; any result but those accepted shows its message.
bool ReadArchive(const std::string& folder, std::vector<Journey>* journeys, bool missing_is_empty, Env* env) {
  const int result = ReadJourneys(folder, journeys, env);
  if (result == kJourneysRead) return true;
  if (result == kJourneysMissing && missing_is_empty) return true;
  ShowStop(JourneyReadMessage(result));
  return false;
}

bool WriteArchive(const std::string& folder, const std::vector<Journey>& journeys, Env* env) {
  int result;
  {
    GetUiHooks().BeginWaitCursor();
    result = WriteJourneys(folder, journeys, env);
    GetUiHooks().EndWaitCursor();
  }
  if (result == kJourneysWritten) return true;
  ShowStop(JourneyWriteMessage());
  return false;
}

// The stops as they are to be stored: in the computed visiting order when
// asked and the order names every stop once, else as entered.
std::vector<RouteStop> StopsToStore(const JourneyDraft& draft) {
  const size_t n = draft.stops.size();
  if (draft.optimal_sequence == 0 || draft.visit_order.size() != n) return draft.stops;
  std::vector<bool> seen(n, false);
  std::vector<RouteStop> ordered;
  ordered.reserve(n);
  for (uint16_t index : draft.visit_order) {
    if (index >= n || seen[index]) return draft.stops;
    seen[index] = true;
    ordered.push_back(draft.stops[index]);
  }
  return ordered;
}

}  // namespace

bool OpenJourney(const std::string& folder, JourneyDraft* draft, const DialogRunner& run, Env* env) {
  std::vector<Journey> journeys;
  if (!ReadArchive(folder, &journeys, false, env)) return false;
  CJourneyListDlg dlg(&journeys, CJourneyListDlg::kOpen);
  if (Run(dlg, run) != IDOK) return false;
  if (dlg.selected < 0 || dlg.selected >= static_cast<int>(journeys.size())) return false;
  const Journey& chosen = journeys[static_cast<size_t>(dlg.selected)];
  draft->route_name = chosen.Name();
  draft->stops = chosen.stops;
  return true;
}

bool SaveJourney(const std::string& folder, JourneyDraft* draft, const DialogRunner& run, Env* env) {
  if (draft->stops.size() < 2) {
    ShowMessageBox(LoadResString(kIdsTooFewStops), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::vector<Journey> journeys;
  if (!ReadArchive(folder, &journeys, true, env)) return false;
  CJourneyListDlg dlg(&journeys, CJourneyListDlg::kSave);
  dlg.name = draft->route_name.substr(0, Journey::kMaxName);
  dlg.optimal_sequence = draft->optimal_sequence != 0 ? 1 : 0;
  dlg.optimal_enabled = !draft->visit_order.empty();
  if (Run(dlg, run) != IDOK) return false;
  draft->optimal_sequence = dlg.optimal_sequence != 0 ? 1 : 0;
  draft->route_name = dlg.name;

  Journey journey;
  journey.SetName(dlg.name);
  journey.stops = StopsToStore(*draft);
  journeys.push_back(std::move(journey));
  return WriteArchive(folder, journeys, env);
}

void DeleteJourneys(const std::string& folder, const DialogRunner& run, Env* env) {
  std::vector<Journey> journeys;
  if (!ReadArchive(folder, &journeys, false, env)) return;
  CJourneyListDlg dlg(&journeys, CJourneyListDlg::kDelete);
  Run(dlg, run);
  // Written back whichever way the list closed.
  WriteArchive(folder, journeys, env);
}

}  // namespace tebin
