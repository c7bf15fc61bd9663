// "Scegli un indirizzo": one of several road segments that match an
// address, each listed as "town, locality".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CAddressChoiceDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgAddressChoice;
  static constexpr int kListId = res::kCtlAddressChoiceTownLocalityList;
  static constexpr int kLabelId = res::kCtlLabel;
  static constexpr int kHeaderId = res::kCtlHeader;

  // Each candidate's text and segment id.
  using Candidates = std::vector<std::pair<std::string, uint32_t>>;

  explicit CAddressChoiceDlg(Candidates candidates, QWidget* parent = nullptr)
      : Dialog(kTemplateId, parent), candidates_(std::move(candidates)) {}

  // The chosen segment after OK.
  uint32_t segment = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnPaint(QPainter& painter) override;

 private:
  Candidates candidates_;
};

}  // namespace tebin
