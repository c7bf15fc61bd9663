// Dialog 141 "Aspetto dei segmenti per valori di scala": edits the live road
// style table of the document. The 96 cells (16 rows by 6 zoom columns)
// show their pen; a click selects a cell, "&Modifica " (or a double click on
// the selected cell) changes its colour and width, the Delete key released
// on "&Conferma" empties it. "&Salva " writes "dispparm.dat" and leaves the
// dialog open; "&Conferma" takes the zoom texts and ends with IDOK;
// "&Annulla" puts back the cells of the moment the dialog opened. A window
// smaller than the design scrolls its contents.
//
//   CRoadStyleDlg dlg(&doc.styles, net_folder, mapset_path);
//   if (dlg.DoModal() == IDOK) { rebuild the pens; refresh the views; }
#pragma once

#include <array>
#include <string>

#include <QImage>

#include "view/styles/road_style_table.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CRoadStyleDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgRoadStyle;
  static constexpr int kCells = RoadStyleTable::kRows * RoadStyleTable::kColumns;
  enum : int {
    kFirstCell = res::kCtlFirstCell,   // cell i: row i / 6, column i % 6
    kFirstColumnCombo = res::kCtlFirstColumnCombo,  // 1385..1390: zoom limits 1 to 6
    kSignsCombo = res::kCtlSignsCombo,
    kArrowsCombo = res::kCtlArrowsCombo,
    kNodesCombo = res::kCtlNodesCombo,
    kModify = res::kCtlRoadStyleEdit,
    kSave = res::kCtlRoadStyleSave,
    kConfirm = res::kCtlConfirm,
  };

  // `table` must outlive the dialog. `save_folder` receives "dispparm.dat";
  // the [SCALES] list of `mapset_file` fills the zoom boxes.
  CRoadStyleDlg(RoadStyleTable* table, std::string save_folder, std::string mapset_file, QWidget* parent = nullptr);
  ~CRoadStyleDlg() override;

  int selected_cell() const { return selected_; }
  // As a left click on cell `index` (-1 selects none).
  void SelectCell(int index);
  // As the Delete key: colour 0, width -1.
  void ClearSelectedCell();
  // The picture of a cell as last painted.
  const QImage& cell_image(int index) const { return cell_images_[index]; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr int kZoomCombos[RoadStyleTable::kZoomTexts] = {kSignsCombo,           kArrowsCombo,
                                                                  kNodesCombo,           kFirstColumnCombo,
                                                                  kFirstColumnCombo + 1, kFirstColumnCombo + 2,
                                                                  kFirstColumnCombo + 3, kFirstColumnCombo + 4,
                                                                  kFirstColumnCombo + 5};

  // Puts the controls into an area that scrolls when the window is smaller
  // than the design.
  void MakeScrollable();
  void PaintCell(int index);
  void ModifySelectedCell();
  void TakeZoomTexts();
  void Save();
  void Confirm();

  RoadStyleTable* table_;
  std::string save_folder_;
  std::string mapset_file_;
  RoadStyleTable::Cells opening_cells_;
  int selected_ = -1;
  std::array<QImage, kCells> cell_images_;
};

}  // namespace tebin
