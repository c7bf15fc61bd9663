// "Esporta catalogo" and its format editor "Formato": the output file, the
// elements chosen by conditions and the fields of each line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/conditions/condition_list.h"
#include "catalog/engine/catalog_export.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

// The format editor: a separator and up to `max_fields` fields chosen from
// a list of names. With `show_numbers` the field numbers and the format
// file buttons show too.
class CTextFormatDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgTextFormat;
  static constexpr int kSeparatorId = res::kCtlTextFormatSeparator;
  static constexpr int kFieldId = res::kCtlTextFormatFieldBox;
  static constexpr int kNumberId = res::kCtlTextFormatNumber;
  static constexpr int kNumberLabelId = res::kCtlNumberLabel;
  static constexpr int kListId = res::kCtlTextFormatList;
  static constexpr int kAddId = res::kCtlTextFormatAdd;
  static constexpr int kModifyId = res::kCtlTextFormatEdit;
  static constexpr int kDeleteId = res::kCtlTextFormatDelete;
  static constexpr int kOpenId = res::kCtlOpen;
  static constexpr int kSaveId = res::kCtlTextFormatSave;
  static constexpr int kNextId = res::kCtlTextFormat;

  explicit CTextFormatDlg(QWidget* parent = nullptr);

  std::vector<std::string> names;
  size_t max_fields = ExportFormat::kMaxFields;
  ExportFormat format;
  std::string separator_text = ",";
  int show_numbers = 1;
  std::string file_name;

  void OnAdd();
  void OnModify();
  void OnDelete();
  bool ReadFormatFile(const std::string& path);
  bool WriteFormatFile(const std::string& path);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string FieldText(size_t i) const;
  void RebuildList();
  bool TakeNumber(uint16_t* number);

  std::string caption_;
};

class CCatalogExportDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgCatalogExport;
  static constexpr int kPathId = res::kCtlCatalogExportFileEdit;
  static constexpr int kBrowseId = res::kCtlCatalogExportBrowse;
  static constexpr int kSelectId = res::kCtlCatalogExportSelect;
  static constexpr int kFormatId = res::kCtlCatalogExportFormat;

  // Runs the selection dialog on a copy; true when it was confirmed.
  using SelectionRunner = std::function<bool(CElementConditionList* conditions)>;

  CCatalogExportDlg(std::string format_path, QWidget* parent = nullptr);
  void SetSelectionRunner(SelectionRunner runner) { select_ = std::move(runner); }

  std::string output_path;
  ExportFormat format;
  CElementConditionList conditions;

  bool LoadFormat();
  bool SaveFormat();
  void OnFormat();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override { dx.Path(kPathId, output_path); }
  void OnOK() override;

 private:
  std::string format_path_;
  bool format_read_ = false;
  SelectionRunner select_;
};

}  // namespace tebin
