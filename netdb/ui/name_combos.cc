// Zone and street name boxes.
#include "netdb/ui/name_combos.h"

#include "netdb/db/name_index.h"
#include "netdb/db/net_db.h"
#include "netdb/names/name_lists.h"
#include "netdb/naming/element_names.h"
#include "foundation/util/compare_names.h"
#include "foundation/util/names.h"

namespace tebin {
namespace {

// Supplies combo boxes with row texts on demand and with the comparisons that match typed text to
// rows. When a row is asked for, GetItemText turns its index into an id through RowId and the id
// into a name through LevelText, so no names are stored here. Both steps reach the network through
// host(): the box's DocData, or else the shared g_current_host. A box's count is a snapshot, so it
// has to be loaded again once the network changes. The comparisons return an order in which 2
// marks typed text that begins a row.
NameComboHost* g_current_host = nullptr;

// Red goes in the lowest byte: Rgb(0, 0, 160) gives 0xA00000 and Rgb(128, 0, 0) gives 0x000080.
constexpr ComboColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

int CompareNamePairTexts(std::string_view item, std::string_view typed) {
  const size_t ic = item.find(',');
  const size_t tc = typed.find(',');
  // Without a comma ic is npos, so substr takes the whole text as the name and the parent below
  // stays empty.
  const std::string_view item_name = item.substr(0, ic);
  const std::string_view typed_name = typed.substr(0, tc);
  // A comma with nothing before it names no town or locality: it begins no
  // row (every row sorts after it), so leaving the box keeps it as typed
  // and the lookup refuses it, instead of the first row standing in for it.
  if (tc != std::string_view::npos && typed_name.empty()) return 1;
  const int r = CompareNames(item_name, typed_name);
  if (r != 0) return r;
  // Parents count only between equal names. Just the first comma splits, so any later one stays
  // inside the parent text.
  const std::string_view item_parent = ic == std::string_view::npos ? std::string_view() : item.substr(ic + 1);
  const std::string_view typed_parent = tc == std::string_view::npos ? std::string_view() : typed.substr(tc + 1);
  return CompareNames(item_parent, typed_parent);
}

NameKey AddressKey(std::string_view text) {
  bool last_is_level = true;
  // The first pass takes the last part for a level and reports through the flag whether it was
  // one; the second pass, without the flag, reads the same part as a parent.
  ParsedAddress address = ParseAddress(text, &last_is_level);
  // A typed last part that names no level is the parent, not a level.
  if (address.level == kNoLevel && !last_is_level) address = ParseAddress(text, nullptr);
  // A text without a level gets kAnyNameKeyType, which CompareAddressTexts exempts from its level
  // rule.
  return NameKey{address.name, address.second, address.third,
                 address.level == kNoLevel ? kAnyNameKeyType : static_cast<int>(address.level)};
}

}  // namespace

NameComboHost* GetCurrentNameHost() { return g_current_host; }

// Only the pointer is kept: the host must stay alive while it is current. The returned one lets a
// caller put the earlier host back.
NameComboHost* SetCurrentNameHost(NameComboHost* host) {
  NameComboHost* previous = g_current_host;
  g_current_host = host;
  return previous;
}

int CompareStreetTexts(std::string_view item, std::string_view typed, ElementNames* names) {
  // Without a namer each type lookup yields 0. The lambda holds the bare pointer, which is enough
  // because it is used only within this call.
  const StreetTypeFinder finder = [names](std::string_view q) { return names ? names->FindStreetType(q) : 0; };
  const QualifiedName a = ParseQualifiedName(item, finder);
  const QualifiedName b = ParseQualifiedName(typed, finder);
  const int r = CompareNames(a.name, b.name);
  if (r != 0) return r;
  // A name typed without a road type is the beginning of every item of that
  // name, whatever its type: it must find the first of them.
  if (typed.find(',') == std::string_view::npos && a.type != b.type) return 2;
  return a.type - b.type;
}

int CompareBoroughTexts(std::string_view item, std::string_view typed) { return CompareNamePairTexts(item, typed); }
int CompareTownTexts(std::string_view item, std::string_view typed) { return CompareNamePairTexts(item, typed); }

int CompareAddressTexts(std::string_view item, std::string_view typed) {
  const NameKey a = AddressKey(item);
  const NameKey b = AddressKey(typed);
  // The sign of r is kept but not its size when the names match and both levels are given: 2
  // becomes 1 and -2 becomes -1. If either text lacks a level, r goes back as it is.
  const int r = CompareNameKeys(a, b);
  // Levels are an order, never a prefix: a difference of two must not read
  // as "the typed text begins this row".
  if (CompareNames(a.name, b.name) == 0 && a.type != b.type && a.type != kAnyNameKeyType &&
      b.type != kAnyNameKeyType)
    return r < 0 ? -1 : 1;
  return r;
}

bool MegaKindColor(uint32_t mega_kind, ComboColor* color) {
  switch (mega_kind) {
    case 3: *color = Rgb(128, 0, 0); return true;
    case 4: *color = Rgb(0, 0, 160); return true;
    case 5: *color = Rgb(0, 0, 255); return true;
    case 6: *color = Rgb(128, 128, 255); return true;
    case 7: *color = Rgb(64, 128, 128); return true;
    // The colour is written even on false, so callers must test the result before using it;
    // GetItemText does.
    default: *color = 0; return false;
  }
}

// ---- NameComboBase ----------------------------------------------------------

uint32_t NameComboBase::RowId(int level, int index) const {
  // Levels 0 to 2 have 32-bit ids and levels 3 to 6 have 16-bit ones, so each group reads its own
  // list. A list that is not empty replaces the index completely: with three ids, row 3 gives 0
  // instead of falling through to the network. The id 0 means no record, and LevelText turns it
  // into an empty text.
  if (index < 0) return 0;
  const size_t i = static_cast<size_t>(index);
  if (level <= 2) {
    if (!dword_ids().empty()) return i < dword_ids().size() ? dword_ids()[i] : 0;
  } else if (!word_ids().empty()) {
    return i < word_ids().size() ? word_ids()[i] : 0;
  }
  NameComboHost* h = host();
  CNetDB* db = h ? h->net() : nullptr;
  if (db == nullptr) return 0;
  const uint32_t id = LevelIndexEntry(*db, level, static_cast<uint32_t>(index));
  return level >= 3 ? (id & 0xFFFF) : id;
}

std::string NameComboBase::LevelText(int level, uint32_t id, bool with_road_type) const {
  NameComboHost* h = host();
  ElementNames* names = h ? h->names() : nullptr;
  if (names == nullptr || id == 0) return {};
  switch (level) {
    case 0: return names->GetStreetName(id, with_road_type);
    case 1: return names->GetBoroughName(id, true);
    case 2: return names->GetTownName(id, true);
    case 3:
    case 4:
    case 5:
    case 6: return names->GetZoneName(MakeZoneRef(id & 0xFFFF, static_cast<uint32_t>(level)), false);
    default: return {};
  }
}

int NameComboBase::LiveCountOf(int level) const {
  NameComboHost* h = host();
  CNetDB* db = h ? h->net() : nullptr;
  if (db == nullptr) return 0;
  const uint32_t n = LevelLiveCount(*db, level);
  // The count is unsigned but the box takes an int, so larger values stop at 0x7FFFFFFF instead of
  // turning negative.
  return n > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(n);
}

// ---- CStreetCombo -----------------------------------------------------------

bool CStreetCombo::Create(const QRect& rect, QWidget* parent, int id) {
  if (!XComboBox::Create(rect, parent, id)) return false;
  // Fixes the host for the life of the box: a later SetCurrentNameHost no longer affects it. The
  // zone boxes leave DocData null and follow the current host.
  if (DocData == nullptr) DocData = GetCurrentNameHost();
  LoadItems();
  // WithRoadType is read here once for the comparison but at every row for the text, so it should
  // be set before Create.
  if (WithRoadType) {
    CompareFunc = [this](std::string_view item, std::string_view typed) {
      // The namer is fetched at each comparison, not captured, because the host may open or close
      // its network while the box exists.
      NameComboHost* h = host();
      return CompareStreetTexts(item, typed, h ? h->names() : nullptr);
    };
  }
  return true;
}

void CStreetCombo::LoadItems() {
  if (DocData == nullptr) DocData = GetCurrentNameHost();
  SetCount(LiveCountOf(0));
}

std::string CStreetCombo::GetItemText(int index, ComboColor*) {
  return LevelText(0, RowId(0, index), WithRoadType != 0);
}

// ---- Zone boxes -------------------------------------------------------------

bool ZoneLevelCombo::Create(const QRect& rect, QWidget* parent, int id) {
  if (!XComboBox::Create(rect, parent, id)) return false;
  SetCount(LiveCountOf(level_));
  // Borough and town rows carry a parent after the comma and need the pair comparison; levels 3 to
  // 6 keep the comparison the box already has.
  if (level_ == 1) CompareFunc = CompareBoroughTexts;
  if (level_ == 2) CompareFunc = CompareTownTexts;
  return true;
}

std::string ZoneLevelCombo::GetItemText(int index, ComboColor*) { return LevelText(level_, RowId(level_, index), false); }

// ---- CElementCombo ----------------------------------------------------------

void CElementCombo::LoadItems() {
  // Kinds 1 to 6 have the same numbers as the zone levels, which is why Kind can be passed on as a
  // level here and in GetItemText.
  if (Kind >= kElementBoroughs && Kind <= kElementNations) {
    SetCount(LiveCountOf(Kind));
  } else if (Kind == kElementMega) {
    NameComboHost* h = host();
    CNetDB* db = h ? h->net() : nullptr;
    const size_t n = db ? db->mega_index().size() : 0;
    SetCount(n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n));
  }
}

