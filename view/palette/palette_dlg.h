// CPaletteDlg (dialog 146 "Tabella Colori"): the map set's palette as a
// 16 x 16 grid of cells. A click opens the tint editor on a cell and the
// change shows on the map at once; "&Salva" writes the palette into the
// area file, "C&olori originali" goes back to the colours of the images,
// "&Salva Come..." and "&Carica Colori" write and read ".vpa" files. While
// it is shown the view marks the entry nearest to the colour under the
// mouse. One dialog serves the program (shown and hidden modelessly).
#pragma once

#include <QImage>
#include <functional>
#include <string>

#include "rastermap/image/palette.h"
#include "tebin/ui/dialog.h"
#include "tebin/res/control_ids.h"

namespace tebin {

class CTebinMap;

class CPaletteDlg : public Dialog {
 public:
  enum : int { kGrid = res::kCtlPaletteGrid, kSave = 3, kOriginal = 4, kSaveAs = 5, kLoad = 6 };
  // Grid geometry in the grid's pixels: first cell, cell size and pitch.
  static constexpr int kLeft = 16, kTop = 22, kCellWidth = 16, kCellHeight = 15, kPitchX = 18, kPitchY = 17;

  CPaletteDlg();

  // After a language switch: built again from the template of the new
  // language where it stood, shown again when it was, with its colours.
  void Recreate();

  // The map whose palette is edited (null: none current), the set's main
  // image folder where its palette files are looked for; `redraw` marks the
  // current view's copy stale and repaints it.
  void Attach(CTebinMap* map, std::string image_folder, std::function<void()> redraw);
  const Palette& palette_shown() const { return palette_; }

  // The entry at a point of the grid, or -1 (C's truncating division, so a
  // little left of the first cell still gives column 0).
  static int EntryAt(int x, int y);
  // The tint editor's answer for entry k: the palette changes at once.
  void EditEntry(int k, uint32_t colour);
  // The entry nearest to a colour (COLORREF) becomes the selected one.
  void MarkColor(uint32_t colour);
  int selected() const { return selected_; }
  int change_count() const { return changes_; }
  // The button handlers (also for the tests).
  void Confirm();
  void Cancel();
  void SaveToAreaFile();
  void RestoreOriginal();
  bool SaveAs(const std::string& path);
  bool Load(const std::string& path);
  const QImage& grid_image() const { return grid_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PaintGrid();
  void ApplyToMap(bool redraw_images);
  std::string AskFile(bool open);

  CTebinMap* map_ = nullptr;
  std::string image_folder_;
  std::function<void()> redraw_;
  Palette palette_;
  int selected_ = -1;
  int changes_ = 0;
  QImage grid_;
};

}  // namespace tebin
