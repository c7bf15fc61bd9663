// The catalogs tree bar: every catalog under a root "Tutti", each with a
// check box and its icon. Ticking a box (a double click on a box ticks its
// branch) applies at once: the ticked catalogs become the map's element
// selection.
#pragma once

#include <functional>
#include <map>

#include <QIcon>

#include "foundation/conditions/condition_list.h"
#include "tebin/ui/frame.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

class QPoint;
class QTreeWidgetItem;

namespace tebin {

class CCatalogSet;
class CatalogUiHost;

class CCatalogTreeBar : public DialogBar {
 public:
  static constexpr int kTemplateId = res::kDlgCatalogTreeBar;
  static constexpr int kBarId = res::kCmdCatalogBar2;
  static constexpr int kTreeId = res::kCtlCatalogTreeBarTree;
  static constexpr int kCloseId = res::kCtlCatalogTreeBarClose;

  // Receives the ticked catalogs (one condition each, the root's catalog 0
  // included) after every change of a tick.
  using ApplyFn = std::function<void(const CElementConditionList&)>;

  CCatalogTreeBar(CCatalogSet* catalogs, CatalogUiHost* host, ApplyFn apply);

  // Rebuilds the tree from the catalog set, keeping the ticks of catalogs
  // that still exist.
  void Refill();
  // The title and the root in the interface's language, after a switch.
  void RefreshTexts();
  const CElementConditionList& conditions() const { return conditions_; }
  // Ticks exactly the catalogs of a selection made elsewhere (nothing is
  // applied).
  void ShowSelection(const CElementConditionList& selection);
  // Whether a point of the tree's viewport lies on an item's check box.
  bool OnCheckBox(const QPoint& viewport_point) const;
  // Ticks or unticks an item and every item below it, then applies.
  void SetCheckBelow(QTreeWidgetItem* item, bool check);
  void OnTreeChanged();

 protected:
  bool OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DropStaleConditions();
  bool Ticked(uint16_t catalog) const;
  QIcon IconImage(uint32_t picture);
  void CollectTicked(QTreeWidgetItem* item);

  CCatalogSet* catalogs_;
  CatalogUiHost* host_;
  ApplyFn apply_;
  CElementConditionList conditions_;
  std::map<uint32_t, QIcon> icons_;  // by picture number; shared by catalogs
  bool filling_ = false;
  bool eat_release_ = false;
};

}  // namespace tebin
