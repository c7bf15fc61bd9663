#include "catalog/ui/catalog_chooser_dlg.h"

#include <algorithm>
#include <string>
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

CCatalogChooserDlg::CCatalogChooserDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent)
    : Dialog(kTemplateId, parent), catalogs_(catalogs), host_(host), def_dlg_(catalogs, host, this) {
  BindNotify(kCatalogListId, CBN_SELCHANGE, [this] {
    reported_id_ = 0;
    update();
  });
}

bool CCatalogChooserDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  static const char* const kCaptions[] = {"Apertura catalogo", "Modifica catalogo", "Eliminazione catalogo"};
  static const char* const kOkTexts[] = {"A&pri", "&Modifica", "&Elimina"};
  int m = std::clamp(mode, 0, 2);
  setWindowTitle(ToQString(DialogText(kCaptions[m])));
  SetItemText(IDOK, DialogText(kOkTexts[m]));
  SetItemText(IDCANCEL, DialogText("C&hiudi"));
  FillCatalogs();
  return true;
}

void CCatalogChooserDlg::FillCatalogs() {
  auto* list = ItemAs<QComboBox>(kCatalogListId);
  if (list == nullptr) return;
  FillCatalogCombo(list, catalogs_);
  list->model()->sort(0);
  list->setCurrentIndex(list->count() > 0 ? 0 : -1);
  reported_id_ = 0;
  update();
}

uint16_t CCatalogChooserDlg::SelectedId() const {
  auto* list = ItemAs<QComboBox>(kCatalogListId);
  if (list == nullptr || list->currentIndex() < 0 || list->currentIndex() >= list->count()) return 0;
  uint32_t id = list->currentData().toUInt();
  if (id == 0 || id > 0xFFFF || catalogs_ == nullptr || !catalogs_->IsLive(static_cast<uint16_t>(id))) return 0;
  return static_cast<uint16_t>(id);
}

bool CCatalogChooserDlg::DrawSelectedIcon(QPainter* painter) {
  uint16_t id = SelectedId();
  if (id == 0) return false;
  const CatalogRecord* record = catalogs_->Record(id);
  std::string name = record->Icon != 0 ? catalogs_->GetPictureName(record->Icon) : std::string();
  QRect rect;
  if (QWidget* frame = Item(kIconFrameId)) rect = frame->geometry();
  if (painter != nullptr) painter->fillRect(rect, QColor(192, 192, 192));
  bool ok = host_ != nullptr && !name.empty() &&
            host_->DrawPicture(painter, rect.adjusted(1, 1, -1, -1), host_->ImageFolder() + name, true);
  // A missing icon is reported once per selected catalog: a message box on
  // every paint would bring the next paint and never end.
  if (!ok && painter != nullptr && reported_id_ != id) {
    reported_id_ = id;
    ShowMessageBox("Immagine non valida o non trovata!", MB_OK | MB_ICONSTOP);
  }
  return ok;
}

void CCatalogChooserDlg::OnPaint(QPainter& painter) { DrawSelectedIcon(&painter); }

void CCatalogChooserDlg::OnOK() {
  switch (mode) {
    case kChooserOpen: OpenSelected(); break;
    case kChooserModify: ModifySelected(); break;
    case kChooserDelete: DeleteSelected(); break;
    default: break;
  }
}

void CCatalogChooserDlg::RunBrowser(uint16_t id, bool take_requests) {
  if (!browser_ || catalogs_ == nullptr || !catalogs_->IsLive(id)) return;
  CatalogBrowserRun run;
  run.record = *catalogs_->Record(id);
  run.widths = column_widths;
  browser_(run);
  if (run.result == IDOK) column_widths = run.widths;
  if (!take_requests) return;
  dde_request = run.dde_request;
  goto_request = run.goto_request;
  if (dde_request || goto_request) {
    element = run.element;
    element_catalog_id = id;
    EndDialog(IDCANCEL);
  }
}

