// "Esporta catalogo" and its format editor "Formato": the output file, the
// elements chosen by conditions and the fields of each line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conditions/condition_list.h"
#include "engine/catalog_export.h"
#include "tebin/ui/dialog.h"

namespace tebin {

// The format editor: a separator and up to `max_fields` fields chosen from
// a list of names. With `show_numbers` the field numbers and the format
// file buttons show too.
class CTextFormatDlg : public Dialog {
 public:
  static constexpr int kTemplateId = 2064;
  static constexpr int kSeparatorId = 3588;
  static constexpr int kFieldId = 3320;
  static constexpr int kNumberId = 3600;
  static constexpr int kNumberLabelId = 3813;
  static constexpr int kListId = 3306;
  static constexpr int kAddId = 3308;
  static constexpr int kModifyId = 3310;
  static constexpr int kDeleteId = 3141;
  static constexpr int kOpenId = 3261;
  static constexpr int kSaveId = 3333;
  static constexpr int kNextId = 3534;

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
  static constexpr int kTemplateId = 2079;
  static constexpr int kPathId = 3810;
  static constexpr int kBrowseId = 3478;
  static constexpr int kSelectId = 3812;
  static constexpr int kFormatId = 3811;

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
  void DoDataExchange(DataExchange& dx) override { dx.Text(kPathId, output_path); }
  void OnOK() override;

 private:
  std::string format_path_;
  SelectionRunner select_;
};

}  // namespace tebin
