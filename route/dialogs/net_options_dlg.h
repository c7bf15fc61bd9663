// The network options (template 2067): the timing parameters of the open
// network (mean speeds, town and slope coefficients, turn times by sign and
// direction, time bands and their coefficients by weekday), shown read-only
// and laid out by the network's scale level (0 detailed, 1 or 2 wide-area).
// Validation and storing stay for the hidden Conferma, Salva and Ricalcola
// buttons; the caller supplies what Salva, Ricalcola and Legenda do.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "netdb/db/net_params.h"
#include "tebin/ui/dialog.h"

namespace tebin {

class CNetOptionsDlg : public Dialog {
 public:
  // `timing` is the network's and must outlive the dialog.
  CNetOptionsDlg(NetTiming* timing, uint8_t scale_level, QWidget* parent = nullptr);

  // Buttons whose work belongs to the document; unset ones do nothing.
  std::function<void()> on_save;         // after storing: write the parameter file
  std::function<void()> on_recalculate;  // after storing: recompute segment and turn times
  std::function<void()> on_legend;

  // Reads the controls and checks the band starts; false (message shown)
  // when a value is refused.
  bool Validate();
  // The dialog's copy back into the network (angle bounds unchanged).
  void Store();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override;

 private:
  bool wide_area() const { return scale_level_ != 0; }
  void RefreshBandHeader(int band);
  void SetHeaders();
  void HideForScaleLevel();
  void MakeReadOnly();

  NetTiming* timing_;
  uint8_t scale_level_;
  std::array<uint8_t, kTimeBands> hours_{};
  std::array<uint8_t, kTimeBands> minutes_{};
  float town_mul_ = 0;
  std::array<float, kSlopeLevels> slope_mul_{};
  std::array<std::array<uint8_t, kTurnSectors>, kNodeSigns> turn_{};  // [sign][direction]
  std::array<uint32_t, kRoadLevels> speeds_{};
  std::array<std::array<float, kTimeBands>, kWeekdays> mul_{};
};

}  // namespace tebin
