// The buttons of the zone record pages: add, modify (with the transfer a
// rename into an existing street, locality or town offers) and delete.
#include <cstring>

#include <QComboBox>

#include "netdb/edit/zone_transfer.h"
#include "foundation/geo/angle_text.h"
#include "netdb/names/name_lists.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "netdb/ui/name_combos.h"
#include "netdb/ui/network_commands.h"
#include "netedit/ui/zone_pages.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {

namespace {

constexpr int kCoordChars = 15;

// Fills a fixed record field so that it stays zero terminated: at most N - 1 characters are copied
// and the rest of the field is cleared. With a four-character code field, "ABCDE" is stored as
// "ABC" and a terminator.
template <size_t N>
void CopyText(const std::string& text, char (&field)[N]) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The status text of a deletion per level.
uint32_t DeletingText(int level) { return level == 0 ? 63072 : level == 1 ? 63005 : 63086; }
const char* DeletingFallback(int level) {
  return level == 0 ? "Cancellazione della via" : level == 1 ? "Cancellazione della localit\xE0"
                                                             : "Cancellazione della citt\xE0";
}

}  // namespace

// Walks the level's name index from the start, so the cost grows with the number of elements. The
// result doubles as a row of name_box_, since the page treats box rows and index positions as the
// same number. Id 0 counts as no element and gives -1.
int CZoneRecordPage::PositionOf(uint32_t id) {
  CNetDB* db = net();
  if (!db || id == 0) return -1;
  const uint32_t count = LevelLiveCount(*db, level_);
  for (uint32_t i = 0; i < count; ++i)
    if (LevelIndexEntry(*db, level_, i) == id) return static_cast<int>(i);
  return -1;
}

void CZoneRecordPage::Notify(int code) {
  // The link address is taken by static_cast first because the page has two base classes, and its
  // ZoneRecordPageLink part need not sit at the address of the page itself. At level 2 the message
  // is WM_USER + 147; a page without a parent sends nothing.
  if (QWidget* parent = parentWidget())
    ::tebin::SendMessage(parent, kRecordPageMessage + static_cast<uint32_t>(level_), static_cast<WPARAM>(code),
                         reinterpret_cast<LPARAM>(static_cast<ZoneRecordPageLink*>(this)));
}

bool CZoneRecordPage::ReadUpperId(int level, uint32_t* id) {
  CNetDB* db = net();
  // The selected row is used directly as a position in the name index of `level`, so the box must
  // list exactly that level in index order. A missing box counts as no choice.
  const int position = upper_box_ ? upper_box_->GetCurSel() : -1;
  // No upper zone chosen: the record would carry none, which no level of
  // these pages allows; refused as an invalid upper area.
  if (!db || position < 0 || static_cast<uint32_t>(position) >= LevelLiveCount(*db, level)) {
    ShowDbError(DBERR_BAD_UPZONE);
    return false;
  }
  *id = LevelIndexEntry(*db, level, static_cast<uint32_t>(position));
  return *id != 0;
}

bool CZoneRecordPage::ReadUpperZone(ZoneRef* zone) {
  QComboBox* types = ItemAs<QComboBox>(res::kCtlTypeBox);
  const int index = types ? types->currentIndex() : -1;
  // First level the type box offers: a province (3) may belong to a region, state or nation (4 to
  // 6), a region (4) only to a state or nation. On a region page row 1 therefore means 5 + 1 = 6,
  // a nation.
  const int first = level_ == 3 ? 4 : 5;
  if (index < 0 || first + index > 6) {
    ShowDbError(DBERR_BAD_UPZONE);
    return false;
  }
  uint32_t id = 0;
  if (!ReadUpperId(first + index, &id)) return false;
  *zone = MakeZoneRef(id, static_cast<uint32_t>(first + index));
  return true;
}

