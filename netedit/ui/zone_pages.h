// Zone record pages: one child dialog per level (streets, localities,
// towns, provinces, regions, states, nations) with the level's name box on
// top and the fields of the picked element below. In both containers the
// pages only show records: "&Aggiungi", "&Modifica" and "&Elimina" are
// disabled when a page is created and nothing in the program enables them.
// Their handlers (Add, Modify, Delete, with the transfer a rename into an
// existing street, locality or town offers) are built and reachable for
// whoever enables the buttons.
//
// After each action the page sends its parent WM_USER + 145 + level with
// the code (0 added, 1 deleted, 2 modified, 3 shown) and, as LPARAM, its
// ZoneRecordPageLink address.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "netdb/db/net_db.h"
#include "tebin/ui/dialog.h"
#include "netedit/ui/zone_browser.h"

namespace tebin {

class NameComboBase;
class NameComboHost;
class ElementNames;

constexpr uint32_t kRecordPageMessage = WM_USER + 145;  // + level
constexpr uint32_t kNameBoxPicked = WM_USER + 137;

// Template of the page of a level 0-6 (clamped) and its "Nome" edit.
int ZoneRecordPageTemplate(int level);
int ZoneRecordNameEdit(int level);

class CZoneRecordPage : public Dialog, public ZoneRecordPageLink {
 public:
  // `host` gives the boxes the network and the namer; it must outlive the page.
  CZoneRecordPage(int level, NameComboHost* host);
  ~CZoneRecordPage() override;

  int level() const { return level_; }

  bool CreateIn(QWidget* browser, const QRect& rect) override;
  bool HasSelection() const override;
  uint32_t ShownId() const override;
  bool changed() const override { return changed_ != 0; }
  void ReleaseFrom(QWidget* browser) override;

  // Shows the element at position `index` of the level's name index; false
  // (nothing changes) when the position or the record cannot be read.
  bool ShowElement(int index);
  // Shows the element the name box highlights, unless it is on show.
  void ShowHighlighted();
  NameComboBase* name_box() const { return name_box_.get(); }

  // The three buttons. Each reports a refusal through the network's error
  // box (or the range message of the field) and then changes nothing; true
  // when the network changed. Modify and Delete with no element selected
  // do nothing.
  bool Add();
  bool Modify();
  bool Delete();
  NameComboBase* upper_box() const { return upper_box_.get(); }

  // Kept values of the shown record (written back by a modification).
  GeoRect kept_rect{};
  int32_t kept_longitude = 0, kept_latitude = 0;
  uint32_t kept_core_population = 0, kept_point_id = 0;
  uint8_t kept_level = 0;

 protected:
  bool OnInitDialog() override;

 private:
  // Selects `id` of `level` in `box` by its position in the level's index.
  void SelectInBox(NameComboBase* box, int level, uint32_t id);
  void FillUpperArea();
  // The record of the page's fields; false (message shown) when a number is
  // out of its field's range or no upper zone is chosen.
  template <class Rec>
  bool ReadFields(Rec* r);
  bool ReadUpperZone(ZoneRef* zone);
  bool ReadUpperId(int level, uint32_t* id);
  // The network operation of the level on the record read from the page.
  int AddRecord(uint32_t* id);
  int ModifyRecord(uint32_t id);
  // After a refused rename: the element of the same name and key that
  // takes over the old one's segments; 0 when none.
  uint32_t TransferTarget();
  int Transfer(uint32_t from, uint32_t to);
  void Notify(int code);
  // Position of `id` in the level's name index, -1 when absent.
  int PositionOf(uint32_t id);
  CNetDB* net() const;
  ElementNames* names() const;

  int level_;
  NameComboHost* host_;
  std::unique_ptr<NameComboBase> name_box_;
  std::unique_ptr<NameComboBase> upper_box_;
  uint32_t changed_ = 0;
};

}  // namespace tebin
