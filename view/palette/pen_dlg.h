// CPenDlg (dialog 188 "Penna corrente"): a 16 x 16 grid of the palette's
// colours in frame 1479 (an outer ring of cells around it picks nothing),
// the line style (1477), the thickness (1478, 1..50) and a sample bar in the
// pen's colour and thickness (1476). Each pick is reported to the owner;
// the colour substitution dialog embeds it as its colour picker.
#pragma once

#include <QImage>
#include <functional>

#include "rastermap/image/palette.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CPenDlg : public Dialog {
 public:
  enum : int { kSample = res::kCtlPenSample, kStyle = res::kCtlStyle, kThickness = res::kCtlThickness, kGrid = res::kCtlPenGrid };
  static constexpr int kCells = 18;  // 16 colours and the ring around them
  static constexpr int kMaxThickness = 50;

  explicit CPenDlg(QWidget* parent = nullptr);

  void SetPalette(const Palette& palette);
  // Called after each pick (the owner reads the index and colour).
  void SetOnPick(std::function<void(int index)> on_pick) { on_pick_ = std::move(on_pick); }
  // Called when a double click changed the colour of a palette entry (the
  // owner changes its palette the same way).
  using PaletteEdit = std::function<void(int index, const PaletteEntry& colour)>;
  void SetOnPaletteEdit(PaletteEdit on_edit) { on_edit_ = std::move(on_edit); }
  // The double click: the tint editor on the selected colour; true when a
  // new colour was confirmed.
  bool EditSelectedColour();
  const Palette& colours() const { return palette_; }

  int selected_index() const { return index_; }
  uint32_t selected_colour() const;  // COLORREF
  int thickness() const { return thickness_; }
  int style() const { return style_; }
  bool active() const { return active_; }

  // A release at a point of the grid frame's client area; false when it
  // picks nothing (the outer ring, outside the cells).
  bool PickAt(int x, int y, int width, int height);
  // The thickness as the bar sets it (held within 1..50).
  void SetThickness(int thickness);
  // Selects the style item 0..4 as the style box does.
  void ChooseStyle(int item);
  const QImage& grid_image() const { return grid_; }
  const QImage& sample_image() const { return sample_; }
  // The thickness of the bar any picker's sample drew last (-1 before the
  // first), one value for every picker.
  static int previous_sample_thickness();

 protected:
  bool OnInitDialog() override;
  void OnHScroll(int code, int position, QWidget* bar) override;
  void OnOK() override;
  void OnCancel() override;
  void OnLButtonDblClk(uint32_t flags, QPoint point) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Select(int index);
  void PaintGrid();
  void PaintSample();

  Palette palette_;
  std::function<void(int)> on_pick_;
  PaletteEdit on_edit_;
  int index_ = 0;
  int thickness_ = 1;
  int style_ = 0;
  bool active_ = false;
  QImage grid_;
  QImage sample_;
  int drawn_thickness_ = -1;  // the bar this sample holds, -1 none
};

}  // namespace tebin
