/*
 * Moves one shared SegmentInfo between its record form and the controls of five pages: names,
 * data, travel times, turn times and options. Load copies the record into the boxes, and Save puts
 * the results back into the record. In between, the data and options pages read their boxes into
 * members through UpdateData(true) during Validate, and Save relies on those members. Enable flags
 * decide which groups can be edited, and most pages also skip disabled groups in Load and Save.
 * User changes are reported to the notify dialog, which reads the boxes again and writes new times
 * into them.
 */
#include "netedit/ui/segment_editor_pages.h"

#include <algorithm>
#include <cstring>

#include <QComboBox>

#include "netdb/db/net_db.h"
#include "foundation/geo/angle_text.h"
#include "netdb/naming/element_names.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {

// loading_ mutes the page while it fills its own boxes; otherwise loading a segment would look
// like user edits and set off recomputations in the parent.
void CSegmentEditorPage::Notify(int message) {
  if (notify_ != nullptr && !loading_) notify_->SendMessage(message, 0, 0);
}

// ---- toponymy ----------------------------------------------------------------

CSegmentToponymyPage::CSegmentToponymyPage(SegmentInfo* info, CNetDB* net, ElementNames* names)
    : CSegmentEditorPage(res::kDlgSegmentEditNames, info), net_(net), names_(names) {
  // The names are refilled before the parent is told, so the name list already fits the new type
  // when the parent reads the page.
  BindNotify(res::kCtlTypeBox, CBN_SELCHANGE, [this] {
    FillZoneNames(ZoneType());
    Notify(kMsgToponymyChanged);
  });
  BindNotify(res::kCtlNameBox, CBN_SELCHANGE, [this] { Notify(kMsgToponymyChanged); });
}

// The enable flags are read here, when the page is built; changing them later does not alter these
// boxes.
bool CSegmentToponymyPage::OnInitDialog() {
  Dialog::OnInitDialog();
  EnableItem(res::kCtlSegmentEditNamesRoadBox, street_enabled != 0);
  EnableItem(res::kCtlTypeBox, zone_enabled != 0);
  EnableItem(res::kCtlNameBox, zone_enabled != 0);
  FillStreets();
  return true;
}

int CSegmentToponymyPage::SelectedIndex(QWidget* combo) {
  auto* box = qobject_cast<QComboBox*>(combo);
  return box ? box->currentIndex() : -1;
}

// ids runs parallel to the box's rows, so the position of id in it is the row to select. An id
// that is not listed clears the selection instead of leaving the previous one.
void CSegmentToponymyPage::SelectId(QWidget* combo, const std::vector<uint32_t>& ids, uint32_t id) {
  auto* box = qobject_cast<QComboBox*>(combo);
  if (box == nullptr) return;
  auto it = std::find(ids.begin(), ids.end(), id);
  box->setCurrentIndex(it == ids.end() ? -1 : static_cast<int>(it - ids.begin()));
}

// The box's row number is used directly as the zone type, so its rows have to follow the ZONE_
// order. Returns -1 when nothing is selected.
int CSegmentToponymyPage::ZoneType() const { return SelectedIndex(Item(res::kCtlTypeBox)); }

void CSegmentToponymyPage::FillStreets() {
  auto* box = ItemAs<QComboBox>(res::kCtlSegmentEditNamesRoadBox);
  if (box == nullptr) return;
  // Row 0 is the blank street with id 0, and street_ids_ has one entry per row. If street 7 is
  // "Via Roma" and street 3 is "Via Dante", the rows are blank, Dante, Roma and street_ids_ is {0,
  // 3, 7}.
  street_ids_.assign(1, 0);
  std::vector<std::pair<std::string, uint32_t>> rows;
  if (net_ != nullptr && names_ != nullptr) {
    for (uint32_t id = 1; id <= net_->LastId(kStreetKind); ++id) {
      std::string text = names_->GetStreetName(id, true);
      if (!text.empty()) rows.emplace_back(std::move(text), id);
    }
  }
  // Pairs sort by text and then by id, so streets with the same name keep a fixed order between
  // refills. The ids move with their names, which keeps both lists parallel.
  std::sort(rows.begin(), rows.end());
  const bool was = box->blockSignals(true);
  box->clear();
  box->addItem(QString());
  for (auto& [text, id] : rows) {
    box->addItem(ToQString(text));
    street_ids_.push_back(id);
  }
  box->setCurrentIndex(-1);
  box->blockSignals(was);
}

