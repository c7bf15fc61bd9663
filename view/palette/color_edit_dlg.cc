#include "view/palette/color_edit_dlg.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>

#include "view/palette/framed_picture.h"
#include "view/palette/scroll_step.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

namespace {

constexpr QSize kSampleSize(60, 40);

}  // namespace

CColorEditDlg::CColorEditDlg(uint32_t colour, QWidget* parent) : Dialog(res::kDlgColorEdit, parent), colour_(colour) {
  BindCommand(kWhite, [this] { SetComponents(255, 255, 255); });
  BindCommand(kBlack, [this] { SetComponents(0, 0, 0); });
}

bool CColorEditDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  for (int id : {kRed, kGreen, kBlue}) {
    if (auto* bar = ItemAs<QScrollBar>(id)) {
      bar->setRange(0, 255);
      bar->setSingleStep(1);
      bar->setPageStep(5);
    }
  }
  if (auto* sample = ItemAs<QLabel>(kSample)) FitPicture(sample, kSampleSize);
  // Each value shows whole up to 255, whatever it shows at first.
  for (int id : {kRedText, kGreenText, kBlueText}) {
    if (auto* value = ItemAs<QLabel>(id)) {
      value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("255")) + 2 * value->margin() +
                             value->frameWidth() * 2 + 4);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  SetComponents(colour_ & 0xFF, (colour_ >> 8) & 0xFF, (colour_ >> 16) & 0xFF);
  return true;
}

void CColorEditDlg::SetComponents(int red, int green, int blue) {
  const int values[] = {red, green, blue};
  const int ids[] = {kRed, kGreen, kBlue};
  for (int i = 0; i < 3; ++i)
    if (auto* bar = ItemAs<QScrollBar>(ids[i])) bar->setValue(std::clamp(values[i], 0, 255));
  ShowSample();
}

int CColorEditDlg::Position(int id) const {
  auto* bar = ItemAs<QScrollBar>(id);
  return bar ? bar->value() : 0;
}

void CColorEditDlg::OnHScroll(int code, int position, QWidget* widget) {
  auto* bar = qobject_cast<QScrollBar*>(widget);
  if (!bar) return;
  const int value = ScrollStep(code, bar->value(), position);
  bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
  ShowSample();
}

void CColorEditDlg::ShowSample() {
  const int r = Position(kRed), g = Position(kGreen), b = Position(kBlue);
  SetItemText(kRedText, std::to_string(r));
  SetItemText(kGreenText, std::to_string(g));
  SetItemText(kBlueText, std::to_string(b));
  if (auto* sample = ItemAs<QLabel>(kSample)) {
    QPixmap pixmap(kSampleSize);
    pixmap.fill(QColor(r, g, b));
    sample->setPixmap(pixmap);
  }
}

void CColorEditDlg::OnOK() {
  colour_ = static_cast<uint32_t>(Position(kRed)) | static_cast<uint32_t>(Position(kGreen)) << 8 |
            static_cast<uint32_t>(Position(kBlue)) << 16;
  Dialog::OnOK();
}

}  // namespace tebin
