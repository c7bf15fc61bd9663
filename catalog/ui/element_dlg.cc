#include "catalog/ui/element_dlg.h"

#include <QComboBox>

#include "catalog/ui/catalog_combos.h"
#include "catalog/engine/catalog_set.h"
#include "tebin/core/hooks.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"
#include "foundation/ui/shared_controls.h"
#include "tebin/ui/dialog_texts.h"

namespace tebin {

CElementDlg::CElementDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent)
    : Dialog(kTemplateId, parent), catalogs_(catalogs), host_(host), pages_(catalogs, host, &record, &element) {
  RegisterControlClass("pagetab", [](const ControlTemplate&, QWidget* p) -> QWidget* { return new CPageTabCtrl(p); });
  BindNotify(kCatalogListId, CBN_SELCHANGE, [this] { OnCatalogChanged(); });
}

bool CElementDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (!window_rect.isEmpty()) setGeometry(window_rect);
  pages_.Create(this, tab);
  if (auto* box = ItemAs<QComboBox>(kCatalogListId)) {
    FillCatalogCombo(box, catalogs_);
    box->model()->sort(0);
    box->setCurrentIndex(record.Id != 0 ? box->findData(record.Id) : -1);
  }
  if (mode == kAdd) {
    const bool found = address_ && address_(&element);
    pages_.place().address_changed = found ? 0 : 1;
  }
  pages_.place().allow_missing = allow_missing;
  pages_.Load();
  static const char* kCaptions[] = {"Visualizza Elemento", "Aggiungi Elemento", "Modifica Elemento"};
  setWindowTitle(ToQString(DialogText(kCaptions[mode >= kView && mode <= kModify ? mode : kView])));
  ShowItem(kMoreId, false);
  EnableItem(kCatalogListId, mode == kAdd);
  ShowItem(IDCANCEL, mode != kView);
  SetItemText(IDOK, DialogText(mode == kView ? "C&hiudi" : "&Conferma"));
  CheckButton(kSendId, send);
  return true;
}

void CElementDlg::OnCatalogChanged() {
  auto* box = ItemAs<QComboBox>(kCatalogListId);
  if (box == nullptr || box->currentIndex() < 0) return;
  if (const CatalogRecord* r = catalogs_->Record(static_cast<uint16_t>(box->currentData().toUInt()))) record = *r;
  pages_.info().ShowParameterNames();
}

void CElementDlg::OnOK() {
  tab = pages_.current_tab();
  window_rect = geometry();
  send = IsButtonChecked(kSendId);
  // Reading an element stores nothing of the element, but the pages still
  // check what they show: a description typed is written under the
  // element's own id. The dialog closes whatever the checks say.
  if (mode == kView) {
    pages_.Check(true);
    EndDialog(IDOK);
    return;
  }
  // An element always goes into a catalog: the one chosen in the list.
  if (mode == kAdd) OnCatalogChanged();
  if (mode == kAdd && (record.Id == 0 || catalogs_->Record(record.Id) == nullptr)) {
    ShowMessageBox("Scegliere il catalogo dell'elemento!", MB_OK | MB_ICONSTOP);
    FocusItem(kCatalogListId);
    return;
  }
  if (!pages_.Check(mode == kModify)) return;
  pages_.Store();
  pages_.place().UpdateData(true);
  allow_missing = pages_.place().allow_missing;
  // A new element claims its description once the caller has written it.
  if (mode == kAdd) element.HasDescription = 0;
  EndDialog(IDOK);
}

void CElementDlg::OnPaint(QPainter&) { SetHelpContext(607); }

}  // namespace tebin