// Lists the names of one zone type. A type outside borough to nation, such as -1 for no selection,
// leaves both the box and zone_ids_ empty.
void CSegmentToponymyPage::FillZoneNames(int type) {
  auto* box = ItemAs<QComboBox>(res::kCtlNameBox);
  if (box == nullptr) return;
  // Clearing and refilling change the current row, and without the block each change could pass
  // for a selection by the user. The old state is put back at the end, so a caller's own block
  // survives.
  const bool was = box->blockSignals(true);
  box->clear();
  zone_ids_.clear();
  if (type >= static_cast<int>(ZONE_BOROUGH) && type <= static_cast<int>(ZONE_NATION) && net_ != nullptr && names_ != nullptr) {
    // The zone tables follow the street table in the order of the zone types, so the type is the
    // offset from kStreetKind.
    const int kind = kStreetKind + type;
    std::vector<std::pair<std::string, uint32_t>> rows;
    for (uint32_t id = 1; id <= net_->LastId(kind); ++id) {
      std::string text = names_->GetZoneName(MakeZoneRef(id, static_cast<uint32_t>(type)), true);
      if (!text.empty()) rows.emplace_back(std::move(text), id);
    }
    std::sort(rows.begin(), rows.end());
    for (auto& [text, id] : rows) {
      box->addItem(ToQString(text));
      zone_ids_.push_back(id);
    }
  }
  // Unlike the street box there is no blank row: the first name is selected at once, so picking a
  // type also picks a zone whenever that type has names.
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
  box->blockSignals(was);
}

void CSegmentToponymyPage::Load() {
  loading_ = true;
  const SegmentInfo& s = *info_;
  SetItemText(res::kCtlSegmentEditNamesSegmentLabel, std::to_string(s.segment.id));
  SetItemText(res::kCtlSegmentEditNamesStartLongitudeEdit, FormatCoord(s.node1.longitude));
  SetItemText(res::kCtlSegmentEditNamesStartLatitudeEdit, FormatCoord(s.node1.latitude));
  SetItemText(res::kCtlSegmentEditNamesEndLongitudeEdit, FormatCoord(s.node2.longitude));
  SetItemText(res::kCtlSegmentEditNamesEndLatitudeEdit, FormatCoord(s.node2.latitude));
  if (street_enabled) SelectId(Item(res::kCtlSegmentEditNamesRoadBox), street_ids_, s.segment.street_id);
  static const int kChainIds[6] = {res::kCtlSegmentEditNamesLocalityLabel, res::kCtlSegmentEditNamesTownLabel,
                                   res::kCtlSegmentEditNamesProvinceLabel, res::kCtlRegionLabel, res::kCtlStateLabel,
                                   res::kCtlSegmentEditNamesNationLabel};
  // The upper zone shows nothing while its group is disabled, one picked
  // segment or several: no type, no name and none of the chain's names.
  const bool zone_shown = zone_enabled != 0;
  if (!zone_shown) {
    if (auto* tipo = ItemAs<QComboBox>(res::kCtlTypeBox)) tipo->setCurrentIndex(-1);
    FillZoneNames(-1);
  } else {
    // A type beyond ZONE_NATION is shown as row 0. The names are then filled from ZoneType(), the
    // row actually selected, so the list agrees with the box and not with the stored value.
    const int type = static_cast<int>(ZoneRefType(s.segment.up_zone));
    if (auto* tipo = ItemAs<QComboBox>(res::kCtlTypeBox))
      tipo->setCurrentIndex(type <= static_cast<int>(ZONE_NATION) ? type : 0);
    FillZoneNames(ZoneType());
    SelectId(Item(res::kCtlNameBox), zone_ids_, ZoneRefId(s.segment.up_zone));
    if (names_ != nullptr) {
      SetItemText(res::kCtlSegmentEditNamesLocalityLabel, s.borough.id ? names_->GetBoroughName(s.borough.id,
                  false) : "");
      SetItemText(res::kCtlSegmentEditNamesTownLabel, s.town.id ? names_->GetTownName(s.town.id, false) : "");
      // These four fill labels 2 to 5 of kChainIds, after the locality and the town. ZONE_SHIRE +
      // i needs shire, county, state and nation to be consecutive types in this order.
      const uint32_t upper[4] = {s.shire.id, s.county.id, s.state.id, s.nation.id};
      for (int i = 0; i < 4; ++i)
        SetItemText(kChainIds[i + 2],
                    upper[i] ? names_->GetZoneName(MakeZoneRef(upper[i], static_cast<uint32_t>(ZONE_SHIRE + i)), false)
                             : "");
    }
  }
  for (int id : kChainIds) ShowItem(id, zone_shown);
  loading_ = false;
}

