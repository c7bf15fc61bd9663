#include "view/palette/color_subst_dlg.h"

#include <QLabel>
#include <QPainter>
#include "view/palette/framed_picture.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

namespace {

constexpr QSize kSwatchArea(360, 190);
constexpr int kSwatch = 20;

}  // namespace

CColorSubstDlg::CColorSubstDlg(const Palette& palette, QWidget* parent) : Dialog(res::kDlgColorSubst, parent), palette_(palette) {
  palette_.resize(256);
}

CColorSubstDlg::~CColorSubstDlg() = default;

bool CColorSubstDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  swatches_ = QImage(kSwatchArea, QImage::Format_RGB32);
  swatches_.fill(palette().color(QPalette::Window));
  if (auto* label = ItemAs<QLabel>(kSwatches)) {
    FitPicture(label, kSwatchArea);
    label->setPixmap(QPixmap::fromImage(swatches_));
  }
  if (!picker_) {
    picker_ = std::make_unique<CPenDlg>(this);
    picker_->SetPalette(palette_);
    picker_->SetOnPick([this](int index) { OnPick(index); });
    picker_->SetOnPaletteEdit([this](int index, const PaletteEntry& colour) {
      palette_[static_cast<size_t>(index & 0xFF)] = colour;
      if (on_edit_) on_edit_(index, colour);
    });
    picker_->Create(this);
  }
  return true;
}

void CColorSubstDlg::OnPick(int index) {
  const int n = pairs_.pair_count();
  int x = 0, y = 0;
  ColorSubstitution::SwatchPosition(n, kSwatchArea.height(), &x, &y);
  const bool source = pairs_.pending_source() < 0;
  pairs_.Pick(index);
  const PaletteEntry e = palette_[static_cast<size_t>(index & 0xFF)];
  if (!swatches_.isNull()) {
    QPainter p(&swatches_);
    // The substitute overlaps the right half of its original.
    p.fillRect(source ? x : x + kSwatch / 2, y, kSwatch, kSwatch, QColor(e.red, e.green, e.blue));
    p.end();
    if (auto* label = ItemAs<QLabel>(kSwatches)) label->setPixmap(QPixmap::fromImage(swatches_));
  }
}

}  // namespace tebin
