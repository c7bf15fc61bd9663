// Zone record pages: one child dialog per level (streets, localities,
// towns, provinces, regions, states, nations) with the level's name box on
// top and the fields of the picked element below. The pages only show
// records: "&Aggiungi", "&Modifica" and "&Elimina" are disabled when a page
// is created and nothing enables them, so no handler is bound to them.
//
// After showing an element the page sends its parent WM_USER + 145 + level
// with code 3 and, as LPARAM, its ZoneRecordPageLink address.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "db/net_db.h"
#include "tebin/ui/dialog.h"
#include "ui/zone_browser.h"

namespace tebin {

class NameComboBase;
class NameComboHost;
class ElementNames;

constexpr uint32_t kRecordPageMessage = WM_USER + 145;  // + level
constexpr uint32_t kNameBoxPicked = WM_USER + 137;

// Template of the page of a level 0-6 (clamped).
int ZoneRecordPageTemplate(int level);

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
  NameComboBase* name_box() const { return name_box_.get(); }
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
  CNetDB* net() const;
  ElementNames* names() const;

  int level_;
  NameComboHost* host_;
  std::unique_ptr<NameComboBase> name_box_;
  std::unique_ptr<NameComboBase> upper_box_;
  uint32_t changed_ = 0;
};

}  // namespace tebin