// Numbers go through the data exchange, which checks each against its
// field's range with the standard message before it is narrowed.
template <>
bool CZoneRecordPage::ReadFields(StreetRecord* r) {
  r->name = ItemText(ZoneRecordNameEdit(0));
  // The row number is not the type: OnInitDialog stores the type code as each item's data, and
  // that is what goes into the record.
  QComboBox* types = ItemAs<QComboBox>(res::kCtlStreetRecordTypeBox);
  const int type = types && types->currentIndex() >= 0 ? types->currentData().toInt() : -1;
  if (type < 0) {
    ShowDbError(DBERR_BAD_STREET_TYPE);
    return false;
  }
  r->type = static_cast<uint8_t>(type);
  return true;
}

namespace {

// The fields localities and towns share: population, height, postal code
// and position; the town's area code with `area_code`. False (message
// shown) when a number is out of its field's range.
template <class Rec>
bool ReadPlaceFields(Dialog& page, Rec* r, uint16_t* area_code) {
  uint32_t population = 0;
  int16_t height = 0;
  DataExchange dx(&page, true);
  dx.Int(res::kCtlPopulatEdit, population);
  // Each check runs only if the ones before it passed, so a page with several bad numbers shows
  // one message. Localities pass a null area_code and skip that field.
  if (area_code && !dx.failed()) dx.Int(res::kCtlAreaCodeEdit, *area_code);
  if (!dx.failed()) dx.Int(res::kCtlLocalityRecordHeightEdit, height);
  if (dx.failed()) return false;
  r->population = population;
  // The record keeps the signed height in an unsigned field: -3 is stored as 65533, and
  // ShowElement casts it back to int16_t for display.
  r->height = static_cast<uint16_t>(height);
  CopyText(page.ItemText(res::kCtlPostcodeEdit), r->zip);
  r->longitude = ParseCoord(page.ItemText(res::kCtlTownRecordLongitudeEdit).substr(0, kCoordChars));
  r->latitude = ParseCoord(page.ItemText(res::kCtlLatitudeEdit).substr(0, kCoordChars));
  return true;
}

}  // namespace

template <>
bool CZoneRecordPage::ReadFields(BoroughRecord* r) {
  r->name = ItemText(ZoneRecordNameEdit(1));
  return ReadPlaceFields(*this, r, nullptr) && ReadUpperId(2, &r->town_id);
}

template <>
bool CZoneRecordPage::ReadFields(TownRecord* r) {
  r->name = ItemText(ZoneRecordNameEdit(2));
  uint32_t shire = 0;
  if (!ReadPlaceFields(*this, r, &r->area_code) || !ReadUpperId(3, &shire)) return false;
  r->shire_id = static_cast<uint16_t>(shire);
  QComboBox* levels = ItemAs<QComboBox>(res::kCtlLevelBox);
  r->level = static_cast<uint8_t>(levels && levels->currentIndex() >= 0 ? levels->currentIndex() : 0);
  return true;
}

template <>
bool CZoneRecordPage::ReadFields(ShireRecord* r) {
  r->name = ItemText(ZoneRecordNameEdit(level_));
  CopyText(ItemText(res::kCtlCodeEdit), r->code);
  return ReadUpperZone(&r->up_zone);
}

template <>
bool CZoneRecordPage::ReadFields(StateRecord* r) {
  r->name = ItemText(ZoneRecordNameEdit(5));
  CopyText(ItemText(res::kCtlCodeEdit), r->code);
  uint32_t nation = 0;
  if (!ReadUpperId(6, &nation)) return false;
  r->nation_id = static_cast<uint16_t>(nation);
  return true;
}

template <>
bool CZoneRecordPage::ReadFields(NationRecord* r) {
  r->name = ItemText(ZoneRecordNameEdit(6));
  CopyText(ItemText(res::kCtlCodeEdit), r->code);
  return true;
}

