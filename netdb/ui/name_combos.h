// Zone and street name boxes: owner-built combo boxes that show the names
// of the open network without copying them. Row i is turned into a record
// id (the box's own id list when it has one, else the network's name index
// of the kind) and the id into its canonical name.
//
//   CTownCombo towns;
//   towns.Create(QRect(10, 10, 200, 150), dialog, 3203);  // Count = live towns
//
// The boxes reach the network and its names through a NameComboHost (the
// document data object provides one); without a host, or without a network,
// every row is empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <memory>

#include "foundation/ui/xcombo_box.h"
#include "tebin/ui/controls.h"

namespace tebin {

class CNetDB;
class ElementNames;

// What the boxes need of the document: its network and the namer.
class NameComboHost {
 public:
  virtual ~NameComboHost() = default;
  virtual CNetDB* net() = 0;          // null when no network is open
  virtual ElementNames* names() = 0;  // null when no network is open
};

// The host of the current document (may be null); Set returns the previous.
NameComboHost* GetCurrentNameHost();
NameComboHost* SetCurrentNameHost(NameComboHost* host);

// Comparisons (item text, typed text) of the street, borough and town
// boxes. The street one takes the road-type finder of `names` (may be null).
int CompareStreetTexts(std::string_view item, std::string_view typed, ElementNames* names);
int CompareBoroughTexts(std::string_view item, std::string_view typed);
int CompareTownTexts(std::string_view item, std::string_view typed);
// The mega index rows' comparison: both texts read as addresses
// ("name[,parent[,grandparent]],level") and compared as name keys, in the
// order the index is sorted in.
int CompareAddressTexts(std::string_view item, std::string_view typed);

// Text colours of mega index rows by the entry's kind (0x00BBGGRR); 0
// together with false when the kind keeps the list's colour.
bool MegaKindColor(uint32_t mega_kind, ComboColor* color);

// Common part: the host in force and the id of a row.
class NameComboBase : public XComboBox {
 public:
  // null: the current host at each call.
  NameComboHost* DocData = nullptr;

 protected:
  NameComboHost* host() const { return DocData ? DocData : GetCurrentNameHost(); }
  // The id of row `index` of a level (0 streets .. 6 nations): from the
  // box's own list when it is not empty, else the name index. 0 for rows
  // outside the list or the index.
  uint32_t RowId(int level, int index) const;
  // The canonical text of an id of a level.
  std::string LevelText(int level, uint32_t id, bool with_road_type) const;
  // Live count of a level in the host's network, 0 without one.
  int LiveCountOf(int level) const;
};

class CStreetCombo : public NameComboBase {
 public:
  int WithRoadType = 1;
  bool Create(const QRect& rect, QWidget* parent, int id);
  void LoadItems();
  std::string GetItemText(int index, ComboColor* colors) override;
};

// The six zone boxes: one level each.
class ZoneLevelCombo : public NameComboBase {
 public:
  explicit ZoneLevelCombo(int level) : level_(level) {}
  bool Create(const QRect& rect, QWidget* parent, int id);
  std::string GetItemText(int index, ComboColor* colors) override;
  int level() const { return level_; }

 private:
  int level_;
};

class CBoroughCombo : public ZoneLevelCombo {
 public:
  CBoroughCombo() : ZoneLevelCombo(1) {}
};
class CTownCombo : public ZoneLevelCombo {
 public:
  CTownCombo() : ZoneLevelCombo(2) {}
};
class CProvinceCombo : public ZoneLevelCombo {
 public:
  CProvinceCombo() : ZoneLevelCombo(3) {}
};
class CRegionCombo : public ZoneLevelCombo {
 public:
  CRegionCombo() : ZoneLevelCombo(4) {}
};
class CStateCombo : public ZoneLevelCombo {
 public:
  CStateCombo() : ZoneLevelCombo(5) {}
};
class CNationCombo : public ZoneLevelCombo {
 public:
  CNationCombo() : ZoneLevelCombo(6) {}
};

// Kinds of CElementCombo.
enum ElementComboKind : int {
  kElementStreets = 0,
  kElementBoroughs = 1,
  kElementTowns = 2,
  kElementShires = 3,
  kElementCounties = 4,
  kElementStates = 5,
  kElementNations = 6,
  kElementMega = 7,
  kElementTexts = 8,          // the pointer list, zero-terminated cp1252 texts
  kElementWordStreets = 9,    // the 16-bit id list as street ids
  kElementDWordStreets = 10,  // the 32-bit id list as street ids
  kElementNone = 11,
};

// A box whose kind is chosen at run time. Owners set Kind before the box
// shows a row; changing Kind changes neither the comparison, Sorted nor
// Count.
class CElementCombo : public NameComboBase {
 public:
  int Kind = kElementNone;
  int WithRoadType = 1;
  // Count from the current network as the kind asks (kinds 0 and 8 and
  // above leave it unchanged).
  void LoadItems();
  std::string GetItemText(int index, ComboColor* colors) override;
};

// A name box in the place of a dialog's placeholder control (a frame or the
// edit it stands for), with the placeholder's id when `id` is 0; its list
// reaches `list_height` pixels lower.
template <class Box>
std::unique_ptr<Box> NameBoxOver(QWidget* dialog, int placeholder_id, int id, int list_height) {
  PlaceholderSlot slot = TakePlaceholder(dialog, placeholder_id, QRect(0, 0, 200, 24));
  slot.rect.setHeight((slot.rect.height() < 20 ? 24 : slot.rect.height()) + list_height);
  auto box = std::make_unique<Box>();
  box->Create(slot.rect, slot.parent, id != 0 ? id : placeholder_id);
  slot.Put(box.get());
  return box;
}

}  // namespace tebin
