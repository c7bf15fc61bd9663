// CColorEditDlg (dialog 147 "Modifica la tinta"): one colour as three bars
// of 0..255 (red 1413, green 1414, blue 1415) with their numbers and a
// sample (1419); "&Bianco" and "&Nero" jump to white and black.
#pragma once

#include <cstdint>

#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CColorEditDlg : public Dialog {
 public:
  enum : int {
    kRed = res::kCtlRed,
    kGreen = res::kCtlGreen,
    kBlue = res::kCtlBlue,
    kBlueText = res::kCtlColorEditBlueText,
    kGreenText = res::kCtlColorEditGreenText,
    kRedText = res::kCtlColorEditRedText,
    kSample = res::kCtlColorEditSample,
    kWhite = res::kCtlWhite,
    kBlack = res::kCtlBlack,
  };

  explicit CColorEditDlg(uint32_t colour, QWidget* parent = nullptr);

  // The colour (COLORREF, 0x00BBGGRR); after "&Conferma" the edited one.
  uint32_t colour() const { return colour_; }
  // Moves the three bars (as the buttons do).
  void SetComponents(int red, int green, int blue);

 protected:
  bool OnInitDialog() override;
  void OnHScroll(int code, int position, QWidget* bar) override;
  void OnOK() override;

 private:
  int Position(int id) const;
  void ShowSample();

  uint32_t colour_;
};

}  // namespace tebin