void CCatalogChooserDlg::OpenSelected() {
  uint16_t id = SelectedId();
  if (id == 0) return;
  chosen_id = id;
  RunBrowser(id, true);
}

void CCatalogChooserDlg::StoreDefinition(CatalogRecord* record, uint32_t icon) const {
  const CCatalogDefDlg& d = def_dlg_;
  record->Name = d.name;
  record->Parent = d.parent_id;
  record->Icon = icon;
  record->ParamName = d.param_names;
  record->LabelField = d.label_field;
  // The dialog holds them within 0..1000.
  record->LabelWidth = static_cast<uint16_t>(std::clamp(d.label_width, 0, 1000));
  record->LabelHeight = static_cast<uint16_t>(std::clamp(d.label_height, 0, 1000));
  if (d.show_icon) {
    record->Flags |= CatalogRecord::kDrawIconFlag;
  } else {
    record->Flags &= ~CatalogRecord::kDrawIconFlag;
  }
}

void CCatalogChooserDlg::ModifySelected() {
  uint16_t id = SelectedId();
  if (id == 0) return;
  const CatalogRecord old = *catalogs_->Record(id);
  CCatalogDefDlg& d = def_dlg_;
  d.name = old.Name;
  d.parent_id = old.Parent;
  d.param_names = old.ParamName;
  d.label_field = old.LabelField;
  d.label_width = old.LabelWidth;
  d.label_height = old.LabelHeight;
  d.show_icon = (old.Flags & CatalogRecord::kDrawIconFlag) ? 1 : 0;
  if (old.Icon != 0) {
    std::string icon = catalogs_->GetPictureName(old.Icon);
    if (!icon.empty()) d.icon_file = icon;
  }
  d.caption = DialogText("Modifica catalogo");
  d.editing_id = id;
  d.check_duplicates = 0;
  if (d.DoModal() != IDOK) return;
  uint32_t icon = 0;
  int rc = catalogs_->AddPictureName(d.icon_file, &icon);
  if (rc != 0) {
    if (host_ != nullptr) host_->ShowDbError(rc);
    return;
  }
  CatalogRecord record = old;
  StoreDefinition(&record, icon);
  rc = catalogs_->UpdateCatalog(&record, std::string());
  if (rc != 0) {
    if (host_ != nullptr) host_->ShowDbError(rc);
    return;
  }
  if (record.Name != old.Name) {
    FillCatalogs();
  } else {
    update();
  }
}

void CCatalogChooserDlg::DeleteSelected() {
  uint16_t id = SelectedId();
  if (id == 0) return;
  if (ShowMessageBox("Cancellare questo catalogo?", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  int rc = catalogs_->DeleteCatalog(id);
  if (rc != 0) {
    if (host_ != nullptr) host_->ShowDbError(rc);
    return;
  }
  // Sub-catalogs move to the parent, so the whole list is rebuilt.
  FillCatalogs();
}

uint16_t CCatalogChooserDlg::DefineNewCatalog() {
  if (catalogs_ == nullptr) return 0;
  CCatalogDefDlg& d = def_dlg_;
  d.caption = DialogText("Nuovo catalogo");
  d.editing_id = 0;
  d.check_duplicates = 1;
  if (d.DoModal() != IDOK) return 0;
  uint32_t icon = 0;
  int rc = catalogs_->AddPictureName(d.icon_file, &icon);
  if (rc == 0) {
    CatalogRecord record;  // zero counters, empty bounding box
    StoreDefinition(&record, icon);
    rc = catalogs_->AddCatalog(&record, std::string());
    if (rc == 0) return record.Id;
  }
  if (host_ != nullptr) host_->ShowDbError(rc);
  return 0;
}

uint16_t CCatalogChooserDlg::CreateNewCatalog() {
  uint16_t id = DefineNewCatalog();
  if (id != 0) RunBrowser(id, false);
  return id;
}

}  // namespace tebin
