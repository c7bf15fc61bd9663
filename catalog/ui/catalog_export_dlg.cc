/*
 * Collects what a catalog export needs: an output path, the conditions that choose elements and a
 * field format. CCatalogExportDlg holds these and opens CTextFormatDlg on a copy of the format,
 * which it takes back and saves only after OK. In the editor the format arrays are the real data
 * and the list box mirrors them row for row, so each handler changes the arrays first and then the
 * list.
 */
#include "catalog/ui/catalog_export_dlg.h"

#include <QComboBox>
#include <QListWidget>

#include <cstdio>

#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/qt_path.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/dialog_texts.h"

namespace tebin {

CTextFormatDlg::CTextFormatDlg(QWidget* parent) : Dialog(kTemplateId, parent) {
  BindCommand(kAddId, [this] { OnAdd(); });
  BindCommand(kModifyId, [this] { OnModify(); });
  BindCommand(kDeleteId, [this] { OnDelete(); });
  BindCommand(kNextId, [this] { focusNextChild(); });
  // Copies the selected field into the edit controls, ready for OnModify. The row is -1 when
  // nothing is selected, as after the list is cleared. A field code doubles as the row in the
  // field box, because OnInitDialog fills that box from names in order.
  BindNotify(kListId, LBN_SELCHANGE, [this] {
    auto* list = ItemAs<QListWidget>(kListId);
    const int row = list != nullptr ? list->currentRow() : -1;
    if (row < 0 || row >= format.count) return;
    if (auto* box = ItemAs<QComboBox>(kFieldId)) box->setCurrentIndex(format.codes[row]);
    SetItemInt(kNumberId, format.numbers[row]);
  });
  BindCommand(kOpenId, [this] {
    FileDialogRequest request;
    request.filter = "*.*|*.*||";
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    request.parent = this;
    if (RunFileDialog(request) == IDOK && !ReadFormatFile(request.path))
      ShowMessageBox("Errore di lettura su disco!", MB_OK);
  });
  // An empty format is refused before the file dialog opens, just as OnOK refuses it.
  BindCommand(kSaveId, [this] {
    if (format.count == 0) {
      ShowMessageBox("Deve essere inserito almeno un campo!", MB_OK | MB_ICONSTOP);
      return;
    }
    FileDialogRequest request;
    request.open = false;
    request.filter = "*.*|*.*||";
    request.parent = this;
    if (RunFileDialog(request) == IDOK && !WriteFormatFile(request.path))
      ShowMessageBox("Errore di scrittura su disco!", MB_OK);
  });
}

// Number 7 with code 0 gives "007", two spaces and the text of names[0]. A code beyond the names
// shows as "?" instead of reading past the vector.
std::string CTextFormatDlg::FieldText(size_t i) const {
  char number[16];
  std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(format.numbers[i]));
  const size_t code = format.codes[i];
  return std::string(number) + "  " + (code < names.size() ? DialogText(names[code]) : std::string("?"));
}

void CTextFormatDlg::RebuildList() {
  auto* list = ItemAs<QListWidget>(kListId);
  if (list == nullptr) return;
  list->clear();
  for (size_t i = 0; i < format.count; ++i) list->addItem(ToQString(FieldText(i)));
}

bool CTextFormatDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The template's title is kept apart so that each opened or saved file replaces the previous
  // name instead of being appended to it.
  caption_ = FromQString(windowTitle());
  if (!file_name.empty()) setWindowTitle(ToQString(caption_ + " - ") + PathToQString(file_name));
  if (auto* box = ItemAs<QComboBox>(kFieldId)) {
    box->clear();
    for (const std::string& n : names) box->addItem(ToQString(DialogText(n)));
    box->setCurrentIndex(names.empty() ? -1 : 0);
  }
  SetItemText(kSeparatorId, separator_text);
  RebuildList();
  // With show_numbers 0 the number edit is hidden but still used: OnAdd writes the number there
  // for TakeNumber to read.
  for (int id : {kNumberId, kNumberLabelId, kOpenId, kSaveId}) ShowItem(id, show_numbers != 0);
  return true;
}

