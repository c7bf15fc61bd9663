#include "catalog/ui/element_page_set.h"

#include "catalog/engine/catalog_set.h"
#include "tebin/ui/dialog.h"
#include "catalog/ui/catalog_ui_host.h"
#include "foundation/ui/shared_controls.h"
#include "tebin/ui/dialog_texts.h"

namespace tebin {

ElementPageSet::ElementPageSet(CCatalogSet* catalogs, CatalogUiHost* host, CatalogRecord* record,
                               CatalogElement* element)
    : place_(element),
      info_(record, element),
      icons_(catalogs, host, element),
      notes_(catalogs, host, record, element),
      picture_(catalogs, host, element) {}

void ElementPageSet::Create(Dialog* container, int tab) {
  tabs_ = dynamic_cast<CPageTabCtrl*>(container->Item(kTabControlId));
  Dialog* pages[] = {&place_, &info_, &icons_, &notes_, &picture_};
  static const char* kCaptions[] = {"Informazioni", "Avanzate", "Icone", "Descrizione", "Immagine"};
  for (Dialog* page : pages) page->CreateChild(container);
  if (tabs_ == nullptr) return;
  for (int i = 0; i < 5; ++i) tabs_->AddPage(i, DialogText(kCaptions[i]), pages[i]);
  tabs_->CentrePages();
  tabs_->SetCurPage(tab >= 0 && tab < 5 ? tab : 0);
  tabs_->ShowCurrentPage();
}

void ElementPageSet::Load() {
  place_.LoadElement();
  info_.LoadElement();
  icons_.LoadElement();
  notes_.LoadElement();
  picture_.LoadElement();
}

bool ElementPageSet::Check(bool write_description) {
  if (!place_.SaveData() || !info_.SaveData() || !icons_.SaveData()) return false;
  if (!(write_description ? notes_.SaveData() : notes_.UpdateData(true))) return false;
  return picture_.SaveData();
}

void ElementPageSet::Store() {
  place_.StoreElement();
  info_.StoreElement();
  icons_.StoreElement();
  notes_.StoreElement();
  picture_.StoreElement();
}

int ElementPageSet::current_tab() const { return tabs_ != nullptr ? tabs_->current() : 0; }

bool WriteNewElementDescription(CCatalogSet* catalogs, CatalogUiHost* host, uint16_t catalog,
                                CatalogElement* element, const std::string& text) {
  element->HasDescription = 0;
  if (text.empty()) return true;
  int rc = catalogs->WriteDescription(catalog, element->Id, text);
  if (rc == 0) {
    element->HasDescription = 1;
    rc = catalogs->ModifyElement(catalog, *element);
    if (rc != 0) element->HasDescription = 0;
  }
  if (rc != 0 && host != nullptr) host->ShowDbError(rc);
  return rc == 0;
}

}  // namespace tebin
