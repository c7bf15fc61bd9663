// The polygon data dialog: the name, attribute values and label priority of
// one polygon on the "Dati" page, its look on the "Aspetto" page. It edits
// copies; the opener takes them back only on IDOK.
#pragma once

#include <string>
#include <vector>

#include "thematic/engine/gis_project.h"
#include "thematic/ui/tabbed_dialog.h"
#include "tebin/res/dialog_ids.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tebin {

// "Campo %d" for attribute `number` (from 1) when `names` has no entry, in
// the interface's language.
std::string AttributeText(const std::vector<std::string>& names, int number);
// The text of the last row of an attribute or value list, which the user
// names to add one ("< Nuovo >" in the interface's language).
std::string NewEntryText();

class CPolygonValuesPage : public Dialog {
 public:
  CPolygonValuesPage() : Dialog(res::kDlgPolygonValues) {}

  std::string Name;
  std::vector<std::string> Values;
  std::vector<std::string> AttributeNames;  // read only
  uint8_t Priority = 0;

  // A label edit of `row` ended with `text` (what a double click or Insert
  // starts); editing the last row makes it a value and appends a new one.
  void EditRow(int row, const std::string& text);
  // Removes the selected row unless it is the last one.
  void DeleteSelectedRow();
  void SelectRow(int row);
  int RowCount() const;
  std::string RowText(int row, int column) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  QTreeWidget* list() const;
  void AppendNewRow();
  void Renumber(int from);
  void OnItemChanged(QTreeWidgetItem* item, int column);
  bool filling_ = false;
};

class CPolygonLookPage : public Dialog {
 public:
  CPolygonLookPage();

  ColorRef BackColor = 0, LineColor = 0;
  int Fill = 0, Outline = 0, ShowName = 0, Centre = 0;
  int16_t TextDx = 0, TextDy = 0;
  uint8_t LineWidth = 1;
  uint8_t appearance_changed = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  void Changed() {
    if (!loading_) appearance_changed = 1;
  }
  bool loading_ = false;
};

class CPolygonDataDlg : public TabbedDialog {
 public:
  CPolygonDataDlg();
  void Load(const PolygonData& data, const std::vector<std::string>& names);
  PolygonData Result() const;
  bool appearance_changed() const { return look.appearance_changed != 0; }

  CPolygonValuesPage values;
  CPolygonLookPage look;
};

// "Dati" of the polygon menu: edits the first selected polygon.
void RunPolygonDataCommand(CGisProject* project);

}  // namespace tebin