std::string CElementCombo::GetItemText(int index, ComboColor* colors) {
  if (index < 0) return {};
  const size_t i = static_cast<size_t>(index);
  switch (Kind) {
    case kElementStreets: return LevelText(0, RowId(0, index), WithRoadType != 0);
    case kElementBoroughs:
    case kElementTowns:
    case kElementShires:
    case kElementCounties:
    case kElementStates:
    case kElementNations: return LevelText(Kind, RowId(Kind, index), false);
    case kElementMega: {
      NameComboHost* h = host();
      CNetDB* db = h ? h->net() : nullptr;
      ElementNames* names = h ? h->names() : nullptr;
      if (db == nullptr || names == nullptr || i >= db->mega_index().size()) return {};
      const MegaEntry entry = db->mega_index()[i];
      ComboColor color = 0;
      // The low four bits of the code are the kind. The colour slot is touched only for a coloured
      // kind, and callers that want just the text pass null.
      if (colors != nullptr && MegaKindColor(entry.code & 0xF, &color)) colors[kComboRowText] = color;
      return names->GetMegaIndexText(entry.code, entry.second);
    }
    case kElementTexts: {
      if (i >= items().size() || items()[i] == nullptr) return {};
      return static_cast<const char*>(items()[i]);
    }
    // Reads the 16-bit list directly, since RowId looks for streets in the 32-bit one. Neither
    // this kind nor the next falls back to the index, so an empty list shows empty rows.
    case kElementWordStreets: return i < word_ids().size() ? LevelText(0, word_ids()[i], false) : std::string();
    case kElementDWordStreets: return i < dword_ids().size() ? LevelText(0, dword_ids()[i], false) : std::string();
    default: return {};
  }
}

}  // namespace tebin
