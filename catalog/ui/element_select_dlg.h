// "Selezione elementi": edits a list of element selection conditions
// (catalog, attribute, operator, value). OK confirms the list, "C&hiudi"
// ends with kCloseResult: the selection is to be dropped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conditions/condition_list.h"
#include "tebin/ui/dialog.h"

namespace tebin {

class CCatalogSet;

class CElementSelectDlg : public Dialog {
 public:
  static constexpr int kTemplateId = 2021;
  static constexpr int kCatalogListId = 3257;
  static constexpr int kAttributeListId = 3320;
  static constexpr int kOperatorListId = 3322;
  static constexpr int kValueBoxId = 3324;
  static constexpr int kConditionListId = 3306;
  static constexpr int kAddId = 3308;
  static constexpr int kDeleteId = 3141;
  static constexpr int kCloseId = 3000;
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
