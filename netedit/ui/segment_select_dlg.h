// "Selezione segmenti" (template 2018): the user builds a list of
// conditions on segment and node attributes. The dialog edits its own copy
// of a CSegmentConditionList; the caller copies its list in before and reads
// it back after a result of 1.
//
// Three configurations: zone mode with "&Vai" (3523) and "C&hiudi" (3000);
// the same with both hidden (print area); and with zone mode cleared, where
// the two buttons open a stored selection and store the list
// ("A&pri"/"&Salva") through a SelectionStore.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conditions/condition_list.h"
#include "tebin/ui/dialog.h"

class QComboBox;
class QListWidget;

namespace tebin {

class CElementCombo;
class CNetDB;

// What the dialog needs of the document: the lists of its value box.
class SegmentSelectHost {
 public:
  virtual ~SegmentSelectHost() = default;
  // The open network (for the counts of the name boxes); may be null.
  virtual CNetDB* net() = 0;
  // The road type names and the catalog names, plain texts.
  virtual std::vector<std::string> StreetTypeNames() = 0;
  virtual std::vector<std::string> CatalogNames() = 0;
};

// The archive as the open/save buttons use it (CSelectionArchiveDlg and
// SelectionArchive behind it in the program).
class SelectionStore {
 public:
  virtual ~SelectionStore() = default;
  virtual bool RunOpen(CSegmentConditionList* list) = 0;
  // Asks for a name, `*name` holding the initial one; true when confirmed.
  virtual bool RunSaveAs(std::string* name) = 0;
  virtual bool SaveSelection(CSegmentConditionList* list) = 0;
  virtual bool ReplaceSelection(CSegmentConditionList* list) = 0;
};

class CSegmentSelectDlg : public Dialog {
 public:
  static constexpr int kResultClose = 10;

  // `host` and `store` may be null (no name lists; open/save do nothing);
  // both must outlive the dialog.
  explicit CSegmentSelectDlg(SegmentSelectHost* host = nullptr, SelectionStore* store = nullptr,
                             QWidget* parent = nullptr);
  ~CSegmentSelectDlg() override;

  CSegmentConditionList conditions;
  uint8_t zone_mode = 1;
  uint8_t show_go = 1;
  uint8_t show_close = 1;
  uint8_t go = 0;  // set by "&Vai"

  // "Attributo text = value text" as the list box shows it.
  std::string GetConditionText(const SegmentCondition& condition);
  // Refills the value box for the selected attribute.
  void FillValueBox();
  // The attribute code selected in "Attributo", -1 for none.
  int SelectedAttribute() const;
  // Selects an attribute by code; false when there is no such item.
  bool SelectAttribute(int code);
  // Selects the item whose text is the one typed in "Attributo" (case
  // aside); false when no item has that text.
  bool SelectTypedAttribute();
  CElementCombo* value_box() const { return value_box_.get(); }

 protected:
  bool OnInitDialog() override;

 private:
  QComboBox* attributes() const;
  QComboBox* operators() const;
  QListWidget* list() const;
  // The fixed texts of a list attribute (8, 9, 10, 25, 28); null otherwise.
  const std::vector<std::string>* FixedList(int code) const;
  void ListConditions();
  void SetTitle();
  void UpdateButtons();
  void OnAdd();
  void OnDelete();
  void OnGoOrOpen();
  void OnCloseOrSave();

  SegmentSelectHost* host_;
  SelectionStore* store_;
  std::unique_ptr<CElementCombo> value_box_;
  std::vector<std::string> classes_, ways_, levels_, signs_;
  std::vector<std::string> filled_texts_;  // kind-8 texts the value box points into
  int value_attribute_ = -1;               // the attribute the value box was filled for
};

}  // namespace tebin
