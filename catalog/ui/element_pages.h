// Pages that edit one catalog element inside a tab control. Each page works
// on its container's copy of the catalog record and of the element:
// LoadElement shows the element, SaveData takes and checks the controls'
// values (true when the page may be stored), StoreElement writes them into
// the element. Containers check every page before storing any.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "catalog/engine/catalog_record.h"
#include "catalog/engine/catalog_table.h"
#include "netdb/naming/point_address.h"
#include <memory>

#include <QPointer>

#include "catalog/ui/picture_popup.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CCatalogSet;
class CatalogUiHost;
class CElementCombo;
class CPicturePopup;
class CStreetCombo;
class NameSearch;
class PlaceLookup;

// The place page ("Informazioni"): name, address, zone, contacts and the
// position (shown, not edited). The street and zone are name boxes over the
// lookup's network: "Tipo" chooses the zone list, each box lists what the
// other names, and a chosen town or locality gives its CAP and Prefisso.
// The element keeps the position it was given until a changed address is
// located; the address texts are stored as shown.
class CElementPlacePage : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgElementPlace;
  static constexpr int kNameId = res::kCtlElementPlaceNameEditEdit;
  static constexpr int kStreetId = res::kCtlElementPlaceStreetEdit;
  static constexpr int kHouseNumberId = res::kCtlNumberEdit;
  static constexpr int kZoneKindId = res::kCtlTypeBox;
  static constexpr int kZoneNameId = res::kCtlElementPlaceNameEdit;
  static constexpr int kLonId = res::kCtlElementPlaceLongitudeEdit;
  static constexpr int kLatId = res::kCtlLatitudeEdit;
  static constexpr int kContactId = res::kCtlContact;
  static constexpr int kPostCodeId = res::kCtlPostcodeEdit;
  static constexpr int kPhonePrefixId = res::kCtlPhonePrefix;
  static constexpr int kPhoneId = res::kCtlPhone;
  static constexpr int kFaxId = res::kCtlFax;
  static constexpr int kAllowMissingId = res::kCtlAllowMissing;
  // The zone levels of "Tipo", by ZoneKind.
  static constexpr std::array<const char*, 7> kZoneKinds{"Nessuna", "Localit\xE0", "Citt\xE0",  "Provincia",
                                                         "Regione", "Stato",    "Nazione"};

  explicit CElementPlacePage(CatalogElement* element);
  ~CElementPlacePage() override;

  void LoadElement();
  bool SaveData();
  void StoreElement();

  // Told on every change of the name text (the browser scrolls its list).
  void SetOnNameChanged(std::function<void(const std::string&)> fn) { on_name_ = std::move(fn); }
  // With a lookup a changed address is checked against the network and
  // located there when the page is checked, and the boxes list its names.
  // Set before the page is made.
  void SetPlaceLookup(PlaceLookup* lookup) { lookup_ = lookup; }

  CStreetCombo* street_box() const { return street_box_.get(); }
  CElementCombo* zone_box() const { return zone_box_.get(); }
  // The zone list of the level chosen in "Tipo" (emptied, its text too).
  void FillZoneList();

  // The street text (up to its first comma) found in the network, or
  // accepted as missing; the text becomes the street's full name.
  bool CheckStreet();
  // The zone text at the chosen level found in the network; the text
  // becomes the zone's full name.
  bool CheckZone(bool show_messages, bool allow_empty);

  int allow_missing = 1;
  // The address being located.
  PointAddress address;
  // Set when the address texts changed since the element was loaded.
  uint8_t address_changed = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  // Street, zone and segment of a changed address, then its position.
  bool LocateAddress();
  // A message about what this page holds, shown with the page in front.
  int Tell(const std::string& text, uint32_t flags);
  // The boxes' texts and the level into the members the checks read.
  void TakeAddressTexts();
  int SelectedLevel() const;
  void OnListAsked(int box_id);
  void OnZoneChosen();

  CatalogElement* element_;
  PlaceLookup* lookup_ = nullptr;
  std::unique_ptr<CStreetCombo> street_box_;
  std::unique_ptr<CElementCombo> zone_box_;
  std::unique_ptr<NameSearch> search_;
  int32_t lon_ = 0, lat_ = 0;
  bool located_ = false;
  std::function<void(const std::string&)> on_name_;
  std::string name_, street_, zone_, contact_, post_code_, phone_, fax_;
  uint16_t house_number_ = 0;
  uint16_t phone_prefix_ = 0;
  int zone_kind_ = 0;
  bool loading_ = false;
};

// The information page ("Avanzate"): free parameters, hours, price, category.
class CElementInfoPage : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgElementInfo;
  static constexpr std::array<int, 4> kParamIds{res::kCtlElementInfoField1Edit, res::kCtlElementInfoField2Edit,
                                                res::kCtlElementInfoField3Edit, res::kCtlElementInfoField4Edit};
  static constexpr std::array<int, 4> kParamLabelIds{res::kCtlElementInfoField1Label, res::kCtlElementInfoField2Label,
                                                     res::kCtlElementInfoField3Label, res::kCtlElementInfoField4Label};
  // Hours[0..7]: first opening hour, minute, first closing hour, minute,
  // then the same for the second period.
  static constexpr std::array<int, 8> kHourIds{res::kCtlElementInfoOpenHour1, res::kCtlElementInfoOpenMinute1,
                                               res::kCtlElementInfoCloseHour1, res::kCtlElementInfoCloseMinute1,
                                               res::kCtlElementInfoOpenHour2, res::kCtlElementInfoOpenMinute2,
                                               res::kCtlElementInfoCloseHour2, res::kCtlElementInfoCloseMinute2};
  static constexpr int kPriceId = res::kCtlPrice;
  static constexpr int kCategoryId = res::kCtlCategory;

  CElementInfoPage(const CatalogRecord* record, CatalogElement* element) : Dialog(kTemplateId), record_(record), element_(element) {}

  void LoadElement();
  bool SaveData();
  void StoreElement();
  void ShowParameterNames();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  const CatalogRecord* record_;
  CatalogElement* element_;
  std::string param1_, param2_;
  double param3_ = 0, param4_ = 0;
  std::array<uint8_t, 8> hours_{};
  uint32_t price_ = 0;
  uint8_t category_ = 0;
};

