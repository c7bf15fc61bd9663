// Dialog 2063 "Legenda": for each road level its number, a sample line in
// the pen the map uses for the level at the current zoom, and its name.
// The pens are the document's own (CDocData::ShowLegend hands their
// addresses), so the samples follow the zoom class the pens were built for.
#pragma once

#include <array>
#include <cstdint>

#include <QImage>

#include "tebin/gdi/objects.h"
#include "tebin/ui/dialog.h"
#include "view/tools/legend.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CLegendDlg : public Dialog {
 public:
  static constexpr int kTemplateId = res::kDlgLegend;
  static constexpr int kHelpContext = 203;
  static constexpr std::array<int, kLegendRows> kPlaceholders = {
      res::kCtlLegendN0Label,  res::kCtlLegendN10Label,  res::kCtlLegendN20Label,  res::kCtlLegendN30Label,
      res::kCtlLegendN40Label, res::kCtlLegendN50Label,  res::kCtlLegendN60Label,  res::kCtlLegendN70Label,
      res::kCtlLegendN80Label, res::kCtlLegendN90Label,  res::kCtlLegendN100Label, res::kCtlLegendN110Label,
      res::kCtlLegendN120Label, res::kCtlLegendN130Label};

  // `pens` must outlive the dialog; a null pen draws no line.
  CLegendDlg(QWidget* parent, uint8_t rows, const std::array<const gdi::Pen*, kLegendRows>& pens);

  // The sample of a row as last painted.
  const QImage& sample(int row) const { return samples_[row]; }

 protected:
  bool OnInitDialog() override;
  void OnPaint(QPainter& painter) override;

 private:
  void PaintSamples();

  uint8_t rows_;
  std::array<const gdi::Pen*, kLegendRows> pens_;
  std::array<QImage, kLegendRows> samples_;
};

}  // namespace tebin
