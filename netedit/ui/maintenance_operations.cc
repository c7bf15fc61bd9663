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

namespace tebin {
namespace {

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

constexpr uint8_t kLungoType = 27;
constexpr int kHighestLevel = 13;
const char* const kNetworkKept = "La rete non \xE8 stata modificata.";

void Stop(const std::string& text) { ShowMessageBox(text, MB_OK | MB_ICONSTOP); }
void Plain(const std::string& text) { ShowMessageBox(text, MB_OK); }

// A network code that failed an operation whose engine kept the network as
// it was: its message, and that nothing changed.
std::string Failed(int code) {
  ShowDbError(code);
  const std::string text = "Errore " + std::to_string(code) + ". " + kNetworkKept;
  return text;
}

void Changed(const MaintenanceContext& c) {
  if (c.services->mark_modified) c.services->mark_modified();
  if (c.services->network_changed) c.services->network_changed();
}

// Writes a file of the chosen folder whole; a failure shows its message.
ToolLogWriter FileWriter(const MaintenanceContext& c, const char* file, std::string* error) {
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
  return ParseInt64(dialog.value_text, value);
}

std::string NormaliseNames(const MaintenanceContext& c) {
  std::vector<std::string> messages;
  NormaliserLists lists = LoadNormaliserLists(c.folder, Env::Default(), &messages);
  for (const std::string& m : messages) Stop(m);
  const std::string& lungo = c.names->road_types().full[kLungoType];
  StreetNameNormaliser normaliser(std::move(lists), kLungoType, lungo);
  uint32_t changed = 0, failed = 0;
  ProgressSink progress;
  if (int rc = NormaliseStreetNames(*c.db, normaliser, progress, &changed, &failed); rc != 0) {
    Stop(StringPrintf("Strada %" PRIu32 " non riscritta.", failed));
    return Failed(rc);
  }
  if (changed != 0) Changed(c);
  return StringPrintf("Strade rinominate: %" PRIu32, changed);
}

std::string PlanarNodes(const MaintenanceContext& c) {
  uint32_t treated = 0;
  ProgressSink progress;
  if (int rc = RemovePlanarNodes(*c.db, progress, &treated); rc != 0) return Failed(rc);
  if (treated != 0) Changed(c);
  const std::string text = StringPrintf("Eliminati %" PRIu32 " nodi planari", treated);
  Plain(text);
  return text;
}

std::string MergeStreets(const MaintenanceContext& c) {
  StreetMergeReport report;
  std::string error;
  ProgressSink progress;
  const int rc = MergeConnectorStreets(*c.db, *c.names, progress, &report, FileWriter(c, kStreetMergeLogFile, &error));
  if (rc != 0) return error.empty() ? Failed(rc) : error + "\n" + kNetworkKept;
  if (!report.merged.empty()) Changed(c);
  std::string text = StringPrintf("Strade unite: %zu", report.merged.size());
  if (!report.kept_in_use.empty()) text += StringPrintf(" (%zu ancora in uso)", report.kept_in_use.size());
  return text;
}

std::string ExportText(const MaintenanceContext& c) {
  std::string error;
  ProgressSink progress;
  const int files = ExportNetworkText(*c.db, *c.names, c.folder, Env::Default(), progress, &error);
  if (!error.empty()) {
    Stop(error);
    return error;
  }
  return "File scritti: " + std::to_string(files);
}

std::string RouteTiming(const MaintenanceContext& c) {
  if (!c.services->route_search) {
    Stop("Nessuna ricerca del percorso disponibile.");
    return {};
  }
  const std::string text = TimeRouteSearch(c.services->route_search);
  Plain(text);
  return text;
}

std::string RecomputeRects(const MaintenanceContext& c) {
  CRecomputeDlg dialog(c.parent);
  if (dialog.DoModal() != IDOK) return {};
  BusyScope busy(LoadResString(res::kStrWait));
  ProgressSink progress;
  if (int rc = RecomputeRectsAndCentres(*c.db, dialog.rect_levels(), dialog.centre_levels(), progress); rc != 0)
    return Failed(rc);
  Changed(c);
  return "Rettangoli e centri ricalcolati.";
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
  if (!AskNumber(c, "Cancellare i segmenti di livello <", 0, kHighestLevel, &level)) return {};
  BusyScope busy(LoadResString(res::kStrWait));
  uint32_t deleted = 0;
  ProgressSink progress;
  if (int rc = DeleteLowLevelSegments(*c.db, static_cast<int>(level), progress, &deleted); rc != 0) return Failed(rc);
  Changed(c);
  return StringPrintf("Segmenti cancellati: %" PRIu32, deleted);
}

std::string TotalLength(const MaintenanceContext& c) {
  ProgressSink progress;
  const uint64_t metres = StoreTotalLength(*c.db, progress);
  if (c.services->mark_modified) c.services->mark_modified();
  return "Lunghezza totale: " + std::to_string(metres) + " m";
}

std::string TownPopulations(const MaintenanceContext& c) {
  std::string report, error;
  ProgressSink progress;
  const int changed = CheckTownPopulations(*c.db, &report, progress, FileWriter(c, kPopulationListFile, &error));
  if (changed == kPopulationReportNotWritten) return error + "\n" + kNetworkKept;
  if (changed < 0) {
    Stop("Errore di scrittura su disco!");
    return std::string("Errore di scrittura su disco! ") + kNetworkKept;
  }
  if (changed != 0) Changed(c);
  return "Citt\xE0 modificate: " + std::to_string(changed);
}

std::string TrafficLocations(const MaintenanceContext& c) {
  std::vector<TrafficSituationPlace> situations;
  if (!c.services->traffic_situations || !c.services->traffic_situations(&situations)) {
    Stop("Nessuna situazione di traffico.");
    return {};
  }
  std::vector<uint32_t> nodes;
  std::string text, error;
  if (!LocateTrafficSituations(*c.db, situations, &nodes, &text)) {
    Stop("Ohi Ohi");
    return "Ohi Ohi";
  }
  if (!FileWriter(c, kTrafficListFile, &error)(text)) return error;
  return StringPrintf("Situazioni scritte: %zu", situations.size());
}

std::string MegaIndex(const MaintenanceContext& c) {
  CMegaIndexNamer namer(*c.db);
  std::vector<ZoneRef> unreached;
  const int rc = c.db->BuildMegaIndex(
      [&namer](uint32_t code, uint32_t second) {
        NameKey key;
        namer.GetTexts(&key, code, second);
        return key;
      },
      &unreached);
  if (rc != 0) {
    ShowDbError(rc);
    return "Errore " + std::to_string(rc) + ".";
  }
  if (c.services->network_changed) c.services->network_changed();
  return StringPrintf("Indice generale: %zu voci, %zu zone senza segmenti", c.db->mega_index().size(),
                      unreached.size());
}

std::string BoroughTowns(const MaintenanceContext& c) {
  std::string report, error;
  ProgressSink progress;
  const int rc = MoveBoroughsToBorderTowns(*c.db, *c.names, progress, &report, FileWriter(c, kBoroughTownsFile, &error));
  if (rc != 0) return error.empty() ? Failed(rc) : error + "\n" + kNetworkKept;
  if (report.find(" passa a ") != std::string::npos) Changed(c);
  return "Frazioni esaminate: elenco in " + std::string(kBoroughTownsFile);
}

std::string GoToSegment(const MaintenanceContext& c) {
  int64_t id = 0;
  if (!AskNumber(c, "Vai al segmento di ID", 1, UINT32_MAX, &id)) return {};
  GeoPoint middle;
  if (!SegmentMidpoint(*c.db, static_cast<uint32_t>(id), &middle)) {
    const std::string text = StringPrintf("Il segmento %" PRId64 " non esiste.", id);
    Stop(text);
    return text;
  }
  if (c.close_panel) c.close_panel();
  if (c.services->go_to) c.services->go_to(middle);
  return StringPrintf("Segmento %" PRId64, id);
}

std::string FixedBorderPoints(const MaintenanceContext& c) {
  std::string text;
  bool changed = false;
  for (const FixedBorderPoint& p : SetFixedBorderPoints(*c.db)) {
    if (!text.empty()) text += "\n";
    switch (p.result) {
      case DBERR_OK:
        changed = true;
        text += StringPrintf("Citt\xE0 %" PRIu32 ": primo punto di confine %" PRIu32 ".", p.town, p.point);
        break;
      case DBERR_BAD_UPZONE:
        text += StringPrintf("La citt\xE0 %" PRIu32 " non esiste: invariata.", p.town);
        break;
      case DBERR_BAD_POINT_ID:
        text += StringPrintf("Il punto di confine %" PRIu32 " non esiste: citt\xE0 %" PRIu32 " invariata.", p.point,
                             p.town);
        break;
      default:
        ShowDbError(p.result);
        text += StringPrintf("Citt\xE0 %" PRIu32 " non riscritta: invariata.", p.town);
        break;
    }
  }
  if (changed) Changed(c);
  ShowMessageBox(text, changed ? MB_OK : MB_OK | MB_ICONSTOP);
  return text;
}

}  // namespace

std::string MaintenanceOperationName(int operation) {
  if (operation < 0 || operation >= kMaintenanceOperationCount) return {};
  return kNames[operation];
}

std::string RunMaintenanceOperation(const MaintenanceContext& c, int operation) {
  if (operation < 0 || operation >= kMaintenanceOperationCount || c.db == nullptr || c.services == nullptr) return {};
  // The operations that name streets, boroughs and towns need the namer.
  if (c.names == nullptr) return {};
  const bool uses_folder = operation == kOpNormaliseNames || operation == kOpMergeStreets ||
                           operation == kOpExportText || operation == kOpTownPopulations ||
                           operation == kOpTrafficLocations || operation == kOpBoroughTowns;
  if (uses_folder && c.folder.empty()) {
    const std::string text = "Nessuna cartella per i file: sceglierla con \"Cartella...\".";
    Stop(text);
    return text;
  }
  // The questions come first: "Attendere" only once the work starts.
  switch (operation) {
    case kOpRecomputeRects: return RecomputeRects(c);
    case kOpDeleteLowLevels: return DeleteLowLevels(c);
    case kOpGoToSegment: return GoToSegment(c);
    default: break;
  }
  BusyScope busy(LoadResString(res::kStrWait));
  switch (operation) {
    case kOpNormaliseNames: return NormaliseNames(c);
    case kOpPlanarNodes: return PlanarNodes(c);
    case kOpMergeStreets: return MergeStreets(c);
    case kOpWideStreets:
      return "Strade estese: " + std::to_string(FindWideStreets(*c.db, *c.names).size());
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
