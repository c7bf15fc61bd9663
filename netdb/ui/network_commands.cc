#include "netdb/ui/network_commands.h"

#include <string_view>
#include <utility>

#include "netdb/db/net_db.h"
#include "netdb/db/read_check.h"
#include "netdb/db/result_codes.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/hooks.h"
#include "tebin/core/path_text.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/dialog.h"
#include "netdb/ui/net_check_dlg.h"
#include "netdb/update/update_file.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {

namespace {


struct CodeMessage {
  int code;
  DbErrorMessage message;
};

// Codes 24 and 25 have texts of their own: a refused priority or
// population is as much a failure as a refused level.
const CodeMessage kDbErrorMessages[] = {
    {DBERR_WRITE, {63091}},
    {DBERR_NO_MEMORY, {63050}},
    {DBERR_IN_USE, {res::kStrDbInUse}},
    {DBERR_USED_BY_SEGMENT, {63041}},
    {DBERR_BAD_UPZONE, {res::kStrDbBadUpZone}},
    {DBERR_BAD_RECT, {res::kStrDbBadRect}},
    {DBERR_BAD_TOWN_LEVEL, {res::kStrDbBadTownLevel}},
    {DBERR_BAD_STREET_TYPE, {res::kStrDbBadStreetType}},
    {DBERR_BAD_SIGN, {res::kStrDbBadSign}},
    {DBERR_BAD_SEGMENT_ID, {res::kStrDbBadSegmentId}},
    {DBERR_BAD_NODE_ID, {res::kStrDbBadNodeId}},
    {DBERR_BAD_POINT_ID, {res::kStrDbBadPointId}},
    {DBERR_BAD_STREET_ID, {res::kStrDbBadStreetId}},
    {DBERR_BAD_CAPACITY, {res::kStrDbBadCapacity}},
    {DBERR_BAD_WAY, {res::kStrDbBadWay}},
    {DBERR_BAD_LEVEL, {res::kStrDbBadLevel}},
    {DBERR_BAD_CIVIC, {res::kStrDbBadCivic}},
    {DBERR_BAD_PRIORITY, {res::kStrDbBadPriority}},
    {DBERR_BAD_POPULATION, {res::kStrDbBadPopulation}},
    {DBERR_NODE_FULL, {63049}},
    {DBERR_EMPTY_NAME, {63035}},
    {DBERR_NOT_UPDATE_FILE, {63369}},
    {DBERR_OTHER_DATABASE, {63370}},
    {DBERR_OTHER_VERSION, {63371}},
    {DBERR_NAME_USED, {63045}},
};

// A string-table text with its %1 filled.
std::string FormatString(uint32_t id, std::string_view arg) { return FormatMessageArgs(LoadResString(id), {arg}); }

void ShowStop(const std::string& text) { ShowMessageBox(text, MB_OK | MB_ICONSTOP); }

// A folder as messages show it: without its last slash.
std::string ShownFolder(std::string folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return PathForText(folder);
}

// File names for a message, the first dozen of them.
std::string NamesText(const std::vector<std::string>& names) {
  constexpr size_t kShown = 12;
  std::string text;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + PathForText(names[i]);
  if (names.size() > kShown) text += ", \x85";  // cp1252 ellipsis
  return text;
}

bool ChooseUpdateFileWithDialog(QWidget* parent, std::string* path) {
  FileDialogRequest request;
  request.open = true;
  request.filter = "*.upd|*.upd||";
  request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER;
  request.parent = parent;
  if (RunFileDialog(request) != IDOK || request.path.empty()) return false;
  *path = request.path;
  return true;
}

}  // namespace

DbErrorMessage DbErrorMessageOf(int code) {
  for (const CodeMessage& m : kDbErrorMessages) {
    if (m.code == code) return m.message;
  }
  return {};
}

bool ShowDbError(int code) {
  const DbErrorMessage m = DbErrorMessageOf(code);
  if (!m.shown()) return false;
  ShowStop(LoadResString(m.string_id));
  return true;
}

NetworkCommands::NetworkCommands(NetworkCommandsOwner* owner) : owner_(owner) {
  choose_update_file_ = [this](std::string* path) { return ChooseUpdateFileWithDialog(owner_->DialogParent(), path); };
}

void NetworkCommands::NetworkChanged() { owner_->SetModifiedFlag(true); }

