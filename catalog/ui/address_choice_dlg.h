// "Scegli un indirizzo": one of several road segments that match an
// address, each listed as "town, locality".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tebin/ui/dialog.h"

namespace tebin {

class CAddressChoiceDlg : public Dialog {
 public:
  static constexpr int kTemplateId = 2037;
  static constexpr int kListId = 3306;
  static constexpr int kLabelId = 3575;
  static constexpr int kHeaderId = 3537;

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
