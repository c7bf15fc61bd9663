// "Ricalcola centri e rettangoli": which levels (streets, boroughs, towns,
// shires, counties, states, nations) get new rectangles and which new
// centres; everything ticked when it opens. Streets have no centre: their
// box stays ticked and disabled.
#pragma once

#include <array>
#include <cstdint>

#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CRecomputeDlg : public Dialog {
 public:
  static constexpr int kLevels = 7;
  explicit CRecomputeDlg(QWidget* parent = nullptr) : Dialog(res::kDlgRecompute, parent) {}

  // The ticks after OK, one per level (0 streets .. 6 nations).
  std::array<int, kLevels> rects{1, 1, 1, 1, 1, 1, 1};
  std::array<int, kLevels> centres{1, 1, 1, 1, 1, 1, 1};

  // Bit (1 << level) per ticked box; streets never get a centre.
  uint8_t rect_levels() const;
  uint8_t centre_levels() const;

 protected:
  void DoDataExchange(DataExchange& dx) override;
};

}  // namespace tebin