// Turns the selected rows back into ids through the parallel lists. A blank or missing street
// selection stores 0; so does a zone with type 0 or without a selected name.
void CSegmentToponymyPage::Save() {
  SegmentRecord& r = info_->segment;
  if (street_enabled) {
    const int i = SelectedIndex(Item(res::kCtlSegmentEditNamesRoadBox));
    r.street_id = i >= 0 && static_cast<size_t>(i) < street_ids_.size() ? street_ids_[static_cast<size_t>(i)] : 0;
  }
  if (zone_enabled) {
    const int type = ZoneType();
    const int i = SelectedIndex(Item(res::kCtlNameBox));
    r.up_zone = type > 0 && i >= 0 && static_cast<size_t>(i) < zone_ids_.size()
                    ? MakeZoneRef(zone_ids_[static_cast<size_t>(i)], static_cast<uint32_t>(type))
                    : 0;
  }
}

// Remembers the id and not the row, because an added or deleted name shifts the rows: street 7 on
// row 2 moves to row 3 when a new name sorts before it. With id 0 the box stays as FillStreets
// leaves it, unselected.
void CSegmentToponymyPage::RefreshStreets() {
  if (!street_enabled) return;
  const int i = SelectedIndex(Item(res::kCtlSegmentEditNamesRoadBox));
  const uint32_t id = i >= 0 && static_cast<size_t>(i) < street_ids_.size() ? street_ids_[static_cast<size_t>(i)] : 0;
  FillStreets();
  if (id != 0) SelectId(Item(res::kCtlSegmentEditNamesRoadBox), street_ids_, id);
}

void CSegmentToponymyPage::RefreshZones() {
  if (!zone_enabled) return;
  const int i = SelectedIndex(Item(res::kCtlNameBox));
  const uint32_t id = i >= 0 && static_cast<size_t>(i) < zone_ids_.size() ? zone_ids_[static_cast<size_t>(i)] : 0;
  FillZoneNames(ZoneType());
  // FillZoneNames has just selected the first name. This call has to follow it even for id 0 or a
  // deleted zone: no row matches then, the selection is cleared, and the first zone is not taken
  // by accident.
  SelectId(Item(res::kCtlNameBox), zone_ids_, id);
}

// ---- data --------------------------------------------------------------------

CSegmentFieldsPage::CSegmentFieldsPage(SegmentInfo* info) : CSegmentEditorPage(res::kDlgSegmentEditData, info) {
  // Level, class and slope changes make the parent recompute the travel times; the two sign boxes
  // make it rescale the turn times. The direction buttons and the length box are not bound here,
  // so a new length enters the times with the next recomputation.
  BindNotify(res::kCtlLevelBox, CBN_SELCHANGE, [this] { Notify(kMsgLevelChanged); });
  BindNotify(res::kCtlSegmentEditDataPassabilityBox, CBN_SELCHANGE, [this] { Notify(kMsgClassChanged); });
  BindNotify(res::kCtlSegmentEditDataStartSignBox, CBN_SELCHANGE, [this] { Notify(kMsgSignChanged); });
  BindNotify(res::kCtlSegmentEditDataEndSignBox, CBN_SELCHANGE, [this] { Notify(kMsgSignChanged); });
  BindNotify(res::kCtlSegmentEditDataSlopeEdit, EN_CHANGE, [this] { Notify(kMsgSlopeChanged); });
}

