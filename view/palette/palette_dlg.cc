#include "view/palette/palette_dlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <limits>

#include "foundation/util/file_texts.h"
#include "view/palette/framed_picture.h"
#include "rastermap/map/tebin_map.h"
#include "view/palette/color_edit_dlg.h"
#include "view/palette/vpa_file.h"
#include "tebin/core/hooks.h"
#include "tebin/core/paths.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

namespace {

constexpr QSize kGridSize(CPaletteDlg::kLeft + 16 * CPaletteDlg::kPitchX, CPaletteDlg::kTop + 16 * CPaletteDlg::kPitchY);

uint32_t ColourOf(const PaletteEntry& e) {
  return static_cast<uint32_t>(e.red) | static_cast<uint32_t>(e.green) << 8 | static_cast<uint32_t>(e.blue) << 16;
}

}  // namespace

CPaletteDlg::CPaletteDlg() : Dialog(res::kDlgPalette) {
  SetTutorialHints({3, 4});
  BindCommand(kSave, [this] { SaveToAreaFile(); });
  BindCommand(kOriginal, [this] { RestoreOriginal(); });
  BindCommand(kSaveAs, [this] {
    const std::string path = AskFile(false);
    if (!path.empty() && !SaveAs(path)) ShowMessageBox(CannotWriteFileText(path), MB_OK | MB_ICONSTOP);
  });
  BindCommand(kLoad, [this] {
    const std::string path = AskFile(true);
    if (!path.empty() && !Load(path)) ShowMessageBox(CannotReadFileText(path), MB_OK | MB_ICONSTOP);
  });
}

void CPaletteDlg::Recreate() {
  if (!built()) return;
  const bool was_shown = isVisible();
  const QPoint where = pos();
  hide();
  Create(parentWidget());
  move(where);
  setVisible(was_shown);
}

void CPaletteDlg::OnOK() { Confirm(); }
void CPaletteDlg::OnCancel() { Cancel(); }

void CPaletteDlg::Attach(CTebinMap* map, std::string image_folder, std::function<void()> redraw) {
  map_ = map;
  image_folder_ = std::move(image_folder);
  redraw_ = std::move(redraw);
  palette_ = map && !map->areas().empty() ? map->areas()[static_cast<size_t>(map->palette_area())].palette : Palette();
  palette_.resize(256);
  if (built()) PaintGrid();
}

bool CPaletteDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* grid = ItemAs<QLabel>(kGrid)) {
    FitPicture(grid, kGridSize);
    grid->installEventFilter(this);
  }
  PaintGrid();
  return true;
}

int CPaletteDlg::EntryAt(int x, int y) {
  const int column = (x - kLeft) / kPitchX;
  const int row = (y - kTop) / kPitchY;
  if (column < 0 || column > 15 || row < 0 || row > 15) return -1;
  return row * 16 + column;
}

void CPaletteDlg::EditEntry(int k, uint32_t colour) {
  if (k < 0 || k > 255) return;
  palette_.resize(256);
  palette_[static_cast<size_t>(k)] = PaletteEntry{static_cast<uint8_t>(colour & 0xFF),
                                                  static_cast<uint8_t>((colour >> 8) & 0xFF),
                                                  static_cast<uint8_t>((colour >> 16) & 0xFF), 0};
  ++changes_;
  ApplyToMap(true);
  PaintGrid();
}

void CPaletteDlg::MarkColor(uint32_t colour) {
  int best = -1;
  int best_distance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < palette_.size(); ++i) {
    const int dr = palette_[i].red - static_cast<int>(colour & 0xFF);
    const int dg = palette_[i].green - static_cast<int>((colour >> 8) & 0xFF);
    const int db = palette_[i].blue - static_cast<int>((colour >> 16) & 0xFF);
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<int>(i);
    }
  }
  if (best == selected_) return;
  selected_ = best;
  PaintGrid();
}

void CPaletteDlg::ApplyToMap(bool redraw_images) {
  if (!map_) return;
  map_->SetAreaPalette(-1, palette_);
  if (redraw_images) map_->ApplyPaletteChange();
  if (redraw_) redraw_();
}

void CPaletteDlg::Confirm() {
  // Without a map set the window stays open.
  if (!map_) return;
  if (changes_ > 0) ApplyToMap(true);
  changes_ = 0;
  hide();
}

void CPaletteDlg::Cancel() {
  // The entries already changed stay changed.
  changes_ = 0;
  hide();
}

void CPaletteDlg::SaveToAreaFile() {
  if (!map_) return;
  if (ShowMessageBox("I colori della cartina verranno cambiati in maniera definitiva.Continuare ?",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  map_->SetAreaPalette(-1, palette_);
  if (map_->SaveAreaInAscii(-1) != kMapOk) ShowMessageBox(map_->error_text(), MB_OK | MB_ICONEXCLAMATION);
}

void CPaletteDlg::RestoreOriginal() {
  if (!map_) return;
  map_->RestoreAreaPalette(map_->palette_area());
  map_->ApplyPaletteChange();
  palette_ = map_->areas()[static_cast<size_t>(map_->palette_area())].palette;
  palette_.resize(256);
  if (redraw_) redraw_();
  PaintGrid();
}

bool CPaletteDlg::SaveAs(const std::string& path) { return WritePaletteFile(palette_, path) == 1; }

bool CPaletteDlg::Load(const std::string& path) {
  Palette loaded;
  if (ReadPaletteFile(&loaded, path) != 1) return false;
  palette_ = std::move(loaded);
  // "&Conferma" applies all of it to the images.
  changes_ = 256;
  ApplyToMap(false);
  PaintGrid();
  return true;
}

std::string CPaletteDlg::AskFile(bool open) {
  FileDialogRequest request;
  request.open = open;
  request.default_ext = "vpa";
  request.filter = "Formati (vpa)|*.vpa||";
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (map_ && !image_folder_.empty()) request.path = JoinPath(image_folder_, "*.vpa");
  request.parent = this;
  if (RunFileDialog(request) != IDOK) return {};
  return request.path;
}

bool CPaletteDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Item(kGrid) && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && !(mouse->modifiers() & Qt::ControlModifier)) {
      const QPoint p = PicturePoint(static_cast<QLabel*>(Item(kGrid)), mouse->position().toPoint());
      const int k = EntryAt(p.x(), p.y());
      if (k >= 0) {
        CColorEditDlg editor(ColourOf(palette_[static_cast<size_t>(k)]), this);
        if (editor.DoModal() == IDOK) EditEntry(k, editor.colour());
      }
    }
    return true;
  }
  return Dialog::eventFilter(watched, event);
}

void CPaletteDlg::PaintGrid() {
  grid_ = QImage(kGridSize, QImage::Format_RGB32);
  grid_.fill(palette().color(QPalette::Window));
  QPainter p(&grid_);
  for (int k = 0; k < 256 && static_cast<size_t>(k) < palette_.size(); ++k) {
    const int left = kLeft + kPitchX * (k % 16);
    const int top = kTop + kPitchY * (k / 16);
    const PaletteEntry& e = palette_[static_cast<size_t>(k)];
    p.fillRect(left, top, kCellWidth, kCellHeight, QColor(e.red, e.green, e.blue));
    if (k == selected_) {
      p.setPen(QPen(Qt::red, 2));
      p.drawRect(left + 1, top + 1, 13, 12);
    }
  }
  p.end();
  if (auto* label = ItemAs<QLabel>(kGrid)) label->setPixmap(QPixmap::fromImage(grid_));
}

}  // namespace tebin
