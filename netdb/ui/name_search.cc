// The name operations of the zone and street dialogs.
#include "netdb/ui/name_search.h"

#include <QComboBox>

#include "netdb/db/net_db.h"
#include "netdb/db/net_db_list.h"
#include "netdb/db/read_check.h"
#include "netdb/naming/element_names.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/window.h"
#include "foundation/ui/xcombo_messages.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {


// Level of the selection: the six levels from "Località" on, so position + 1.
int SelectedLevel(QComboBox* level_combo) { return level_combo ? level_combo->currentIndex() + 1 : 0; }

void CloseListLater(XComboBox* box) {
  // Posted, not sent, so the list closes after the drop-down notification being handled has
  // returned; the zero argument asks for closing.
  if (box) PostMessage(box, XCM_SHOWDROPDOWN, 0, 0);
}

// Empties the box's id and text sources, its edit text staying.
void EmptySources(XComboBox* box) {
  box->ResetContent(0);
  box->SetCount(0);
}

// List sizes are size_t but a box counts in int: 0x80000000 becomes 0x7FFFFFFF, not a negative
// count.
int ClampCount(size_t n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n); }

}  // namespace

// Rows are appended, so a second call on the same combo box repeats them. The mask must start at
// level 1 and have no gaps if the box is used with SetupZoneNameList or the searches, because they
// read position + 1 as the level.
void NameSearch::FillLevelCombo(QComboBox* level_combo, uint8_t mask) {
  if (level_combo == nullptr) return;
  CNetDB* db = net();
  const bool has_mega = db != nullptr && !db->mega_index().empty();
  AddLevelNames(level_combo, mask, has_mega);
}

void AddLevelNames(QComboBox* combo, uint8_t mask, bool has_mega) {
  for (const std::string& name : LevelComboNames(mask, has_mega))
    combo->addItem(ToQString(CurrentResources().DialogText(name)));
}

void NameSearch::SetupZoneNameList(QComboBox* level_combo, CElementCombo* zone_box) {
  if (zone_box == nullptr) return;
  // Everything is put back to an empty, unsorted box first, so a missing or unusable selection
  // leaves no rows or comparison of the previous level.
  zone_box->ResetContent(1);
  zone_box->Kind = kElementNone;
  zone_box->Sorted = 0;
  zone_box->SetCount(0);
  zone_box->CompareFunc = [](std::string_view a, std::string_view b) { return CompareNames(a, b); };
  const int position = level_combo ? level_combo->currentIndex() : -1;
  if (position < 0 || position > 6) return;
  // Position 6 becomes 7, kElementMega. Kind has to be set before LoadItems, which picks the count
  // by it, and the comparison has to match the order of that kind's rows.
  zone_box->Kind = position + 1;
  if (zone_box->Kind == kElementBoroughs) zone_box->CompareFunc = CompareBoroughTexts;
  if (zone_box->Kind == kElementTowns) zone_box->CompareFunc = CompareTownTexts;
  if (zone_box->Kind == kElementMega) zone_box->CompareFunc = CompareAddressTexts;
  zone_box->Sorted = 1;
  zone_box->LoadItems();
  if (zone_box->GetCount() > 0) zone_box->SetCurSel(0);
}

bool NameSearch::FindStreetByTypedName(XComboBox* street_box, uint32_t* street) {
  CNetDB* db = net();
  ElementNames* en = names();
  if (street_box == nullptr || db == nullptr || en == nullptr) return false;
  std::string canonical;
  // The lookup works on a copy, so a name that is not found leaves the caller's id untouched. An
  // empty box is a valid answer and sets the id to 0.
  uint32_t id = *street;
  switch (FindTypedStreet(*db, *en, street_box->GetEditText(), &id, &canonical)) {
    case TypedName::kEmpty:
      *street = 0;
      return true;
    case TypedName::kFound:
      // The typed text is replaced by the canonical name, so the box shows exactly the street
      // whose id is stored.
      street_box->SetEditText(canonical);
      *street = id;
      return true;
    default:
      ShowMessageBox(LoadResString(res::kStrThereNoStreetName), MB_OK | MB_ICONHAND);
      return false;
  }
}