bool CSegmentFieldsPage::OnInitDialog() {
  // Filling the passability box can select its first row, which must not reach the parent as a
  // class change.
  loading_ = true;
  Dialog::OnInitDialog();
  if (auto* box = ItemAs<QComboBox>(res::kCtlSegmentEditDataPassabilityBox)) {
    box->clear();
    // The row number is the vehicle class stored in the low two bits of class_byte, so the order
    // of these four texts is part of the data format.
    for (const char* text : {"Pedone", "Mezzo pubblico", "Automobile/Furgone", "TIR"}) box->addItem(text);
  }
  EnableGroups();
  loading_ = false;
  return true;
}

void CSegmentFieldsPage::EnableGroups() {
  for (int id : {res::kCtlSegmentEditDataEvenEdit, res::kCtlSegmentEditDataToEdit, res::kCtlSegmentEditDataOddEdit,
                 res::kCtlSegmentEditDataOddToEdit})
    EnableItem(id, civics_enabled != 0);
  for (int id : {res::kCtlBothWays, res::kCtlTowardsEnd, res::kCtlTowardsStart}) EnableItem(id, way_enabled != 0);
  EnableItem(res::kCtlSegmentEditDataStartSignBox, sign1_enabled != 0);
  EnableItem(res::kCtlSegmentEditDataEndSignBox, sign2_enabled != 0);
  EnableItem(res::kCtlSegmentEditDataPassabilityBox, class_enabled != 0);
  EnableItem(res::kCtlSegmentEditDataLengthMetresEdit, length_enabled != 0);
  EnableItem(res::kCtlLevelBox, level_enabled != 0);
  EnableItem(res::kCtlSegmentEditDataSlopeEdit, slope_enabled != 0);
  EnableItem(res::kCtlPostcodeEdit, zip_enabled != 0);
  EnableItem(res::kCtlSegmentEditDataPriorityBox, priority_enabled != 0);
}

// Copies only enabled groups into the members; the others keep what they held. Values outside a
// list's range are shown as 0, for example a priority of 12 when the highest is 11.
void CSegmentFieldsPage::Load() {
  const SegmentRecord& r = info_->segment;
  if (civics_enabled) {
    even_first_ = r.even_first;
    even_last_ = r.even_last;
    odd_first_ = r.odd_first;
    odd_last_ = r.odd_last;
  }
  if (way_enabled) way_ = ClassWay(r.class_byte) <= WAY_TO_START ? ClassWay(r.class_byte) : 0;
  if (sign1_enabled) sign1_ = info_->sign1 <= SIGN_TRAFFIC_LIGHTS ? static_cast<int>(info_->sign1) : 0;
  if (sign2_enabled) sign2_ = info_->sign2 <= SIGN_TRAFFIC_LIGHTS ? static_cast<int>(info_->sign2) : 0;
  if (class_enabled) vclass_ = ClassCapacity(r.class_byte);
  if (length_enabled) length_ = r.length;
  if (level_enabled) level_ = ClassLevel(r.class_byte) < kRoadLevels ? ClassLevel(r.class_byte) : 0;
  if (slope_enabled) slope_ = static_cast<int8_t>(r.slope);
  // strnlen stops at the end of the array, so a postcode that fills it without a terminating zero
  // is still read correctly.
  if (zip_enabled) zip_.assign(r.zip, strnlen(r.zip, sizeof(r.zip)));
  if (priority_enabled) priority_ = r.priority <= 11 ? r.priority : 0;
  // Writing the slope box raises EN_CHANGE, which would otherwise ask the parent for new times
  // before the user has changed anything.
  loading_ = true;
  UpdateData(false);
  loading_ = false;
}

