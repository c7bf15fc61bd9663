// "Selezione elementi": edits a list of element selection conditions
// (catalog, attribute, operator, value). OK confirms the list, "C&hiudi"
// ends with kCloseResult: the selection is to be dropped.
#pragma once

#include <memory>
#include <string>

#include "foundation/conditions/condition_list.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CCatalogSet;
class CElementCombo;
class NameComboHost;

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

  explicit CElementSelectDlg(const CCatalogSet* catalogs, QWidget* parent = nullptr);
  ~CElementSelectDlg() override;

  // The network whose names the value box lists: street names, road types
  // and the zone names of the attributes that compare them (must outlive
  // the dialog; null: free text only).
  void SetNameHost(NameComboHost* host) { names_ = host; }
  CElementCombo* value_box() const { return value_box_.get(); }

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
  NameComboHost* names_ = nullptr;
  std::unique_ptr<CElementCombo> value_box_;
};

}  // namespace tebin
