// The go-to dialog (template 2035 "Vai"): a zone and a street with a house
// number, or a longitude and a latitude. "Converti" turns the side edited
// last into the other; "Conferma" accepts once the typed names are found.
//
//   CGoToDlg dlg(doc_data, {temp_folder}, parent);
//   dlg.address = last_address;
//   if (dlg.DoModal() == IDOK) ... dlg.address, dlg.lon_text, dlg.lat_text ...
#pragma once

#include <memory>
#include <string>

#include "netdb/names/name_lists.h"
#include "netdb/naming/point_address.h"
#include "tebin/ui/dialog.h"
#include "netdb/ui/name_search.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CElementCombo;
class CStreetCombo;

class CGoToDlg : public Dialog {
 public:
  enum : int {
    kTemplate = res::kDlgGoTo,
    kLevelCombo = res::kCtlTypeBox,
    kZonePlaceholder = res::kCtlGoToNameLabel,
    kZoneBox = res::kCtlNameBox,
    kStreetPlaceholder = res::kCtlGoToStreetLabel,
    kStreetBox = res::kCtlRouteStandardStreetBox,
    kNumber = res::kCtlGoToNumber,
    kLongitude = res::kCtlGoToLongitudeEdit,
    kLatitude = res::kCtlLatitudeEdit,
    kConvert = res::kCtlConvert,
    kNextControl = res::kCtlGoToNext,
  };
  // Which side the user edited last.
  enum EditedSide : int { kNone = 0, kCoordinates = 1, kAddress = 2 };

  // `host` (the document's names; not owned) must outlive the dialog.
  CGoToDlg(NameComboHost* host, NameListScratch scratch, QWidget* parent = nullptr);
  ~CGoToDlg() override;

  PointAddress address;
  // In: shown when the dialog opens. Out: as typed.
  std::string lon_text;
  std::string lat_text;

  int edited_side() const { return edited_side_; }
  CElementCombo* zone_box() const { return zone_box_.get(); }
  CStreetCombo* street_box() const { return street_box_.get(); }
  // "C&onverti".
  void Convert();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowAddress();
  void AddressEdited();
  void LevelChanged();
  // Both typed names found (each lookup shows its own message).
  bool LookUpTypedNames();
  // Coordinates typed as angles, or none: else a message, the focus on the
  // box at fault.
  bool CheckTypedPosition();
  QComboBox* level_combo() const;

  NameComboHost* host_;
  NameSearch search_;
  std::unique_ptr<CElementCombo> zone_box_;
  std::unique_ptr<CStreetCombo> street_box_;
  int edited_side_ = kNone;
  // Set while the dialog itself writes into its controls.
  bool filling_ = false;
};

}  // namespace tebin