bool NameSearch::FindZoneByTypedName(QComboBox* level_combo, CElementCombo* zone_box, PointAddress* address) {
  ElementNames* en = names();
  if (zone_box == nullptr || address == nullptr) return false;
  const int level = SelectedLevel(level_combo);
  // With nothing selected (0) or the mega index (7) there is no zone level to look up: this
  // succeeds and the address keeps its zone.
  if (level < 1 || level > 6) return true;
  // A failed lookup leaves the address as it was: its old id must not
  // stand under the new level's type.
  if (en == nullptr) return false;
  std::string canonical;
  ZoneRef zone = address->zone;
  switch (FindTypedZone(*en, level, zone_box->GetEditText(), &zone, &canonical)) {
    case TypedName::kEmpty:
      address->zone = zone;
      zone_box->SetEditText({});
      return true;
    case TypedName::kFound:
      address->zone = zone;
      zone_box->SetEditText(canonical);
      return true;
    // An incomplete name fails without a message, unlike one that is not found; the caller only
    // closes the list.
    case TypedName::kIncomplete: return false;
    case TypedName::kNotFound:
      ShowMessageBox(LoadResString(ZoneNotFoundMessage(level)), MB_OK | MB_ICONHAND);
      return false;
  }
  return false;
}

void NameSearch::OnZoneNameEntered(XComboBox* street_box, QComboBox* level_combo, CElementCombo* zone_box,
                                   PointAddress* address) {
  // The zone is settled first because the street list is built from it. On failure the street box
  // keeps its old rows and its list is closed.
  if (FindZoneByTypedName(level_combo, zone_box, address)) {
    FillStreetList(street_box, address->zone);
  } else {
    CloseListLater(street_box);
  }
}

void NameSearch::OnStreetNameEntered(XComboBox* street_box, QComboBox* level_combo, CElementCombo* zone_box,
                                     PointAddress* address) {
  if (FindStreetByTypedName(street_box, &address->street)) {
    FillStreetZoneList(SelectedLevel(level_combo), zone_box, address->street);
  } else {
    CloseListLater(zone_box);
  }
}

void NameSearch::FillStreetList(XComboBox* street_box, ZoneRef zone) {
  CNetDB* db = net();
  if (street_box == nullptr) return;
  BusyScope busy(LoadResString(res::kStrFillingNameList));
  // Emptied before the network is tested, so the box shows no stale rows when no network is open
  // or the reading fails.
  EmptySources(street_box);
  if (db == nullptr) return;
  // Has to exist before the query, so that failures during it can be told from the state at the
  // start.
  const NetworkReadCheck reads(*db);
  NameList list = StreetsOfZone(*db, names(), zone, scratch_, NullProgress());
  // A list of the streets that could be read is not the zone's.
  if (TellFailedReads(reads)) return;
  // For all streets only the count is set: with its id list empty, the box takes each row from the
  // name index. An empty result that is not "all" gets count 0, which keeps the index from showing
  // through.
  if (list.all) {
    street_box->SetCount(ClampCount(list.count));
    return;
  }
  for (uint32_t id : list.ids) street_box->AddDWordId(id);
  street_box->SetCount(ClampCount(street_box->dword_ids().size()));
}

void NameSearch::FillStreetZoneList(int level, CElementCombo* zone_box, uint32_t street) {
  CNetDB* db = net();
  if (zone_box == nullptr) return;
  BusyScope busy(LoadResString(res::kStrFillingNameList));
  EmptySources(zone_box);
  if (db == nullptr || level < 1 || level > 6) return;
  const NetworkReadCheck reads(*db);
  NameList list = ZonesOfStreet(*db, level, street, scratch_, NullProgress());
  if (TellFailedReads(reads)) return;
  if (list.all) {
    zone_box->SetCount(ClampCount(list.count));
    return;
  }
  for (uint32_t id : list.ids) {
    // The width must match the list RowId reads for the level: 32 bits up to level 2, 16 bits
    // above. Ids put in the other list would be ignored and the rows taken from the index.
    if (level <= 2) {
      zone_box->AddDWordId(id);
    } else {
      zone_box->AddWordId(static_cast<uint16_t>(id));
    }
  }
  zone_box->SetCount(ClampCount(level <= 2 ? zone_box->dword_ids().size() : zone_box->word_ids().size()));
}

void NameSearch::FillStreetTypeList(CElementCombo* box) {
  ElementNames* en = names();
  if (box == nullptr) return;
  box->ResetContent(1);
  box->SetCount(0);
  if (en == nullptr) return;
  // The rows hold pointers into the namer's texts, so the box must be refilled or emptied before
  // the namer goes away. They show only while the box's Kind is kElementTexts, which is not set
  // here.
  for (int type : SortedRoadTypes(en->road_types())) box->AddItem(en->road_types().full[type].c_str());
  box->SetCount(ClampCount(box->items().size()));
}

}  // namespace tebin