// Serves both directions: UpdateData(false) writes the members to the controls and
// UpdateData(true) reads them back. The slope is limited to -90 to 90 degrees, the same range
// RecomputeTimes accepts.
void CSegmentFieldsPage::DoDataExchange(DataExchange& dx) {
  dx.Int(res::kCtlSegmentEditDataEvenEdit, even_first_);
  dx.Int(res::kCtlSegmentEditDataToEdit, even_last_);
  dx.Int(res::kCtlSegmentEditDataOddEdit, odd_first_);
  dx.Int(res::kCtlSegmentEditDataOddToEdit, odd_last_);
  dx.Radio(res::kCtlBothWays, way_);
  dx.Index(3763, sign1_);
  dx.Index(3765, sign2_);
  dx.Index(3759, vclass_);
  dx.Int(res::kCtlSegmentEditDataLengthMetresEdit, length_);
  dx.Index(3729, level_);
  dx.Int(res::kCtlSegmentEditDataSlopeEdit, slope_, -90, 90);
  dx.Text(res::kCtlPostcodeEdit, zip_, 7);
  dx.Index(3732, priority_);
}

bool CSegmentFieldsPage::Validate() {
  // Parity first; a box holding no number is left to the data exchange.
  for (int id : {res::kCtlSegmentEditDataEvenEdit, res::kCtlSegmentEditDataToEdit}) {
    bool ok = false;
    const int64_t v = ItemInt(id, &ok);
    // Testing for a nonzero remainder also catches negative odd numbers, whose remainder is -1 in
    // C++.
    if (ok && v % 2 != 0) {
      ShowMessageBox("Deve essere inserito un numero pari!", MB_OK | MB_ICONHAND);
      FocusItem(id);
      return false;
    }
  }
  for (int id : {res::kCtlSegmentEditDataOddEdit, res::kCtlSegmentEditDataOddToEdit}) {
    bool ok = false;
    const int64_t v = ItemInt(id, &ok);
    // Zero is even but accepted here, so an odd box may hold 0: 0 and 7 pass, 8 is refused.
    if (ok && v != 0 && v % 2 == 0) {
      ShowMessageBox("Deve essere inserito un numero dispari!", MB_OK | MB_ICONHAND);
      FocusItem(id);
      return false;
    }
  }
  // Reads every control into the members that Save stores. It comes last, so a parity error stops
  // the check with the members unchanged.
  return UpdateData(true);
}

// Stores the members Validate filled, group by group. The three parts of class_byte are replaced
// under separate masks: starting from 0x43, direction 1 gives 0x47, and level 2 then gives 0x27
// with class 3 intact.
void CSegmentFieldsPage::Save() {
  SegmentRecord& r = info_->segment;
  if (civics_enabled) {
    r.even_first = even_first_;
    r.even_last = even_last_;
    r.odd_first = odd_first_;
    r.odd_last = odd_last_;
  }
  // Combo and radio indexes are bounded by their lists; -1 (no selection) keeps the field.
  if (way_enabled && way_ >= 0 && way_ <= WAY_TO_START)
    r.class_byte = static_cast<uint8_t>((r.class_byte & ~0x0C) | (way_ << 2));
  if (sign1_enabled && sign1_ >= 0 && sign1_ <= SIGN_TRAFFIC_LIGHTS) info_->sign1 = static_cast<uint32_t>(sign1_);
  if (sign2_enabled && sign2_ >= 0 && sign2_ <= SIGN_TRAFFIC_LIGHTS) info_->sign2 = static_cast<uint32_t>(sign2_);
  if (class_enabled && vclass_ >= 0 && vclass_ <= 3)
    r.class_byte = static_cast<uint8_t>((r.class_byte & ~0x03) | vclass_);
  if (length_enabled) r.length = length_;
  if (level_enabled && level_ >= 0 && level_ < kRoadLevels)
    r.class_byte = static_cast<uint8_t>((r.class_byte & 0x0F) | (level_ << 4));
  // The signed value is kept in an unsigned byte, so -5 is stored as 251; Load casts it back
  // through int8_t.
  if (slope_enabled) r.slope = static_cast<uint8_t>(static_cast<int8_t>(slope_));
  if (zip_enabled) {
    // Zeroed first so that a shorter postcode leaves no tail of the old one. Copying at most
    // sizeof - 1 bytes keeps the last byte zero as a terminator.
    std::memset(r.zip, 0, sizeof(r.zip));
    std::memcpy(r.zip, zip_.data(), std::min(zip_.size(), sizeof(r.zip) - 1));
  }
  if (priority_enabled && priority_ >= 0 && priority_ <= 11) r.priority = static_cast<uint8_t>(priority_);
}

