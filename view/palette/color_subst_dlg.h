// CColorSubstDlg (dialog 191 "Sostituisci i colori"): the user picks pairs
// of colours in the embedded pen chooser (dialog 188), an original and its
// substitute; each pair shows as two overlapping swatches in frame 1485. On
// OK the caller installs table() in the raster map. Colours not paired keep
// their own index.
#pragma once

#include <QImage>
#include <array>
#include <memory>

#include "rastermap/image/palette.h"
#include "view/palette/color_substitution.h"
#include "view/palette/pen_dlg.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CColorSubstDlg : public Dialog {
 public:
  enum : int { kSwatches = res::kCtlSwatches };

  CColorSubstDlg(const Palette& palette, QWidget* parent = nullptr);
  ~CColorSubstDlg() override;

  const std::array<uint8_t, 256>& table() const { return pairs_.table(); }
  const ColorSubstitution& pairs() const { return pairs_; }
  CPenDlg* picker() const { return picker_.get(); }
  // A pick reported by the picker.
  void OnPick(int index);
  // Called when the picker changed a palette entry's colour (the caller's
  // palette, the map's, changes with it).
  void SetOnPaletteEdit(CPenDlg::PaletteEdit on_edit) { on_edit_ = std::move(on_edit); }
  const QImage& swatches() const { return swatches_; }

 protected:
  bool OnInitDialog() override;

 private:
  Palette palette_;
  ColorSubstitution pairs_;
  std::unique_ptr<CPenDlg> picker_;
  CPenDlg::PaletteEdit on_edit_;
  QImage swatches_;
};

}  // namespace tebin
