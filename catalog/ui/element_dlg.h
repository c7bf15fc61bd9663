// The element dialog: one element in the element pages, its catalog chosen
// above them. The map's element tools open it to add an element at a
// clicked point, to modify a picked one and to read one. The dialog stores
// nothing in the catalog: the caller adds or rewrites the element it leaves.
#pragma once

#include <functional>
#include <string>

#include "catalog/engine/catalog_record.h"
#include "catalog/engine/catalog_table.h"
#include "tebin/ui/dialog.h"
#include "catalog/ui/element_page_set.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CCatalogSet;
class CatalogUiHost;

class CElementDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgElement;
  static constexpr int kCatalogListId = res::kCtlCatalogList;
  static constexpr int kSendId = res::kCtlSend;
  static constexpr int kMoreId = res::kCtlMoreInfo;
  enum Mode : int { kView = 0, kAdd = 1, kModify = 2 };

  // Fills the address fields of an element placed at its position (add
  // mode); false when no address is near.
  using AddressFiller = std::function<bool(CatalogElement* element)>;

  CElementDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent = nullptr);

  void SetAddressFiller(AddressFiller filler) { address_ = std::move(filler); }

  int mode = kView;
  CatalogRecord record;  // the catalog shown (add: preselected, 0 none)
  CatalogElement element;
  QRect window_rect;
  int tab = 0;
  int allow_missing = 1;
  int send = 0;  // send the element to the client program

  // In add mode the description is not written by the dialog: the caller
  // writes it once the element has its id.
  const std::string& description() const { return pages_.notes().text(); }
  ElementPageSet& pages() { return pages_; }

  void OnCatalogChanged();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnPaint(QPainter& painter) override;

 private:
  CCatalogSet* catalogs_;
  CatalogUiHost* host_;
  AddressFiller address_;
  ElementPageSet pages_;
};

}  // namespace tebin
