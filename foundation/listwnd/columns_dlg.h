// The column dialog of a list view (dialog 2083, "Colonne abilitate"): a
// sorted check list of every column caption; confirming writes each check
// state into the shown flag of its column.
#pragma once

#include <vector>

#include "foundation/listwnd/column_def.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/control_ids.h"

class QListWidget;

namespace tebin {

class CColumnsDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgColumns;
  static constexpr int kListId = res::kCtlColumnsList;

  // `columns` must outlive the dialog; it changes only on confirmation.
  explicit CColumnsDlg(std::vector<ColumnDef>* columns, QWidget* parent = nullptr);
  ~CColumnsDlg() override;

  QListWidget* list() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<ColumnDef>* columns_;
};

}  // namespace tebin
