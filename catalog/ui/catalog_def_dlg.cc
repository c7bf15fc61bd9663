/*
 * Moves one catalog's definition between the public members and the dialog's controls, and checks
 * it before the dialog may close with OK. OnInitDialog fills the two combo boxes by hand, so
 * parent_id and label_field travel as item data, while the edits and check boxes go through
 * DoDataExchange. The icon has no control value: icon_file changes as soon as a picture is chosen,
 * and DrawIconPreview serves both to paint it and to validate it.
 */
#include "catalog/ui/catalog_def_dlg.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QPainter>

#include "catalog/ui/catalog_combos.h"
#include "catalog/engine/catalog_set.h"
#include "tebin/ui/qt_text.h"
#include "catalog/ui/catalog_ui_host.h"
#include "tebin/ui/dialog_texts.h"

namespace tebin {

// The codes skip 3, 4, 27 and 28, and "Parametro 3" (14) comes before "Parametro 1" (16), so
// neither a row's position nor its number can stand in for the code.
const std::array<LabelFieldChoice, 24> kLabelFieldChoices = {{
    {"Nome", 2}, {"Via", 5}, {"Citt\xe0", 6}, {"Categoria", 7}, {"Numero civico", 8}, {"CAP", 9},
    {"Prefisso", 10}, {"Telefono", 11}, {"FAX", 12}, {"Contatto", 13}, {"Parametro 3", 14},
    {"Parametro 4", 15}, {"Parametro 1", 16}, {"Parametro 2", 17}, {"Prezzo", 18},
    {"Ora prima apertura", 19}, {"Minuto prima apertura", 20}, {"Ora prima chiusura", 21},
    {"Minuto prima chiusura", 22}, {"Ora seconda apertura", 23}, {"Minuto seconda apertura", 24},
    {"Ora seconda chiusura", 25}, {"Minuto seconda chiusura", 26}, {"Descrizione", 29},
}};

CCatalogDefDlg::CCatalogDefDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent)
    : Dialog(kTemplateId, parent), catalogs_(catalogs), host_(host) {
  BindCommand(kBrowseId, [this] { OnBrowseIcon(); });
  BindCommand(kShowTextId, [this] { UpdateTextControls(); });
}

bool CCatalogDefDlg::OnInitDialog() {
  // Derived from label_field, so a show_text value set by the caller is replaced: label_field 5
  // gives 1, 0 gives 0.
  show_text = label_field != 0 ? 1 : 0;
  if (auto* parents = ItemAs<QComboBox>(kParentListId)) {
    // The removal below runs from the last row up, so taking one out does not shift the rows still
    // to be checked. For a new catalog (editing_id 0) it ends at once and every row stays.
    FillCatalogCombo(parents, catalogs_);
    // A catalog cannot sit below itself or one of its own sub-catalogs.
    for (int i = parents->count() - 1; i >= 0 && editing_id != 0; --i)
      if (!catalogs_->ParentAllowed(editing_id, static_cast<uint16_t>(parents->itemData(i).toUInt())))
        parents->removeItem(i);
    // Sorted before "Nessuno" goes in, which keeps that entry at row 0 in any language; the
    // duplicate check in OnOK starts at row 1 because of it.
    parents->model()->sort(0);
    parents->insertItem(0, ToQString(DialogText("Nessuno")), 0);
    int at = parents->findData(parent_id);
    parents->setCurrentIndex(at < 0 ? 0 : at);
  }
  if (auto* fields = ItemAs<QComboBox>(kFieldListId)) {
    fields->clear();
    // In the interface's language, in its alphabetical order.
    std::vector<std::pair<std::string, uint16_t>> sorted;
    for (const LabelFieldChoice& f : kLabelFieldChoices) sorted.emplace_back(DialogText(f.text), f.code);
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [text, code] : sorted) fields->addItem(ToQString(text), code);
    // Code 0 is not in the table, so a catalog without a label field shows row 0. OnOK ignores
    // that row while the text box is unticked.
    int at = label_field != 0 ? fields->findData(label_field) : -1;
    fields->setCurrentIndex(at < 0 ? 0 : at);
  }
  Dialog::OnInitDialog();
  // Reads the check box itself, not show_text, and therefore follows the base call.
  UpdateTextControls();
  if (!caption.empty()) setWindowTitle(ToQString(caption));
  DrawIconPreview(false);
  return true;
}