// -1: the page's fields were refused (message shown); else a DBERR_* code.
int CZoneRecordPage::AddRecord(uint32_t* id) {
  CNetDB& db = *net();
  int rc = -1;
  switch (level_) {
    case 0: {
      StreetRecord r;
      if (!ReadFields(&r)) break;
      rc = db.AddStreet(&r);
      *id = r.id;
      break;
    }
    case 1: {
      BoroughRecord r;
      if (!ReadFields(&r)) break;
      rc = db.AddBorough(&r);
      *id = r.id;
      break;
    }
    case 2: {
      TownRecord r;
      if (!ReadFields(&r)) break;
      rc = db.AddTown(&r);
      *id = r.id;
      break;
    }
    case 3:
    case 4: {
      ShireRecord r;
      if (!ReadFields(&r)) break;
      rc = level_ == 3 ? db.AddShire(&r) : db.AddCounty(&r);
      *id = r.id;
      break;
    }
    case 5: {
      StateRecord r;
      if (!ReadFields(&r)) break;
      rc = db.AddState(&r);
      *id = r.id;
      break;
    }
    default: {
      NationRecord r;
      if (!ReadFields(&r)) break;
      rc = db.AddNation(&r);
      *id = r.id;
      break;
    }
  }
  return rc;
}

// Returns 0 on success, -1 when the fields were refused with a message, or a database code that
// Modify has still to show. The page edits only some fields of a record, so each case also
// supplies others, from the stored record or from the kept_ values.
int CZoneRecordPage::ModifyRecord(uint32_t id) {
  CNetDB& db = *net();
  switch (level_) {
    case 0: {
      StreetRecord r;
      // Reading the stored street first preserves whatever ReadFields does not overwrite, which is
      // everything but the name and type.
      if (int rc = db.GetStreet(id, &r); rc != 0) return rc;
      if (!ReadFields(&r)) return -1;
      return db.ModifyStreet(r);
    }
    case 1: {
      BoroughRecord r;
      if (!ReadFields(&r)) return -1;
      r.id = id;
      // The page has no field for the rectangle; kept_rect comes from the last record ShowElement
      // read. Without this line the modification would write the rectangle of a fresh record.
      r.rect = kept_rect;
      return db.ModifyBorough(r);
    }
    case 2: {
      TownRecord r;
      if (!ReadFields(&r)) return -1;
      r.id = id;
      r.rect = kept_rect;
      r.core_population = kept_core_population;
      r.point_id = kept_point_id;
      return db.ModifyTown(r);
    }
    case 3:
    case 4: {
      ShireRecord r;
      if (!ReadFields(&r)) return -1;
      r.id = static_cast<uint16_t>(id);
      r.rect = kept_rect;
      r.longitude = kept_longitude;
      r.latitude = kept_latitude;
      return level_ == 3 ? db.ModifyShire(r) : db.ModifyCounty(r);
    }
    case 5: {
      StateRecord r;
      if (!ReadFields(&r)) return -1;
      r.id = static_cast<uint16_t>(id);
      r.rect = kept_rect;
      r.longitude = kept_longitude;
      r.latitude = kept_latitude;
      return db.ModifyState(r);
    }
    default: {
      NationRecord r;
      if (int rc = db.GetNation(id, &r); rc != 0) return rc;
      const uint8_t stored_level = r.level;
      if (!ReadFields(&r)) return -1;
      r.rect = kept_rect;
      r.longitude = kept_longitude;
      r.latitude = kept_latitude;
      r.level = stored_level;
      return db.ModifyNation(r);
    }
  }
}

// Reads the page again and looks up the key the refused rename collided with: name and type for a
// street, name and town for a locality, name and province for a town. The result stays 0 for
// higher levels and when the fields are refused.
uint32_t CZoneRecordPage::TransferTarget() {
  CNetDB& db = *net();
  uint32_t found = 0;
  switch (level_) {
    case 0: {
      StreetRecord r;
      if (ReadFields(&r)) db.SearchStreetIndex(r.name, r.type, &found, true);
      break;
    }
    case 1: {
      BoroughRecord r;
      if (ReadFields(&r)) db.SearchBoroughIndex(r.name, r.town_id, &found, true);
      break;
    }
    case 2: {
      TownRecord r;
      if (ReadFields(&r)) db.SearchTownIndex(r.name, r.shire_id, &found, true);
      break;
    }
    default:
      break;
  }
  return found;
}

int CZoneRecordPage::Transfer(uint32_t from, uint32_t to) {
  CNetDB& db = *net();
  switch (level_) {
    case 0: return TransferStreet(db, from, to);
    case 1: return TransferBorough(db, from, to);
    case 2: return TransferTown(db, from, to);
    default: return DBERR_NAME_USED;
  }
}

