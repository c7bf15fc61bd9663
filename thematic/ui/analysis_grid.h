// The analysis choice: a grid with one row per analysis kind in use and the
// analysed attributes as its cells. AnalysisGridModel is the grid's logic
// over copies of the project's analyses; CAnalysisGrid draws it and runs
// the chooser; CGisAnalysisDlg is dialog 2148 around it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "thematic/engine/gis_project.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

class QListWidget;

namespace tebin {

class AnalysisGridModel {
 public:
  CGisProject::Analyses a;
  std::vector<std::string> names;  // read only

  int RowCount() const { return static_cast<int>(a.kinds.size()); }
  int RowKind(int row) const;
  int RowCellCount(int row) const;
  int CellAttribute(int row, int i) const;
  // Keeps exactly one input row (kind 0) at the bottom while fewer than
  // three kinds are in use.
  void Normalize();
  void SetRowKind(int row, int kind);
  void SetCell(int row, int column, int attribute);
  // Entries of the chooser for the row header (column 0) or cell column - 1:
  // text and data.
  std::vector<std::pair<std::string, int>> ChooserEntries(int row, int column) const;
  // On confirmation: rows without cells go.
  void RemoveEmptyRows();
  // A confirmed default of `kind`; the layer in use follows it.
  void ApplyProgressiveDefault(const ProgressiveAnalysis& p);
  void ApplyDotsDefault(const DotsAnalysis& d);
  void ApplyCirclesDefault(const CirclesAnalysis& c);

 private:
  bool ProgressiveInUse() const { return a.progressive_layer.Attribute != 0 || a.progressive_layer.IsUsed(); }
  void ClearKindData(int kind);
};

class CAnalysisGrid : public QWidget {
 public:
  // The least sizes of a header, a cell, a row and the chooser; each grows
  // to hold its widest text in the grid's font.
  static constexpr int kHeaderWidth = 50, kCellWidth = 75, kRowHeight = 30, kChooserId = 3205,
                       kChooserSize = 90;
  // A cell's text stands this far inside its cell, both sides together.
  static constexpr int kCellTextMargins = 6 + 8;
  explicit CAnalysisGrid(AnalysisGridModel* model, QWidget* parent);

  int header_width() const { return header_width_; }
  int cell_width() const { return cell_width_; }
  int row_height() const { return row_height_; }

  // The words the grid writes: a row header of `kind`, and the cell of a
  // row that has a kind and no attribute yet.
  static std::string HeaderText(int kind);
  static std::string EmptyCellText();

  // The chooser for row `row`, column 0 (header) or c + 1 (cell c).
  void OpenChooser(int row, int column);
  // A choice of the entry with data `data` in the open chooser.
  void Choose(int data);
  QListWidget* chooser() const { return chooser_; }
  // Right click on a row: runs the settings dialog of its kind on a copy of
  // the default (`run` replaces the modal run in tests).
  void EditRowDefaults(int row);
  std::function<int(Dialog&)> run_settings;

  // Room for the three rows of the three kinds with a header and three
  // cells each, and for the chooser opened under the last of them.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Sizes the header, the cells, the rows and the chooser for the texts
  // they can show: the kinds, every attribute the chooser offers.
  void Measure();

  AnalysisGridModel* model_;
  QListWidget* chooser_;
  int chooser_row_ = -1, chooser_column_ = -1;
  int header_width_ = kHeaderWidth, cell_width_ = kCellWidth, row_height_ = kRowHeight;
  int chooser_width_ = kChooserSize;
};

class CGisAnalysisDlg : public Dialog {
 public:
  CGisAnalysisDlg() : Dialog(res::kDlgGisAnalysis) {}
  AnalysisGridModel model;
  CAnalysisGrid* grid() const { return grid_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnPaint(QPainter&) override;

 private:
  CAnalysisGrid* grid_ = nullptr;
  bool painted_ = false;
};

// "Analisi": the grid on copies of the project's analyses; SetAnalyses on
// confirmation.
void RunAnalysisCommand(CGisProject* project);

}  // namespace tebin