// ---- travel times ------------------------------------------------------------

const int CSegmentTimesPage::kIds[kTimeRows * kTimeColumns] = {
    res::kCtlSegmentEditTimesMondayBand1, res::kCtlSegmentEditTimesMondayBand2, res::kCtlSegmentEditTimesMondayBand3,
    res::kCtlSegmentEditTimesMondayBand4, res::kCtlSegmentEditTimesMondayBand5, res::kCtlSegmentEditTimesTuesdayBand1,
    res::kCtlSegmentEditTimesTuesdayBand2, res::kCtlSegmentEditTimesTuesdayBand3, res::kCtlSegmentEditTimesTuesdayBand4,
    res::kCtlSegmentEditTimesTuesdayBand5, res::kCtlSegmentEditTimesWednesdayBand1,
    res::kCtlSegmentEditTimesWednesdayBand2, res::kCtlSegmentEditTimesWednesdayBand3,
    res::kCtlSegmentEditTimesWednesdayBand4, res::kCtlSegmentEditTimesWednesdayBand5,
    res::kCtlSegmentEditTimesThursdayBand1, res::kCtlSegmentEditTimesThursdayBand2,
    res::kCtlSegmentEditTimesThursdayBand3, res::kCtlSegmentEditTimesThursdayBand4,
    res::kCtlSegmentEditTimesThursdayBand5, res::kCtlSegmentEditTimesFridayBand1, res::kCtlSegmentEditTimesFridayBand2,
    res::kCtlSegmentEditTimesFridayBand3, res::kCtlSegmentEditTimesFridayBand4, res::kCtlSegmentEditTimesFridayBand5,
    res::kCtlSegmentEditTimesSaturdayBand1, res::kCtlSegmentEditTimesSaturdayBand2,
    res::kCtlSegmentEditTimesSaturdayBand3, res::kCtlSegmentEditTimesSaturdayBand4,
    res::kCtlSegmentEditTimesSaturdayBand5, res::kCtlSegmentEditTimesSundayBand1, res::kCtlSegmentEditTimesSundayBand2,
    res::kCtlSegmentEditTimesSundayBand3, res::kCtlSegmentEditTimesSundayBand4, res::kCtlSegmentEditTimesSundayBand5};

// At scale 0 each row is a weekday. At other scales only the first row is in use and is labelled
// "1"; the remaining rows, like a row number out of range, give an empty text.
std::string TimeRowLabel(int scale_level, int row) {
  static constexpr uint32_t kDays[kTimeRows] = {res::kStrDayMonday,   res::kStrDayTuesday, res::kStrDayWednesday,
                                                res::kStrDayThursday, res::kStrDayFriday,  res::kStrDaySaturday,
                                                res::kStrDaySunday};
  if (row < 0 || row >= kTimeRows) return {};
  if (scale_level == 0) return LoadResString(kDays[row]);
  return row == 0 ? "1" : "";
}

CSegmentTimesPage::CSegmentTimesPage(SegmentInfo* info, int scale_level, const NetParams& bands)
    : CSegmentEditorPage(res::kDlgSegmentEditTimes, info), scale_level_(scale_level), bands_(bands) {}

