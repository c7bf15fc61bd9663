// "Selezione elementi": edits a list of element selection conditions
// (catalog, attribute, operator, value). OK confirms the list, "C&hiudi"
// ends with kCloseResult: the selection is to be dropped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/conditions/condition_list.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CCatalogSet;

class CElementSelectDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgElementSelect;
  static constexpr int kCatalogListId = res::kCtlCatalogBox;
  static constexpr int kAttributeListId = res::kCtlAttributeBox;
  static constexpr int kOperatorListId = res::kCtlOperatorList;
  static constexpr int kValueBoxId = res::kCtlElementSelectValueBox;
  static constexpr int kConditionListId = res::kCtlElementSelectList;
  static constexpr int kAddId = res::kCtlElementSelectAdd;
  static constexpr int kDeleteId = res::kCtlElementSelectDelete;
  static constexpr int kCloseId = res::kCtlElementSelectClose;
  static constexpr int kCloseResult = 10;

  // The names the value box lists for an attribute (street names, road
  // types, zone names); empty for free text.
  using ValueLister = std::function<std::vector<std::string>(uint8_t attribute)>;

  explicit CElementSelectDlg(const CCatalogSet* catalogs, QWidget* parent = nullptr);

  void SetValueLister(ValueLister lister) { values_ = std::move(lister); }

  CElementConditionList conditions;
  int show_close = 1;

  void SetupValueBox();
  void OnAdd();
  void OnDelete();

 protected:
  bool OnInitDialog() override;
  void OnPaint(QPainter& painter) override;

 private:
  std::string CatalogName(uint16_t id) const;
  void UpdateButtons();

  const CCatalogSet* catalogs_;
  ValueLister values_;
};

}  // namespace tebin