// The notes page ("Descrizione"): the text of the element's description file.
class CElementNotesPage : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgElementNotes;
  static constexpr int kTextId = res::kCtlElementNotesEdit;

  CElementNotesPage(CCatalogSet* catalogs, CatalogUiHost* host, const CatalogRecord* record, CatalogElement* element)
      : Dialog(kTemplateId), catalogs_(catalogs), host_(host), record_(record), element_(element) {}

  void LoadElement();
  // Writes a non-empty text to the description file of an element that has
  // an id already; a new element's text is written by its container through
  // WriteDescriptionFor once the element has its id.
  bool SaveData();
  void StoreElement();
  bool WriteDescriptionFor(uint32_t element_id);
  const std::string& text() const { return text_; }

 protected:
  void DoDataExchange(DataExchange& dx) override { dx.Text(kTextId, text_); }

 private:
  CCatalogSet* catalogs_;
  CatalogUiHost* host_;
  const CatalogRecord* record_;
  CatalogElement* element_;
  std::string text_;
};

// The icon page ("Icone"): the element's icon and ten further icons. A left
// click in a small-icon frame chooses that icon; a right click clears it
// (outside the small frames, inside the icon frame, the icon).
class CElementIconPage : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgElementIcon;
  static constexpr int kIconFrameId = res::kCtlElementIconIconFrame;
  static constexpr int kBrowseId = res::kCtlElementIconBrowse;
  static constexpr std::array<int, 10> kSmallFrameIds{res::kCtlOtherIconsLabel, res::kCtlElementIconOther2,
                                                      res::kCtlElementIconOther3, res::kCtlElementIconOther4,
                                                      res::kCtlElementIconOther5, res::kCtlElementIconOther6,
                                                      res::kCtlElementIconOther7, res::kCtlElementIconOther8,
                                                      res::kCtlElementIconOther9, res::kCtlElementIconOther10};
  static constexpr size_t kSlots = 11;  // slot 0 the icon, 1..10 the small icons

  CElementIconPage(CCatalogSet* catalogs, CatalogUiHost* host, CatalogElement* element);

  void LoadElement();
  bool SaveData();
  void StoreElement();
  // Picture-file choice for one slot; clearing one slot leaves the others.
  void ChooseSlot(size_t slot);
  void ClearSlot(size_t slot);

  const std::string& slot_name(size_t slot) const { return names_[slot < kSlots ? slot : 0]; }
  bool slot_valid(size_t slot) const { return slot < kSlots && valid_[slot] != 0; }

 protected:
  void OnPaint(QPainter& painter) override;
  void OnLButtonDown(uint32_t flags, QPoint point) override;
  void OnRButtonDown(uint32_t flags, QPoint point) override;

 private:
  int FrameId(size_t slot) const { return slot == 0 ? kIconFrameId : kSmallFrameIds[slot - 1]; }
  // The slot whose frame holds `point`, a small frame before the icon
  // frame; kSlots for none.
  size_t SlotAt(QPoint point) const;
  bool DrawSlot(size_t slot, QPainter* painter, bool show_message);

  CCatalogSet* catalogs_;
  CatalogUiHost* host_;
  CatalogElement* element_;
  std::array<std::string, kSlots> names_;
  std::array<uint8_t, kSlots> valid_{};
  std::array<uint32_t, kSlots> indexes_{};
};

// The picture page ("Immagine"): one picture of the element. A right click
// in the frame clears it.
class CElementPicturePage : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgElementPicture;
  static constexpr int kFrameId = res::kCtlElementPictureLabel;
  static constexpr int kBrowseId = res::kCtlElementPictureBrowse;
  static constexpr int kEnlargeId = res::kCtlEnlarge;

  CElementPicturePage(CCatalogSet* catalogs, CatalogUiHost* host, CatalogElement* element);
  ~CElementPicturePage() override;

  void LoadElement();
  // Registers a valid picture's name in the picture list.
  bool SaveData();
  void StoreElement();
  void ClearPicture();
  void OnBrowse();
  // "&Ingrandisci": the valid picture enlarged over the whole screen.
  void OnEnlarge();
  CPicturePopup* popup() const { return popup_.data(); }

  const std::string& picture_name() const { return name_; }
  bool picture_valid() const { return valid_ != 0; }

 protected:
  void OnPaint(QPainter& painter) override;
  void OnRButtonDown(uint32_t flags, QPoint point) override;

 private:
  // Checks (or, with a painter, draws) the picture; sets the valid byte.
  bool DrawPicture(QPainter* painter, bool show_message);

  CCatalogSet* catalogs_;
  CatalogUiHost* host_;
  CatalogElement* element_;
  std::string name_;
  uint8_t valid_ = 0;
  uint32_t index_ = 0;
  // Lives as long as the page at most; gone once the user closed it.
  QPointer<CPicturePopup> popup_;
};

}  // namespace tebin