bool CSegmentTimesPage::OnInitDialog() {
  Dialog::OnInitDialog();
  static const int kRowLabels[kTimeRows] = {
      res::kCtlSegmentEditTimesMondayLabel, res::kCtlSegmentEditTimesTuesdayLabel,
      res::kCtlSegmentEditTimesWednesdayLabel, res::kCtlSegmentEditTimesThursdayLabel,
      res::kCtlSegmentEditTimesFridayLabel, res::kCtlSegmentEditTimesSaturdayLabel,
      res::kCtlSegmentEditTimesSundayLabel};
  static const int kHeads[kTimeColumns] = {res::kCtlSegmentEditTimesBand1Header, res::kCtlSegmentEditTimesBand2Header,
                                           res::kCtlSegmentEditTimesBand3Header, res::kCtlSegmentEditTimesBand4Header,
                                           res::kCtlSegmentEditTimesBand5Header};
  for (int r = 0; r < kTimeRows; ++r)
    SetItemText(kRowLabels[r], TimeRowLabel(scale_level_, r));
  for (int c = 0; c < kTimeColumns; ++c) {
    // Scales other than 0 use three time bands instead of five, so the last two headings are
    // blanked.
    const bool shown = scale_level_ == 0 || c < 3;
    SetItemText(kHeads[c], shown ? BandStartText(bands_, c) : "");
  }
  for (int i = 0; i < kTimeRows * kTimeColumns; ++i) {
    EnableItem(kIds[i], times_enabled != 0);
    // Cells are numbered row by row, so 0 to 2 are the first three bands of the first row. Hiding
    // from 3 on removes the rest of that row and the six rows below it.
    if (scale_level_ != 0 && i >= 3) ShowItem(kIds[i], false);
  }
  return true;
}

void CSegmentTimesPage::Load() {
  // Division gives the row and the remainder the column: cell 7 is row 1, column 2, which is
  // Tuesday's third band in kIds.
  for (int i = 0; i < kTimeRows * kTimeColumns; ++i) times_[i] = info_->segment.times[i / kTimeColumns][i % kTimeColumns];
  UpdateData(false);
}

void CSegmentTimesPage::DoDataExchange(DataExchange& dx) {
  for (int i = 0; i < kTimeRows * kTimeColumns; ++i) dx.Int(kIds[i], times_[i]);
}

// Writes all 35 cells, including those hidden at other scales. There is no test of times_enabled,
// so a table recomputed while the boxes are disabled can reach the working copy too.
void CSegmentTimesPage::Save() {
  for (int i = 0; i < kTimeRows * kTimeColumns; ++i) info_->segment.times[i / kTimeColumns][i % kTimeColumns] = times_[i];
}

// Writes the boxes and leaves times_ alone; the new numbers enter it when the boxes are next read
// through the data exchange. Only the three visible cells are filled at scales other than 0.
void CSegmentTimesPage::ShowTimes(const uint32_t (&times)[kTimeRows][kTimeColumns]) {
  const int count = scale_level_ == 0 ? kTimeRows * kTimeColumns : 3;
  for (int i = 0; i < count; ++i) SetItemInt(kIds[i], times[i / kTimeColumns][i % kTimeColumns]);
}

// ---- turn times --------------------------------------------------------------

const int CSegmentTurnTimesPage::kStartIds[5] = {3680, 3681, 3682, 3683, 3684};
const int CSegmentTurnTimesPage::kEndIds[5] = {3055, 3057, 3059, 3063, 3066};
const int CSegmentTurnTimesPage::kUnusedIds[4] = {3686, 3688, 3070, 3073};

bool CSegmentTurnTimesPage::OnInitDialog() {
  Dialog::OnInitDialog();
  for (int i = 0; i < 5; ++i) {
    EnableItem(kStartIds[i], turns_enabled != 0);
    EnableItem(kEndIds[i], turns_enabled != 0);
  }
  // These four boxes show a fixed 0 and take no part in DoDataExchange, so nothing typed there is
  // stored.
  for (int id : kUnusedIds) SetItemInt(id, 0);
  UpdateData(false);  // zeros until loaded
  return true;
}

