// The name operations of the dialogs: a level combo box ("Tipo") picks the
// zone level, a zone name box ("Nome") and a street name box ("Via") pick
// a zone and a street; the street list follows the chosen zone and the
// zone list follows the chosen street.
//
//   NameSearch search(host, {temp_folder});
//   search.FillLevelCombo(level_combo, 0x7E);
//   search.SetupZoneNameList(level_combo, &zone_box);
//   on XCN_DROPDOWN of the street box: search.OnZoneNameEntered(&street_box, level_combo, &zone_box, &address);
//   on XCN_DROPDOWN of the zone box:   search.OnStreetNameEntered(&street_box, level_combo, &zone_box, &address);
#pragma once

#include <cstdint>
#include <string>

#include "netdb/names/name_lists.h"
#include "netdb/naming/point_address.h"
#include "netdb/ui/name_combos.h"

class QComboBox;

namespace tebin {


// The level mask of the zone levels locality (1) .. nation (6).
constexpr uint8_t kSixZoneLevels = 0x7E;

class NameSearch {
 public:
  // `host` (not owned) must outlive the object.
  NameSearch(NameComboHost* host, NameListScratch scratch) : host_(host), scratch_(std::move(scratch)) {}

  // Appends the names of the mask's levels to a standard combo box.
  void FillLevelCombo(QComboBox* level_combo, uint8_t mask);
  // Prepares the zone box for the selected level (position 0 boroughs ..
  // 5 nations, 6 the mega index).
  void SetupZoneNameList(QComboBox* level_combo, CElementCombo* zone_box);
  // True when the typed zone was found or the box is empty; sets the zone.
  bool FindZoneByTypedName(QComboBox* level_combo, CElementCombo* zone_box, PointAddress* address);
  // True when the typed street was found or none was typed; sets the id.
  bool FindStreetByTypedName(XComboBox* street_box, uint32_t* street);
  void OnZoneNameEntered(XComboBox* street_box, QComboBox* level_combo, CElementCombo* zone_box,
                         PointAddress* address);
  void OnStreetNameEntered(XComboBox* street_box, QComboBox* level_combo, CElementCombo* zone_box,
                           PointAddress* address);
  void FillStreetList(XComboBox* street_box, ZoneRef zone);
  void FillStreetZoneList(int level, CElementCombo* zone_box, uint32_t street);
  // The 44 road type names in byte order; rows point at the namer's texts.
  void FillStreetTypeList(CElementCombo* box);

 private:
  CNetDB* net() const { return host_ ? host_->net() : nullptr; }
  ElementNames* names() const { return host_ ? host_->names() : nullptr; }

  NameComboHost* host_;
  NameListScratch scratch_;
};

// Adds the zone level names of `mask` (LevelComboNames) to `combo`, in the
// interface's language.
void AddLevelNames(QComboBox* combo, uint8_t mask, bool has_mega);

}  // namespace tebin
