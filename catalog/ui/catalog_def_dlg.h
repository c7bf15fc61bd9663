// The definition of one catalog: name, parent, parameter names, icon and
// how its elements are labelled on the map. The chooser fills the members,
// runs the dialog and takes them back on OK only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CCatalogSet;
class CatalogUiHost;

class CCatalogDefDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgCatalogDef;
  static constexpr int kNameId = res::kCtlCatalogDefName;
  static constexpr int kParamNameId = res::kCtlCatalogDefN1Edit;  // 3061..3064
  static constexpr int kLabelHeightId = res::kCtlCatalogDefHeightEdit;
  static constexpr int kLabelWidthId = res::kCtlCatalogDefWidthEdit;
  static constexpr int kBrowseId = res::kCtlCatalogDefBrowse;
  static constexpr int kShowIconId = res::kCtlShowIcon;
  static constexpr int kShowTextId = res::kCtlShowText;
  static constexpr int kParentListId = res::kCtlParentList;
  static constexpr int kIconFrameId = res::kCtlCatalogDefIconFrame;
  static constexpr int kFieldListId = res::kCtlCatalogDefFieldList;

  CCatalogDefDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent = nullptr);

  std::string name;
  std::array<std::string, 4> param_names;
  int label_height = 0;
  int label_width = 0;
  int show_icon = 1;
  int show_text = 0;
  uint16_t parent_id = 0;
  // The catalog being modified (0 for a new one): it and the catalogs below
  // it are not offered as its parent.
  uint16_t editing_id = 0;
  uint16_t label_field = 0;
  std::string icon_file = "HOTEL.BMP";
  std::string caption;
  int check_duplicates = 0;
  int icon_valid = 0;

  // Draws (or, before the window is shown, checks) the icon; sets icon_valid.
  bool DrawIconPreview(bool show_message, QPainter* painter = nullptr);
  void UpdateTextControls();
  void OnBrowseIcon();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override;
  void OnPaint(QPainter& painter) override;

 private:
  CCatalogSet* catalogs_;
  CatalogUiHost* host_;
};

// The 24 element fields a label may show, as (text, code).
struct LabelFieldChoice {
  const char* text;
  uint16_t code;
};
extern const std::array<LabelFieldChoice, 24> kLabelFieldChoices;

}  // namespace tebin
