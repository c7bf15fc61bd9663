#include "view/palette/pen_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "view/palette/color_edit_dlg.h"
#include "view/palette/framed_picture.h"
#include "view/palette/scroll_step.h"

#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/qt_text.h"
#include "tebin/gdi/objects.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

namespace {

constexpr const char* kStyleNames[] = {"Normale", "Tratteggiato", "Punteggiato", "Trat. Punt.", "Trat. Punt. Punt."};
// Inside-frame solid, dash, dot, dash-dot, dash-dot-dot.
constexpr int kStyles[] = {6, 1, 2, 3, 4};
constexpr QSize kGridSize(18 * 12, 18 * 12);
constexpr QSize kSampleSize(120, 60);

QColor ColourOf(const PaletteEntry& e) { return QColor(e.red, e.green, e.blue); }

}  // namespace

CPenDlg::CPenDlg(QWidget* parent) : Dialog(res::kDlgPen, parent) {
  BindNotify(kStyle, CBN_SELCHANGE, [this] {
    if (auto* box = ItemAs<QComboBox>(kStyle)) ChooseStyle(box->currentIndex());
  });
}

void CPenDlg::SetPalette(const Palette& palette) {
  palette_ = palette;
  palette_.resize(256);
  if (built()) {
    PaintGrid();
    PaintSample();
  }
}

uint32_t CPenDlg::selected_colour() const {
  const PaletteEntry e = static_cast<size_t>(index_) < palette_.size() ? palette_[static_cast<size_t>(index_)]
                                                                       : PaletteEntry{};
  return gdi::RGB(e.red, e.green, e.blue);
}

bool CPenDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  active_ = true;
  if (auto* box = ItemAs<QComboBox>(kStyle)) {
    box->clear();
    for (const char* name : kStyleNames) box->addItem(ToQString(DialogText(name)));
    box->setCurrentIndex(0);
  }
  if (auto* bar = ItemAs<QScrollBar>(kThickness)) {
    bar->setRange(1, kMaxThickness);
    bar->setValue(1);
  }
  if (auto* grid = ItemAs<QLabel>(kGrid)) {
    FitPicture(grid, kGridSize);
    grid->installEventFilter(this);
  }
  if (auto* sample = ItemAs<QLabel>(kSample)) FitPicture(sample, kSampleSize);
  thickness_ = 1;
  style_ = 0;
  index_ = 0;
  PaintGrid();
  PaintSample();
  return true;
}

bool CPenDlg::PickAt(int x, int y, int width, int height) {
  const int cw = width / kCells;
  const int ch = height / kCells;
  if (cw <= 0 || ch <= 0 || x < 0 || y < 0) return false;
  const int column = x / cw;
  const int row = y / ch;
  if (column < 1 || column > 16 || row < 1 || row > 16) return false;
  Select((row - 1) * 16 + (column - 1));
  if (on_pick_) on_pick_(index_);
  return true;
}

void CPenDlg::Select(int index) {
  index_ = std::clamp(index, 0, 255);
  PaintSample();
}

void CPenDlg::ChooseStyle(int item) {
  if (item < 0 || item >= static_cast<int>(std::size(kStyles))) return;
  style_ = kStyles[item];
  // Only the solid style keeps its thickness: the broken ones are 1 wide.
  if (item != 0) {
    thickness_ = 1;
    if (auto* bar = ItemAs<QScrollBar>(kThickness)) bar->setValue(1);
  }
  PaintSample();
}

void CPenDlg::OnHScroll(int code, int position, QWidget* widget) {
  auto* bar = qobject_cast<QScrollBar*>(widget);
  if (!bar) return;
  const int value = ScrollStep(code, thickness_, position);
  SetThickness(value);
}

void CPenDlg::SetThickness(int thickness) {
  thickness_ = std::clamp(thickness, 1, kMaxThickness);
  if (auto* bar = ItemAs<QScrollBar>(kThickness)) bar->setValue(thickness_);
  PaintSample();
}

void CPenDlg::OnLButtonDblClk(uint32_t, QPoint) { EditSelectedColour(); }

bool CPenDlg::EditSelectedColour() {
  if (static_cast<size_t>(index_) >= palette_.size()) return false;
  CColorEditDlg tint(selected_colour(), this);
  if (tint.DoModal() != IDOK) return false;
  const uint32_t c = tint.colour();
  PaletteEntry& e = palette_[static_cast<size_t>(index_)];
  e.red = static_cast<uint8_t>(c & 0xFF);
  e.green = static_cast<uint8_t>((c >> 8) & 0xFF);
  e.blue = static_cast<uint8_t>((c >> 16) & 0xFF);
  PaintGrid();
  PaintSample();
  if (on_edit_) on_edit_(index_, e);
  return true;
}

void CPenDlg::OnOK() {
  active_ = false;
  Dialog::OnOK();
}

void CPenDlg::OnCancel() {
  active_ = false;
  Dialog::OnCancel();
}

bool CPenDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Item(kGrid) && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const QPoint p = PicturePoint(static_cast<QLabel*>(Item(kGrid)), mouse->position().toPoint());
      PickAt(p.x(), p.y(), grid_.width(), grid_.height());
    }
    return true;
  }
  return Dialog::eventFilter(watched, event);
}

void CPenDlg::PaintGrid() {
  grid_ = QImage(kGridSize, QImage::Format_RGB32);
  grid_.fill(palette().color(QPalette::Window));
  const int cw = grid_.width() / kCells;
  const int ch = grid_.height() / kCells;
  QPainter p(&grid_);
  for (int k = 0; k < 256 && static_cast<size_t>(k) < palette_.size(); ++k) {
    const int column = k % 16 + 1;
    const int row = k / 16 + 1;
    p.fillRect(column * cw, row * ch, cw, ch, ColourOf(palette_[static_cast<size_t>(k)]));
  }
  p.end();
  if (auto* label = ItemAs<QLabel>(kGrid)) label->setPixmap(QPixmap::fromImage(grid_));
}

namespace {
// Shared by every picker, as the sample's previous thickness.
int g_previous_sample_thickness = -1;
}  // namespace

int CPenDlg::previous_sample_thickness() { return g_previous_sample_thickness; }

void CPenDlg::PaintSample() {
  if (sample_.isNull()) {
    sample_ = QImage(kSampleSize, QImage::Format_RGB32);
    sample_.fill(palette().color(QPalette::Window));
  }
  const int w = sample_.width();
  const int h = sample_.height();
  const QColor background = QColor::fromRgb(sample_.pixel(w / 8, h / 2));
  const QRect bar(w / 4, h / 2, w - 2 * (w / 4), 0);
  QPainter p(&sample_);
  // The old bar is painted over in the background first. It is this
  // sample's own: the thickness every picker shares is the last bar of any
  // of them, and would leave part of a thicker bar of this one standing.
  if (drawn_thickness_ > 0) p.fillRect(bar.adjusted(0, 0, 0, drawn_thickness_), background);
  const PaletteEntry e = static_cast<size_t>(index_) < palette_.size() ? palette_[static_cast<size_t>(index_)]
                                                                       : PaletteEntry{};
  p.fillRect(bar.adjusted(0, 0, 0, thickness_), ColourOf(e));
  p.end();
  drawn_thickness_ = thickness_;
  g_previous_sample_thickness = thickness_;
  if (auto* label = ItemAs<QLabel>(kSample)) label->setPixmap(QPixmap::fromImage(sample_));
}

}  // namespace tebin
