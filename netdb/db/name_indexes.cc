// Upkeep of the seven name indexes: sorted insertion, removal, rebuild, and
// the keys by which they are ordered. The index files hold the ids in index
// order as raw little-endian u32 (streets, boroughs, towns) or u16 (the
// other four), no header; the count is the table's live count.
#include <algorithm>
#include <new>

#include "netdb/db/net_db.h"
#include "tebin/core/string_table.h"

namespace tebin {

namespace {

constexpr const char* kIndexTitles[7] = {"Strade", "Localit\xE0", "Citt\xE0", "Province",
                                         "Regioni", "Stati",      "Nazioni"};
constexpr uint32_t kIndexTitleIds[7] = {63300, 63352, 63353, 63354, 63355, 63356, 63357};

std::string IndexTitle(int slot) {
  std::string t = LoadResString(kIndexTitleIds[slot]);
  return t.empty() ? std::string(kIndexTitles[slot]) : t;
}

}  // namespace

int CNetDB::IndexSlot(uint32_t kind) {
  switch (kind) {
    case NAME_STREETS: return 0;
    case NAME_BOROUGHS: return 1;
    case NAME_TOWNS: return 2;
    case NAME_SHIRES: return 3;
    case NAME_COUNTIES: return 4;
    case NAME_STATES: return 5;
    case NAME_NATIONS: return 6;
    default: return -1;
  }
}

StreetKey CNetDB::StreetKeyOf(uint32_t street) { return StreetKey{streets_.GetName(street), streets_.GetType(street)}; }

NamePair CNetDB::BoroughKeyOf(uint32_t borough) {
  return NamePair{boroughs_.GetName(borough), towns_.GetName(boroughs_.GetTownId(borough))};
}

NamePair CNetDB::TownKeyOf(uint32_t town) {
  return NamePair{towns_.GetName(town), shires_.GetName(towns_.GetShireId(town))};
}

uint32_t CNetDB::NameIndexEntry(uint32_t kind, uint32_t i) const {
  int slot = IndexSlot(kind);
  if (slot < 0 || i >= names_[slot]->length()) return 0;
  return names_[slot]->Get(i);
}

int CNetDB::ReserveNameIndex(uint32_t kind) {
  int slot = IndexSlot(kind);
  if (slot < 0) return DBERR_OK;
  uint32_t need = LiveCount(slot + kStreetKind) + 1;
  if (need <= names_[slot]->length()) return DBERR_OK;
  return names_[slot]->SetSize(need) == 0 ? DBERR_OK : DBERR_NO_MEMORY;
}

int CNetDB::InsertInNameIndex(uint32_t kind, uint32_t id) {
  int slot = IndexSlot(kind);
  if (slot < 0) return DBERR_OK;
  const uint32_t live = LiveCount(slot + kStreetKind);
  const uint32_t n = live == 0 ? 0 : live - 1;
  // Grow before shifting, so that the last entry is never lost.
  if (n + 1 > names_[slot]->length() && names_[slot]->SetSize(n + 1) != 0) return DBERR_NO_MEMORY;
  uint32_t pos = 0;
  switch (slot) {
    case 0: {
      uint32_t* ids = names_[0]->dwords();
      const StreetKey key = StreetKeyOf(id);
      pos = NameIndexInsertPosition(ids, n, key, [this](uint32_t e) { return StreetKeyOf(e); });
      InsertAt(ids, n, pos, id);
      if (street_prefixes_.size() == n) {
        street_prefixes_.Insert(pos, StreetNamePrefixes::KeyOf(key.name, static_cast<uint8_t>(key.type)));
      } else {
        street_prefixes_.Clear();
      }
      break;
    }
    case 1: {
      uint32_t* ids = names_[1]->dwords();
      pos = NameIndexInsertPosition(ids, n, BoroughKeyOf(id), [this](uint32_t e) { return BoroughKeyOf(e); });
      InsertAt(ids, n, pos, id);
      break;
    }
    case 2: {
      uint32_t* ids = names_[2]->dwords();
      pos = NameIndexInsertPosition(ids, n, TownKeyOf(id), [this](uint32_t e) { return TownKeyOf(e); });
      InsertAt(ids, n, pos, id);
      break;
    }
    default: {
      CNetTable& tb = table(slot + kStreetKind);
      uint16_t* ids = names_[slot]->words_data();
      pos = NameIndexInsertPosition(ids, n, tb.GetText(id & 0xFFFF, 0),
                                    [&tb](uint16_t e) { return tb.GetText(e, 0); });
      InsertAt(ids, n, pos, static_cast<uint16_t>(id));
      break;
    }
  }
  last_insert_[slot] = pos;
  modified_ |= SAVE_STREET_INDEX << slot;
  return DBERR_OK;
}

void CNetDB::RemoveFromNameIndexN(int slot, uint32_t id, uint32_t count) {
  if (slot < 0) return;
  if (count > names_[slot]->length()) count = names_[slot]->length();
  if (names_[slot]->words()) {
    RemoveFromIndex(names_[slot]->words_data(), count, static_cast<uint16_t>(id));
  } else {
    const uint32_t* ids = names_[slot]->dwords();
    const uint32_t at = static_cast<uint32_t>(std::find(ids, ids + count, id) - ids);
    if (RemoveFromIndex(names_[slot]->dwords(), count, id) && slot == 0) {
      if (street_prefixes_.size() == count) {
        street_prefixes_.Erase(at);
      } else {
        street_prefixes_.Clear();
      }
    }
  }
  modified_ |= SAVE_STREET_INDEX << slot;
}

void CNetDB::RemoveFromNameIndex(uint32_t kind, uint32_t id, bool modifying) {
  int slot = IndexSlot(kind);
  if (slot < 0) return;
  uint32_t n = LiveCount(slot + kStreetKind) + (modifying ? 0 : 1);
  RemoveFromNameIndexN(slot, id, n);
}

int CNetDB::RebuildNameIndexes() {
  street_prefixes_.Clear();
  for (int slot = 0; slot < 7; ++slot) {
    const int kind = slot + kStreetKind;
    CNetTable& tb = table(kind);
    if (names_[slot]->length() < LiveCount(kind) && names_[slot]->SetSize(header_.LastID[kind]) != 0) {
      return DBERR_NO_MEMORY;
    }
    uint32_t n = 0;
    for (uint32_t id = 1; id <= header_.LastID[kind] && n < names_[slot]->length(); ++id) {
      if (tb.Exists(id)) names_[slot]->Set(n++, id);
    }
  }
  auto status = progress_.status;
  for (int slot = 0; slot < 7; ++slot) {
    const uint32_t n = LiveCount(slot + kStreetKind);
    const std::string title = IndexTitle(slot);
    switch (slot) {
      case 0:
        SortNameIndex<StreetKey>(names_[0]->dwords(), n, [this](uint32_t e) { return StreetKeyOf(e); }, title,
                                 status);
        break;
      case 1:
        SortNameIndex<NamePair>(names_[1]->dwords(), n, [this](uint32_t e) { return BoroughKeyOf(e); }, title,
                                status);
        break;
      case 2:
        SortNameIndex<NamePair>(names_[2]->dwords(), n, [this](uint32_t e) { return TownKeyOf(e); }, title,
                                status);
        break;
      default: {
        CNetTable& tb = table(slot + kStreetKind);
        SortNameIndex<std::string>(names_[slot]->words_data(), n, [&tb](uint16_t e) { return tb.GetText(e, 0); },
                                   title, status);
        break;
      }
    }
  }
  indexes_rebuilt_ = true;
  modified_ |= SAVE_STREET_INDEX | SAVE_BOROUGH_INDEX | SAVE_TOWN_INDEX | SAVE_SHIRE_INDEX | SAVE_COUNTY_INDEX |
               SAVE_STATE_INDEX | SAVE_NATION_INDEX;
  return DBERR_OK;
}

}  // namespace tebin
