// The style grid: 36 text styles in 6 rows of 6 cells over the window. Each
// cell may hold a fill colour (a swatch in its left part) and a font with
// its text colour ("AaBbCc" from the cell's middle). A click selects a cell
// (framed in red); a double click on a cell's left half edits its fill in
// the tint editor (147), on its right half its font in the font dialog;
// commands 3 and 4 clear the selected cell's colour and font.
#pragma once

#include <array>

#include <QImage>
#include <QRect>

#include "tebin/gdi/objects.h"
#include "tebin/ui/window.h"

namespace tebin {

struct StyleCell {
  gdi::LogFont font;
  gdi::COLORREF text_colour = gdi::RGB(0, 0, 0);
  gdi::COLORREF fill_colour = gdi::RGB(255, 255, 255);
  bool has_colour = false;
  bool has_font = false;
};

class CStyleGridWnd : public Window {
 public:
  static constexpr int kColumns = 6;
  static constexpr int kRows = 6;
  static constexpr int kCells = kColumns * kRows;
  enum : int { kCmdClearColour = 3, kCmdClearFont = 4 };
  static constexpr gdi::COLORREF kSelectedFrame = gdi::RGB(250, 0, 0);

  explicit CStyleGridWnd(QWidget* parent = nullptr, int id = 0);

  StyleCell& cell(int i) { return cells_[static_cast<size_t>(i)]; }
  const StyleCell& cell(int i) const { return cells_[static_cast<size_t>(i)]; }
  int selected() const { return selected_; }
  void Select(int i);

  // Cell i's rectangle in the client area, and the cell under a point (-1
  // for none: outside the grid or in the strip its division leaves over).
  QRect CellRect(int i) const;
  int CellAt(QPoint p) const;
  // Commands 3 and 4; false for any other.
  bool OnGridCommand(int id);
  // The double click's editing of the cell under `p`; true when confirmed.
  bool EditCellAt(QPoint p);

  QImage Render() const;

 protected:
  void OnPaint(QPainter& painter, const QRect& dirty) override;
  void OnLButtonDown(uint32_t flags, QPoint point) override;
  void OnLButtonDblClk(uint32_t flags, QPoint point) override;

 private:
  std::array<StyleCell, kCells> cells_{};
  int selected_ = 0;
};

}  // namespace tebin