void CSegmentTurnTimesPage::Load() {
  if (!turns_enabled) return;
  for (int i = 0; i < 5; ++i) {
    // values_ holds the start node's five times at 0 to 4 and the end node's at 5 to 9.
    // DoDataExchange, Save, ReadBoxes and WriteBoxes depend on the same layout.
    values_[i] = info_->times1[i];
    values_[5 + i] = info_->times2[i];
  }
  UpdateData(false);
}

void CSegmentTurnTimesPage::DoDataExchange(DataExchange& dx) {
  for (int i = 0; i < 5; ++i) dx.Int(kStartIds[i], values_[i]);
  for (int i = 0; i < 5; ++i) dx.Int(kEndIds[i], values_[5 + i]);
}

void CSegmentTurnTimesPage::Save() {
  if (!turns_enabled) return;
  for (int i = 0; i < 5; ++i) {
    info_->times1[i] = values_[i];
    info_->times2[i] = values_[5 + i];
  }
}

// Reads the texts directly, so an unfinished entry brings up no message. It stops at the first box
// that fails: with "300" in the third box it returns false after filling two values, so callers
// must ignore the array then.
bool CSegmentTurnTimesPage::ReadBoxes(uint8_t (&values)[10]) const {
  for (int i = 0; i < 10; ++i) {
    uint8_t v = 0;
    if (!ParseInteger(ItemText(i < 5 ? kStartIds[i] : kEndIds[i - 5]), &v)) return false;
    values[i] = v;
  }
  return true;
}

// Changes the boxes only; values_ follows when UpdateData(true) next reads them.
void CSegmentTurnTimesPage::WriteBoxes(const uint8_t (&values)[10]) {
  for (int i = 0; i < 10; ++i) SetItemInt(i < 5 ? kStartIds[i] : kEndIds[i - 5], values[i]);
}

// ---- options -----------------------------------------------------------------

const int CSegmentOptionsPage::kIds[6] = {3041, 3045, 3039, 3040, 3044, 3043};
// Entry i belongs to control kIds[i], checks_[i] and bit_enabled[i]. ApplyToSelection pairs kBits
// with bit_enabled in the same way, so a reordering has to cover them all.
const uint8_t CSegmentOptionsPage::kBits[6] = {SEGF_AUTO_LENGTH, SEGF_AUTO_TIMES, SEGF_TUNNEL,
                                               SEGF_TOLL,        SEGF_BUILDINGS,  SEGF_MERGEABLE};

CSegmentOptionsPage::CSegmentOptionsPage(SegmentInfo* info) : CSegmentEditorPage(res::kDlgSegmentEditOptions, info) {}

bool CSegmentOptionsPage::OnInitDialog() {
  Dialog::OnInitDialog();
  for (int i = 0; i < 6; ++i) EnableItem(kIds[i], bit_enabled[i] != 0);
  return true;
}

// The flag test is reduced to 0 or 1 for the checkbox. A disabled option keeps its earlier checks_
// value and so does not show the segment's flag.
void CSegmentOptionsPage::Load() {
  for (int i = 0; i < 6; ++i)
    if (bit_enabled[i]) checks_[i] = (info_->segment.flags & kBits[i]) != 0 ? 1 : 0;
  UpdateData(false);
}

void CSegmentOptionsPage::DoDataExchange(DataExchange& dx) {
  for (int i = 0; i < 6; ++i) dx.Check(kIds[i], checks_[i]);
}

// Brings the ticks into checks_; without this step Save would store the ticks as they were loaded.
bool CSegmentOptionsPage::Validate() { return UpdateData(true); }

// Sets or clears one bit at a time, so disabled options and flag bits without a checkbox keep
// their values.
void CSegmentOptionsPage::Save() {
  for (int i = 0; i < 6; ++i) {
    if (!bit_enabled[i]) continue;
    if (checks_[i])
      info_->segment.flags = static_cast<uint8_t>(info_->segment.flags | kBits[i]);
    else
      info_->segment.flags = static_cast<uint8_t>(info_->segment.flags & ~kBits[i]);
  }
}

}  // namespace tebin
