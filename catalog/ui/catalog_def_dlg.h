// The definition of one catalog: name, parent, parameter names, icon and
// how its elements are labelled on the map. The chooser fills the members,
// runs the dialog and takes them back on OK only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tebin/ui/dialog.h"

namespace tebin {

class CCatalogSet;
class CatalogUiHost;

class CCatalogDefDlg : public Dialog {
 public:
  static constexpr int kTemplateId = 2020;
  static constexpr int kNameId = 3060;
  static constexpr int kParamNameId = 3061;  // 3061..3064
  static constexpr int kLabelHeightId = 3065;
  static constexpr int kLabelWidthId = 3066;
  static constexpr int kBrowseId = 3067;
  static constexpr int kShowIconId = 3069;
  static constexpr int kShowTextId = 3078;
  static constexpr int kParentListId = 3264;
  static constexpr int kIconFrameId = 3495;
  static constexpr int kFieldListId = 3762;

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
