#include "thematic/ui/import_dlg.h"

#include <QComboBox>
#include <algorithm>
#include <fstream>

#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/qt_text.h"
#include "thematic/ui/polygon_data_dlg.h"
#include "thematic/ui/tutorial_hook.h"
#include "tebin/res/control_ids.h"

namespace tebin {

bool CGisImportDlg::OnInitDialog() {
  if (auto* combo = ItemAs<QComboBox>(res::kCtlWhichAttributeTakesBox)) {
    combo->clear();
    const int entries = static_cast<int>(AttributeNames.size()) + 1;
    for (int n = 1; n <= entries; ++n) combo->addItem(ToQString(AttributeText(AttributeNames, n)));
    // A stored index past the list (a settings file of another project)
    // falls on the new attribute after the names.
    if (AttributeIndex < 0) AttributeIndex = 0;
    if (AttributeIndex >= entries) AttributeIndex = entries - 1;
  }
  if (DataOrder != 0 && DataOrder != 1) DataOrder = 0;
  return Dialog::OnInitDialog();
}

void CGisImportDlg::DoDataExchange(DataExchange& dx) {
  int order = DataOrder, index = AttributeIndex;
  dx.Radio(res::kCtlGisImportNamesInFirstRow, order);
  dx.Index(3973, index);
  if (dx.saving() && !dx.failed()) {
    DataOrder = order < 0 ? 0 : order;
    AttributeIndex = index < 0 ? 0 : index;
  }
}

void CGisImportDlg::OnPaint(QPainter&) { ShowThematicTutorialOnce(&painted_, 33); }

void CGisImportDlg::OnImport() {
  if (!UpdateData(true)) return;
  import_requested = 1;
  EndDialog(IDOK);
}

std::unique_ptr<CellRange> CsvFileSource::Connect(std::vector<BadRow>* bad_rows) {
  FileDialogRequest request;
  request.open = true;
  request.filter = "File CSV (*.csv)|*.csv|Tutti i file (*.*)|*.*||";
  request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  if (RunFileDialog(request) != IDOK || request.path.empty()) return nullptr;
  std::ifstream in(request.path, std::ios::binary);
  std::string text;
  if (in) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxImportBytes) {
      ShowMessageBox("File troppo grande", MB_OK | MB_ICONEXCLAMATION);
      return nullptr;
    }
    text.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(text.data(), size);
  }
  if (!in) {
    ShowMessageBox(GisMessage(res::kStrGisReadError, "Errore di lettura su disco!"), MB_OK | MB_ICONSTOP);
    return nullptr;
  }
  auto range = std::make_unique<CsvCellRange>();
  std::string error;
  if (!range->Parse(text, &error)) {
    ShowMessageBox(GisMessage(res::kStrImportNoRange,
                   "Non \xE8 stato selezionato alcun intervallo di celle") + "\n" + error,
                   MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  *bad_rows = range->bad_rows();
  return range;
}

void RunImportCommand(CGisProject* project, CellSource* source, const std::function<int(CGisImportDlg&)>& run_dialog) {
  for (;;) {
    CGisImportDlg dlg;
    dlg.AttributeNames = project->AttributeNames;
    dlg.AttributeIndex = project->ExcelFirstAttrib == 0 ? 0 : project->ExcelFirstAttrib - 1;
    dlg.DataOrder = project->ExcelDataOrder;
    const int result = run_dialog ? run_dialog(dlg) : dlg.DoModal();
    if (result != IDOK) return;
    project->ExcelDataOrder = dlg.DataOrder;
    // The index is at most the name count, checked before narrowing.
    const int64_t first = static_cast<int64_t>(dlg.AttributeIndex) + 1;
    project->ExcelFirstAttrib = static_cast<uint16_t>(std::clamp<int64_t>(first, 1, 65535));
    if (!dlg.import_requested) return;
    std::vector<BadRow> bad_rows;
    std::unique_ptr<CellRange> range = source->Connect(&bad_rows);
    if (range == nullptr) continue;
    CellImportResult r;
    {
      BusyScope busy(std::string{});
      ProgressSink status;  // the status bar progress
      r = ImportCells(project, *range, project->ExcelDataOrder, project->ExcelFirstAttrib, status);
    }
    ShowMessageBox(ImportReport(r, bad_rows), MB_OK);
    return;
  }
}

}  // namespace tebin
