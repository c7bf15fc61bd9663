// The element browser: every element of one catalog in a list, the one
// selected shown in the element pages above it; elements are added,
// modified and deleted here, and "&Vai" asks to be taken to one on the map.
#pragma once

#include <array>
#include <cstdint>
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
class CRowListCtrl;

class CCatalogBrowserDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgCatalogBrowser;
  static constexpr int kListId = res::kCtlCatalogBrowserRows;
  static constexpr int kAddId = res::kCtlCatalogBrowserAdd;
  static constexpr int kModifyId = res::kCtlCatalogBrowserEdit;
  static constexpr int kDeleteId = res::kCtlCatalogBrowserDelete;
  static constexpr int kGoToId = res::kCtlGoTo;
  static constexpr int kMoreId = res::kCtlMoreInfo;

  CCatalogBrowserDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent = nullptr);

  CatalogRecord record;
  CatalogElement element;
  std::array<int, 3> widths{150, 150, 100};
  int tab = 0;
  int allow_missing = 1;
  uint8_t dde_request = 0;
  uint8_t goto_request = 0;

  // The three texts of an element of the open table.
  std::array<std::string, 3> FillRowTexts(uint32_t id);
  void UpdateButtons();
  void UpdateCaption();
  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnGoTo();
  void OnSelectionChanged();
  void OnNameTyped(const std::string& text);

  CRowListCtrl* list() const;
  ElementPageSet& pages() { return pages_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnPaint(QPainter& painter) override;

 private:
  // Inserts the row of element `id` (texts read back from the table).
  void InsertRow(uint32_t id);
  uint32_t SelectedId() const;

  CCatalogSet* catalogs_;
  CatalogUiHost* host_;
  ElementPageSet pages_;
};

}  // namespace tebin
