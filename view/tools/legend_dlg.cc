#include "view/tools/legend_dlg.h"

#include <algorithm>

#include "view/styles/sample_label.h"
#include "tebin/ui/help.h"

namespace tebin {

CLegendDlg::CLegendDlg(QWidget* parent, uint8_t rows, const std::array<const gdi::Pen*, kLegendRows>& pens)
    : Dialog(kTemplateId, parent), rows_(std::min<uint8_t>(rows, kLegendRows)), pens_(pens) {}

bool CLegendDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  PaintSamples();
  return true;
}

void CLegendDlg::OnPaint(QPainter&) {
  SetHelpContext(kHelpContext);
  PaintSamples();
}

void CLegendDlg::PaintSamples() {
  for (int r = 0; r < rows_; ++r) {
    const gdi::Pen* pen = pens_[r];
    samples_[r] = PaintSampleLabel(Item(kPlaceholders[r]), [pen](gdi::DeviceContext& dc, const gdi::Rect& rect) {
      if (pen != nullptr) DrawLegendSample(dc, rect, *pen);
    });
  }
}

}  // namespace tebin