// Checks the separator's length as well as the number, so it can fail on a valid number. *number
// is written only when both pass.
bool CTextFormatDlg::TakeNumber(uint16_t* number) {
  bool ok = false;
  const int64_t v = ItemInt(kNumberId, &ok);
  if (!ok || v < 1 || v > 999) {
    ShowMessageBox("Digitare un numero intero compreso tra 1 e 999.", MB_OK | MB_ICONEXCLAMATION);
    FocusItem(kNumberId);
    return false;
  }
  if (ItemText(kSeparatorId).size() > 1) {
    ShowMessageBox("Non digitare pi\xF9 di 1 caratteri.", MB_OK | MB_ICONEXCLAMATION);
    FocusItem(kSeparatorId);
    return false;
  }
  *number = static_cast<uint16_t>(v);
  return true;
}

void CTextFormatDlg::OnAdd() {
  if (format.count >= max_fields) {
    ShowMessageBox(FillPlaceholders(LoadResString(res::kStrTooManyFields), {std::to_string(max_fields)}),
                   MB_OK | MB_ICONSTOP);
    return;
  }
  auto* box = ItemAs<QComboBox>(kFieldId);
  if (box == nullptr || box->currentIndex() < 0) return;
  // With two fields present this puts 3 into the hidden edit. Going through TakeNumber anyway
  // keeps the separator check for this mode too.
  if (show_numbers == 0) SetItemInt(kNumberId, format.count + 1);
  uint16_t number = 0;
  if (!TakeNumber(&number)) return;
  // The box row is stored in 8 bits, so names must not hold more than 256 entries.
  format.codes[format.count] = static_cast<uint8_t>(box->currentIndex());
  format.numbers[format.count] = number;
  ++format.count;
  RebuildList();
}

void CTextFormatDlg::OnModify() {
  auto* list = ItemAs<QListWidget>(kListId);
  auto* box = ItemAs<QComboBox>(kFieldId);
  const int row = list != nullptr ? list->currentRow() : -1;
  if (row < 0 || row >= format.count || box == nullptr || box->currentIndex() < 0) return;
  // Starts from the stored number, which a format edited without visible numbers therefore keeps.
  uint16_t number = format.numbers[row];
  if (show_numbers != 0 && !TakeNumber(&number)) return;
  format.codes[row] = static_cast<uint8_t>(box->currentIndex());
  format.numbers[row] = number;
  // Only this row's text is replaced; RebuildList would clear the list and lose the selection.
  list->item(row)->setText(ToQString(FieldText(row)));
}

void CTextFormatDlg::OnDelete() {
  auto* list = ItemAs<QListWidget>(kListId);
  const int row = list != nullptr ? list->currentRow() : -1;
  if (row < 0 || row >= format.count) return;
  // Closes the gap by moving later fields down: deleting row 1 of 4 moves 2 to 1 and 3 to 2, then
  // slot 3 is zeroed. The fields keep the numbers they had.
  for (size_t i = row; i + 1 < format.count; ++i) {
    format.codes[i] = format.codes[i + 1];
    format.numbers[i] = format.numbers[i + 1];
  }
  --format.count;
  format.codes[format.count] = 0;
  format.numbers[format.count] = 0;
  RebuildList();
}

bool CTextFormatDlg::ReadFormatFile(const std::string& path) {
  // Read into a local and checked against names first, so an unreadable file or an unknown code
  // leaves the current format, separator and title alone.
  ExportFormat read;
  if (!ReadExportFormatFile(Env::Default(), path, &read)) return false;
  for (size_t i = 0; i < read.count; ++i)
    if (read.codes[i] >= names.size()) return false;
  format = read;
  separator_text = std::string(1, format.separator);
  SetItemText(kSeparatorId, separator_text);
  RebuildList();
  file_name = path;
  setWindowTitle(ToQString(caption_ + " - ") + PathToQString(file_name));
  return true;
}

