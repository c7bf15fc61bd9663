// The spreadsheet import: the dialog asking for the layout of the block and
// the first attribute, and the command that connects to the cells and
// imports them.
//
// On this system the spreadsheet is not driven live. CellSource stands for
// the connection: CsvFileSource asks for a CSV file saved from the sheet
// (the block of cells, names in the first row or column) and serves it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "thematic/engine/cell_import.h"
#include "thematic/engine/gis_project.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CGisImportDlg : public Dialog {
 public:
  static constexpr int kImportButton = res::kCtlImportButton;
  CGisImportDlg() : Dialog(res::kDlgGisImport) { BindCommand(kImportButton, [this] { OnImport(); }); }

  std::vector<std::string> AttributeNames;
  int32_t DataOrder = 0;       // 0 names in the first row, 1 in the first column
  int32_t AttributeIndex = 0;  // 0-based; the entry after the names is a new attribute
  uint8_t import_requested = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

  void OnPaint(QPainter&) override;

 private:
  void OnImport();
  bool painted_ = false;
};

// The connection to a block of cells.
class CellSource {
 public:
  virtual ~CellSource() = default;
  // The block, or null after telling the user why there is none. Rows of
  // the input that did not fit go to `bad_rows`.
  virtual std::unique_ptr<CellRange> Connect(std::vector<BadRow>* bad_rows) = 0;
};

// A CSV file chosen in the open dialog; read whole (size-capped), parsed by
// CsvCellRange. A file that cannot be read or parsed gets a message.
class CsvFileSource : public CellSource {
 public:
  std::unique_ptr<CellRange> Connect(std::vector<BadRow>* bad_rows) override;
};

// The command: the dialog (again after every failed connection), the
// settings on confirmation, the import when "Importa" was pressed, then the
// report box. Runs `dialog_hook` on each dialog before it is shown (tests
// drive it from there); the dialog runs modally without it.
void RunImportCommand(CGisProject* project, CellSource* source,
                      const std::function<int(CGisImportDlg&)>& run_dialog = {});

}  // namespace tebin
