/*
 * Runs one maintenance job on the open network, picked by number, and returns its outcome as text
 * for a status line. RunMaintenanceOperation checks the context and the folder, then dispatches to
 * a function that asks its questions, calls the netdb engine and turns the code or count it gets
 * into text. Engines that write a file receive a FileWriter callback, whose error string tells a
 * failed write from a network error code. After an edit, Changed notifies the document and the
 * views; jobs that need just one of the two call that service directly.
 */
#include "netedit/ui/maintenance_operations.h"

#include <cinttypes>
#include <string>
#include <vector>

#include "foundation/ui/small_dialogs.h"
#include "foundation/util/text_utils.h"
#include "netdb/db/net_db.h"
#include "netdb/enumerate/mega_code.h"
#include "netdb/names/maintenance.h"
#include "netdb/names/maintenance_edits.h"
#include "netdb/names/name_normaliser.h"
#include "netdb/naming/element_names.h"
#include "netdb/ui/network_commands.h"
#include "netedit/ui/maintenance_panel.h"
#include "netedit/ui/recompute_dlg.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/ui/dialog_texts.h"

namespace tebin {
namespace {

// Indexed by operation number, so the order must follow the MaintenanceOperation values. Accented
// letters are single-byte escapes; a hex escape swallows every hex digit after it, so a text that
// continues with a digit or a letter from a to f needs the literal split at that point.
const char* const kNames[kMaintenanceOperationCount] = {
    "Normalizzazione dei nomi delle strade",
    "Eliminazione dei nodi planari",
    "Unione delle strade con nomi simili",
    "Strade estese",
    "Esporta le tabelle in testo",
    "Tempo di ricerca del percorso",
    "Ricalcola rettangoli e centri",
    "Segmenti per livello",
    "Cancella i segmenti sotto un livello",
    "Lunghezza totale",
    "Controllo popolazione delle citt\xE0",
    "Posizioni delle situazioni di traffico",
    "Ricostruisci l'indice generale",
    "Frazioni fuori dai confini della citt\xE0",
    "Vai al segmento",
    "Primi punti di confine fissi",
};

// Serves both as the index of the full road-type text in NormaliseNames and as the type number
// given to the normaliser, which keeps the two in step.
constexpr uint8_t kLungoType = 27;
// The largest answer the level question of DeleteLowLevels accepts.
constexpr int kHighestLevel = 13;
// A text of the string table with `values` in its "%s" marks; the Italian
// text where no table is loaded.
std::string Text(uint32_t id, const char* italian, std::initializer_list<std::string_view> values = {}) {
  return FillPlaceholders(LoadResString(id, italian), values);
}
std::string NetworkKept() { return Text(res::kStrNetworkKept, "La rete non \xE8 stata modificata."); }

void Stop(const std::string& text) { ShowMessageBox(text, MB_OK | MB_ICONSTOP); }
void Plain(const std::string& text) { ShowMessageBox(text, MB_OK); }

// A network code that failed an operation whose engine kept the network as
// it was: its message, and that nothing changed.
std::string Failed(int code) {
  // The box is shown here, so callers just return the text; showing it again would report the same
  // error twice.
  ShowDbError(code);
  return Text(res::kStrErrorCode, "Errore %s.", {std::to_string(code)}) + " " + NetworkKept();
}

// For edits that alter both the stored data and what the views draw. Either service may be unset,
// and the document is marked modified before the views are told.
void Changed(const MaintenanceContext& c) {
  if (c.services->mark_modified) c.services->mark_modified();
  if (c.services->network_changed) c.services->network_changed();
}

// Writes a file of the chosen folder whole; a failure shows its message.
ToolLogWriter FileWriter(const MaintenanceContext& c, const char* file, std::string* error) {
  // The callback keeps a reference to the context and the caller's error pointer, so both must
  // outlive it; the callers here use it only while their own locals are alive. After a failed
  // write the error has already been shown, and false reports the failure to the engine.
  return [&c, file, error](const std::string& text) {
    if (WriteToolLog(c.folder, file, text, Env::Default(), error)) return true;
    Stop(*error);
    return false;
  };
}

// Asks for a whole number in the input dialog; false when cancelled.
bool AskNumber(const MaintenanceContext& c, const std::string& prompt, int64_t minimum, int64_t maximum,
               int64_t* value) {
  CInputDlg dialog(c.parent);
  dialog.prompt = prompt;
  dialog.SetRange(minimum, maximum);
  if (dialog.DoModal() != IDOK) return false;
  // Text that does not parse as a number also gives false, so callers treat it just like a
  // cancelled dialog.
  return ParseInt64(dialog.value_text, value);
}

std::string NormaliseNames(const MaintenanceContext& c) {
  std::vector<std::string> messages;
  NormaliserLists lists = LoadNormaliserLists(c.folder, Env::Default(), &messages);
  // Problems met while loading the word lists are shown one by one but do not end the run; the
  // normaliser works with whatever lists came back.
  for (const std::string& m : messages) Stop(m);
  const std::string& lungo = c.names->road_types().full[kLungoType];
  StreetNameNormaliser normaliser(std::move(lists), kLungoType, lungo);
  uint32_t changed = 0, failed = 0;
  ProgressSink progress;
  // On failure the engine leaves the number of the street it stopped at in `failed`. The user then
  // sees two boxes, first that street and then the network error shown by Failed.
  if (int rc = NormaliseStreetNames(*c.db, normaliser, progress, &changed, &failed); rc != 0) {
    Stop(Text(res::kStrStreetNotRewritten, "Strada %s non riscritta.", {std::to_string(failed)}));
    return Failed(rc);
  }
  // A run that renamed nothing leaves the document unmarked and the views alone.
  if (changed != 0) Changed(c);
  return Text(res::kStrStreetsRenamed, "Strade rinominate: %s", {std::to_string(changed)});
}

std::string PlanarNodes(const MaintenanceContext& c) {
  uint32_t treated = 0;
  ProgressSink progress;
  if (int rc = RemovePlanarNodes(*c.db, progress, &treated); rc != 0) return Failed(rc);
  if (treated != 0) Changed(c);
  const std::string text = Text(res::kStrPlanarNodesRemoved, "Eliminati %s nodi planari", {std::to_string(treated)});
  Plain(text);
  return text;
}

std::string MergeStreets(const MaintenanceContext& c) {
  StreetMergeReport report;
  std::string error;
  ProgressSink progress;
  const int rc = MergeConnectorStreets(*c.db, *c.names, progress, &report, FileWriter(c, kStreetMergeLogFile, &error));
  // Two kinds of failure share the nonzero code. A filled error means the log could not be written
  // and the writer has already shown why, so only the text is returned; an empty one means a
  // network code, which Failed still has to show.
  if (rc != 0) return error.empty() ? Failed(rc) : error + "\n" + NetworkKept();
  if (!report.merged.empty()) Changed(c);
  std::string text = Text(res::kStrStreetsMerged, "Strade unite: %s", {std::to_string(report.merged.size())});
  // The second count appears only when some streets could not be dropped because they are still in
  // use, for example "Strade unite: 12 (3 ancora in uso)".
  if (!report.kept_in_use.empty())
    text += Text(res::kStrStillInUse, " (%s ancora in uso)", {std::to_string(report.kept_in_use.size())});
  return text;
}

std::string ExportText(const MaintenanceContext& c) {
  std::string error;
  ProgressSink progress;
  const int files = ExportNetworkText(*c.db, *c.names, c.folder, Env::Default(), progress, &error);
  // The error string decides the outcome, not the file count, so a partly finished export is
  // reported as an error.
  if (!error.empty()) {
    Stop(error);
    return error;
  }
  return Text(res::kStrFilesWritten, "File scritti: %s", {std::to_string(files)});
}

std::string RouteTiming(const MaintenanceContext& c) {
  // The search comes from the document and may be unset; timing an empty std::function would throw
  // when it is called.
  if (!c.services->route_search) {
    Stop(Text(res::kStrNoRouteSearch, "Nessuna ricerca del percorso disponibile."));
    return {};
  }
  const std::string text = TimeRouteSearch(c.services->route_search);
  Plain(text);
  return text;
}

std::string RecomputeRects(const MaintenanceContext& c) {
  CRecomputeDlg dialog(c.parent);
  // Cancelling returns an empty text, which leaves the panel's status line as it was.
  if (dialog.DoModal() != IDOK) return {};
  BusyScope busy(LoadResString(res::kStrWait));
  ProgressSink progress;
  if (int rc = RecomputeRectsAndCentres(*c.db, dialog.rect_levels(), dialog.centre_levels(), progress); rc != 0)
    return Failed(rc);
  Changed(c);
  return Text(res::kStrRectsRecomputed, "Rettangoli e centri ricalcolati.");
}

std::string LevelCounts(const MaintenanceContext& c) {
  ProgressSink progress;
  const std::string text = FormatLevelCounts(CountSegmentsByLevel(*c.db, progress));
  Plain(text);
  return text;
}

std::string DeleteLowLevels(const MaintenanceContext& c) {
  if (ShowMessageBox("Sei sicuro di voler modificare il database?", MB_YESNO | MB_ICONQUESTION) != IDYES) return {};
  int64_t level = 0;
  // The answer is an exclusive limit, as the "<" of the prompt says: 3 asks for levels 0, 1 and 2
  // to go. The accepted range of 0 to 13 also keeps the cast to int below lossless.
  if (!AskNumber(c, Text(res::kStrDeleteBelowLevel, "Cancellare i segmenti di livello <"), 0, kHighestLevel, &level))
    return {};
  BusyScope busy(LoadResString(res::kStrWait));
  uint32_t deleted = 0;
  ProgressSink progress;
  if (int rc = DeleteLowLevelSegments(*c.db, static_cast<int>(level), progress, &deleted); rc != 0) return Failed(rc);
  Changed(c);
  return Text(res::kStrSegmentsDeleted, "Segmenti cancellati: %s", {std::to_string(deleted)});
}

std::string TotalLength(const MaintenanceContext& c) {
  ProgressSink progress;
  const uint64_t metres = StoreTotalLength(*c.db, progress);
  // Only the modified mark is needed: the total is stored with the network, and nothing that the
  // views draw has changed.
  if (c.services->mark_modified) c.services->mark_modified();
  return Text(res::kStrTotalLength, "Lunghezza totale: %s m", {std::to_string(metres)});
}

std::string TownPopulations(const MaintenanceContext& c) {
  std::string report, error;
  ProgressSink progress;
  const int changed = CheckTownPopulations(*c.db, &report, progress, FileWriter(c, kPopulationListFile, &error));
  // Tested ahead of the general negative check so that a list that could not be written keeps the
  // writer's own message, already on screen, instead of the generic disk error.
  if (changed == kPopulationReportNotWritten) return error + "\n" + NetworkKept();
  if (changed < 0) {
    const std::string text = LoadResString(res::kStrWriteError, "Errore di scrittura su disco!");
    Stop(text);
    return text + " " + NetworkKept();
  }
  if (changed != 0) Changed(c);
  return Text(res::kStrTownsChanged, "Citt\xE0 modificate: %s", {std::to_string(changed)});
}

std::string TrafficLocations(const MaintenanceContext& c) {
  std::vector<TrafficSituationPlace> situations;
  // A missing service and a service that returns false both mean there is no traffic layer, and
  // they get the same message.
  if (!c.services->traffic_situations || !c.services->traffic_situations(&situations)) {
    Stop(Text(res::kStrNoTrafficSituations, "Nessuna situazione di traffico."));
    return {};
  }
  std::vector<uint32_t> nodes;
  std::string text, error;
  if (!LocateTrafficSituations(*c.db, situations, &nodes, &text)) {
    const std::string text = Text(res::kStrTrafficNotLocated, "Ohi Ohi");
    Stop(text);
    return text;
  }
  // The list is complete in memory before the file is touched. The writer shows its own error, so
  // the text is only passed back.
  if (!FileWriter(c, kTrafficListFile, &error)(text)) return error;
  return Text(res::kStrSituationsWritten, "Situazioni scritte: %s", {std::to_string(situations.size())});
}

std::string MegaIndex(const MaintenanceContext& c) {
  CMegaIndexNamer namer(*c.db);
  std::vector<ZoneRef> unreached;
  // The namer is captured by reference and supplies the sort text for each code the build asks
  // about, so it must live until this call returns.
  const int rc = c.db->BuildMegaIndex(
      [&namer](uint32_t code, uint32_t second) {
        NameKey key;
        namer.GetTexts(&key, code, second);
        return key;
      },
      &unreached);
  // Failed is not used here because its text would also claim that the network was kept as it was.
  if (rc != 0) {
    ShowDbError(rc);
    return Text(res::kStrErrorCode, "Errore %s.", {std::to_string(rc)});
  }
  // The views are told about the new index, but the document is not marked modified.
  if (c.services->network_changed) c.services->network_changed();
  return Text(res::kStrGeneralIndexBuilt, "Indice generale: %s voci, %s zone senza segmenti",
              {std::to_string(c.db->mega_index().size()), std::to_string(unreached.size())});
}

std::string BoroughTowns(const MaintenanceContext& c) {
  std::string report, error;
  ProgressSink progress;
  const int rc = MoveBoroughsToBorderTowns(*c.db, *c.names, progress, &report, FileWriter(c, kBoroughTownsFile, &error));
  if (rc != 0) return error.empty() ? Failed(rc) : error + "\n" + NetworkKept();
  // The engine reports moves only through the wording of its list, so this search depends on the
  // exact phrase " passa a ". If the report is reworded, this test must follow, or moved boroughs
  // would no longer mark the document.
  if (report.find(" passa a ") != std::string::npos) Changed(c);
  return Text(res::kStrBoroughsExamined, "Frazioni esaminate: elenco in %s", {kBoroughTownsFile});
}

std::string GoToSegment(const MaintenanceContext& c) {
  int64_t id = 0;
  // Limiting the answer to 1 through UINT32_MAX lets the 64-bit value be cast to a segment id
  // without losing bits.
  if (!AskNumber(c, Text(res::kStrGoToSegmentId, "Vai al segmento di ID"), 1, UINT32_MAX, &id)) return {};
  GeoPoint middle;
  if (!SegmentMidpoint(*c.db, static_cast<uint32_t>(id), &middle)) {
    const std::string text = Text(res::kStrNoSuchSegment, "Il segmento %s non esiste.", {std::to_string(id)});
    Stop(text);
    return text;
  }
  // The panel goes first and the view scrolls afterwards; the segment was looked up before this
  // point, so a wrong id leaves the panel open.
  if (c.close_panel) c.close_panel();
  if (c.services->go_to) c.services->go_to(middle);
  return Text(res::kStrSegmentNumber, "Segmento %s", {std::to_string(id)});
}

std::string FixedBorderPoints(const MaintenanceContext& c) {
  std::string text;
  bool changed = false;
  // Each point carries its own result, so one missing town or border point does not stop the
  // others. Every result adds one line to the text.
  for (const FixedBorderPoint& p : SetFixedBorderPoints(*c.db)) {
    if (!text.empty()) text += "\n";
    switch (p.result) {
      case DBERR_OK:
        changed = true;
        text += Text(res::kStrTownBorderPoint, "Citt\xE0 %s: primo punto di confine %s.",
                     {std::to_string(p.town), std::to_string(p.point)});
        break;
      case DBERR_BAD_UPZONE:
        text += Text(res::kStrNoSuchTown, "La citt\xE0 %s non esiste: invariata.", {std::to_string(p.town)});
        break;
      case DBERR_BAD_POINT_ID:
        text += Text(res::kStrNoSuchBorderPoint, "Il punto di confine %s non esiste: citt\xE0 %s invariata.",
                     {std::to_string(p.point), std::to_string(p.town)});
        break;
      default:
        // An unexpected code gets its own error box at once, in addition to its line in the
        // summary.
        ShowDbError(p.result);
        text += Text(res::kStrTownNotRewritten, "Citt\xE0 %s non riscritta: invariata.", {std::to_string(p.town)});
        break;
    }
  }
  if (changed) Changed(c);
  // The stop icon appears only when no town at all was changed; a mixed result is shown as a plain
  // message.
  ShowMessageBox(text, changed ? MB_OK : MB_OK | MB_ICONSTOP);
  return text;
}

}  // namespace

std::string MaintenanceOperationName(int operation) {
  if (operation < 0 || operation >= kMaintenanceOperationCount) return {};
  return DialogText(kNames[operation]);
}

std::string RunMaintenanceOperation(const MaintenanceContext& c, int operation) {
  // These refusals are silent: the empty text tells the caller that nothing was done.
  if (operation < 0 || operation >= kMaintenanceOperationCount || c.db == nullptr || c.services == nullptr) return {};
  // The operations that name streets, boroughs and towns need the namer.
  if (c.names == nullptr) return {};
  // Names the operations that read or write files in the chosen folder. A new one that does so
  // must be added here, or it would run with an empty folder and build its paths without one.
  const bool uses_folder = operation == kOpNormaliseNames || operation == kOpMergeStreets ||
                           operation == kOpExportText || operation == kOpTownPopulations ||
                           operation == kOpTrafficLocations || operation == kOpBoroughTowns;
  if (uses_folder && c.folder.empty()) {
    const std::string text =
        Text(res::kStrNoToolFolder, "Nessuna cartella per i file: sceglierla con \"Cartella...\".");
    Stop(text);
    return text;
  }
  // The questions come first: "Attendere" only once the work starts.
  switch (operation) {
    // These three return before the wait notice below is raised. The first two raise their own
    // after their questions, and the jump to a segment does without.
    case kOpRecomputeRects: return RecomputeRects(c);
    case kOpDeleteLowLevels: return DeleteLowLevels(c);
    case kOpGoToSegment: return GoToSegment(c);
    default: break;
  }
  // Stays up until the operation returns, so it also covers the message boxes that the operation
  // shows.
  BusyScope busy(LoadResString(res::kStrWait));
  switch (operation) {
    case kOpNormaliseNames: return NormaliseNames(c);
    case kOpPlanarNodes: return PlanarNodes(c);
    case kOpMergeStreets: return MergeStreets(c);
    case kOpWideStreets:
      return Text(res::kStrWideStreets, "Strade estese: %s", {std::to_string(FindWideStreets(*c.db, *c.names).size())});
    case kOpExportText: return ExportText(c);
    case kOpRouteTiming: return RouteTiming(c);
    case kOpLevelCounts: return LevelCounts(c);
    case kOpTotalLength: return TotalLength(c);
    case kOpTownPopulations: return TownPopulations(c);
    case kOpTrafficLocations: return TrafficLocations(c);
    case kOpMegaIndex: return MegaIndex(c);
    case kOpBoroughTowns: return BoroughTowns(c);
    case kOpFixedBorderPoints: return FixedBorderPoints(c);
    default: return {};
  }
}

}  // namespace tebin
