// CConfigDlg: the configuration dialog (144) and the reader of the
// configuration values. It edits whether the last map set opens at start-up,
// whether settings are saved on exit, tutorial mode, the map memory of the
// current map set and its four data folders.
//
// Settings: [CONFIG_FLAG] LoadLastMaps, SaveParamsOnExit and [TUTORIAL]
// TutorialMode in the application profile; [MEMORY] SpaceForBitmaps in the
// map-set file; the folders belong to the map-set document.
#pragma once

#include <string>

#include "app/config_snapshot.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CKestrinDoc;

class CConfigDlg : public Dialog {
 public:
  // Reads the settings; `document` (may be null) is the current map set,
  // which must outlive the dialog.
  explicit CConfigDlg(CKestrinDoc* document, QWidget* parent = nullptr);

  // The configuration in force for a map set ("" for none).
  static ConfigSnapshot ReadSettings(const std::string& map_set_path);

  // The values in force; a caller presets them from its copy and reads them
  // back after OK.
  ConfigSnapshot& saved() { return saved_; }
  // True when a folder was browsed since the dialog opened.
  bool folders_changed() const { return folders_changed_; }

  // Field ids of the four folders, as the browse buttons fill them.
  enum : int { kMapsFolder = res::kCtlMapsFolder, kNetFolder = res::kCtlNetFolder, kImagesFolder = res::kCtlImagesFolder, kCatalogsFolder = res::kCtlCatalogsFolder };

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  // Enter presses the hidden OK button: it confirms like "Conferma", so a
  // change is never dropped without a word.
  void OnOK() override;

 private:
  void ReadValues();
  void Browse(int field, const char* default_ext, const char* filter);
  void Confirm();
  // Writes the folder fields that changed into the set; true when the set
  // stored one.
  bool WriteChangedFolders();

  CKestrinDoc* document_;
  ConfigSnapshot edited_;
  int32_t memory_at_construction_ = 2000;
  ConfigSnapshot saved_;
  int open_ = 0;
  bool folders_changed_ = false;
  // The folders as the document gave them when the dialog opened.
  std::string shown_folders_[4];   // as the fields show them (cp1252)
  std::string chosen_folders_[4];  // the folders picked with Browse, as paths
};

}  // namespace tebin