bool CTextFormatDlg::WriteFormatFile(const std::string& path) {
  // Typing in the separator edit does not touch format, so its text is fetched here before
  // writing.
  format.separator = SeparatorFromText(ItemText(kSeparatorId));
  if (!WriteExportFormatFile(Env::Default(), path, format)) return false;
  file_name = path;
  setWindowTitle(ToQString(caption_ + " - ") + PathToQString(file_name));
  return true;
}

void CTextFormatDlg::OnOK() {
  if (format.count == 0) {
    ShowMessageBox("Deve essere inserito almeno un campo!", MB_OK | MB_ICONSTOP);
    return;
  }
  separator_text = ItemText(kSeparatorId);
  format.separator = SeparatorFromText(separator_text);
  EndDialog(IDOK);
}

CCatalogExportDlg::CCatalogExportDlg(std::string format_path, QWidget* parent)
    : Dialog(kTemplateId, parent), format_path_(std::move(format_path)) {
  // Keeps OK enabled only while a path is present. OnInitDialog sets the same state for the path
  // the dialog opens with.
  BindNotify(kPathId, EN_CHANGE, [this] { EnableItem(IDOK, !ItemText(kPathId).empty()); });
  BindCommand(kBrowseId, [this] {
    FileDialogRequest request;
    request.open = false;
    request.filter = "*.*|*.*||";
    request.parent = this;
    if (RunFileDialog(request) == IDOK && !request.path.empty()) SetItemPath(kPathId, request.path);
  });
  BindCommand(kSelectId, [this] {
    // The runner works on a copy, so a cancelled selection leaves conditions unchanged. Without a
    // runner the button has no effect.
    CElementConditionList copy;
    copy.CopyFrom(conditions);
    if (select_ && select_(&copy)) conditions.CopyFrom(copy);
  });
  BindCommand(kFormatId, [this] { OnFormat(); });
}

bool CCatalogExportDlg::LoadFormat() { return LoadExportFormat(Env::Default(), format_path_, &format); }

bool CCatalogExportDlg::SaveFormat() { return SaveExportFormat(Env::Default(), format_path_, format); }

bool CCatalogExportDlg::OnInitDialog() {
  // Read once: a dialog opened again keeps the format it was left with.
  if (!format_read_) LoadFormat();
  // Set whatever LoadFormat returned, so a failed load is not tried again on reopening; OnOK still
  // asks for a format while it has no fields.
  format_read_ = true;
  Dialog::OnInitDialog();
  EnableItem(IDOK, !output_path.empty());
  return true;
}

void CCatalogExportDlg::OnFormat() {
  CTextFormatDlg dlg(this);
  // Field codes are positions in this list, so reordering kExportFieldNames would change which
  // fields an existing format selects.
  dlg.names.assign(kExportFieldNames.begin(), kExportFieldNames.end());
  dlg.show_numbers = 0;
  dlg.format = format;
  // A format with no fields yet leaves the editor's default comma in place.
  if (format.count > 0) dlg.separator_text = std::string(1, format.separator);
  if (dlg.DoModal() != IDOK) return;
  // Taken over before saving, so the new format applies to this export even if the file cannot be
  // written.
  format = dlg.format;
  // The file is replaced whole or not at all; a failure is said, not hidden.
  if (!SaveFormat()) ShowMessageBox("Errore di scrittura su disco!", MB_OK | MB_ICONSTOP);
}

void CCatalogExportDlg::OnOK() {
  // Brings the typed path into output_path first. Each refusal below returns without EndDialog, so
  // the user can complete the choice.
  if (!UpdateData(true)) return;
  if (conditions.count() == 0) {
    ShowMessageBox("Selezionare gli elementi da esportare!", MB_OK);
    return;
  }
  if (format.count == 0) {
    ShowMessageBox("Definire il formato del file da esportare!", MB_OK);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace tebin
