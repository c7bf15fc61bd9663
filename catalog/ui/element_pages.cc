#include "catalog/ui/element_pages.h"

#include <algorithm>

#include <QComboBox>
#include <QPainter>

#include "catalog/engine/catalog_set.h"
#include "foundation/geo/angle_text.h"
#include "foundation/ui/xcombo_messages.h"
#include "foundation/util/compare_names.h"
#include "netdb/ui/name_search.h"
#include "tebin/ui/controls.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/ui/qt_text.h"
#include "catalog/ui/catalog_ui_host.h"
#include "catalog/ui/picture_popup.h"
#include "catalog/ui/place_lookup.h"
#include "foundation/ui/small_dialogs.h"

namespace tebin {

namespace {

constexpr int kBoxTextLimit = 60;
constexpr uint8_t kAllLevels = 0x7F;  // "Nessuna" to "Nazione"

}  // namespace

CElementPlacePage::CElementPlacePage(CatalogElement* element) : Dialog(kTemplateId), element_(element) {
  BindNotify(kNameId, EN_CHANGE, [this] {
    if (!loading_ && on_name_) on_name_(ItemText(kNameId));
  });
  // Street and number edits re-locate only on detailed networks; the zone
  // always does.
  BindNotify(kHouseNumberId, EN_CHANGE, [this] {
    if (!loading_ && (lookup_ == nullptr || lookup_->detailed())) address_changed = 1;
  });
  OnMessage(XCN_CHANGE, [this](WPARAM id, LPARAM) -> LRESULT {
    if (loading_) return 0;
    if (static_cast<int>(id) == kZoneNameId || lookup_ == nullptr || lookup_->detailed()) address_changed = 1;
    return 0;
  });
  BindNotify(kZoneKindId, CBN_SELCHANGE, [this] {
    if (loading_) return;
    address_changed = 1;
    FillZoneList();
  });
  OnMessage(XCN_DROPDOWN, [this](WPARAM id, LPARAM) -> LRESULT {
    OnListAsked(static_cast<int>(id));
    return 0;
  });
  OnMessage(XCN_SELCHANGE, [this](WPARAM id, LPARAM) -> LRESULT {
    if (static_cast<int>(id) == kZoneNameId && !loading_) OnZoneChosen();
    return 0;
  });
}

CElementPlacePage::~CElementPlacePage() = default;

bool CElementPlacePage::OnInitDialog() {
  if (auto* kinds = ItemAs<QComboBox>(kZoneKindId)) {
    kinds->clear();
    NameSearch(nullptr, {}).FillLevelCombo(kinds, kAllLevels);
  }
  NameComboHost* host = lookup_ != nullptr ? lookup_->name_host() : nullptr;
  search_ = std::make_unique<NameSearch>(host, lookup_ != nullptr ? lookup_->name_scratch() : NameListScratch{});
  street_box_ = NameBoxOver<CStreetCombo>(this, kStreetId, 0, 90);
  street_box_->LimitText(kBoxTextLimit);
  street_box_->DocData = host;
  street_box_->LoadItems();
  zone_box_ = NameBoxOver<CElementCombo>(this, kZoneNameId, 0, 90);
  zone_box_->LimitText(kBoxTextLimit);
  zone_box_->DocData = host;
  loading_ = true;
  Dialog::OnInitDialog();
  loading_ = false;
  return true;
}

void CElementPlacePage::FillZoneList() {
  if (!zone_box_) return;
  CElementCombo& box = *zone_box_;
  const int level = SelectedLevel();
  box.ResetContent(1);
  box.Kind = kElementNone;
  box.Sorted = 0;
  box.CompareFunc = [](std::string_view a, std::string_view b) { return CompareNames(a, b); };
  box.SetCount(0);
  if (level < static_cast<int>(ZONE_BOROUGH) || level > static_cast<int>(ZONE_NATION)) return;
  box.Kind = level;
  box.Sorted = 1;
  // Localities and towns are "name,parent": a typed pair finds its row.
  if (level == ZONE_BOROUGH || level == ZONE_TOWN) box.CompareFunc = CompareTownTexts;
  box.LoadItems();
  if (box.GetCount() > 0) box.SetCurSel(0);
}

int CElementPlacePage::SelectedLevel() const {
  auto* kinds = ItemAs<QComboBox>(kZoneKindId);
  return kinds != nullptr ? std::max(0, kinds->currentIndex()) : 0;
}

void CElementPlacePage::TakeAddressTexts() {
  if (street_box_) street_ = street_box_->GetEditText();
  if (zone_box_) zone_ = zone_box_->GetEditText();
  zone_kind_ = SelectedLevel();
}

void CElementPlacePage::OnListAsked(int box_id) {
  if (lookup_ == nullptr || !search_) return;
  TakeAddressTexts();
  const bool was_loading = loading_;
  loading_ = true;  // the checks rewrite the texts with the names found
  if (box_id == kZoneNameId) {
    if (zone_kind_ >= static_cast<int>(ZONE_BOROUGH) && CheckStreet())
      search_->FillStreetZoneList(zone_kind_, zone_box_.get(), address.street);
    else
      ::tebin::PostMessage(zone_box_.get(), XCM_SHOWDROPDOWN, 0, 0);
  } else if (box_id == kStreetId) {
    if (CheckZone(true, true))
      search_->FillStreetList(street_box_.get(), address.zone);
    else
      ::tebin::PostMessage(street_box_.get(), XCM_SHOWDROPDOWN, 0, 0);
  }
  loading_ = was_loading;
}

void CElementPlacePage::OnZoneChosen() {
  if (lookup_ == nullptr) return;
  TakeAddressTexts();
  if (zone_kind_ != static_cast<int>(ZONE_BOROUGH) && zone_kind_ != static_cast<int>(ZONE_TOWN)) return;
  loading_ = true;
  const bool found = CheckZone(true, false);
  loading_ = false;
  std::string post_code;
  uint16_t prefix = 0;
  if (!found || !lookup_->ZoneContacts(address.zone, &post_code, &prefix)) return;
  post_code_ = post_code;
  phone_prefix_ = prefix;
  SetItemText(kPostCodeId, post_code_);
  SetItemInt(kPhonePrefixId, phone_prefix_);
}

void CElementPlacePage::DoDataExchange(DataExchange& dx) {
  dx.Text(kNameId, name_, 80);
  if (dx.saving()) {
    TakeAddressTexts();
  } else {
    if (street_box_) street_box_->SetEditText(street_);
    if (zone_box_) zone_box_->SetEditText(zone_);
  }
  dx.Int(kHouseNumberId, house_number_);
  dx.Index(kZoneKindId, zone_kind_);
  dx.Text(kContactId, contact_, 50);
  dx.Text(kPostCodeId, post_code_, 7);
  dx.Int(kPhonePrefixId, phone_prefix_);
  dx.Text(kPhoneId, phone_, 11);
  dx.Text(kFaxId, fax_, 11);
  dx.Check(kAllowMissingId, allow_missing);
}

void CElementPlacePage::LoadElement() {
  if (element_ == nullptr) return;
  name_ = element_->Name;
  street_ = element_->Street;
  house_number_ = element_->HouseNumber;
  zone_kind_ = element_->ZoneKind < kZoneKinds.size() ? element_->ZoneKind : 0;
  zone_ = element_->ZoneName;
  contact_ = element_->Contact;
  post_code_ = element_->PostCode;
  phone_prefix_ = element_->PhonePrefix;
  phone_ = element_->Phone;
  fax_ = element_->Fax;
  if (!built()) return;
  loading_ = true;
  if (auto* kinds = ItemAs<QComboBox>(kZoneKindId)) kinds->setCurrentIndex(zone_kind_);
  FillZoneList();
  UpdateData(false);
  const bool placed = element_->Lon != kNoCoordinate && element_->Lat != kNoCoordinate;
  SetItemText(kLonId, placed ? FormatCoord(element_->Lon) : std::string());
  SetItemText(kLatId, placed ? FormatCoord(element_->Lat) : std::string());
  loading_ = false;
}

int CElementPlacePage::Tell(const std::string& text, uint32_t flags) {
  // OK checks this page also while another is in front.
  BringToFront();
  return ShowMessageBox(text, flags);
}

bool CElementPlacePage::CheckStreet() {
  const std::string part = street_.substr(0, street_.find(',', street_.find(',') + 1));
  if (street_.empty() || street_[0] == ',') {
    address.street = 0;
    return true;
  }
  std::string full;
  uint32_t id = 0;
  if (lookup_->FindStreet(part, &id, &full)) {
    address.street = id;
    street_ = full;
    if (street_box_) street_box_->SetEditText(street_);
    return true;
  }
  address.street = 0;
  if (allow_missing != 0) return true;
  BringToFront();
  CYesNoAllDlg ask(this);
  ask.question = LoadResString(res::kStrAddressNotFoundAsk);
  ask.DoModal();
  if (ask.answer == CYesNoAllDlg::kAnswerYesToAll) {
    allow_missing = 1;  // for the rest of the dialog's life
    CheckButton(kAllowMissingId, 1);
  }
  if (ask.answer == CYesNoAllDlg::kAnswerYes || ask.answer == CYesNoAllDlg::kAnswerYesToAll) return true;
  FocusItem(kStreetId);
  return false;
}

bool CElementPlacePage::CheckZone(bool show_messages, bool allow_empty) {
  const int level = zone_kind_ < 0 ? 0 : zone_kind_;
  address.zone = MakeZoneRef(0, static_cast<uint32_t>(level));
  // No zone of the level goes by the text.
  const auto not_found = [&] {
    static const char* const kNotFound[] = {"",
                                            "Non esiste una localit\xE0 con tale nome!",
                                            "Non esiste una citt\xE0 con tale nome!",
                                            "Non esiste una provincia con tale nome!",
                                            "Non esiste una regione con tale nome!",
                                            "Non esiste uno stato con tale nome!",
                                            "Non esiste una nazione con tale nome!"};
    if (show_messages && level >= 1 && level <= 6) Tell(kNotFound[level], MB_OK | MB_ICONSTOP);
    FocusItem(kZoneNameId);
    return false;
  };
  bool empty = zone_.empty();
  if (level == ZONE_BOROUGH || level == ZONE_TOWN) {
    const size_t comma = zone_.find(',');
    const bool has_name = comma != 0 && !zone_.empty();
    const bool has_parent = comma != std::string::npos && comma + 1 < zone_.size();
    // A name without its parent, or the reverse, names none of the list's
    // "name,parent" entries; said, so that a refused Aggiungi is not a
    // silent one.
    if (has_name != has_parent) return not_found();
    empty = !has_name;
  }
  if (empty) {
    if (allow_empty || level == 0) return true;
    if (show_messages) Tell("Non esiste un'area con tale nome!", MB_OK | MB_ICONSTOP);
    FocusItem(kZoneNameId);
    return false;
  }
  std::string full;
  const uint32_t id = lookup_->FindZone(zone_, level, &full);
  if (id == 0) return not_found();
  address.zone = MakeZoneRef(id, static_cast<uint32_t>(level));
  zone_ = full;
  if (zone_box_) zone_box_->SetEditText(zone_);
  return true;
}

bool CElementPlacePage::LocateAddress() {
  const bool was_loading = loading_;
  loading_ = true;  // the checks rewrite the texts with the names found
  const bool checked = CheckStreet() && CheckZone(true, false);
  loading_ = was_loading;
  if (!checked) return false;
  // A town or locality found gives its postal code and prefix where none
  // was typed.
  std::string post_code;
  uint16_t prefix = 0;
  if (lookup_->ZoneContacts(address.zone, &post_code, &prefix)) {
    if (post_code_.empty()) post_code_ = post_code;
    if (phone_prefix_ == 0) phone_prefix_ = prefix;
    SetItemText(kPostCodeId, post_code_);
    SetItemInt(kPhonePrefixId, phone_prefix_);
  }
  address.house_number = house_number_;
  switch (lookup_->FindAddressSegment(&address, allow_missing != 0)) {
    case 0:
      Tell("Indirizzo inesistente!", MB_OK | MB_ICONSTOP);
      return false;
    case 2:
      if (Tell("Prendere il punto pi\xF9 vicino?", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
      break;
    case 3: {
      std::string zone_name;
      BringToFront();
      if (!lookup_->ChooseAddress(&address, &zone_name)) return false;
      zone_ = zone_name;
      loading_ = true;
      if (zone_box_) zone_box_->SetEditText(zone_);
      loading_ = was_loading;
      break;
    }
    default: break;
  }
  if (lookup_->AddressPosition(address, &lon_, &lat_)) {
    located_ = true;
    SetItemText(kLonId, FormatCoord(lon_));
    SetItemText(kLatId, FormatCoord(lat_));
  }
  return true;
}

bool CElementPlacePage::SaveData() {
  if (!UpdateData(true)) return false;
  if (address_changed != 0 && lookup_ != nullptr && !LocateAddress()) return false;
  if (name_.empty()) {
    Tell("Il nome dev'essere formato almeno da una lettera!", MB_OK | MB_ICONSTOP);
    FocusItem(kNameId);
    return false;
  }
  return true;
}

void CElementPlacePage::StoreElement() {
  if (element_ == nullptr) return;
  element_->Name = name_;
  element_->Street = street_;
  element_->HouseNumber = house_number_;
  element_->ZoneKind = static_cast<uint8_t>(zone_kind_ < 0 ? 0 : zone_kind_);
  element_->ZoneName = zone_;
  element_->Contact = contact_;
  element_->PostCode = post_code_;
  element_->PhonePrefix = phone_prefix_;
  element_->Phone = phone_;
  element_->Fax = fax_;
  if (located_) {
    element_->Lon = lon_;
    element_->Lat = lat_;
  }
}

bool CElementInfoPage::OnInitDialog() {
  Dialog::OnInitDialog();
  ShowParameterNames();
  return true;
}

void CElementInfoPage::ShowParameterNames() {
  if (record_ == nullptr) return;
  for (size_t i = 0; i < kParamLabelIds.size(); ++i) SetItemText(kParamLabelIds[i], record_->ParamName[i]);
}

void CElementInfoPage::DoDataExchange(DataExchange& dx) {
  dx.Text(kParamIds[0], param1_, 50);
  dx.Text(kParamIds[1], param2_, 50);
  dx.Real(kParamIds[2], param3_);
  dx.Real(kParamIds[3], param4_);
  for (size_t i = 0; i < kHourIds.size(); ++i) dx.Int(kHourIds[i], hours_[i], 0, i % 2 == 0 ? 23 : 59);
  dx.Int(kPriceId, price_);
  dx.Int(kCategoryId, category_);
}

void CElementInfoPage::LoadElement() {
  if (element_ == nullptr) return;
  param1_ = element_->Param1;
  param2_ = element_->Param2;
  param3_ = element_->Param3;
  param4_ = element_->Param4;
  hours_ = element_->Hours;
  price_ = element_->Price;
  category_ = element_->Category;
  if (built()) UpdateData(false);
}

bool CElementInfoPage::SaveData() { return UpdateData(true); }

void CElementInfoPage::StoreElement() {
  if (element_ == nullptr) return;
  element_->Param1 = param1_;
  element_->Param2 = param2_;
  element_->Param3 = param3_;
  element_->Param4 = param4_;
  element_->Hours = hours_;
  element_->Price = price_;
  element_->Category = category_;
}

void CElementNotesPage::LoadElement() {
  if (element_ == nullptr || record_ == nullptr || catalogs_ == nullptr) return;
  if (record_->Id != 0 && element_->Id != 0) {
    std::string text;
    // Only a description flagged on the element is read; an unreadable file
    // shows as no text.
    if (element_->HasDescription == 0 || catalogs_->ReadDescription(record_->Id, element_->Id, &text) != 0) {
      text.clear();
    }
    text_ = text;
  }
  if (built()) UpdateData(false);
}

bool CElementNotesPage::WriteDescriptionFor(uint32_t element_id) {
  if (text_.empty()) return true;
  if (catalogs_ == nullptr || record_ == nullptr || record_->Id == 0 || element_id == 0) return false;
  int rc = catalogs_->WriteDescription(record_->Id, element_id, text_);
  if (rc != 0) {
    if (host_ != nullptr) host_->ShowDbError(rc);
    return false;
  }
  return true;
}

bool CElementNotesPage::SaveData() {
  if (!UpdateData(true)) return false;
  if (element_ == nullptr || element_->Id == 0) return true;
  return WriteDescriptionFor(element_->Id);
}

void CElementNotesPage::StoreElement() {
  if (element_ != nullptr) element_->HasDescription = text_.empty() ? 0 : 1;
}

CElementIconPage::CElementIconPage(CCatalogSet* catalogs, CatalogUiHost* host, CatalogElement* element)
    : Dialog(kTemplateId), catalogs_(catalogs), host_(host), element_(element) {
  BindCommand(kBrowseId, [this] { ChooseSlot(0); });
}

bool CElementIconPage::DrawSlot(size_t slot, QPainter* painter, bool show_message) {
  if (slot >= kSlots) return false;
  QRect rect;
  if (QWidget* frame = Item(FrameId(slot))) rect = frame->geometry();
  bool ok = host_ != nullptr && !names_[slot].empty() &&
            host_->DrawPicture(painter, rect.adjusted(1, 1, -1, -1), host_->ImageFolder() + names_[slot], true);
  valid_[slot] = ok ? 1 : 0;
  if (!ok && show_message) ShowMessageBox("Immagine non valida o non trovata!", MB_OK | MB_ICONSTOP);
  return ok;
}

void CElementIconPage::LoadElement() {
  for (size_t i = 0; i < kSlots; ++i) {
    uint32_t index = 0;
    if (element_ != nullptr) index = i == 0 ? element_->Icon : element_->SmallIcons[i - 1];
    names_[i] = index != 0 && catalogs_ != nullptr ? catalogs_->GetPictureName(index) : std::string();
    DrawSlot(i, nullptr, false);
  }
  update();
}

void CElementIconPage::OnPaint(QPainter& painter) {
  for (size_t i = 0; i < kSlots; ++i) {
    QWidget* frame = Item(FrameId(i));
    if (frame != nullptr) painter.fillRect(frame->geometry(), QColor(192, 192, 192));
    if (valid_[i]) DrawSlot(i, &painter, false);
  }
}

size_t CElementIconPage::SlotAt(QPoint point) const {
  for (size_t i = 1; i <= kSlots; ++i) {
    const size_t slot = i % kSlots;  // the small frames, then the icon frame
    const QWidget* frame = Item(FrameId(slot));
    if (frame != nullptr && frame->geometry().contains(point)) return slot;
  }
  return kSlots;
}

// The layer delivers clicks as messages: the frames let them through to the
// page, whatever control lies under the pointer.
void CElementIconPage::OnLButtonDown(uint32_t, QPoint point) {
  const size_t slot = SlotAt(point);
  if (slot != 0 && slot < kSlots) ChooseSlot(slot);
}

void CElementIconPage::OnRButtonDown(uint32_t, QPoint point) { ClearSlot(SlotAt(point)); }

void CElementIconPage::ChooseSlot(size_t slot) {
  if (slot >= kSlots) return;
  std::string chosen;
  if (host_ == nullptr || !ChoosePictureFile(host_, &chosen)) return;
  names_[slot] = chosen;
  DrawSlot(slot, nullptr, true);
  update();
}

void CElementIconPage::ClearSlot(size_t slot) {
  if (slot >= kSlots) return;
  names_[slot].clear();
  valid_[slot] = 0;
  update();
}

bool CElementIconPage::SaveData() {
  std::array<uint32_t, kSlots> indexes{};
  for (size_t i = 0; i < kSlots; ++i) {
    if (!valid_[i] || names_[i].empty()) continue;
    if (catalogs_ == nullptr) return false;
    int rc = catalogs_->AddPictureName(names_[i], &indexes[i]);
    if (rc != 0) {
      if (host_ != nullptr) host_->ShowDbError(rc);
      return false;
    }
  }
  indexes_ = indexes;
  return true;
}

void CElementIconPage::StoreElement() {
  if (element_ == nullptr) return;
  element_->Icon = indexes_[0];
  for (size_t i = 1; i < kSlots; ++i) element_->SmallIcons[i - 1] = indexes_[i];
}

CElementPicturePage::CElementPicturePage(CCatalogSet* catalogs, CatalogUiHost* host, CatalogElement* element)
    : Dialog(kTemplateId), catalogs_(catalogs), host_(host), element_(element) {
  BindCommand(kBrowseId, [this] { OnBrowse(); });
  BindCommand(kEnlargeId, [this] { OnEnlarge(); });
}

CElementPicturePage::~CElementPicturePage() { delete popup_.data(); }

void CElementPicturePage::OnEnlarge() {
  if (!valid_ || host_ == nullptr) return;
  delete popup_.data();
  popup_ = CPicturePopup::Show(host_, host_->ImageFolder() + name_, window());
}

bool CElementPicturePage::DrawPicture(QPainter* painter, bool show_message) {
  QRect rect;
  if (QWidget* frame = Item(kFrameId)) rect = frame->geometry();
  bool ok = host_ != nullptr && !name_.empty() &&
            host_->DrawPicture(painter, rect.adjusted(1, 1, -1, -1), host_->ImageFolder() + name_, false);
  valid_ = ok ? 1 : 0;
  if (!ok && show_message) ShowMessageBox("Immagine non valida o non trovata!", MB_OK | MB_ICONSTOP);
  return ok;
}

void CElementPicturePage::LoadElement() {
  name_.clear();
  if (element_ != nullptr && element_->Picture != 0 && catalogs_ != nullptr) {
    name_ = catalogs_->GetPictureName(element_->Picture);
  }
  DrawPicture(nullptr, false);
  update();
}

void CElementPicturePage::OnPaint(QPainter& painter) {
  if (!valid_) return;
  if (QWidget* frame = Item(kFrameId)) painter.fillRect(frame->geometry(), QColor(192, 192, 192));
  DrawPicture(&painter, false);
}

void CElementPicturePage::OnRButtonDown(uint32_t, QPoint point) {
  const QWidget* frame = Item(kFrameId);
  if (frame != nullptr && frame->geometry().contains(point)) ClearPicture();
}

void CElementPicturePage::ClearPicture() {
  name_.clear();
  valid_ = 0;
  update();
}

void CElementPicturePage::OnBrowse() {
  std::string chosen;
  if (host_ == nullptr || !ChoosePictureFile(host_, &chosen)) return;
  name_ = chosen;
  DrawPicture(nullptr, true);
  update();
}

bool CElementPicturePage::SaveData() {
  index_ = 0;
  if (!valid_ || name_.empty()) return true;
  if (catalogs_ == nullptr) return false;
  int rc = catalogs_->AddPictureName(name_, &index_);
  if (rc != 0) {
    index_ = 0;
    if (host_ != nullptr) host_->ShowDbError(rc);
    return false;
  }
  return true;
}

void CElementPicturePage::StoreElement() {
  if (element_ != nullptr) element_->Picture = index_;
}

}  // namespace tebin
