#include "view/places/goto_dialog.h"

#include <QComboBox>

#include "netdb/db/net_db.h"
#include "foundation/geo/angle_text.h"
#include "netdb/naming/element_names.h"
#include "netdb/naming/place_search.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/messages.h"
#include "netdb/ui/name_combos.h"
#include "foundation/ui/xcombo_messages.h"

namespace tebin {
namespace {

constexpr uint8_t kSixLevels = 0x7E;

}  // namespace

CGoToDlg::CGoToDlg(NameComboHost* host, NameListScratch scratch, QWidget* parent)
    : Dialog(kTemplate, parent), host_(host), search_(host, std::move(scratch)) {
  SetTutorialHints({14});
}

CGoToDlg::~CGoToDlg() = default;

QComboBox* CGoToDlg::level_combo() const { return ItemAs<QComboBox>(kLevelCombo); }

bool CGoToDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  filling_ = true;
  street_box_ = NameBoxOver<CStreetCombo>(this, kStreetPlaceholder, kStreetBox, 120);
  street_box_->DocData = host_;
  street_box_->LoadItems();
  zone_box_ = NameBoxOver<CElementCombo>(this, kZonePlaceholder, kZoneBox, 120);
  zone_box_->DocData = host_;
  if (QComboBox* levels = level_combo()) {
    search_.FillLevelCombo(levels, kSixLevels);
    levels->setCurrentIndex(-1);
  }
  ShowAddress();
  // A position typed last time and not gone to is there to mend.
  SetItemText(kLongitude, lon_text);
  SetItemText(kLatitude, lat_text);
  filling_ = false;
  edited_side_ = kNone;

  BindNotify(kLongitude, EN_CHANGE, [this] {
    if (!filling_) edited_side_ = kCoordinates;
  });
  BindNotify(kLatitude, EN_CHANGE, [this] {
    if (!filling_) edited_side_ = kCoordinates;
  });
  BindNotify(kNumber, EN_CHANGE, [this] { AddressEdited(); });
  BindNotify(kLevelCombo, CBN_SELCHANGE, [this] { LevelChanged(); });
  BindCommand(kConvert, [this] { Convert(); });
  // The hidden default button: Enter moves on instead of accepting.
  BindCommand(kNextControl, [this] { focusNextChild(); });
  OnMessage(XCN_CHANGE, [this](WPARAM, LPARAM) -> LRESULT {
    AddressEdited();
    return 0;
  });
  OnMessage(XCN_DROPDOWN, [this](WPARAM id, LPARAM) -> LRESULT {
    filling_ = true;
    if (static_cast<int>(id) == kStreetBox) {
      search_.OnZoneNameEntered(street_box_.get(), level_combo(), zone_box_.get(), &address);
    } else if (static_cast<int>(id) == kZoneBox) {
      search_.OnStreetNameEntered(street_box_.get(), level_combo(), zone_box_.get(), &address);
    }
    filling_ = false;
    return 0;
  });
  return true;
}

void CGoToDlg::ShowAddress() {
  const bool was_filling = filling_;
  filling_ = true;
  ElementNames* names = host_ ? host_->names() : nullptr;
  street_box_->SetEditText(names ? names->GetStreetName(address.street, street_box_->WithRoadType != 0) : "");
  QComboBox* levels = level_combo();
  const int type = static_cast<int>(ZoneRefType(address.zone));
  // An address without a zone (none chosen yet) leaves the level unchosen.
  if (levels && type >= 1 && type <= 6 && ZoneRefId(address.zone) != 0 && levels->currentIndex() != type - 1) {
    levels->setCurrentIndex(type - 1);
    search_.SetupZoneNameList(levels, zone_box_.get());
  }
  zone_box_->SetEditText(names ? names->GetZoneName(address.zone, true) : "");
  SetItemText(kNumber, address.house_number ? std::to_string(address.house_number) : "");
  filling_ = was_filling;
}

void CGoToDlg::AddressEdited() {
  if (filling_) return;
  filling_ = true;
  SetItemText(kLongitude, "");
  SetItemText(kLatitude, "");
  filling_ = false;
  edited_side_ = kAddress;
}

void CGoToDlg::LevelChanged() {
  if (filling_) return;
  filling_ = true;
  search_.SetupZoneNameList(level_combo(), zone_box_.get());
  filling_ = false;
  AddressEdited();
}

bool CGoToDlg::LookUpTypedNames() {
  return search_.FindStreetByTypedName(street_box_.get(), &address.street) &&
         search_.FindZoneByTypedName(level_combo(), zone_box_.get(), &address);
}

void CGoToDlg::Convert() {
  CNetDB* db = host_ ? host_->net() : nullptr;
  ElementNames* names = host_ ? host_->names() : nullptr;
  if (edited_side_ == kCoordinates) {
    const int32_t lon = ParseAngle(ItemText(kLongitude));
    const int32_t lat = ParseAngle(ItemText(kLatitude));
    PointAddress found;
    // A coordinate of 0 is taken for one not typed.
    if (lon != 0 && lat != 0 && db && names &&
        PlaceSearch(*db, *names).FindAddressAtPoint(lon, lat, 1, db->search_radius(), &found)) {
      address = found;
      ShowAddress();
    }
    edited_side_ = kNone;
  } else if (edited_side_ == kAddress) {
    if (!LookUpTypedNames()) return;
    address.house_number = static_cast<uint16_t>(ItemInt(kNumber) & 0xFFFF);
    GeoRect r;
    if (db && names && PlaceSearch(*db, *names).FindHouseNumber(address, kNearestRange | kStandardZone, &r)) {
      filling_ = true;
      SetItemText(kLongitude, FormatCoord(static_cast<int32_t>((static_cast<double>(r.west) + r.east) * 0.5)));
      SetItemText(kLatitude, FormatCoord(static_cast<int32_t>((static_cast<double>(r.north) + r.south) * 0.5)));
      filling_ = false;
    }
    edited_side_ = kNone;
  }
}

bool CGoToDlg::CheckTypedPosition() {
  const std::string lon = ItemText(kLongitude), lat = ItemText(kLatitude);
  if (lon.empty() && lat.empty()) return true;
  const struct {
    int id;
    const std::string& text;
    int max_degrees;
    uint32_t message;
  } boxes[] = {{kLongitude, lon, 180, res::kStrBadLongitude}, {kLatitude, lat, 90, res::kStrBadLatitude}};
  for (const auto& box : boxes) {
    int32_t value = 0;
    if (ParseTypedAngle(box.text, box.max_degrees, &value)) continue;
    // The text stays as typed, selected, for the user to mend.
    RefuseItem(box.id, LoadResString(box.message));
    return false;
  }
  return true;
}

void CGoToDlg::OnOK() {
  if (!CheckTypedPosition()) return;
  if (!LookUpTypedNames()) return;
  address.house_number = static_cast<uint16_t>(ItemInt(kNumber) & 0xFFFF);
  lon_text = ItemText(kLongitude).substr(0, 16);
  lat_text = ItemText(kLatitude).substr(0, 16);
  EndDialog(IDOK);
}

}  // namespace tebin
