// The catalog chooser: opens (through the element browser), modifies and
// deletes catalogs, and makes new ones through its definition dialog.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "catalog/engine/catalog_record.h"
#include "catalog/engine/catalog_table.h"
#include "tebin/ui/dialog.h"
#include "catalog/ui/catalog_def_dlg.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CCatalogSet;
class CatalogUiHost;

enum ChooserMode : int { kChooserOpen = 0, kChooserModify = 1, kChooserDelete = 2 };

// One run of the element browser on a catalog: what goes in and what comes
// back. The browser itself is supplied by the opener.
struct CatalogBrowserRun {
  CatalogRecord record;
  std::array<int, 3> widths{150, 150, 100};
  int result = IDCANCEL;
  uint8_t dde_request = 0;
  uint8_t goto_request = 0;
  CatalogElement element;
};
using CatalogBrowserRunner = std::function<void(CatalogBrowserRun&)>;

class CCatalogChooserDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgCatalogChooser;
  static constexpr int kCatalogListId = res::kCtlCatalogChooserCatalogBox;
  static constexpr int kIconFrameId = res::kCtlCatalogChooserLabel;

  CCatalogChooserDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent = nullptr);

  // Without a runner, opening a catalog does nothing.
  void SetBrowserRunner(CatalogBrowserRunner runner) { browser_ = std::move(runner); }

  int mode = kChooserOpen;
  std::array<int, 3> column_widths{150, 150, 100};
  uint16_t chosen_id = 0;
  uint16_t element_catalog_id = 0;
  CatalogElement element;
  uint8_t dde_request = 0;
  uint8_t goto_request = 0;

  CCatalogDefDlg& def_dlg() { return def_dlg_; }

  // The new-catalog command: the chooser is not shown. Returns the new id or 0.
  uint16_t CreateNewCatalog();
  uint16_t DefineNewCatalog();

  void OpenSelected();
  void ModifySelected();
  void DeleteSelected();
  void FillCatalogs();
  bool DrawSelectedIcon(QPainter* painter = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnPaint(QPainter& painter) override;

 private:
  // Id of the selected entry, 0 when none.
  uint16_t SelectedId() const;
  // Moves the definition dialog's values into `record` (icon index given).
  void StoreDefinition(CatalogRecord* record, uint32_t icon) const;
  void RunBrowser(uint16_t id, bool take_requests);

  CCatalogSet* catalogs_;
  CatalogUiHost* host_;
  CatalogBrowserRunner browser_;
  CCatalogDefDlg def_dlg_;
  uint16_t reported_id_ = 0;
};

}  // namespace tebin
