// "Barra dei cataloghi": the catalogs the map shows, chosen in a list with
// their icons. OK (1) gives one condition per chosen catalog; "C&hiudi"
// (kCloseResult) hides every catalog; Cancel changes nothing.
#pragma once

#include <QPixmap>
#include <QRect>

#include "foundation/conditions/condition_list.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CCatalogSet;
class CatalogUiHost;

class CCatalogBarDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgCatalogBar;
  static constexpr int kListId = res::kCtlCatalogBarList;
  static constexpr int kCloseId = res::kCtlCatalogBarClose;
  static constexpr int kCloseResult = 10;
  static constexpr int kTutorialHint = 15;

  CCatalogBarDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent = nullptr);

  CElementConditionList conditions;
  QRect window_rect;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnPaint(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateOk();
  // The list fills the window below the buttons.
  void PlaceList();

  CCatalogSet* catalogs_;
  CatalogUiHost* host_;
};

// The catalog's icon as a small picture (empty when it has none or it
// cannot be read).
QPixmap CatalogIconPixmap(CCatalogSet* catalogs, CatalogUiHost* host, uint16_t catalog, int width, int height);

}  // namespace tebin