void CCatalogDefDlg::DoDataExchange(DataExchange& dx) {
  dx.Text(kNameId, name, 30);
  for (int i = 0; i < 4; ++i) dx.Text(kParamNameId + i, param_names[i], 10);
  dx.Int(kLabelHeightId, label_height, 0, 1000);
  dx.Int(kLabelWidthId, label_width, 0, 1000);
  dx.Check(kShowIconId, show_icon);
  dx.Check(kShowTextId, show_text);
}

void CCatalogDefDlg::UpdateTextControls() {
  bool on = IsButtonChecked(kShowTextId) != 0;
  EnableItem(kFieldListId, on);
  EnableItem(kLabelWidthId, on);
  EnableItem(kLabelHeightId, on);
}

// Without a painter nothing is drawn and the call only refreshes icon_valid. A missing host or an
// empty file name counts as invalid before DrawPicture is reached.
bool CCatalogDefDlg::DrawIconPreview(bool show_message, QPainter* painter) {
  QRect rect;
  if (QWidget* frame = Item(kIconFrameId)) rect = frame->geometry().adjusted(1, 1, -1, -1);
  bool ok = host_ != nullptr && !icon_file.empty() &&
            host_->DrawPicture(painter, rect, host_->ImageFolder() + icon_file, true);
  icon_valid = ok ? 1 : 0;
  if (!ok && show_message) ShowMessageBox("Immagine non valida o non trovata!", MB_OK | MB_ICONSTOP);
  return ok;
}

void CCatalogDefDlg::OnPaint(QPainter& painter) {
  // The icon is drawn with its magenta see-through, so the frame is painted grey first to give it
  // a plain ground.
  if (QWidget* frame = Item(kIconFrameId)) painter.fillRect(frame->geometry(), QColor(192, 192, 192));
  DrawIconPreview(false, &painter);
}

void CCatalogDefDlg::OnBrowseIcon() {
  std::string chosen;
  if (host_ == nullptr || !ChoosePictureFile(host_, &chosen)) return;
  icon_file = chosen;
  // This call has no painter: it only checks the new file and reports a bad one. The picture
  // appears when update() leads to OnPaint.
  DrawIconPreview(true);
  update();
}

void CCatalogDefDlg::OnOK() {
  std::string typed = ItemText(kNameId).substr(0, 60);
  if (typed.empty()) {
    ShowMessageBox("Il catalogo deve avere un nome!", MB_OK | MB_ICONSTOP);
    FocusItem(kNameId);
    return;
  }
  auto* parents = ItemAs<QComboBox>(kParentListId);
  if (check_duplicates && parents != nullptr) {
    for (int i = 1; i < parents->count(); ++i) {
      if (FromQString(parents->itemText(i)) == typed) {
        ShowMessageBox("Esiste gi\xe0 un catalogo con tale nome!", MB_OK | MB_ICONSTOP);
        FocusItem(kNameId);
        return;
      }
    }
  }
  if (!DrawIconPreview(false)) {
    ShowMessageBox("Immagine non valida o non trovata!", MB_OK | MB_ICONSTOP);
    return;
  }
  // Taken into locals first: a failing validation below must leave the
  // members as they were.
  uint16_t new_parent = 0;
  if (parents != nullptr && parents->currentIndex() >= 0) {
    new_parent = static_cast<uint16_t>(parents->currentData().toUInt());
  }
  // Stays 0 when the text box is unticked, which is how "no text" is stored; the next OnInitDialog
  // turns it back into an unticked box.
  uint16_t new_field = 0;
  auto* fields = ItemAs<QComboBox>(kFieldListId);
  if (IsButtonChecked(kShowTextId) && fields != nullptr && fields->currentIndex() >= 0) {
    new_field = static_cast<uint16_t>(fields->currentData().toUInt());
  }
  if (!UpdateData(true)) return;
  parent_id = new_parent;
  label_field = new_field;
  EndDialog(IDOK);
}

}  // namespace tebin