bool CZoneRecordPage::Add() {
  if (!net() || !name_box_) return false;
  uint32_t id = 0;
  const int rc = AddRecord(&id);
  if (rc != 0) {
    // A negative code means ReadFields has already refused the fields, so only database codes are
    // shown here.
    if (rc > 0) ShowDbError(rc);
    return false;
  }
  // The new element's place in the name index decides its row. The box is told of the insertion
  // before the selection moves there, because the row does not exist for it earlier.
  const int position = PositionOf(id);
  if (position >= 0) {
    name_box_->OnItemInserted(position);
    name_box_->SetCurSel(position);
  }
  SetItemText(res::kCtlIDLabel, std::to_string(id));
  // Set before Notify, so a parent that asks changed() while handling the message gets the new
  // state.
  changed_ = 1;
  Notify(0);
  return true;
}

bool CZoneRecordPage::Modify() {
  CNetDB* db = net();
  const int selected = name_box_ ? name_box_->GetCurSel() : -1;
  if (!db || selected < 0 || static_cast<uint32_t>(selected) >= LevelLiveCount(*db, level_)) return false;
  const uint32_t id = LevelIndexEntry(*db, level_, static_cast<uint32_t>(selected));
  if (id == 0) return false;
  const int rc = ModifyRecord(id);
  if (rc == 0) {
    // A rename can move the element within the name index, so its position is looked up again
    // instead of reusing `selected`.
    const int position = PositionOf(id);
    if (position >= 0) {
      name_box_->OnItemChanged(position);
      name_box_->SetCurSel(position);
    }
    changed_ = 1;
    Notify(2);
    return true;
  }
  if (rc < 0) return false;
  // Only a name clash on a street, locality or town goes on to the transfer; other codes, and
  // clashes from level 3 up, are just shown.
  if (rc != DBERR_NAME_USED || level_ > 2) {
    ShowDbError(rc);
    return false;
  }
  if (ShowMessageBox(LoadResString(res::kStrNameUsedTransferSegments,
      "Nome gi\xE0 usato per questa entit\xE0:\n  trasferire i segmenti?"),
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  // A target of 0 is turned back into the name-clash code, so answering yes without a matching
  // element still ends in that message.
  const uint32_t target = TransferTarget();
  const int moved = target != 0 ? Transfer(id, target) : DBERR_NAME_USED;
  if (moved != 0) {
    ShowDbError(moved);
    return false;
  }
  // From here the network has changed, whatever happens next. Delete works on the box's selection,
  // which is still the old element; it asks its own question, and its result does not alter the
  // one returned here.
  changed_ = 1;
  Delete();
  return true;
}

bool CZoneRecordPage::Delete() {
  CNetDB* db = net();
  const int selected = name_box_ ? name_box_->GetCurSel() : -1;
  if (!db || selected < 0 || static_cast<uint32_t>(selected) >= LevelLiveCount(*db, level_)) return false;
  const uint32_t id = LevelIndexEntry(*db, level_, static_cast<uint32_t>(selected));
  if (id == 0) return false;
  if (ShowMessageBox(LoadResString(res::kStrDeleteElement, "Cancellare questo elemento?"),
      MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  int rc = 0;
  {
    BusyScope busy(LoadResString(DeletingText(level_), DeletingFallback(level_)));
    switch (level_) {
      case 0: rc = db->DeleteStreet(id, true); break;
      case 1: rc = db->DeleteBorough(id, true); break;
      case 2: rc = db->DeleteTown(id, true); break;
      case 3: rc = db->DeleteShire(id, true); break;
      case 4: rc = db->DeleteCounty(id, true); break;
      case 5: rc = db->DeleteState(id, true); break;
      default: rc = db->DeleteNation(id, true); break;
    }
  }
  if (rc != 0) {
    ShowDbError(rc);
    return false;
  }
  // `selected` is the row from before the deletion, the one the box still holds. Clearing the
  // selection before Notify means a parent asking HasSelection() during code 1 gets false.
  name_box_->OnItemRemoved(selected);
  name_box_->SetCurSel(-1);
  changed_ = 1;
  Notify(1);
  return true;
}

}  // namespace tebin