bool NetworkCommands::SaveNetwork(bool ask) {
  CNetDB* db = owner_->OpenNetwork();
  if (db == nullptr) return false;
  if (ask && ShowMessageBox(LoadResString(res::kStrSaveRoadNetwork), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  int rc = DBERR_OK;
  bool cancelled = false;
  {
    BusyScope busy(LoadResString(res::kStrWritingChangesPermanently));
    for (;;) {
      rc = db->Save(SAVE_ALL);
      if (rc != DBERR_FULL_DISK) break;
      if (ShowMessageBox(LoadResString(res::kStrDiskFull), MB_RETRYCANCEL | MB_ICONQUESTION) != IDRETRY) {
        cancelled = true;
        break;
      }
    }
  }
  if (rc == DBERR_OK) {
    owner_->SetModifiedFlag(false);
    return true;
  }
  if (cancelled) {
    ShowMessageBox(LoadResString(res::kStrNetworkNotSaved), MB_OK | MB_ICONEXCLAMATION);
  } else if (rc == DBERR_CHANGED_OUTSIDE) {
    ShowStop(FillPlaceholders(LoadResString(res::kStrNetworkChangedOutside),
                              {ShownFolder(db->main_folder()) + "\n" + NamesText(db->FilesChangedOutside())}));
    // Told, the person decides: their next save writes over those files.
    db->AcceptFilesOnDisk();
  } else if (rc == DBERR_CANNOT_WRITE_OVER) {
    ShowStop(FillPlaceholders(LoadResString(res::kStrNetworkCannotWriteOver),
                              {ShownFolder(db->main_folder()) + "\n" + NamesText(db->FilesNotWrittenOver())}));
  } else if (rc == DBERR_FOLDER_GONE) {
    ShowStop(FillPlaceholders(LoadResString(res::kStrNetworkFolderGone), {ShownFolder(db->main_folder())}));
  } else if (!ShowDbError(rc)) {
    ShowStop(FormatString(res::kStrNetworkNotSavedError, std::to_string(rc)));
  }
  return false;
}

void NetworkCommands::CheckNetwork() {
  CNetDB* db = owner_->OpenNetwork();
  if (db == nullptr) return;
  CNetCheckDlg dlg(db, owner_->DialogParent());
  dlg.DoModal();
}

int NetworkCommands::ApplyUpdateFile() {
  std::string path;
  if (!choose_update_file_ || !choose_update_file_(&path)) return DBERR_OK;
  return ApplyUpdateFileAt(path);
}

int NetworkCommands::ApplyUpdateFileAt(const std::string& path) {
  CNetDB* db = owner_->OpenNetwork();
  if (db == nullptr) {
    ShowStop(FormatString(res::kStrUpdateFileHasNot, std::to_string(DBERR_NOT_OPEN)));
    return DBERR_NOT_OPEN;
  }
  // The route may run over what the file changes: it goes with its itinerary
  // and its picture, whether the file is applied or not.
  const bool route_cleared = owner_->HasComputedRoute();
  if (route_cleared) owner_->ClearRoute(true);
  UpdateReport report;
  const NetworkReadCheck reads(*db);
  const int rc = ImportUpdateFile(*db, path, &report);
  if (rc == DBERR_OK && reads.failed()) {
    // Lines that met a file that cannot be read were not applied as the
    // file says: that, not a refusal of the network, is what to tell.
    NetworkChanged();
    RefreshViews();
    ShowNetworkReadError(reads.failure());
    return DBERR_READ;
  }
  if (rc == DBERR_OK) {
    NetworkChanged();
    RefreshViews();
    if (report.refused == 1) {
      ShowMessageBox(LoadResString(res::kStrUpdateAppliedOneLine), MB_OK | MB_ICONEXCLAMATION);
    } else if (report.refused != 0) {
      ShowMessageBox(FormatString(res::kStrUpdateApplied1Lines, std::to_string(report.refused)),
                     MB_OK | MB_ICONEXCLAMATION);
    }
  } else {
    if (route_cleared) RefreshViews();
    if (rc == DBERR_READ) {
      ShowStop(FormatString(res::kStrCannotReadUpdateFile, path));
    } else if (!ShowDbError(rc)) {
      ShowStop(FormatString(res::kStrUpdateFileHasNot, std::to_string(rc)));
    }
  }
  return rc;
}

}  // namespace tebin
