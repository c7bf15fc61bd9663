#include "app/config_dlg.h"

#include <cstdio>

#include "app/kestrin_doc.h"
#include "tebin/core/path_text.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/common_dialogs.h"
#include "foundation/util/file_texts.h"
#include "foundation/util/path_utils.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {



constexpr int kFolderFields[4] = {CConfigDlg::kMapsFolder, CConfigDlg::kNetFolder, CConfigDlg::kImagesFolder,
                                  CConfigDlg::kCatalogsFolder};

}  // namespace

CConfigDlg::CConfigDlg(CKestrinDoc* document, QWidget* parent) : Dialog(res::kDlgConfig, parent), document_(document) {
  ReadValues();
  saved_.space_for_bitmaps = edited_.space_for_bitmaps;
  BindCommand(res::kCtlConfigConfirm, [this] { Confirm(); });
  BindCommand(res::kCtlConfigBrowseMaps, [this] { Browse(kMapsFolder, "teb", "Immagini (*.*)|*.*||"); });
  BindCommand(res::kCtlConfigBrowseImages, [this] { Browse(kImagesFolder, "bmp", "Immagini (*.*)|*.*||"); });
  BindCommand(res::kCtlConfigBrowseNetwork, [this] { Browse(kNetFolder, "dat", "Rete stradale (*.dat)|*.dat||"); });
  BindCommand(res::kCtlConfigBrowseCatalogs, [this] { Browse(kCatalogsFolder, "dat", "Cataloghi (dat)|*.dat||"); });
}

ConfigSnapshot CConfigDlg::ReadSettings(const std::string& map_set_path) {
  return ReadConfigSnapshot(ApplicationProfilePath(), map_set_path);
}

void CConfigDlg::ReadValues() {
  const std::string map_set = document_ && document_->map_set_open() ? document_->map_set_path() : std::string();
  const ConfigSnapshot read = ReadSettings(map_set);
  edited_.load_last_maps = saved_.load_last_maps = read.load_last_maps;
  edited_.save_params_on_exit = saved_.save_params_on_exit = read.save_params_on_exit;
  edited_.tutorial_mode = saved_.tutorial_mode = read.tutorial_mode;
  if (!map_set.empty()) edited_.space_for_bitmaps = read.space_for_bitmaps;
  memory_at_construction_ = edited_.space_for_bitmaps;
}

bool CConfigDlg::OnInitDialog() {
  open_ = 1;
  folders_changed_ = false;
  ReadValues();
  if (document_ && document_->map_set_open()) {
    shown_folders_[0] = document_->GetDiskFolder().value_or("");
    shown_folders_[1] = document_->GetNetFolder();
    shown_folders_[2] = document_->GetImageFolder(0).value_or("");
    shown_folders_[3] = document_->GetCatalogFolder(0).value_or("");
    for (int i = 0; i < 4; ++i) {
      chosen_folders_[i].clear();
      shown_folders_[i] = PathForText(shown_folders_[i]);
      SetItemText(kFolderFields[i], shown_folders_[i]);
    }
  }
  return Dialog::OnInitDialog();
}

void CConfigDlg::DoDataExchange(DataExchange& dx) {
  dx.Check(res::kCtlIdLoadLast, edited_.load_last_maps);
  dx.Check(res::kCtlIdSaveOnExit, edited_.save_params_on_exit);
  dx.Check(res::kCtlIdTutorial, edited_.tutorial_mode);
  dx.Int(res::kCtlConfigMemoryMapKbEdit, edited_.space_for_bitmaps, 1000, 1000000000);
}

void CConfigDlg::Browse(int field, const char* default_ext, const char* filter) {
  FileDialogRequest request;
  request.title = LoadResString(res::kStrSelectAnyFile);
  request.default_ext = default_ext;
  request.filter = filter;
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  request.parent = this;
  if (RunFileDialog(request) != IDOK || request.path.empty()) return;
  // The field shows the folder; the folder itself, as the file system
  // spells it, is what gets stored.
  const std::string folder = FolderPart(request.path);
  for (int i = 0; i < 4; ++i)
    if (kFolderFields[i] == field) chosen_folders_[i] = folder;
  SetItemText(field, PathForText(folder));
  folders_changed_ = true;
}

void CConfigDlg::OnOK() { Confirm(); }

void CConfigDlg::Confirm() {
  // The memory is range-checked here too: a value the map could not use is
  // refused with the standard message and the dialog stays open.
  if (!UpdateData(true)) return;
  // A folder the set took, typed or browsed, serves from the next start.
  const bool folders_stored = WriteChangedFolders();
  if (edited_.space_for_bitmaps != memory_at_construction_ || folders_stored)
    ShowMessageBox(LoadResString(res::kStrRestartNeeded), MB_OK | MB_ICONEXCLAMATION);

  // The values chosen are in force from now on; one that could not be
  // stored is told, as it will be gone at the next start.
  const std::string profile = ApplicationProfilePath();
  bool profile_written = true;
  auto write_if_changed = [&](const char* section, const char* key, int32_t value, int32_t& saved) {
    if (value == saved) return;
    profile_written = WriteProfileString(profile, section, key, std::to_string(value)) && profile_written;
    saved = value;
  };
  write_if_changed("CONFIG_FLAG", "LoadLastMaps", edited_.load_last_maps, saved_.load_last_maps);
  write_if_changed("CONFIG_FLAG", "SaveParamsOnExit", edited_.save_params_on_exit, saved_.save_params_on_exit);
  write_if_changed("TUTORIAL", "TutorialMode", edited_.tutorial_mode, saved_.tutorial_mode);
  if (!profile_written) ShowMessageBox(SettingsNotSavedText(profile), MB_OK | MB_ICONEXCLAMATION);
  if (document_ && document_->map_set_open() && edited_.space_for_bitmaps != saved_.space_for_bitmaps) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(edited_.space_for_bitmaps));
    if (!WriteProfileString(document_->map_set_path(), "MEMORY", "SpaceForBitmaps", text))
      ShowMessageBox(SettingsNotSavedText(document_->map_set_path()), MB_OK | MB_ICONEXCLAMATION);
    saved_.space_for_bitmaps = edited_.space_for_bitmaps;
  }
  open_ = 0;
  EndDialog(IDOK);
}

bool CConfigDlg::WriteChangedFolders() {
  if (!document_ || !document_->map_set_open()) return false;
  // Network, catalogs, maps, images, in this order. A folder is written only
  // when its field changed: the set keeps the form it stores unchanged
  // folders in (relative, Windows-style).
  auto changed = [this](int index) {
    const std::string text = ItemText(kFolderFields[index]);
    if (text == shown_folders_[index]) return std::optional<std::string>();
    const std::string& chosen = chosen_folders_[index];
    return std::optional<std::string>(!chosen.empty() && PathForText(chosen) == text ? chosen : PathFromCp1252(text));
  };
  // A folder the set could not store has been told by its own message.
  bool stored = false;
  if (auto folder = changed(1)) stored = document_->SetNetFolder(*folder) || stored;
  if (auto folder = changed(3)) stored = document_->SetCatalogFolder(*folder) || stored;
  if (auto folder = changed(0)) stored = document_->SetDiskFolder(*folder) || stored;
  if (auto folder = changed(2)) stored = document_->SetImageFolder(*folder) || stored;
  return stored;
}

}  // namespace tebin
